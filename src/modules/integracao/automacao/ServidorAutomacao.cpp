/*
 * Stores the list of Firebird playout servers as one text setting, turns an entry into a Qt
 * database connection and runs statements on it. The text is cut into servers and then into
 * fields; a chosen server writes its address, user and password into a connection, and one opened
 * without that step takes them from "db.ini". Statements open the connection on demand and leave
 * it open, so closing it is up to its holder. A process-wide counter follows the connections
 * opened and closed, and each change goes to the log.
 */
#include "ServidorAutomacao.h"

#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "base/Exceptions.h"

#include <QAtomicInt>
#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QChar automacaoSeparadorCampos = QChar(10);
const QChar automacaoSeparadorServidores = QChar(13);
// Marks a field written percent-encoded (it held a separator); no stored value starts with it.
const QChar automacaoMarcaCodificado = QChar(27);

// A value that merely starts with the mark must be encoded too, or the reader would take it for an
// encoded one. A password of "a", LF, "b" becomes the mark followed by "a%0Ab", which the later
// splits cannot cut.
QString automacaoCodificar(const QString &valor)
{
    if (!valor.contains(automacaoSeparadorCampos) && !valor.contains(automacaoSeparadorServidores)
        && !valor.startsWith(automacaoMarcaCodificado))
        return valor;
    return automacaoMarcaCodificado + QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QString automacaoDecodificar(const QString &campo)
{
    // Without the mark nothing is decoded, so a plain password such as "50%25" comes back with its
    // percent sign and digits intact.
    if (!campo.startsWith(automacaoMarcaCodificado))
        return campo;
    return QUrl::fromPercentEncoding(campo.mid(1).toLatin1());
}

void automacaoRegistrar(TParamManager &m, const QString &nome, const QVariant &padrao,
                        TParamEncryption cifra = peEncryptionOff)
{
    // The check is made for each name, so a set that is only partly registered gets completed.
    if (!m.HasParam(nome))
        m.RegisterParam(nome, padrao, ssCompany, psRemote, cifra);
}

} // namespace

void OrbentaAutomacaoParametros::Registrar(TParamManager &m)
{
    automacaoRegistrar(m, Servidores, QString(), peEncryptionOn);
    automacaoRegistrar(m, CaminhoExportacao, QString());
    automacaoRegistrar(m, ExportarMusical, false);
    automacaoRegistrar(m, ExportarComercial, false);
    automacaoRegistrar(m, StopNoFinalBreakLocal, false);
    automacaoRegistrar(m, StopNoFinalBreakRede, true);
    automacaoRegistrar(m, ImportarCanalAuxiliar, false);
    automacaoRegistrar(m, AccessToken, QString(), peEncryptionOn);
}

// --- connection -----------------------------------------------------------------------------

TConexaoAutomacao::TConexaoAutomacao()
{
    // Shared by all instances and atomic, so objects made on different threads still get different
    // names. Qt replaces an existing connection when its name is added again, which would cut off
    // the other user.
    static QAtomicInteger<quint64> contador;
    m_nome = QStringLiteral("Dados-OrbentaAutomacao-%1").arg(++contador);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_nome);
}

namespace {
QAtomicInt &conexoesAbertas()
{
    static QAtomicInt n;
    return n;
}
void contarConexao(int delta)
{
    // fetchAndAddOrdered returns the value before the change, so adding delta gives the count this
    // very call produced. Reading the counter again could log another thread's change instead.
    const int agora = conexoesAbertas().fetchAndAddOrdered(delta) + delta;
    TLog::Instance().LogValue(QStringLiteral("Conexões BD"), agora);
}
} // namespace

int TConexaoAutomacao::ConexoesAbertas()
{
    return conexoesAbertas().loadAcquire();
}

QString TConexaoAutomacao::ArquivoDbIni()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db.ini"));
}

void TConexaoAutomacao::ConfigurarDoArquivo(const QString &arquivo)
{
    // QSettings treats a missing file as an empty one, so without this check the user would be
    // told of a missing parameter and not of a missing file.
    if (!QFileInfo(arquivo).isFile())
        throw EExpectedError(QStringLiteral("Arquivo de configuração de banco não encontrado!"));
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Dados"));
    // "DriverName" has to be present but does not choose the driver: the constructor has already
    // fixed it to QIBASE.
    for (const char *obrigatorio : {"DriverName", "Database"})
        if (ini.value(QString::fromLatin1(obrigatorio)).toString().trimmed().isEmpty())
            throw EExpectedError(
                QStringLiteral("Parâmetro de conexão (%1) não informado!").arg(QString::fromLatin1(obrigatorio)));
    // Closed only after the checks have passed, so a bad file leaves the present connection and
    // its parameters as they were.
    Fechar();
    m_db.setHostName(QString());
    m_db.setDatabaseName(ini.value(QStringLiteral("Database")).toString().trimmed());
    m_db.setUserName(ini.value(QStringLiteral("User_Name")).toString());
    m_db.setPassword(ini.value(QStringLiteral("Password")).toString());
    m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    TLog::Instance().LogFields(QStringLiteral("Orbenta Automacao SQLConnection Params"),
                               {{QStringLiteral("DriverName"), ini.value(QStringLiteral("DriverName")).toString()},
                                {QStringLiteral("Database"), m_db.databaseName()},
                                {QStringLiteral("User_Name"), m_db.userName()}});
}

