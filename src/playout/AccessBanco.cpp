/*
 * Reads a table of an Access database through a separate reader program, and takes apart and
 * builds the connection strings that name such a database. LerTabela runs the program, collects
 * its whole output and decodes it in two steps: bytes into tagged records, then records into a
 * table. The table keeps dates as doubles and other values as texts, with an invalid QVariant for
 * null, and its accessors rely on exactly that. The connection functions share one splitter that
 * respects quotes, so reading, composing and masking see the same parts. Failures to read are
 * reported as EError.
 */
#include "playout/AccessBanco.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// libmdb's type numbers of the columns whose texts are made here.
constexpr int TipoMoedaMdb = 0x05;
constexpr int TipoSimplesMdb = 0x06;
constexpr int TipoDuploMdb = 0x07;
constexpr int TipoDataHoraMdb = 0x08;

// One field of a record at `pos`; false at the end of the record.
bool LerCampoMdb(const QByteArray &saida, qsizetype &pos, qsizetype fim, QVariant &valor)
{
    if (pos >= fim)
        return false;
    // A field is either "~" for null or a byte length, a colon and that many bytes. Null becomes
    // an invalid QVariant, while "0:" is a valid empty text.
    if (saida.at(pos) == '~') {
        ++pos;
        valor = QVariant();
        return true;
    }
    qsizetype p = pos;
    qint64 tamanho = 0;
    // The limit on the running length stops the loop long before a qint64 could overflow. A digit
    // that follows is then not the expected colon, so the field is refused.
    while (p < fim && saida.at(p) >= '0' && saida.at(p) <= '9' && tamanho < (qint64(1) << 40))
        tamanho = tamanho * 10 + (saida.at(p++) - '0');
    // The length is checked against the bytes left after the colon before anything is read. It
    // counts UTF-8 bytes, not characters: Rádio is written as 6:Rádio.
    if (p == pos || p >= fim || saida.at(p) != ':' || tamanho > qint64(saida.size() - p - 1))
        throw EError(QStringLiteral("Resposta inválida do leitor de bancos Access."));
    ++p;
    valor = QString::fromUtf8(saida.constData() + p, qsizetype(tamanho));
    pos = p + qsizetype(tamanho);
    return true;
}

// simplified() also joins runs of blanks inside the name, so "Data  Source" matches "Data Source".
// A part without "=" has an empty name, which matches no known key.
QString ChaveParteConexao(const QString &parte)
{
    const qsizetype igual = parte.indexOf(QLatin1Char('='));
    return (igual < 0 ? QString() : parte.left(igual)).simplified();
}

// The "name=value" parts of a connection string: split at ";" outside a quoted value.
QStringList PartesConexao(const QString &conexao)
{
    QStringList partes;
    QString atual;
    QChar aspas;
    bool noValor = false;
    for (const QChar c : conexao) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char(';')) {
            partes << atual;
            atual.clear();
            noValor = false;
            continue;
        } else if (c == QLatin1Char('=')) {
            // A quote opens a quoted value only as the first non-blank character after "=". The
            // apostrophe in Password=d'agua is plain text, while Password="a;b" stays one part.
            // The quotes remain in the part, so joining the parts with ";" gives back the original
            // string.
            noValor = true;
        } else if (noValor && (c == QLatin1Char('"') || c == QLatin1Char('\''))
                   && atual.section(QLatin1Char('='), 1).trimmed().isEmpty()) {
            aspas = c;
        }
        atual += c;
    }
    partes << atual;
    return partes;
}

