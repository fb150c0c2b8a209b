#pragma once

// Opens the session between the creation of the connection and the module's main window: asks
// for (or remembers) the credentials, makes sure the server address file exists, tries the
// configured hosts in turn and reports what went wrong per host, and hands over to the client
// update when the server has a newer client (the program then ends, whatever the update did).
//
//   TSessionInit::Login(connection, ui, GetParamManager())   // false: the program ends
//
// The screens it shows come through ISessionUi, so that the loop runs without widgets in tests.

#include <QString>

#include <memory>

class TClientConnection;
class TParamManager;

class ILoginPrompt
{
public:
    virtual ~ILoginPrompt() = default;
    // Shows the form with the values given; false when the user closed it without logging in.
    virtual bool Executar(QString &usuario, QString &senha) = 0;
    // The "do not ask again" box.
    virtual bool LembrarSenha() const = 0;
};

class ISessionUi
{
public:
    virtual ~ISessionUi() = default;
    virtual std::unique_ptr<ILoginPrompt> CriarFormLogin() = 0;
    // True when the address file exists, or the server address dialog made it.
    virtual bool ConfiguracaoExiste(const QString &iniPath) = 0;
    virtual void MostrarErro(const QString &texto) = 0;
    // Downloads and starts the client update; true when an installer was started.
    virtual bool Atualizar() = 0;
};

class TSessionInit
{
public:
    static bool Login(TClientConnection &connection, ISessionUi &ui, TParamManager &params, const QString &iniPath);

    // The text shown for a host that could not be reached, and for one that failed otherwise.
    static QString TextoFalhaConexao(const QString &host);
    static QString TextoErroConexao(const QString &host, const QString &message);
};
