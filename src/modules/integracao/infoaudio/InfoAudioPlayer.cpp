/*
 * Finds the audio file of an event code by asking the InfoAudio library, in one of two ways. The
 * Firebird player opens its connection on first use, reads the folder of the event and appends the
 * code as the file name. The InfoAudio 9 player hands its query to a connection object that
 * translates the ADO string to ODBC, opens the database, copies the rows out and closes it again.
 * Both turn the stored folder into a share of the library's server and then map that path to one
 * this workstation can reach. Nothing connects in a constructor, so a wrong setting shows up at
 * the first question.
 */
#include "InfoAudioPlayer.h"

#include "InfoAudioExportacao.h"

#include "../RadioExp.h"
#include "../audiovault/AudioVaultEventos.h"

#include "playout/AccessBanco.h"
#include "playout/MapeamentoCaminhos.h"

#include "core/Logging.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The code asked for is compared with the event's file name. The outer join keeps an event whose
// list is missing, so a row can come back with a null folder.
const QString infoAudioEventoSql = QStringLiteral(
    "SELECT LISTA_EVENTO.STRCAMINHO_LISTAEVENTO FROM EVENTO LEFT OUTER JOIN LISTA_EVENTO ON "
    "EVENTO.INTCODIGO_LISTAEVENTO = "
    "LISTA_EVENTO.INTCODIGO_LISTAEVENTO WHERE   EVENTO.CHREXCLUIR_EVENTO = 'N' AND   EVENTO.STRNOMEARQUIVO_EVENTO = ?");

// The inner join drops an event without a list: such a code gives no row and counts as not found.
const QString infoAudio9EventoSql = QStringLiteral(
    "SELECT   EVENTO.ARQUIVONOME,   EVENTO.TEMPOMILISSEGUNDO,   LISTAEVENTO.CAMINHO FROM   EVENTO INNER JOIN "
    "LISTAEVENTO ON "
    "LISTAEVENTO.ID = EVENTO.LISTAEVENTOID WHERE   EVENTO.ATIVO = 1 AND   EVENTO.LIBERADO = 0 AND   EVENTO.CODIGO = ?");

// The parts of a connection string, names in lower case, blanks around names and values
// dropped, a value in double quotes unquoted.
QList<std::pair<QString, QString>> partesConexao(const QString &conexao)
{
    QList<std::pair<QString, QString>> partes;
    for (const QString &parte : conexao.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The cut is at the first "=", so a value may hold more of them: "Password=a=b" gives the
        // name "password" and the value "a=b". A piece without "=" is dropped.
        const qsizetype igual = parte.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        QString valor = parte.mid(igual + 1).trimmed();
        // The length test keeps a lone quote, which both starts and ends the text, from being
        // taken for a quoted value.
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        partes.append({parte.left(igual).trimmed().toLower(), valor});
    }
    return partes;
}

// Looks a value up under several synonyms. The order of `nomes` decides, not the order in the
// string: with "server" before "addr", "Addr=B;Server=A" gives "A". Names must be passed in lower
// case, since the parsed ones are. The result is empty when none is present.
QString parteConexao(const QString &conexao, std::initializer_list<const char *> nomes)
{
    const auto partes = partesConexao(conexao);
    for (const char *nome : nomes)
        for (const auto &[chave, valor] : partes)
            if (chave == QLatin1String(nome))
                return valor;
    return {};
}

// An ODBC value: in braces (a "}" doubled) when it holds a separator, a brace or blanks at its ends.
QString valorOdbc(const QString &valor)
{
    // A plain value goes out unchanged. Otherwise "a;b}" becomes "{a;b}}}": the inner brace is
    // doubled and the last one closes the value, so the ";" does not end it early.
    if (!valor.contains(QLatin1Char(';')) && !valor.contains(QLatin1Char('{')) && !valor.contains(QLatin1Char('}'))
        && valor.trimmed() == valor)
        return valor;
    return QLatin1Char('{') + QString(valor).replace(QStringLiteral("}"), QStringLiteral("}}")) + QLatin1Char('}');
}

} // namespace

