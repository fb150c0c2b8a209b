#pragma once

// The program's start-up in its fixed order: logging, settings, the SQL dialect, the module from
// the command line, the application's title and icon, the connection, the login, the module check
// with the start company and the keep-alive pinger, analytics, and the module's main window.
//
//   TStartup startup;
//   if (!startup.Iniciar(app)) return startup.CodigoSaida();
//   return app.exec();

#include "core/Autenticacao.h"
#include "core/ModuloAtual.h"
#include "core/SessionInit.h"

#include <QString>

#include <memory>

class QApplication;
class ISecretStore;
class TCoreServices;
class TDmROConnection;
class TIntercomSessao;
class TNevraClientConnection;
class TPingBanco;

// The screens the login shows, as widgets.
class TWidgetSessionUi : public ISessionUi
{
public:
    explicit TWidgetSessionUi(TNevraClientConnection &connection) : m_connection(connection) {}
    std::unique_ptr<ILoginPrompt> CriarFormLogin() override;
    bool ConfiguracaoExiste(const QString &iniPath) override;
    void MostrarErro(const QString &texto) override;
    bool Atualizar() override;

private:
    TNevraClientConnection &m_connection;
};

class TStartup : public ISessaoServidor
{
public:
    TStartup();
    ~TStartup() override;

    // The module is chosen before the application object exists; nullopt ends the program.
    static std::optional<TModulo> ModuloDosArgumentos(int argc, char **argv);

    // For tests: the keyring and the address file to use.
    void SetSecretStore(std::shared_ptr<ISecretStore> store) { m_secrets = std::move(store); }
    void SetIniPath(const QString &path) { m_iniPath = path; }

    // Everything up to the main window shown; false when the program is to end (login
    // cancelled, update started, refusal shown).
    bool Iniciar(QApplication &app, const TModulo &modulo);
    int CodigoSaida() const { return m_exitCode; }
    QWidget *MainWindow() const { return m_mainWindow.get(); }
    TNevraClientConnection *Connection() const { return m_connection.get(); }
    // The keep-alive pinger of the session (null before the module check).
    TPingBanco *Pinger() const { return m_pinger.get(); }
    void Finalizar();

    TDadosUsuario CarregarDadosUsuario() override;
    void TrocarEmpresa(const QString &empresaId) override;
    void IniciarPinger() override;
    void EmpresaCarregada(const QString &empresaId) override;

private:
    std::shared_ptr<ISecretStore> m_secrets;
    QString m_iniPath;
    std::unique_ptr<TNevraClientConnection> m_connection;
    std::unique_ptr<TCoreServices> m_core;
    std::unique_ptr<TDmROConnection> m_ro;
    std::unique_ptr<TIntercomSessao> m_intercom;
    std::unique_ptr<TAutenticacao> m_auth;
    std::unique_ptr<TPingBanco> m_pinger;
    std::unique_ptr<QWidget> m_mainWindow;
    int m_exitCode = 0;
};
