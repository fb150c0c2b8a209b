#include "LoginService.h"

#include "Database.h"
#include "LogText.h"
#include "ServerContext.h"
#include "ServerFaults.h"
#include "ServerVersion.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcLogin, "orbenta.server.login")

namespace {

const QString kRefused = QStringLiteral("Usuário ou senha inválidos!");
const QString kSessionInUse = QStringLiteral("Esta estação já tem uma sessão aberta em outra conexão com o servidor. "
                                             "Feche-a ou aguarde alguns minutos e entre novamente.");

QList<int> versionParts(const QString &text, bool *ok)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d+)*$"));
    QList<int> parts;
    *ok = pattern.match(text.trimmed()).hasMatch();
    if (!*ok)
        return parts;
    for (const QString &p : text.trimmed().split(u'.'))
        parts << p.toInt();
    while (!parts.isEmpty() && parts.last() == 0)
        parts.removeLast();
    return parts;
}

} // namespace

TLoginService::TLoginService(TServerContext &context) : m_context(context) {}

int TLoginService::compareVersions(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const QList<int> pa = versionParts(a, &okA);
    const QList<int> pb = versionParts(b, &okB);
    if (!okA || !okB)
        return okA == okB ? 0 : (okA ? 1 : -1);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i] : 0;
        const int y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

void TLoginService::refuse(const TLoginRequest &request, const QString &reason, bool knownUser,
                           const QString &message) const
{
    // The name of an unknown user is not logged: it is often a password typed into the wrong
    // field.
    const QString who = knownUser ? logSafe(request.userName) : QStringLiteral("an unknown user name");
    qCInfo(lcLogin).noquote() << "login refused for" << who << "from" << logSafe(request.computer) << ":" << reason;
    throw ServerFaults::ELoginError(message.isEmpty() ? kRefused : message);
}

bool TLoginService::checkPassword(const std::optional<TUserRecord> &user, const QString &password)
{
    if (user)
        return m_throttle.check([&] { return m_context.hasher().verify(user->senhaHash, password); });
    // An unknown name costs as much time as a wrong password.
    std::call_once(m_dummyOnce, [this] { m_dummyHash = m_context.hasher().hash(QStringLiteral("unknown user")); });
    m_throttle.check([&] { return m_context.hasher().verify(m_dummyHash, password); });
    return false;
}

// True when the client must update first; throws EClientOutdated when there is nothing to
// update to.
bool TLoginService::checkVersion(const TLoginRequest &request) const
{
    const QString &required = m_context.options().requiredClientVersion;
    if (required.isEmpty() || compareVersions(request.clientVersion, required) >= 0)
        return false;
    const QString package = m_context.options().clientPackagePath;
    if (!package.isEmpty() && QFileInfo(package).isFile())
        return true;
    qCInfo(lcLogin).noquote() << "client" << logSafe(request.clientVersion) << "older than" << required
                              << "and no package";
    throw ServerFaults::EClientOutdated(
        QStringLiteral("Aplicativo desatualizado: a versão %1 é anterior à versão %2 que o servidor exige.")
            .arg(request.clientVersion, required));
}