bool TConexaoAutomacao::BancoExiste()
{
    QString caminho = Parametro();
    // "host:path" or "host/port:path"; "C:\..." is a drive, not a host.
    const qsizetype doisPontos = caminho.indexOf(u':');
    // "srv/3050:C:\dados\a.fdb" has its first colon at 8 and leaves "C:\dados\a.fdb"; the same
    // path without a host has it at 1 and stays whole. From "srv:Automacao" the alias remains,
    // which is normally no file, so opening the connection decides.
    if (doisPontos > 1)
        caminho = caminho.mid(doisPontos + 1);
    if (!caminho.isEmpty() && QFileInfo(caminho).isFile())
        return true;
    try {
        Abrir();
    } catch (const EError &e) {
        // The text is all that tells a missing database from, say, a wrong password, so Abrir has
        // to pass the driver's message on unchanged.
        if (e.message().contains(QLatin1String("Error while trying to open file"), Qt::CaseInsensitive))
            return false;
        throw;
    }
    // A connection that was open before the call is closed here as well, because Abrir returns at
    // once for it.
    Fechar();
    return true;
}

TConexaoAutomacao::~TConexaoAutomacao()
{
    if (m_contada)
        contarConexao(-1);
    if (m_db.isOpen())
        m_db.close();
    // The member's handle has to be dropped before the name is removed; otherwise Qt warns that
    // the connection is still in use. Queries made on it must be gone by then too.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_nome);
}

bool TConexaoAutomacao::DriverDisponivel()
{
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE"));
}

void TConexaoAutomacao::Abrir()
{
    // Returning here also keeps the counter right, since a second call on an open connection adds
    // nothing.
    if (m_db.isOpen())
        return;
    // addDatabase yields an invalid connection when the driver plugin is absent, so the lack shows
    // up here and not in the constructor.
    if (!m_db.isValid())
        throw EExpectedError(QStringLiteral("O driver Firebird (QIBASE) do Qt não está instalado."));
    // Opened before being configured: the database of "db.ini".
    if (m_db.databaseName().isEmpty())
        ConfigurarDoArquivo();
    if (!m_db.open()) {
        const QString erro = m_db.lastError().text();
        throw EExpectedError(erro.trimmed().isEmpty() ? QStringLiteral("Falha ao conectar em %1.").arg(Parametro())
                                                      : erro);
    }
    TLog::Instance().LogDebug(QStringLiteral("Orbenta Automacao SQLConnection conectada: ") + Parametro());
    // Set only after a successful open, so that Fechar or the destructor takes back exactly what
    // was added.
    m_contada = true;
    contarConexao(+1);
}

void TConexaoAutomacao::Fechar()
{
    if (m_db.isOpen()) {
        m_db.close();
        TLog::Instance().LogDebug(QStringLiteral("Orbenta Automacao SQLConnection desconectada: ") + Parametro());
    }
    // Tested apart from isOpen and cleared first, so a second Fechar, or the destructor after it,
    // does not lower the count twice.
    if (m_contada) {
        m_contada = false;
        contarConexao(-1);
    }
}

// --- one server -----------------------------------------------------------------------------

void TServidorAutomacao::SetNome(const QString &nome)
{
    // "radio1/3051" gives the host "radio1" and port 3051, and "radio1/abc" gives port 0. A name
    // without a slash leaves the port as it was, so SetPorta and SetNome can be used together.
    const qsizetype barra = nome.indexOf(u'/');
    if (barra < 0) {
        m_nome = nome;
        return;
    }
    m_nome = nome.left(barra);
    bool ok = false;
    const int porta = nome.mid(barra + 1).toInt(&ok);
    m_porta = ok && porta > 0 ? porta : 0;
}

QString TServidorAutomacao::NomeEPorta() const
{
    return m_porta > 0 ? QStringLiteral("%1/%2").arg(m_nome).arg(m_porta) : m_nome;
}

