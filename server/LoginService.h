#pragma once

// Login of both remote libraries. The base library's LoginService and the product library's
// NevraLoginService share one check: the user exists and is active, the password matches its
// Argon2id hash, the product login's module right (ModuloID, 1 to 8) is held in some company,
// and the client's version is not older than the server requires. A refusal is ELoginError
// with the one message the login form shows, whatever the reason, so that a caller learns
// nothing about which part was wrong; the reason goes to the server's log. Only a user whose
// password matched is told that the module is not his ("Você não tem permissão para acessar
// este módulo."): he knows his name exists, so it says nothing new. Repeated failures of
// a name or an address are throttled (TLoginThrottle): refused at once with the same message.
//
//   TLoginService login(context);
//   TLoginResult r = login.login3(clientId, "maria", password, "0.1.0", "PC-01");

#include <QList>
#include <QString>

#include "LoginThrottle.h"
#include "UserStore.h"

#include <mutex>

class TServerContext;

// What the login answers with: the fields of the wire records TUserInfo and TUsuario.
struct TLoggedUser
{
    QString userId;
    // The session's reconnection secret (the wire record's SessionID), which only this client
    // learns; it presents it to bind a new connection to the session (TLoginService::resume).
    QString sessionId;
    QString fullName;
    QList<TPrivilege> privileges;
    bool fullAccess = false;
    QString companyId;
    QString companyName;
    QList<TCompanyRecord> availableCompanies;
    QString email;
    QString contatoId;
};

struct TLoginResult
{
    TLoggedUser user;
    bool newVersionAvailable = false;
};

struct TLoginRequest
{
    QString clientId;
    QString userName;
    QString password;
    QString clientVersion;
    QString computer; // the product login's computer name, the base login's machine address
    int module = 0; // 0: the base library's login, which names no module
    QString peerAddress; // the connection's "host:port", for the throttling of failed logins
    quint64 peerId = 0; // the connection the login came on; the session is bound to it
};

class TLoginService
{
public:
    explicit TLoginService(TServerContext &context);

    // LoginService: Login, Login2 and Login3 differ only in what they return.
    TLoginResult login(const TLoginRequest &request);
    // Ends the session, when the connection peerId is one of its own (0: in-process, always).
    void logout(const QString &clientId, quint64 peerId = 0);
    // Binds the connection peerId to the session of clientId when secret is the one its login
    // answered; false (logged) otherwise, and the client logs in again.
    bool resume(const QString &clientId, const QString &secret, quint64 peerId);
    QString informacoesServidor() const;
    TLoginThrottle &throttle() { return m_throttle; }

    // Dotted version texts compared number by number ("0.10.0" > "0.9.3"); a text that is not
    // a version counts as older than every version.
    static int compareVersions(const QString &a, const QString &b);

private:
    // Throws ELoginError with message, the common refusal when empty.
    [[noreturn]] void refuse(const TLoginRequest &request, const QString &reason, bool knownUser,
                             const QString &message = QString()) const;
    bool checkPassword(const std::optional<TUserRecord> &user, const QString &password);
    bool checkVersion(const TLoginRequest &request) const;

    TServerContext &m_context;
    TLoginThrottle m_throttle;
    std::once_flag m_dummyOnce;
    QByteArray m_dummyHash;
};
