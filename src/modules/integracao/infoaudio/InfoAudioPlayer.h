#pragma once

// The audio file of an InfoAudio event code, asked of InfoAudio's own database.
// - InfoAudio: the Firebird library of "InfoAudioBanco" ("server:path"), user "InfoAudioUsuario",
//   password "InfoAudioSenha"; the connection opens on first use and stays open.
// - InfoAudio 9: the SQL Server database of the ADO connection string "InfoAudio9Banco", reached
//   through Qt's ODBC driver and FreeTDS with the string translated (TConexaoInfoAudio9); each
//   question opens and closes it.
// A local folder of the library (D:\Audio\) is turned into the share of InfoAudio's server
// (\\SRV\D\Audio\).

#include "../automacao/ServidorAutomacao.h"

#include "audio/ArquivoPlayer.h"

#include <QSqlRecord>

#include <functional>
#include <optional>
#include <memory>

class TInfoAudioArquivoPlayer : public TArquivoPlayer
{
public:
    // The connection from the stored settings.
    TInfoAudioArquivoPlayer();
    TInfoAudioArquivoPlayer(const QString &banco, const QString &usuario, const QString &senha);

    QString GetFileName() const override;

    // The server: the text of the database setting before its first colon, else all of it.
    static QString ServidorDoBanco(const QString &banco);
    // The folder with a trailing "\", on the server's share unless it already is a share.
    static QString PastaUNC(const QString &servidor, const QString &pasta);

    TConexaoAutomacao &Conexao() const { return *FInfoAudioSQLConnection; }
    // Opens the connection when closed; EExpectedError "Erro de comunicação com InfoÁudio: ...".
    void Conectar() const;
    const QString &Servidor() const { return FServidorInfoAudio; }

private:
    QString FServidorInfoAudio;
    std::unique_ptr<TConexaoAutomacao> FInfoAudioSQLConnection;
};

// InfoAudio 9's database: the ADO connection string of the setting translated for Qt's ODBC
// driver with FreeTDS ("Data Source" SRV\INST or SRV,1433, "Initial Catalog", "User ID",
// "Password"; "Integrated Security" has no counterpart here and is refused).
class TConexaoInfoAudio9
{
public:
    explicit TConexaoInfoAudio9(QString conexaoAdo);
    ~TConexaoInfoAudio9();
    TConexaoInfoAudio9(const TConexaoInfoAudio9 &) = delete;
    TConexaoInfoAudio9 &operator=(const TConexaoInfoAudio9 &) = delete;

    // The name of the ODBC driver FreeTDS registers (Debian's tdsodbc: "FreeTDS").
    static inline QString DriverOdbc = QStringLiteral("FreeTDS");
    // The ODBC connection string; EExpectedError when the text names no server.
    static QString ConexaoOdbc(const QString &conexaoAdo);
    // The value of "Data Source" up to its first "\" (all of it when that part is empty).
    static QString Servidor(const QString &conexaoAdo);
    // Where the questions go: the Qt driver and its database name; by default "QODBC" on
    // ConexaoOdbc. Tests put a SQLite database of the same tables in its place.
    static inline std::function<std::pair<QString, QString>(const QString &conexaoAdo)> Destino;

    // Runs the query with the values bound in order ("?"), then closes the connection;
    // EExpectedError "Erro ao conectar no InfoAudio (<string without password>): <message>".
    QList<QSqlRecord> Consultar(const QString &sql, const QVariantList &valores = {}) const;
    // The system named in the error ("Erro ao conectar no <Sistema> (...)").
    QString Sistema = QStringLiteral("InfoAudio");
    const QString &ConexaoAdo() const { return m_ado; }

private:
    QString m_ado;
    QString m_nome;
};

class TInfoAudio9ArquivoPlayer : public TArquivoPlayer
{
public:
    TInfoAudio9ArquivoPlayer();
    explicit TInfoAudio9ArquivoPlayer(const QString &conexaoAdo);

    QString GetFileName() const override;
    std::int64_t ObterDuracao() const override;

private:
    // The event's row, or none (remote, no code, unknown code).
    std::optional<QSqlRecord> evento() const;
    std::unique_ptr<TConexaoInfoAudio9> FADO;
};