QString TServidorAutomacao::Identificacao() const
{
    return BibliotecaAudio ? QStringLiteral("%1 (Biblioteca de Áudio)").arg(m_nome) : m_nome;
}

QString TServidorAutomacao::ToString() const
{
    // FromString reads these fields by position, so their order is part of the stored format.
    return QStringList{NomeEPorta(), automacaoCodificar(Usuario), automacaoCodificar(Senha),
                       BibliotecaAudio ? QStringLiteral("True") : QStringLiteral("False")}
        .join(automacaoSeparadorCampos);
}

void TServidorAutomacao::FromString(const QString &texto)
{
    const QStringList campos = texto.split(automacaoSeparadorCampos);
    // Missing fields read as empty: an entry holding only an address loads with no user, no
    // password and no library flag.
    const auto campo = [&campos](int i) { return i < campos.size() ? campos[i] : QString(); };
    // Reset by hand because SetNome keeps the old port when the address has none.
    m_porta = 0;
    SetNome(campo(0));
    Usuario = automacaoDecodificar(campo(1));
    Senha = automacaoDecodificar(campo(2));
    BibliotecaAudio = campo(3).trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

QString TServidorAutomacao::BancoDeDados() const
{
    // Port 0 is left out of the text, so the client library uses its default; "radio1" with 3051
    // gives "radio1/3051:Automacao".
    return m_porta != 0 ? QStringLiteral("%1/%2:Automacao").arg(m_nome).arg(m_porta)
                        : QStringLiteral("%1:Automacao").arg(m_nome);
}

void TServidorAutomacao::ConfigurarConexao(TConexaoAutomacao &conexao) const
{
    conexao.Fechar();
    QSqlDatabase &db = conexao.Database();
    // The whole "host/port:alias" is the database name; Qt's driver passes it on as it is.
    db.setHostName(QString());
    db.setDatabaseName(BancoDeDados());
    db.setUserName(Usuario);
    db.setPassword(Senha);
    // Qt's driver reads and writes text as UTF-8; the server transliterates to and from the
    // databases' WIN1252 columns (dialect 3 is the driver's own).
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    TLog::Instance().LogFields(QStringLiteral("Orbenta Automacao SQLConnection Params"),
                               {{QStringLiteral("DriverName"), QStringLiteral("QIBASE")},
                                {QStringLiteral("Database"), BancoDeDados()},
                                {QStringLiteral("User_Name"), Usuario},
                                {QStringLiteral("SQLDialect"), 3},
                                {QStringLiteral("Charset"), QStringLiteral("WIN1252")}});
}

bool TServidorAutomacao::TestarConexao(TConexaoAutomacao *conexao) const
{
    std::unique_ptr<TConexaoAutomacao> propria;
    if (!conexao) {
        propria = std::make_unique<TConexaoAutomacao>();
        conexao = propria.get();
    }
    // A connection passed in is reconfigured, and keeps this server's parameters after the test.
    ConfigurarConexao(*conexao);
    // Closes the connection on every way out, also when Abrir throws. It is declared after propria
    // and so destroyed before it, while the connection still exists.
    struct TFechar
    {
        TConexaoAutomacao &c;
        ~TFechar() { c.Fechar(); }
    } fechar{*conexao};
    conexao->Abrir();
    return conexao->Conectado();
}

// --- the list -------------------------------------------------------------------------------

TServidoresAutomacao::TServidoresAutomacao(bool carregar)
{
    // While this constructor runs, Criar resolves to this class's version. A derived list that
    // overrides it gets its own server type by passing false and calling Carregar from its own
    // constructor.
    if (carregar)
        Carregar();
}

TServidoresAutomacao::~TServidoresAutomacao() = default;

TServidorAutomacao *TServidoresAutomacao::Selecionado() const
{
    // The index is a public field that callers may set to anything, so both ends are checked.
    return SelecionadoIndex >= 0 && SelecionadoIndex < int(Itens.size()) ? Itens[std::size_t(SelecionadoIndex)].get()
                                                                         : nullptr;
}

TServidorAutomacao *TServidoresAutomacao::ServidorBibliotecaAudio() const
{
    // When several servers carry the flag, the first in list order wins.
    for (const auto &s : Itens)
        if (s->BibliotecaAudio)
            return s.get();
    return nullptr;
}

TServidorAutomacao &TServidoresAutomacao::Add()
{
    // The list holds pointers, so the returned reference stays valid while the list grows, until
    // that server is removed or the list reloaded.
    Itens.push_back(Criar());
    SelecionadoIndex = int(Itens.size()) - 1;
    return *Itens.back();
}

void TServidoresAutomacao::Remover(int index)
{
    if (index < 0 || index >= int(Itens.size()))
        return;
    // Destroys the server, so pointers from Selecionado or ServidorBibliotecaAudio to it end here.
    // The selection then goes to the first entry, whichever one was selected before.
    Itens.erase(Itens.begin() + index);
    SelecionadoIndex = Itens.empty() ? -1 : 0;
}

QString TServidoresAutomacao::ToString() const
{
    QString texto;
    // A server added but never given an address is dropped here, and so is not saved.
    for (const auto &s : Itens)
        if (!s->Nome().isEmpty())
            texto += s->ToString() + automacaoSeparadorServidores;
    return texto;
}

void TServidoresAutomacao::FromString(const QString &texto)
{
    Itens.clear();
    SelecionadoIndex = -1;
    // Each server is followed by a separator, so two servers split into three pieces; the blank
    // last one must not become an entry.
    for (const QString &peca : texto.split(automacaoSeparadorServidores))
        if (!peca.trimmed().isEmpty()) {
            Itens.push_back(Criar());
            Itens.back()->FromString(peca);
        }
    if (!Itens.empty())
        SelecionadoIndex = 0;
}

void TServidoresAutomacao::Carregar()
{
    FromString(GetParamManager().GetParamValue(OrbentaAutomacaoParametros::Servidores).toString());
}

void TServidoresAutomacao::Salvar() const
{
    GetParamManager().SetParamValue(OrbentaAutomacaoParametros::Servidores, ToString());
}

void TServidoresAutomacao::ConfigurarConexaoBibliotecaAudio(TConexaoAutomacao &conexao)
{
    // Reads the stored setting anew, so edits in another list count only after its Salvar.
    const TServidoresAutomacao servidores;
    const TServidorAutomacao *biblioteca = servidores.ServidorBibliotecaAudio();
    if (!biblioteca)
        throw EValidationError(QStringLiteral("Servidor de Biblioteca de Áudio não está configurado."));
    biblioteca->ConfigurarConexao(conexao);
}

// --- statements -----------------------------------------------------------------------------

std::unique_ptr<QSqlQuery> TSQLConnectionHelper::ExecuteQuery(const QString &sql, const QVariantList &valores)
{
    m_conexao.Abrir();
    auto q = std::make_unique<QSqlQuery>(m_conexao.Database());
    // Has to be set before the query runs. Rows can then only be read once and in order, without
    // being cached on the client.
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw EExpectedError(q->lastError().text());
    for (int i = 0; i < valores.size(); ++i)
        q->bindValue(i, valores[i]);
    if (!q->exec())
        throw EExpectedError(q->lastError().text());
    // The query works on the connection's database and must be destroyed before the connection
    // object is.
    return q;
}

int TSQLConnectionHelper::ExecuteNonQuery(const QString &sql, const QVariantList &valores)
{
    return ExecuteQuery(sql, valores)->numRowsAffected();
}

QVariant TSQLConnectionHelper::ExecuteScalar(const QString &sql, const QVariantList &valores)
{
    const std::unique_ptr<QSqlQuery> q = ExecuteQuery(sql, valores);
    return q->next() ? q->value(0) : QVariant();
}

QVariant TSQLConnectionHelper::GetGeneratorValue(const QString &gerador)
{
    // A generator's name is an identifier, not a value: only a plain name is accepted.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    // The pattern allows 1 to 63 characters, the first a letter, so spaces, quotes, commas and
    // brackets are refused before the name is joined into the SQL text.
    if (!nome.match(gerador).hasMatch())
        throw EValidationError(QStringLiteral("Nome de gerador inválido: %1").arg(gerador));
    // GEN_ID with step 1 advances the generator, so each call uses up a number. RDB$DATABASE has a
    // single row, so this happens once.
    return ExecuteScalar(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(gerador));
}

QVariant TSQLConnectionHelper::GetServerDateTime()
{
    return ExecuteScalar(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"));
}

// --- times ----------------------------------------------------------------------------------

std::int64_t OrbentaAutomacaoTempo::FramesParaMs(std::int64_t frames)
{
    const std::int64_t taxa = qMax<std::int64_t>(1, TTimeFormat::FramesPorSegundo());
    // Whole seconds and the rest are converted apart, which keeps the products small for large
    // counts. At 30 units per second, 95 frames give 3 * 1000 + 5 * 1000 / 30 = 3166 ms, rounded
    // down. The minimum of 1 above avoids a division by zero.
    return frames / taxa * 1000 + frames % taxa * 1000 / taxa;
}

std::int64_t OrbentaAutomacaoTempo::MsParaFrames(std::int64_t ms)
{
    return TTimeFormat::MilisecondsToFrames(ms);
}