// --- InfoAudio (Firebird) ---------------------------------------------------------------------

TInfoAudioArquivoPlayer::TInfoAudioArquivoPlayer()
    : TInfoAudioArquivoPlayer(TRadioExp::Parametro(InfoAudioParametros::Banco).toString(),
                              TRadioExp::Parametro(InfoAudioParametros::Usuario).toString(),
                              TRadioExp::Parametro(InfoAudioParametros::Senha).toString())
{}

// Only prepares the connection; Conectar opens it. The whole setting, server included, is the
// database name, while the server part is also kept apart to build share paths.
TInfoAudioArquivoPlayer::TInfoAudioArquivoPlayer(const QString &banco, const QString &usuario, const QString &senha)
    : FServidorInfoAudio(ServidorDoBanco(banco)), FInfoAudioSQLConnection(std::make_unique<TConexaoAutomacao>())
{
    QSqlDatabase &db = FInfoAudioSQLConnection->Database();
    db.setDatabaseName(banco);
    db.setUserName(usuario);
    db.setPassword(senha);
    // Qt's driver speaks UTF-8; the server transliterates to the library's WIN1252 columns.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // The password is left out of the logged fields on purpose; keep it so when adding one.
    TLog::Instance().LogFields(QStringLiteral("InforAudio SQLConnection Params"),
                               {{QStringLiteral("DriverName"), QStringLiteral("QIBASE")},
                                {QStringLiteral("DataBase"), banco},
                                {QStringLiteral("User_Name"), usuario},
                                {QStringLiteral("SQLDialect"), 3},
                                {QStringLiteral("Charset"), QStringLiteral("WIN1252")}});
}

// The first colon counts because the path may bring a second one with its drive:
// "SRV:C:\Dados\base.fdb" gives "SRV".
QString TInfoAudioArquivoPlayer::ServidorDoBanco(const QString &banco)
{
    const qsizetype dois = banco.indexOf(QLatin1Char(':'));
    return dois < 0 ? banco : banco.left(dois);
}