// The value of a "name=value" part, without the blanks around it and its quotes.
QString ValorParteConexao(const QString &parte)
{
    QString valor = parte.mid(parte.indexOf(QLatin1Char('=')) + 1).trimmed();
    // Quotes are removed only as a matching pair; a single quote character on its own is left as
    // the value.
    if (valor.size() >= 2 && (valor.startsWith(QLatin1Char('"')) || valor.startsWith(QLatin1Char('\'')))
        && valor.endsWith(valor.at(0)))
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

bool ChaveSenhaConexao(const QString &chave)
{
    return chave.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || chave.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0
           || chave.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Column names match without regard to case, and the first match wins; -1 means there is no such
// column.
int TTabelaAccess::IndiceColuna(const QString &nome) const
{
    for (int i = 0; i < Colunas.size(); ++i)
        if (Colunas.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The reference points into the table, so it holds only as long as the table is left unchanged. An
// unknown column or a row out of range throws.
const QVariant &TTabelaAccess::Valor(int linha, const QString &coluna) const
{
    const int c = IndiceColuna(coluna);
    if (c < 0)
        throw EError(QStringLiteral("Coluna não encontrada: ") + coluna);
    if (linha < 0 || linha >= Linhas())
        throw EError(QStringLiteral("Linha fora da tabela: %1").arg(linha));
    return Valores.at(linha).at(c);
}

// Null means that the reader sent no value; an empty text is not null.
bool TTabelaAccess::Nulo(int linha, const QString &coluna) const
{
    return !Valor(linha, coluna).isValid();
}

QString TTabelaAccess::Texto(int linha, const QString &coluna) const
{
    const QVariant &v = Valor(linha, coluna);
    // Only date columns are decoded to a double, since other numbers are kept as texts, so this
    // type alone marks a date.
    if (v.typeId() == QMetaType::Double)
        return TDateTime(v.toDouble()).toIsoString();
    return v.toString();
}

// Null counts as 0, but a text that is not wholly an integer throws: " 12 " gives 12, "12.0000"
// does not pass.
qint64 TTabelaAccess::Inteiro(int linha, const QString &coluna) const
{
    const QVariant &v = Valor(linha, coluna);
    if (!v.isValid())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    return n;
}

// Null throws here too, so a column that may be empty needs a call to Nulo first.
TDateTime TTabelaAccess::DataHora(int linha, const QString &coluna) const
{
    const QVariant &v = Valor(linha, coluna);
    if (v.typeId() != QMetaType::Double)
        throw EConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(v.toString()));
    return TDateTime(v.toDouble());
}

// Splits the output into records of one tag character, its fields and a line break. Because fields
// carry their length, a line break inside a text does not end the record. The output counts as
// complete only when both an "O" and an "F" record were seen.
QList<TRegistroLeitorMdb> TAccessBanco::DecodificarRegistros(const QByteArray &saida)
{
    QList<TRegistroLeitorMdb> registros;
    bool inicio = false;
    bool fim = false;
    qsizetype pos = 0;
    while (pos < saida.size()) {
        const char tag = saida.at(pos++);
        QVariantList campos;
        QVariant valor;
        // A record ends at the line break that follows its last field.
        while (pos < saida.size() && saida.at(pos) != '\n') {
            if (!LerCampoMdb(saida, pos, saida.size(), valor))
                break;
            campos.append(valor);
        }
        if (pos >= saida.size())
            break; // a record without its line break: the reader did not finish it
        ++pos;
        switch (tag) {
        case 'O': inicio = true; break;
        // The reader's own message is thrown at once, ahead of the completeness check, which would
        // otherwise hide it behind the general text.
        case 'E':
            throw EError(campos.isEmpty() ? QStringLiteral("Falha ao ler o banco de dados Access.")
                                          : campos.first().toString());
        case 'F': fim = true; break;
        default: break;
        }
        registros.append({tag, campos});
    }
    if (!inicio || !fim)
        throw EError(QStringLiteral("O arquivo está danificado ou incompleto e não pôde ser lido."));
    return registros;
}

// The shortest text that reads back as the same double, so 0.1 stays "0.1".
QString TAccessBanco::TextoDuplo(double valor)
{
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

QString TAccessBanco::TextoSimples(float valor)
{
    QString texto;
    // Tries 6 digits first and adds more until the text reads back as the same float; 9 are enough
    // for any finite one. 0.1 passes with 6 and gives "0.1", where the digits of its double form
    // would show 0.10000000149. 16777216 needs 8.
    for (int digitos = 6; digitos <= 9; ++digitos) {
        texto = QString::number(double(valor), 'g', digitos);
        if (texto.toFloat() == valor)
            break;
    }
    return texto;
}

QString TAccessBanco::TextoMoeda(qint64 decimosDeMilesimo)
{
    // The sign is handled apart because -5 / 10000 is 0 and would lose it: -5 gives "-0.0005" and
    // 12345 gives "1.2345". Negating as unsigned also covers the lowest qint64, whose positive
    // counterpart does not fit the signed type.
    const quint64 absoluto = decimosDeMilesimo < 0 ? 0 - quint64(decimosDeMilesimo) : quint64(decimosDeMilesimo);
    return QStringLiteral("%1%2.%3")
        .arg(decimosDeMilesimo < 0 ? QStringLiteral("-") : QString())
        .arg(absoluto / 10000)
        .arg(absoluto % 10000, 4, 10, QLatin1Char('0'));
}

// Expects "H" with pairs of column name and type, "R" with one field per column, and "F" with the
// number of rows. A record that does not fit throws, so a table is returned only when its row
// count agrees with the reader's.
TTabelaAccess TAccessBanco::DecodificarSaida(const QByteArray &saida)
{
    TTabelaAccess tabela;
    for (TRegistroLeitorMdb &registro : DecodificarRegistros(saida)) {
        QVariantList &campos = registro.Campos;
        switch (registro.Tag) {
        case 'O': break;
        case 'H':
            if (campos.size() % 2 != 0)
                throw EError(QStringLiteral("Resposta inválida do leitor de bancos Access."));
            for (qsizetype i = 0; i + 1 < campos.size(); i += 2) {
                tabela.Colunas.append(campos.at(i).toString());
                // Types stay parallel to the columns. A type that is not a number becomes 0, which
                // none of the conversions below handle, so the texts of that column stay as they
                // came.
                tabela.Tipos.append(campos.at(i + 1).toString().toInt());
            }
            break;
        case 'R': {
            if (campos.size() != tabela.Colunas.size())
                throw EError(QStringLiteral("Resposta inválida do leitor de bancos Access."));
            for (qsizetype i = 0; i < campos.size(); ++i) {
                if (!campos.at(i).isValid())
                    continue;
                const int tipo = tabela.Tipos.at(i);
                const QString texto = campos.at(i).toString();
                bool ok = true;
                if (tipo == TipoDataHoraMdb) {
                    const double dias = texto.toDouble(&ok);
                    // A date that does not parse becomes null, while the numeric types below keep
                    // the reader's text. A text in a date column would break the rule that dates
                    // are doubles.
                    campos[i] = ok ? QVariant(dias) : QVariant();
                } else if (tipo == TipoDuploMdb) {
                    const double v = texto.toDouble(&ok);
                    campos[i] = ok ? TextoDuplo(v) : texto;
                } else if (tipo == TipoSimplesMdb) {
                    const float v = texto.toFloat(&ok);
                    campos[i] = ok ? TextoSimples(v) : texto;
                } else if (tipo == TipoMoedaMdb) {
                    const qint64 v = texto.toLongLong(&ok);
                    campos[i] = ok ? TextoMoeda(v) : texto;
                }
            }
            tabela.Valores.append(campos);
            break;
        }
        case 'F':
            if (campos.isEmpty() || campos.first().toString().toLongLong() != tabela.Linhas())
                throw EError(QStringLiteral("Resposta inválida do leitor de bancos Access."));
            break;
        default: throw EError(QStringLiteral("Resposta inválida do leitor de bancos Access."));
        }
    }
    return tabela;
}

// The first match wins: the environment variable, an executable next to the application, the path
// set at build time, and last the bare name, which QProcess looks up in the PATH. The
// application's folder is known only once a QCoreApplication exists, hence the test.
QString TAccessBanco::ProgramaLeitor()
{
    const QString ambiente = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORBENTA_LEITOR_MDB"));
    if (!ambiente.isEmpty())
        return ambiente;
    if (QCoreApplication::instance()) {
        const QString junto =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orbenta-leitor-mdb"));
        if (QFileInfo(junto).isExecutable())
            return junto;
    }
#ifdef ORBENTA_LEITOR_MDB_PADRAO
    return QStringLiteral(ORBENTA_LEITOR_MDB_PADRAO);
#else
    return QStringLiteral("orbenta-leitor-mdb");
#endif
}

// Runs the reader to its end and returns everything it wrote. Apart from a crash, the output is
// not examined here: after exit code 2 it holds an "E" record, which throws only when the caller
// decodes it.
QByteArray TAccessBanco::ExecutarLeitor(const QString &arquivo, const QStringList &argumentos)
{
    const QFileInfo info(arquivo);
    if (!info.isFile())
        throw EError(QStringLiteral("Arquivo não encontrado: ") + arquivo);
    if (!info.isReadable())
        throw EError(QStringLiteral("Sem permissão de leitura: ") + arquivo);
    QProcess leitor;
    // With the null device as input, a reader that tries to read gets end of file instead of
    // waiting.
    leitor.setStandardInputFile(QProcess::nullDevice());
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer build lets the reader's reports through to the caller's error output.
    leitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#else
    leitor.setProcessChannelMode(QProcess::SeparateChannels);
    leitor.setStandardErrorFile(QProcess::nullDevice());
#endif
    // The arguments go to the program as they are (no shell), so a file name is only a name.
    leitor.start(ProgramaLeitor(), argumentos);
    if (!leitor.waitForStarted(10000))
        throw EError(QStringLiteral("O leitor de bancos Access (%1) não pôde ser iniciado: %2")
                         .arg(ProgramaLeitor(), leitor.errorString()));
    QByteArray saida;
    QElapsedTimer relogio;
    relogio.start();
    while (leitor.state() != QProcess::NotRunning) {
        // The short wait lets the time limit be checked at least about twice a second. The limit
        // covers the whole run, so a reader that keeps writing is stopped as well.
        if (leitor.waitForReadyRead(500))
            saida += leitor.readAllStandardOutput();
        if (relogio.elapsed() > LimiteEsperaMs) {
            leitor.kill();
            // Waits for the killed process to end, so that it is not still running when the
            // QProcess is destroyed.
            leitor.waitForFinished(5000);
            throw EError(QStringLiteral("Tempo esgotado ao ler o banco de dados Access: ") + arquivo);
        }
    }
    // Picks up what arrived between the last successful wait and the end of the process.
    saida += leitor.readAllStandardOutput();
    if (leitor.exitStatus() != QProcess::NormalExit) {
        try {
            DecodificarSaida(saida); // an "E" record already written says more
        } catch (const EError &e) {
            // The general message is replaced by the one below, which names the file; any other
            // error passes on. The test depends on the wording thrown by DecodificarRegistros, so
            // both texts must change together. A crashed run ends in an error even if its output
            // decodes.
            if (!e.message().startsWith(QLatin1String("O arquivo está danificado")))
                throw;
        }
        throw EError(QStringLiteral("O arquivo está danificado ou incompleto e não pôde ser lido: ") + arquivo);
    }
    // The reader ends with 0, or with 2 after its "E" record; any other code is the reader's own
    // failure (a sanitizer's report among them), never a file that was read.
    if (leitor.exitCode() != 0 && leitor.exitCode() != 2)
        throw EError(QStringLiteral("O leitor de bancos Access (%1) terminou com o código %2 ao ler %3.")
                         .arg(ProgramaLeitor())
                         .arg(leitor.exitCode())
                         .arg(arquivo));
    return saida;
}

TTabelaAccess TAccessBanco::LerTabela(const QString &arquivo, const QString &tabela)
{
    return DecodificarSaida(ExecutarLeitor(arquivo, {QFileInfo(arquivo).absoluteFilePath(), tabela}));
}

// A string without "=" is taken as the file path itself. Otherwise the first Data Source part
// gives the file, and the result is empty when there is none.
QString TAccessBanco::ArquivoDaConexao(const QString &conexao)
{
    if (!conexao.contains(QLatin1Char('=')))
        return conexao.trimmed();
    const QStringList partes = PartesConexao(conexao);
    for (const QString &parte : partes) {
        if (ChaveParteConexao(parte).compare(QLatin1String("Data Source"), Qt::CaseInsensitive) != 0)
            continue;
        return ValorParteConexao(parte);
    }
    return {};
}

// Each match overwrites the one before, so when several password parts are present the last one
// counts.
QString TAccessBanco::SenhaDaConexao(const QString &conexao)
{
    QString senha;
    for (const QString &parte : PartesConexao(conexao))
        if (ChaveSenhaConexao(ChaveParteConexao(parte)))
            senha = ValorParteConexao(parte);
    return senha;
}

// Keeps the other parts in their order and puts the new password and file at the end.
// "Provider=X;Pwd=a;Mode=Read" with file b.mdb and password "s;1" gives Provider=X;Mode=Read;Jet
// OLEDB:Database Password="s;1";Data Source=b.mdb. An empty password adds no part.
QString TAccessBanco::ComporConexao(const QString &conexao, const QString &arquivo, const QString &senha)
{
    // A value with ";" or quotes travels quoted, the ADO way.
    const auto valor = [](const QString &v) {
        // A leading quote needs quoting as well, because the splitter would take it as the start
        // of a quoted value.
        if (!v.contains(QLatin1Char(';')) && !v.startsWith(QLatin1Char('"')) && !v.startsWith(QLatin1Char('\'')))
            return v;
        const QChar aspas = v.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
        return aspas + v + aspas;
    };
    QStringList partes;
    if (conexao.contains(QLatin1Char('='))) {
        for (const QString &parte : PartesConexao(conexao)) {
            const QString chave = ChaveParteConexao(parte);
            if (parte.trimmed().isEmpty() || ChaveSenhaConexao(chave)
                || chave.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
                continue;
            partes << parte.trimmed();
        }
    }
    // The default provider is used only when nothing else is left, as with an empty string or a
    // bare file path.
    if (partes.isEmpty())
        partes << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0");
    if (!senha.isEmpty())
        partes << QStringLiteral("Jet OLEDB:Database Password=") + valor(senha);
    partes << QStringLiteral("Data Source=") + valor(arquivo);
    return partes.join(QLatin1Char(';'));
}

// Replaces only the text after "=" in password parts and leaves the rest as written: "Pwd=abc;Data
// Source=x.mdb" becomes "Pwd=****;Data Source=x.mdb". The mask has a fixed length, so it does not
// show how long the password is.
QString TAccessBanco::MascararConexao(const QString &conexao)
{
    QStringList partes = PartesConexao(conexao);
    for (QString &parte : partes) {
        if (ChaveSenhaConexao(ChaveParteConexao(parte)))
            parte = parte.left(parte.indexOf(QLatin1Char('=')) + 1) + QStringLiteral("****");
    }
    return partes.join(QLatin1Char(';'));
}

// A password part with nothing but blanks after "=" does not count, and the search goes on to the
// next part.
bool TAccessBanco::ConexaoComSenha(const QString &conexao)
{
    for (const QString &parte : PartesConexao(conexao))
        if (ChaveSenhaConexao(ChaveParteConexao(parte))
            && !parte.mid(parte.indexOf(QLatin1Char('=')) + 1).trimmed().isEmpty())
            return true;
    return false;
}
