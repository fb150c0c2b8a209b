#pragma once

// The on-air servers of Orbenta Automação, the suite's own playout system, and the link to
// their Firebird databases. The station lists its servers in the company setting
// "Quorvel_Servidores" (a secret setting: it holds the database passwords); one of them may
// hold the audio library. Every connection is a Qt QIBASE connection to the alias "Automacao"
// on that server, SQL dialect 3; its statements only take bound parameters.
//
//   TServidoresAutomacao servidores;                      // reads "Quorvel_Servidores"
//   TConexaoAutomacao conexao;
//   servidores.ServidorBibliotecaAudio()->ConfigurarConexao(conexao);
//   TSQLConnectionHelper(conexao).ExecuteScalar("SELECT COUNT(*) FROM ARQUIVO WHERE CATEGORIA = ?", {cat});

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

class QSqlQuery;
class TParamManager;

namespace OrbentaAutomacaoParametros {
inline const QString Servidores = QStringLiteral("Quorvel_Servidores");
inline const QString CaminhoExportacao = QStringLiteral("Quorvel_CaminhoExportacao");
inline const QString ExportarMusical = QStringLiteral("Quorvel_ExportarMusical");
inline const QString ExportarComercial = QStringLiteral("Quorvel_ExportarComercial");
inline const QString StopNoFinalBreakLocal = QStringLiteral("Quorvel_StopNoFinalBreakLocal");
inline const QString StopNoFinalBreakRede = QStringLiteral("Quorvel_StopNoFinalBreakRede");
inline const QString ImportarCanalAuxiliar = QStringLiteral("Quorvel_ImportarCanalAuxiliar");
inline const QString AccessToken = QStringLiteral("Quorvel_AccessToken");
// Registers the adapter's settings (once; later calls change nothing). The server list and the
// access token are secret settings: sealed on the server and never logged.
void Registrar(TParamManager &params);
} // namespace OrbentaAutomacaoParametros

// One database connection of its own (a Qt connection name no other user shares), removed
// with the object. Used on the thread that made it.
class TConexaoAutomacao
{
public:
    TConexaoAutomacao();
    ~TConexaoAutomacao();
    TConexaoAutomacao(const TConexaoAutomacao &) = delete;
    TConexaoAutomacao &operator=(const TConexaoAutomacao &) = delete;

    QSqlDatabase &Database() { return m_db; }
    // The "Database" parameter the connection was configured with ("host/port:Automacao").
    QString Parametro() const { return m_db.databaseName(); }
    bool Conectado() const { return m_db.isOpen(); }
    // Opens the connection; raises EExpectedError with the driver's text when it fails.
    void Abrir();
    void Fechar();
    // Whether Qt's Firebird driver is installed.
    static bool DriverDisponivel();

    // A connection opened before it was configured takes its parameters from "db.ini" beside
    // the executable, section "Dados" ("DriverName" and "Database" required; "User_Name",
    // "Password" read when there): EExpectedError "Arquivo de configuração de banco não
    // encontrado!" or "Parâmetro de conexão (%s) não informado!". The password is never traced.
    void ConfigurarDoArquivo(const QString &arquivo = ArquivoDbIni());
    static QString ArquivoDbIni();
    // Whether the database exists: its path (the "Database" parameter without a leading
    // "host:"; a one-letter host is a drive and stays) is a file, or else the connection opens;
    // an error saying the file cannot be opened means it does not; any other error passes on.
    bool BancoExiste();
    // The connections open now, in the program log as "Conexões BD".
    static int ConexoesAbertas();

private:
    QString m_nome;
    QSqlDatabase m_db;
    bool m_contada = false;
};

class TServidorAutomacao
{
public:
    virtual ~TServidorAutomacao() = default;

    const QString &Nome() const { return m_nome; }
    // "host/port" sets the port too (0 when absent or not a number).
    void SetNome(const QString &nome);
    int Porta() const { return m_porta; }
    void SetPorta(int porta) { m_porta = porta; }
    QString NomeEPorta() const;
    QString Usuario;
    QString Senha;
    bool BibliotecaAudio = false;

    // "Nome" or "Nome (Biblioteca de Áudio)".
    QString Identificacao() const;
    // The fields separated by LF: address, user, password, "True"/"False". A user or password
    // holding CR, LF (or starting with ESC) is written as ESC and its percent-encoded text, so
    // it survives the list's separators; other values are written as they are.
    QString ToString() const;
    void FromString(const QString &texto);
    // The database parameter of the connection: "host:Automacao" or "host/port:Automacao".
    QString BancoDeDados() const;

    // Fills the connection for this server (it is closed first); traces it without the password.
    void ConfigurarConexao(TConexaoAutomacao &conexao) const;
    // Opens a configured connection (the given one, or one of its own) and closes it again;
    // the driver's errors reach the caller.
    bool TestarConexao(TConexaoAutomacao *conexao = nullptr) const;

private:
    QString m_nome;
    int m_porta = 0;
};

class TServidoresAutomacao
{
public:
    // Reads "Quorvel_Servidores" unless told not to.
    explicit TServidoresAutomacao(bool carregar = true);
    virtual ~TServidoresAutomacao();

    std::vector<std::unique_ptr<TServidorAutomacao>> Itens;
    int SelecionadoIndex = -1;
    TServidorAutomacao *Selecionado() const;
    TServidorAutomacao *ServidorBibliotecaAudio() const;
    // A new empty server at the end, selected.
    TServidorAutomacao &Add();
    void Remover(int index);

    // The servers with an address, each followed by CR.
    QString ToString() const;
    void FromString(const QString &texto);
    void Carregar();
    void Salvar() const;

    // Configures the connection for the audio-library server of the stored list;
    // EValidationError "Servidor de Biblioteca de Áudio não está configurado." without one.
    static void ConfigurarConexaoBibliotecaAudio(TConexaoAutomacao &conexao);

protected:
    // The server class the list holds (the log import's own servers).
    virtual std::unique_ptr<TServidorAutomacao> Criar() const { return std::make_unique<TServidorAutomacao>(); }
};

// Statements on one connection, with bound parameters only: the SQL text is the caller's own,
// and every value from outside goes in `valores` ("?" placeholders, in order).
class TSQLConnectionHelper
{
public:
    explicit TSQLConnectionHelper(TConexaoAutomacao &conexao) : m_conexao(conexao) {}

    // The affected row count.
    int ExecuteNonQuery(const QString &sql, const QVariantList &valores = {});
    // An open forward-only query; raises EExpectedError when it cannot run.
    std::unique_ptr<QSqlQuery> ExecuteQuery(const QString &sql, const QVariantList &valores = {});
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant ExecuteScalar(const QString &sql, const QVariantList &valores = {});
    QVariant GetGeneratorValue(const QString &gerador);
    QVariant GetServerDateTime();

private:
    TConexaoAutomacao &m_conexao;
};

// The conversion of the library's milliseconds, at the current units per second.
namespace OrbentaAutomacaoTempo {
std::int64_t FramesParaMs(std::int64_t frames);
std::int64_t MsParaFrames(std::int64_t ms);
} // namespace OrbentaAutomacaoTempo