// The separator is added before the share test, so a folder that already is a share also comes
// back ending in one and callers can append a file name directly.
QString TInfoAudioArquivoPlayer::PastaUNC(const QString &servidor, const QString &pasta)
{
    QString p = pasta;
    if (!p.endsWith(QLatin1Char('\\')) && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('\\');
    if (p.startsWith(QStringLiteral("\\\\")))
        return p;
    const QString unc = TAudioVaultUtils::CaminhoUNC(servidor, p);
    TLog::Instance().LogDebug(QStringLiteral("Converter Caminho: Local (%1) em UNC (%2)").arg(p, unc));
    return unc;
}

// Wraps the failure in a message that names InfoAudio and keeps the text of the original error.
void TInfoAudioArquivoPlayer::Conectar() const
{
    try {
        FInfoAudioSQLConnection->Abrir();
    } catch (const EError &e) {
        throw EExpectedError(QStringLiteral("Erro de comunicação com InfoÁudio: ") + e.message());
    }
}

QString TInfoAudioArquivoPlayer::GetFileName() const
{
    const QString id = ID().trimmed();
    // Tested before Conectar, so a remote player or a blank code never opens the connection.
    if (PlayerRemoto() || id.isEmpty())
        return {};
    Conectar();
    const QVariant pasta = TSQLConnectionHelper(*FInfoAudioSQLConnection).ExecuteScalar(infoAudioEventoSql, {id});
    // No row means an unknown or excluded code: it is logged and answered with an empty name, not
    // an exception.
    if (!pasta.isValid()) {
        TLog::Instance().LogWarning(QStringLiteral("Arquivo não encontrado: ") + ID());
        return {};
    }
    // The share as this workstation reaches it.
    return IncluirExtensoes(TMapeamentoCaminhos::CaminhoLocal(PastaUNC(FServidorInfoAudio, pasta.toString()) + id));
}

// --- InfoAudio 9 (SQL Server) -----------------------------------------------------------------

TConexaoInfoAudio9::TConexaoInfoAudio9(QString conexaoAdo) : m_ado(std::move(conexaoAdo))
{
    // Qt finds connections by name, and adding one under a name in use replaces the earlier one.
    // The counter gives each object its own name ("Dados-InfoAudio9-1", then "-2"), and being
    // atomic it holds across threads.
    static QAtomicInteger<quint64> contador;
    m_nome = QStringLiteral("Dados-InfoAudio9-%1").arg(++contador);
}

// Nothing is registered under the name until Consultar has got as far as adding the connection,
// hence the test.
TConexaoInfoAudio9::~TConexaoInfoAudio9()
{
    if (QSqlDatabase::contains(m_nome))
        QSqlDatabase::removeDatabase(m_nome);
}

// The result names the machine in a share path, where a SQL Server instance has no place:
// "SRV\INST" gives "SRV".
QString TConexaoInfoAudio9::Servidor(const QString &conexaoAdo)
{
    const QString fonte = parteConexao(conexaoAdo, {"data source", "server", "address", "addr"});
    const QString servidor = fonte.section(QLatin1Char('\\'), 0, 0);
    return servidor.isEmpty() ? fonte : servidor;
}

// Builds the ODBC string piece by piece, passing the values taken from the setting through
// valorOdbc so that a ";" in a password cannot split it. Throws when the server is missing or
// Windows authentication is requested.
QString TConexaoInfoAudio9::ConexaoOdbc(const QString &conexaoAdo)
{
    QString fonte = parteConexao(conexaoAdo, {"data source", "server", "address", "addr"});
    // "tcp:SRV,1433" loses its four-character prefix here and is split below into SERVER=SRV and
    // PORT=1433.
    if (fonte.startsWith(QStringLiteral("tcp:"), Qt::CaseInsensitive))
        fonte = fonte.mid(4);
    if (fonte.isEmpty())
        throw EExpectedError(QStringLiteral("A conexão do InfoAudio 9 não informa o servidor (Data Source)."));
    const QString integrada = parteConexao(conexaoAdo, {"integrated security", "trusted_connection"}).toLower();
    // Other values, such as "false" or "no", pass and the login goes on with user and password.
    if (integrada == QLatin1String("sspi") || integrada == QLatin1String("true") || integrada == QLatin1String("yes"))
        throw EExpectedError(QStringLiteral("A conexão do InfoAudio 9 deve informar usuário e senha do SQL Server "
                                            "(a autenticação do Windows não está disponível nesta estação)."));
    QString servidor = fonte;
    QString porta;
    // ADO joins the port to the server with a comma, whereas FreeTDS takes it as a separate key.
    // An instance name stays in SERVER.
    if (const qsizetype virgula = fonte.indexOf(QLatin1Char(',')); virgula >= 0) {
        servidor = fonte.left(virgula).trimmed();
        porta = fonte.mid(virgula + 1).trimmed();
    }
    QStringList partes{QStringLiteral("DRIVER={%1}").arg(DriverOdbc), QStringLiteral("SERVER=") + valorOdbc(servidor)};
    if (!porta.isEmpty())
        partes << QStringLiteral("PORT=") + valorOdbc(porta);
    // Without a database name the key is omitted, and the server puts the session in the login's
    // default database.
    if (const QString banco = parteConexao(conexaoAdo, {"initial catalog", "database"}); !banco.isEmpty())
        partes << QStringLiteral("DATABASE=") + valorOdbc(banco);
    partes << QStringLiteral("UID=") + valorOdbc(parteConexao(conexaoAdo, {"user id", "uid", "user"}));
    partes << QStringLiteral("PWD=") + valorOdbc(parteConexao(conexaoAdo, {"password", "pwd"}));
    partes << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    return partes.join(QLatin1Char(';'));
}

// Returns copies of the rows, so they stay valid after the connection closes. Each failure on the
// way, from the translation to the query, ends in the same logged EExpectedError.
QList<QSqlRecord> TConexaoInfoAudio9::Consultar(const QString &sql, const QVariantList &valores) const
{
    // Logs and builds the exception but does not throw it; the caller must write "throw". The
    // connection string is masked before it enters the text.
    const auto erro = [this](const QString &mensagem) {
        const QString texto = QStringLiteral("Erro ao conectar no %1 (%2): %3")
                                  .arg(Sistema, TAccessBanco::MascararConexao(m_ado), mensagem);
        TLog::Instance().LogError(texto);
        return EExpectedError(texto);
    };
    QList<QSqlRecord> linhas;
    {
        std::pair<QString, QString> destino;
        try {
            destino = Destino ? Destino(m_ado) : std::pair{QStringLiteral("QODBC"), ConexaoOdbc(m_ado)};
        } catch (const EError &e) {
            throw erro(e.message());
        }
        // Checked before the connection is added, so a missing Qt driver gets a message of its
        // own.
        if (!QSqlDatabase::isDriverAvailable(destino.first))
            throw erro(QStringLiteral("o driver %1 do Qt não está instalado.").arg(destino.first));
        // The name stays registered between calls and is reused. The "false" keeps Qt from opening
        // the connection before its database name is set below.
        QSqlDatabase db = QSqlDatabase::contains(m_nome) ? QSqlDatabase::database(m_nome, false)
                                                         : QSqlDatabase::addDatabase(destino.first, m_nome);
        db.setDatabaseName(destino.second);
        if (!db.open())
            throw erro(db.lastError().text());
        {
            // The inner block destroys the query before the normal close, so no statement is still
            // active on the connection.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool ok = q.prepare(sql);
            for (const QVariant &v : valores)
                q.addBindValue(v);
            // A failed prepare skips exec, and the query's last error then still tells why the
            // prepare failed.
            ok = ok && q.exec();
            if (!ok) {
                // The text is copied before the connection is closed.
                const QString mensagem = q.lastError().text();
                db.close();
                throw erro(mensagem);
            }
            while (q.next())
                linhas.append(q.record());
        }
        db.close();
    }
    return linhas;
}

TInfoAudio9ArquivoPlayer::TInfoAudio9ArquivoPlayer()
    : TInfoAudio9ArquivoPlayer(TRadioExp::Parametro(InfoAudioParametros::Banco9).toString())
{}

TInfoAudio9ArquivoPlayer::TInfoAudio9ArquivoPlayer(const QString &conexaoAdo)
    : FADO(std::make_unique<TConexaoInfoAudio9>(conexaoAdo))
{}

// Each call is a full round trip that opens and closes the database; nothing is cached between
// GetFileName and ObterDuracao. If several rows match, the first one returned is used.
std::optional<QSqlRecord> TInfoAudio9ArquivoPlayer::evento() const
{
    if (PlayerRemoto() || ID().trimmed().isEmpty())
        return std::nullopt;
    const QList<QSqlRecord> linhas = FADO->Consultar(infoAudio9EventoSql, {ID()});
    if (linhas.isEmpty())
        return std::nullopt;
    return linhas.first();
}

QString TInfoAudio9ArquivoPlayer::GetFileName() const
{
    const std::optional<QSqlRecord> r = evento();
    if (!r)
        return {};
    // Here the file name comes from the event's row, not from the code, and is used as stored,
    // with no search for an extension.
    const QString pasta = TInfoAudioArquivoPlayer::PastaUNC(TConexaoInfoAudio9::Servidor(FADO->ConexaoAdo()),
                                                            r->value(QStringLiteral("CAMINHO")).toString());
    return TMapeamentoCaminhos::CaminhoLocal(pasta + r->value(QStringLiteral("ARQUIVONOME")).toString());
}

std::int64_t TInfoAudio9ArquivoPlayer::ObterDuracao() const
{
    const std::optional<QSqlRecord> r = evento();
    // The library stores milliseconds and the player counts in frames. An event that is not found
    // lasts 0.
    return r ? TTimeFormat::MilisecondsToFrames(r->value(QStringLiteral("TEMPOMILISSEGUNDO")).toLongLong()) : 0;
}
