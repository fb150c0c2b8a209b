/*
 * Writes the temperature to a small text file in each folder of a list, and reads it back from one
 * folder. Salvar builds the bytes once, splits the list with TListaVirgulas and replaces each file
 * as a whole, logging a folder that fails and going on to the next. Ler goes through
 * TArquivoUtils, whose reader can be exchanged under a mutex, and answers TemperaturaNenhuma when
 * it gets no number.
 */
#include "TemperaturaArquivo.h"

#include "ListaVirgulas.h"
#include "TemperaturaProvider.h"

#include "core/Logging.h"

#include "base/Exceptions.h"
#include "base/Win1252Codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <utility>

namespace {

QMutex g_mutexArquivo;

std::shared_ptr<IArquivoUtils> &arquivo()
{
    static std::shared_ptr<IArquivoUtils> a = std::make_shared<TArquivo>();
    return a;
}

void gravar(const QString &caminho, const QByteArray &conteudo)
{
    // Written whole: a program reading the file meanwhile sees the old value or the new one.
    QSaveFile f(caminho);
    // A short write counts as a failure. Until commit succeeds the old file stays in place, and an
    // uncommitted QSaveFile discards what it wrote.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw EExpectedError(QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString()));
}

} // namespace

QString TTemperaturaArquivo::ArquivoTemperatura(const QString &caminho)
{
    // Avoids a doubled separator: "/srv/playout" and "/srv/playout/" both give
    // "/srv/playout/Temperatura.txt".
    if (caminho.endsWith(u'/') || caminho.endsWith(QDir::separator()))
        return caminho + NomeArquivo;
    return caminho + u'/' + NomeArquivo;
}

QByteArray TTemperaturaArquivo::Conteudo(int temperatura)
{
    // "None" is written as an empty file, so readers never see -99 as if it were a temperature.
    if (temperatura == TemperaturaNenhuma)
        return {};
    return QByteArray::number(temperatura) + "\r\n";
}

void TTemperaturaArquivo::Salvar(int temperatura, const QString &pastas)
{
    TLogMethod trace(QStringLiteral("TTemperaturaArquivo"), QStringLiteral("Salvar"));
    if (pastas.trimmed().isEmpty())
        return;
    const QByteArray conteudo = Conteudo(temperatura);
    for (const QString &pasta : TListaVirgulas::Separar(pastas)) {
        // An empty item is no folder (it would be the working folder).
        if (pasta.trimmed().isEmpty() || !QFileInfo(pasta).isDir())
            continue;
        // The try is inside the loop so that one unwritable folder does not cost the others their
        // file.
        try {
            gravar(ArquivoTemperatura(pasta), conteudo);
        } catch (const EError &e) {
            TLog::Instance().LogException(
                QStringLiteral("Erro ao SalvarArquivoNaPasta arquivo com a temperatura em: ") + pasta, e);
        }
    }
}

int TTemperaturaArquivo::Ler(const QString &caminho)
{
    const QString nome = ArquivoTemperatura(caminho);
    if (!QFileInfo::exists(nome))
        return TemperaturaNenhuma;
    try {
        const QString texto = TArquivoUtils::Conteudo(nome);
        if (texto.isEmpty())
            return TemperaturaNenhuma;
        bool ok = false;
        // "-5\r\n" splits into {"-5"} and gives -5. On a file of blanks only, value(0) yields an
        // empty string instead of reading past the list, and toInt then reports failure.
        const int valor = TListaVirgulas::Separar(texto).value(0).toInt(&ok);
        if (!ok)
            return TemperaturaNenhuma;
        TLog::Instance().LogValue(QStringLiteral("Temperatura: Atualizada através de leitura do arquivo"), valor);
        return valor;
    } catch (const EError &e) {
        TLog::Instance().LogException(QStringLiteral("Erro ao carregar temperatura do arquivo: ") + nome, e);
        return TemperaturaNenhuma;
    }
}

QString TArquivo::Conteudo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EExpectedError(QStringLiteral("Não foi possível ler %1: %2").arg(caminho, f.errorString()));
    return TWin1252Codec::decode(f.readAll());
}

QString TArquivoUtils::Conteudo(const QString &caminho)
{
    // The reader is copied under the lock and used outside it: a long read does not block
    // SetArquivo, and the copy keeps the old reader alive until the read ends.
    std::shared_ptr<IArquivoUtils> a;
    {
        QMutexLocker lock(&g_mutexArquivo);
        a = arquivo();
    }
    return a->Conteudo(caminho);
}

std::shared_ptr<IArquivoUtils> TArquivoUtils::SetArquivo(std::shared_ptr<IArquivoUtils> novo)
{
    QMutexLocker lock(&g_mutexArquivo);
    return std::exchange(arquivo(), std::move(novo));
}