TLoginResult TLoginService::login(const TLoginRequest &request)
{
    if (request.clientId.isEmpty())
        throw ServerFaults::ELoginError(QStringLiteral("Cliente sem identificação."));
    TUserStore users(m_context.db());
    const std::optional<TUserRecord> user = users.findByName(request.userName);
    if (request.module < 0 || request.module > 8)
        refuse(request, QStringLiteral("unknown module %1").arg(request.module), user.has_value());
    const QString address = TLoginThrottle::hostOf(request.peerAddress);
    if (const qint64 wait = m_throttle.waitBefore(request.userName, address); wait > 0) {
        // One line a minute for each throttled name and address, not one per attempt.
        if (!m_throttle.shouldLog(request.userName, address))
            throw ServerFaults::ELoginError(kRefused);
        refuse(request,
               QStringLiteral("too many failed logins of this name from this address, %1 ms to wait (further refusals"
                              " of the next minute are not logged)")
                   .arg(wait),
               user.has_value());
    }
    if (!checkPassword(user, request.password)) {
        m_throttle.failed(request.userName, address);
        refuse(request, user ? QStringLiteral("wrong password") : QStringLiteral("unknown user"), user.has_value());
    }
    m_throttle.succeeded(request.userName, address);
    if (!user->ativo)
        refuse(request, QStringLiteral("inactive user"), true);
    // A user without the module's right is given the common refusal text too, as the login
    // screen has always said, by its own class: the program ends after it (the reason goes to
    // the log).
    if (request.module > 0 && !users.hasRight(user->codigo, QString(), request.module)) {
        qCInfo(lcLogin).noquote() << "login refused for" << logSafe(request.userName) << "from"
                                  << logSafe(request.computer) << ": no right for module" << request.module;
        throw ServerFaults::EModuloNaoAutorizado(kRefused);
    }

    TLoginResult result;
    result.newVersionAvailable = checkVersion(request);
    // Everything the answer reads comes before the session opens: a login that fails half-way
    // (the database out of reach, the server out of descriptors) leaves no session behind to
    // block the workstation's next one.
    TLoggedUser &out = result.user;
    out.userId = user->codigo;
    out.fullName = user->nomeCompleto;
    out.fullAccess = users.hasFullAccess(user->codigo);
    out.privileges = users.privileges(user->codigo);
    out.availableCompanies = users.availableCompanies(user->codigo, request.module);
    out.email = user->email;
    out.contatoId = user->contato;

    TSession session;
    session.clientId = request.clientId;
    session.userId = user->codigo;
    session.userName = user->nome;
    session.module = request.module;
    session.computer = request.computer;
    session.clientVersion = request.clientVersion;
    std::optional<TSession> ended;
    const std::optional<QString> secret = m_context.openSession(session, request.peerId, &ended);
    if (!secret) {
        // A session whose connection still stands, named from another one (its client id
        // learnt somehow, or a second program under the same id): it stays whole, and this
        // login is told so.
        qCWarning(lcLogin).noquote() << "login of" << logSafe(user->nome) << "from" << logSafe(request.computer)
                                     << "refused: its client id names a live session of another connection";
        throw ServerFaults::ELoginError(kSessionInUse);
    }
    out.sessionId = *secret;
    if (ended)
        qCInfo(lcLogin).noquote() << "login of" << logSafe(user->nome) << "from" << logSafe(request.computer)
                                  << "ended the session of" << logSafe(ended->userName) << "from"
                                  << logSafe(ended->computer) << "under the same client id";
    // Notes of the login; the login stands without them.
    try {
        if (m_context.hasher().needsRehash(user->senhaHash))
            users.setPasswordHash(user->codigo, m_context.hasher().hash(request.password), false);
        users.setLastLogin(user->codigo, QDateTime::currentDateTime());
    } catch (const std::exception &e) {
        qCWarning(lcLogin).noquote() << "login of" << logSafe(user->nome)
                                     << "not noted:" << logSafe(QString::fromUtf8(e.what()));
    }
    qCInfo(lcLogin).noquote() << "login of" << logSafe(user->nome) << "module" << request.module << "from"
                              << logSafe(request.computer);
    return result;
}

void TLoginService::logout(const QString &clientId, quint64 peerId)
{
    // Logging out an unknown or expired session has nothing left to end, and a connection
    // that is not the session's own ends nothing either.
    if (peerId != 0 && m_context.sessions().peersOf(clientId).count(peerId) == 0)
        return;
    m_context.closeSession(clientId);
}

bool TLoginService::resume(const QString &clientId, const QString &secret, quint64 peerId)
{
    if (m_context.sessions().resume(clientId, secret, peerId)) {
        m_context.sessionResumed(clientId);
        return true;
    }
    qCInfo(lcLogin).noquote() << "resume of a session refused (unknown, expired or wrong secret)";
    return false;
}

QString TLoginService::informacoesServidor() const
{
    return QStringLiteral("orbenta-server %1 — %2").arg(orbentaServerVersion(), m_context.db().dialect().engineName());
}
