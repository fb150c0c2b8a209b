/*
 * Translates paths written for other machines into folders of this station, using a table of
 * prefix and folder pairs. The table lives in a parameter once that is registered, and otherwise
 * in a process-wide list behind a mutex. Configured folders go from PastasDoParametro through
 * CaminhoDoParametro to CaminhoLocal, and a Windows path that no entry translates raises an error
 * naming the setting by its label. LocalizarArquivo works apart from the table: it finds an
 * existing file whose path differs only in letter case.
 */
#include "MapeamentoCaminhos.h"

#include "core/ParamManager.h"

#include "base/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace {

// One mutex guards both the list and the labels below. Their accessors return bare references, so
// the caller must hold the lock while using them.
QMutex &mapeamentoMutex()
{
    static QMutex m;
    return m;
}

QList<TMapeamento> &mapeamentoDefinido()
{
    static QList<TMapeamento> tabela;
    return tabela;
}

QHash<QString, QString> &mapeamentoRotulos()
{
    static QHash<QString, QString> rotulos;
    return rotulos;
}

QString mapeamentoNormalizar(QString caminho)
{
    caminho.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return caminho;
}

} // namespace

void TMapeamentoCaminhos::Registrar(TParamManager &params)
{
    const QString nome = QLatin1String(NomeParametro);
    // The check lets Registrar be called again without registering the parameter twice.
    if (!params.HasParam(nome))
        params.RegisterParam(nome, QString(), ssGlobal, psLocal);
}

QList<TMapeamento> TMapeamentoCaminhos::Ler(const QString &texto)
{
    QList<TMapeamento> tabela;
    for (const QString &par : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first "=" splits the pair, so a folder may contain "=" but a prefix may not. From
        // "M:=/mnt/m;=x;N:" only the first pair is kept: the second has no prefix, the third no
        // "=".
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        TMapeamento m{par.left(igual).trimmed(), par.mid(igual + 1).trimmed()};
        if (!m.Prefixo.isEmpty() && !m.Pasta.isEmpty())
            tabela.append(m);
    }
    return tabela;
}

QString TMapeamentoCaminhos::Texto(const QList<TMapeamento> &tabela)
{
    // Nothing is escaped, so Ler gets the same table back only if no prefix or folder contains
    // ";".
    QStringList pares;
    for (const TMapeamento &m : tabela)
        pares.append(m.Prefixo + QLatin1Char('=') + m.Pasta);
    return pares.join(QLatin1Char(';'));
}

QList<TMapeamento> TMapeamentoCaminhos::Tabela()
{
    TParamManager &params = GetParamManager();
    const QString nome = QLatin1String(NomeParametro);
    // Once registered, the parameter wins over the list in memory, even when its value is empty.
    if (params.HasParam(nome))
        return Ler(params.GetParamValue(nome).toString());
    QMutexLocker lock(&mapeamentoMutex());
    return mapeamentoDefinido();
}

void TMapeamentoCaminhos::Definir(const QList<TMapeamento> &tabela)
{
    TParamManager &params = GetParamManager();
    const QString nome = QLatin1String(NomeParametro);
    if (params.HasParam(nome)) {
        // The list in memory is left as it was; only the parameter changes.
        params.SetParamValue(nome, Texto(tabela));
        return;
    }
    QMutexLocker lock(&mapeamentoMutex());
    mapeamentoDefinido() = tabela;
}

// The longest matching prefix wins, and between equal lengths the first in the table. With "M:" to
// "/mnt/m" and "M:\Audio" to "/srv/audio", "m:\audio\a.wav" becomes "/srv/audio/a.wav".
QString TMapeamentoCaminhos::CaminhoLocal(const QString &caminho, const QList<TMapeamento> &tabela)
{
    const QString normal = mapeamentoNormalizar(caminho);
    const TMapeamento *melhor = nullptr;
    qsizetype tamanhoMelhor = -1;
    for (const TMapeamento &m : tabela) {
        QString prefixo = mapeamentoNormalizar(m.Prefixo);
        // Without its final slash, "M:\" compares as "M:", and the rest of the path keeps the
        // slash that joins it to the folder.
        while (prefixo.size() > 1 && prefixo.endsWith(QLatin1Char('/')))
            prefixo.chop(1);
        if (!normal.startsWith(prefixo, Qt::CaseInsensitive))
            continue;
        // "M:" matches "M:/x" and "M:" itself, never "M:x"-like names of a longer prefix.
        if (normal.size() > prefixo.size() && normal.at(prefixo.size()) != QLatin1Char('/'))
            continue;
        if (prefixo.size() > tamanhoMelhor) {
            melhor = &m;
            tamanhoMelhor = prefixo.size();
        }
    }
    // Returned as given, backslashes included; CaminhoDoParametro compares the result with its
    // input to see that nothing matched.
    if (!melhor)
        return caminho;
    QString pasta = mapeamentoNormalizar(melhor->Pasta);
    while (pasta.size() > 1 && pasta.endsWith(QLatin1Char('/')))
        pasta.chop(1);
    return pasta + normal.mid(tamanhoMelhor);
}

QString TMapeamentoCaminhos::CaminhoLocal(const QString &caminho)
{
    return CaminhoLocal(caminho, Tabela());
}

QString TMapeamentoCaminhos::LocalizarArquivo(const QString &caminho)
{
    if (caminho.isEmpty())
        return {};
    // An exact hit needs no folder listing and returns the caller's own spelling.
    const QFileInfo exato(caminho);
    if (exato.isFile())
        return caminho;
    // Walk from the deepest folder that exists as spelt, matching each further part in its
    // folder's listing without regard to letter case.
    const QString normal = QDir::cleanPath(caminho);
    const QStringList partes = normal.split(QLatin1Char('/'));
    // The last part is the file name, so the search for an existing folder starts at its parent.
    // For "/a/B/c.wav" it tries "/a/B", "/a" and then the root.
    qsizetype inicio = partes.size() - 1;
    QString atual;
    while (inicio > 0) {
        atual = partes.mid(0, inicio).join(QLatin1Char('/'));
        // An absolute path starts with an empty part; when only that is left, the folder is the
        // root.
        if (atual.isEmpty())
            atual = QStringLiteral("/");
        if (QFileInfo(atual).isDir())
            break;
        --inicio;
    }
    // No leading folder exists as spelt, so a relative path is matched from the current directory.
    if (inicio == 0)
        atual = normal.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    for (qsizetype i = inicio; i < partes.size(); ++i) {
        const QString &parte = partes.at(i);
        if (parte.isEmpty())
            continue;
        const bool ultima = i == partes.size() - 1;
        const QDir pasta(atual);
        // The last part matches only files and the earlier ones only folders, so a folder bearing
        // the file's name is not taken for it. Hidden and system entries count too.
        const QStringList nomes =
            pasta.entryList((ultima ? QDir::Files : QDir::Dirs) | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString achado;
        for (const QString &nome : nomes) {
            // Where names differ only in case, the first in the listing is taken, without trying
            // the others later.
            if (nome.compare(parte, Qt::CaseInsensitive) == 0) {
                achado = nome;
                break;
            }
        }
        if (achado.isEmpty())
            return {};
        atual = pasta.filePath(achado);
    }
    return QFileInfo(atual).isFile() ? atual : QString();
}

bool TMapeamentoCaminhos::CaminhoWindows(const QString &caminho)
{
#ifdef Q_OS_WIN
    // Drive and share paths are native here, so CaminhoDoParametro never raises its error on
    // Windows.
    Q_UNUSED(caminho);
    return false;
#else
    const QString c = caminho.trimmed();
    if (c.startsWith(QLatin1String("\\\\")) || c.startsWith(QLatin1String("//")))
        return true;
    // "M:" or "M:\..." / "M:/...".
    return c.size() >= 2 && c.at(0).isLetter() && c.at(0).unicode() < 128 && c.at(1) == QLatin1Char(':')
           && (c.size() == 2 || c.at(2) == QLatin1Char('\\') || c.at(2) == QLatin1Char('/'));
#endif
}

QString TMapeamentoCaminhos::CaminhoDoParametro(const QString &caminho, const QString &parametro,
                                                const QList<TMapeamento> &tabela)
{
    const QString c = caminho.trimmed();
    if (c.isEmpty())
        return {};
    // Uses the trimmed text, so that the comparison below is not upset by spaces around the path.
    const QString local = CaminhoLocal(c, tabela);
    // An unchanged Windows path means no folder here stands for it; elsewhere it would be taken as
    // an odd relative name. A translated path passes without a check that the folder exists.
    if (local == c && CaminhoWindows(c))
        throw EExpectedError(
            QStringLiteral("O caminho \"%1\" de \"%2\" (Configuração, Integração Automação) não corresponde a"
                           " nenhuma pasta desta estação: inclua o compartilhamento em \"Pastas desta estação...\".")
                .arg(c, Rotulo(parametro)));
    return local;
}

void TMapeamentoCaminhos::DefinirRotulo(const QString &parametro, const QString &rotulo)
{
    QMutexLocker lock(&mapeamentoMutex());
    // Upper-case keys make the lookup ignore case, and a second label for the same parameter
    // replaces the first.
    mapeamentoRotulos().insert(parametro.toUpper(), rotulo);
}

QString TMapeamentoCaminhos::Rotulo(const QString &parametro)
{
    QMutexLocker lock(&mapeamentoMutex());
    // Without a label, the parameter's name is returned as the caller spelt it.
    return mapeamentoRotulos().value(parametro.toUpper(), parametro);
}

QString TMapeamentoCaminhos::CaminhoDoParametro(const QString &caminho, const QString &parametro)
{
    return CaminhoDoParametro(caminho, parametro, Tabela());
}

QStringList TMapeamentoCaminhos::PastasDoParametro(const QStringList &pastas, const QString &parametro)
{
    // Read once, so every folder in the list is translated by the same table.
    const QList<TMapeamento> tabela = Tabela();
    QStringList locais;
    // Blank entries are skipped. The first folder that cannot be translated raises, so no partial
    // list is returned.
    for (const QString &p : pastas)
        if (!p.trimmed().isEmpty())
            locais << CaminhoDoParametro(p, parametro, tabela);
    return locais;
}

QStringList TMapeamentoCaminhos::PastasDoParametro(const QString &lista, const QString &parametro)
{
    // The comma always separates, so a folder with a comma in its name needs the list overload.
    return PastasDoParametro(lista.split(QLatin1Char(',')), parametro);
}
