/*
 * Holds the client's link to the server: it picks a TCP or in-process channel, logs in, resumes
 * lost sessions and passes server events on to the program. Proxies, the dataset provider and the
 * link all work over m_channel, which SetChannel can switch at run time. A login activates the
 * channel, stores the user and the session secret, and only then starts events; logging out undoes
 * this in reverse. When a call needs a login, the secret is tried first, then the program's
 * handler, then the stored credentials. The newest connection registers itself and its services
 * for the whole program.
 */
#include "ClientConnection.h"

#include "AppRegistry.h"
#include "ApplyUpdates.h"
#include "ClientConnectionLink.h"
#include "CustomDM.h"
#include "Logging.h"
#include "NotificationService.h"
#include "Refresher.h"
#include "RemoteDataSetProvider.h"

#include "remote/LibROProxies.h"
#include "rpc/RpcErrors.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSysInfo>
#include <QThread>

namespace {

// The QPointer becomes null by itself when the connection is destroyed, and as a function static
// it is ready at its first use, whatever the order of static initialization.
QPointer<TClientConnection> &currentConnection()
{
    static QPointer<TClientConnection> connection;
    return connection;
}

// Forwards each call to whichever connection is current at that moment. Holders of this provider
// therefore keep working when one connection replaces another, and get an EError while there is
// none.
class TCurrentConnectionProvider : public IDataSetProvider
{
public:
    QByteArray GetRecords(const QString &provider, const TParams &params, const QString &ownerData) override
    {
        return connection().RemoteServer().GetRecords(provider, params, ownerData);
    }
    std::vector<TProviderUpdateResult> ApplyDeltas(const std::vector<TProviderDelta> &deltas, int maxErrors) override
    {
        return connection().RemoteServer().ApplyDeltas(deltas, maxErrors);
    }
    void Execute(const QString &provider, const QString &command, TParams &params) override
    {
        connection().RemoteServer().Execute(provider, command, params);
    }

private:
    static TClientConnection &connection()
    {
        TClientConnection *c = TClientConnection::Current();
        if (!c)
            throw EError(QStringLiteral("Conexão com o servidor não criada."));
        return *c;
    }
};

} // namespace

// The returned object is static, so the reference stays valid beyond the life of any single
// connection.
IDataSetProvider &TClientConnection::CurrentRemoteServer()
{
    static TCurrentConnectionProvider provider;
    return provider;
}

TClientConnection::TClientConnection(QObject *parent) : QObject(parent), m_user(std::make_unique<TUserInfo>())
{
    LibRO::registerLibrary();
    TRpcTcpSettings tcp;
    tcp.host = QStringLiteral("localhost");
    m_tcp = std::make_unique<TRpcTcpChannel>(tcp);
    m_tcp->setMaxPackageSize(TRpcChannel::DefaultMaxPackageSize);
    connect(m_tcp.get(), &TRpcChannel::connected, this, &TClientConnection::onConnected);
    connect(m_tcp.get(), &TRpcChannel::disconnected, this, &TClientConnection::onDisconnected);
    connect(m_tcp.get(), &TRpcChannel::failure, this, &TClientConnection::onFailure);
    // m_channel must be set before installLoginNeeded, which puts its handler on the selected
    // channel.
    m_channel = m_tcp.get();
    installLoginNeeded();

    // The lambda reads m_channel at each call, so a later SetChannel takes effect without building
    // a new provider. The link below gets its channel the same way.
    m_provider = std::make_unique<TRemoteDataSetProvider>(m_message, [this] { return m_channel; });
    m_applyCDS = std::make_shared<TApplyCDS>(*m_provider);
    m_link = new TClientConnectionLink(
        m_message, [this] { return m_channel; },
        [this]() -> TRpcServer * {
            // Only the local channel has a server in this process; over TCP the link receives
            // null.
            return m_channel == m_local.get()
                       ? qobject_cast<TRpcServer *>(TAppRegistry::Instance().FindByClass(TRpcServer::staticMetaObject))
                       : nullptr;
        },
        this, [this](TRpcChannel &channel) { return resumeSession(channel); });
    TAppRegistry::Instance().Add(staticMetaObject, this, true);
    registerServices();
    // From here Current() returns this object, even if an older connection still exists.
    currentConnection() = this;
}

TClientConnection::~TClientConnection()
{
    if (m_eventsActive)
        LogOut();
    stopEvents();
    unregisterServices();
    // A newer connection may have taken the registration over; a destructor must not throw.
    try {
        // The registration is removed only if it is still this object's own, so destroying an
        // older connection leaves a newer one registered.
        if (TAppRegistry::Instance().FindByClass(staticMetaObject) == this)
            TAppRegistry::Instance().Remove(this);
    } catch (const EError &) {
    }
    // The same rule applies here: a newer connection stays current.
    if (currentConnection() == this)
        currentConnection() = nullptr;
}

void TClientConnection::registerServices()
{
    TAppRegistry &registry = TAppRegistry::Instance();
    // The newest connection serves the program (tests make one after the other).
    registry.AddInterface<IClientConnection>(m_applyCDS, true);
    registry.Add(qobject_interface_iid<IRemoteLink *>(), m_link, true);
    // This hands out a raw pointer to m_provider, which is why unregisterServices has to withdraw
    // it before the provider is destroyed.
    TCustomDM::SetDefaultProvider(m_provider.get());
    LigarServicosDosDataSets();
}

// Each entry is compared with this object's own before it is taken back, so services registered by
// a newer connection are left in place.
void TClientConnection::unregisterServices()
{
    TAppRegistry &registry = TAppRegistry::Instance();
    if (registry.Has<IClientConnection>() && registry.Get<IClientConnection>() == m_applyCDS.get())
        registry.Remove(qobject_interface_iid<IClientConnection *>());
    // The link goes with this object; the registry forgets it by itself.
    if (TCustomDM::DefaultProvider() == m_provider.get())
        TCustomDM::SetDefaultProvider(nullptr);
}

IDataSetProvider &TClientConnection::RemoteServer()
{
    return *m_provider;
}

// Every failure is logged, but the program's handler is asked only on the main thread and while
// logged in. A failure during Login does not reach it, because m_loggedIn is false until the
// server has accepted the user.
void TClientConnection::onFailure(const QString &reason)
{
    TLog::Instance().LogWarning(QStringLiteral("SuperTcpChannelException: ") + reason);
    const bool mainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!mainThread || !m_loggedIn || !m_onErroConexao)
        return;
    // The handler decides through retry, which starts as false; if it leaves it so, the channel is
    // not activated again here.
    bool retry = false;
    m_onErroConexao(EError(reason), retry);
    if (retry)
        m_channel->activate();
}

TClientConnection *TClientConnection::Current()
{
    return currentConnection();
}

// Loads the file and applies it to the TCP channel, which becomes the selected one even if the
// local channel was in use. The host is not set here; TrySetNextHost takes it from the loaded
// configuration.
void TClientConnection::CarregarConfiguracao(const QString &path)
{
    m_config.Carregar(path);
    SetChannel(ctTcp);
    // A copy of the current settings is edited, so fields not taken from the configuration, such
    // as the host, keep their values when it is written back.
    TRpcTcpSettings s = m_tcp->settings();
    const bool changed = s.tls != m_config.Tls() || s.caFile != m_config.CaFile()
                         || s.pinnedCertificateFile != m_config.PinnedCertificateFile()
                         || s.peerVerifyName != m_config.PeerVerifyName();
    if (changed) {
        // A connection made under the old security settings does not carry over.
        m_tcp->deactivate();
        s.tls = m_config.Tls();
        s.caFile = m_config.CaFile();
        s.pinnedCertificateFile = m_config.PinnedCertificateFile();
        s.peerVerifyName = m_config.PeerVerifyName();
        m_tcp->setSettings(s);
    }
    SetPort(m_config.Port());
    SetTimeout(m_config.Timeout());
}

// Moves to the next host the configuration offers and returns false when it offers none, leaving
// the current host as it was. It does not connect.
bool TClientConnection::TrySetNextHost()
{
    QString host;
    if (!m_config.TrySetNextHost(host))
        return false;
    SetHost(host);
    return true;
}

void TClientConnection::ReorderHosts()
{
    try {
        m_config.ReorderHosts();
    } catch (const EError &e) {
        // The session goes on; the next start merely tries the hosts in the old order.
        TLog::Instance().LogException(QStringLiteral("ReorderHosts"), e);
    }
}

QString TClientConnection::GetHost() const
{
    return m_tcp->settings().host;
}

void TClientConnection::SetHost(const QString &host)
{
    // Setting the same host again leaves an open connection alone; a different one closes it
    // first.
    if (m_tcp->settings().host != host) {
        m_tcp->deactivate();
        m_tcp->setHost(host);
    }
}

void TClientConnection::SetPort(int port)
{
    m_tcp->setPort(quint16(port));
}

void TClientConnection::SetTimeout(int ms)
{
    m_tcp->setTimeout(ms);
    if (m_local)
        m_local->setTimeout(ms);
}

// Selects the channel for the calls that follow. Asking for the local channel without a registered
// TRpcServer raises an error before anything has changed, so the previous channel stays in use.
void TClientConnection::SetChannel(TChannelType type)
{
    TRpcChannel *next = m_tcp.get();
    if (type == ctLocal) {
        auto *server = qobject_cast<TRpcServer *>(TAppRegistry::Instance().FindByClass(TRpcServer::staticMetaObject));
        if (!server)
            throw EError(QStringLiteral("Servidor local não suportado!"));
        if (!m_local)
            m_local = std::make_unique<TRpcLocalChannel>(*server);
        next = m_local.get();
    }
    if (next != m_channel) {
        // stopEvents clears m_eventsActive and unregisters from m_channel, so the flag is saved
        // first and the switch comes after. Events then restart on the new channel only if they
        // were running on the old one.
        const bool wasActive = m_eventsActive;
        stopEvents();
        m_channel = next;
        installLoginNeeded();
        if (wasActive)
            startEvents();
    }
    TLog::Instance().LogMessage(QStringLiteral("RO: Canal Selecionado: ")
                                + QString::fromLatin1(m_channel->metaObject()->className()));
}

// Starts from an empty user and a logged-out state, so a login that raises leaves no earlier user
// behind. The name and password are stored only after the server accepted them, for
// handleLoginNeeded to use later.
void TClientConnection::Login(const QString &userName, const QString &password)
{
    m_user = std::make_unique<TUserInfo>();
    m_loggedIn = false;
    m_channel->activate();
    ServerLogin(userName, password);
    m_userName = userName;
    m_password = password;
    m_loggedIn = true;
    // Events start last, once the session exists.
    startEvents();
}

void TClientConnection::ServerLogin(const QString &userName, const QString &password)
{
    auto login = CoLoginService::Create(m_message, *m_channel);
    // The answer goes into a fresh object, so m_user is replaced only after the call has
    // succeeded.
    auto user = std::make_unique<TUserInfo>();
    bool newer = false;
    login->Login3(userName, password, QStringLiteral("Não disponível!"), QSysInfo::machineHostName(), *user, newer);
    SetLoggedUser(std::move(user), newer);
}

void TClientConnection::SetLoggedUser(std::unique_ptr<TUserInfo> user, bool newVersionAvailable)
{
    {
        // The login answers the session's reconnection secret as SessionID.
        QMutexLocker lock(&m_secretMutex);
        // The secret must be copied before the move below, which leaves user null.
        m_sessionSecret = user->SessionID;
    }
    m_user = std::move(user);
    m_newVersionAvailable = newVersionAvailable;
}

void TClientConnection::CallLogout()
{
    CoLoginService::Create(m_message, *m_channel)->Logout();
}

// Ends the session locally whatever the server answers: an exception from the logout call is
// swallowed and the cleanup still runs.
void TClientConnection::LogOut()
{
    try {
        if (m_loggedIn)
            CallLogout();
    } catch (const std::exception &) {
        // A logout that fails leaves a session the server expires by itself.
    }
    m_loggedIn = false;
    {
        QMutexLocker lock(&m_secretMutex);
        // With an empty secret resumeSession returns false at once, so a session that was logged
        // out is not rejoined.
        m_sessionSecret.clear();
    }
    stopEvents();
    m_tcp->deactivate();
}

void TClientConnection::installLoginNeeded()
{
    // The handler captures the channel it was installed on, not m_channel, so the session is
    // resumed on the channel that raised the fault even if another has been selected since.
    TRpcChannel *channel = m_channel;
    channel->setLoginNeededHandler(
        [this, channel](const EError &fault, bool &retry) { handleLoginNeeded(*channel, fault, retry); });
}

// Returns a copy taken under the lock, so the caller can use it during a remote call without
// holding the mutex.
QString TClientConnection::sessionSecret() const
{
    QMutexLocker lock(&m_secretMutex);
    return m_sessionSecret;
}

// Tries to rejoin the session with the stored secret. It returns false without calling the server
// when there is no secret, and also when the server refuses or the call raises, so callers have a
// single failure case to handle.
bool TClientConnection::resumeSession(TRpcChannel &channel)
{
    const QString secret = sessionSecret();
    if (secret.isEmpty())
        return false;
    try {
        // This call can run in the middle of another one, so it works on its own copy and leaves
        // the shared m_message untouched.
        TRpcMessage message = m_message.copy();
        return CoLoginService::Create(message, channel)->Reconectar(secret);
    } catch (const std::exception &e) {
        // A server without the operation, or a channel that failed: the login decides.
        TLog::Instance().LogWarning(QStringLiteral("Reconectar: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TClientConnection::handleLoginNeeded(TRpcChannel &channel, const EError &fault, bool &retry)
{
    TLog::Instance().LogWarning(QStringLiteral("OnLoginNeeded"));
    // A new connection of a session the server still holds joins it; a server that lost the
    // session (restarted, expired) gets the login below.
    if (resumeSession(channel)) {
        TLog::Instance().LogMessage(QStringLiteral("Sessão retomada"));
        retry = true;
        return;
    }
    // A handler set by the program takes over completely; the stored credentials are then not
    // used.
    if (m_onLoginNeeded) {
        m_onLoginNeeded(fault, retry);
        return;
    }
    retry = false;
    if (m_userName.isEmpty() || m_password.isEmpty())
        return;
    // If this login raises, the exception goes to the caller and retry is still false.
    Login(m_userName, m_password);
    retry = true;
}

// The flag makes repeated calls harmless: Login and AtivarConexao may both ask for events, and
// this object is still registered once.
void TClientConnection::startEvents()
{
    if (m_eventsActive)
        return;
    m_channel->events().setActive(true);
    m_channel->events().registerHandler(TEvents_Invoker::EventName, this);
    m_eventsActive = true;
}

void TClientConnection::stopEvents()
{
    if (!m_eventsActive)
        return;
    // Must run while m_channel is still the channel the handler was registered on.
    m_channel->events().unregisterHandler(TEvents_Invoker::EventName, this);
    m_eventsActive = false;
}

// The flag lets one notification out per change of state. It is set before the message is sent, so
// a receiver that calls back in here returns at once.
void TClientConnection::AtivarRequisicoesRemotas()
{
    if (m_requisicoesAtivadas)
        return;
    m_requisicoesAtivadas = true;
    TNotificationService::Instance().SendMessage(this, MsgRequisicoesRemotasAtivadas);
    TLog::Instance().LogMessage(QStringLiteral("AtivarRequisicoesRemotas"));
}

void TClientConnection::DesativarRequisicoesRemotas()
{
    if (!m_requisicoesAtivadas)
        return;
    m_requisicoesAtivadas = false;
    TNotificationService::Instance().SendMessage(this, MsgRequisicoesRemotasDesativadas);
    TLog::Instance().LogMessage(QStringLiteral("DesativarRequisicoesRemotas"));
}

// The flag is tested before it is set, so a connection made while it is still false announces
// nothing. Later ones send the activation message, which pairs with the one onDisconnected sends
// when the connection drops.
void TClientConnection::onConnected()
{
    TLog::Instance().LogMessage(QStringLiteral("Channel Connected."));
    if (m_reconnect)
        AtivarRequisicoesRemotas();
    m_reconnect = true;
}

void TClientConnection::onDisconnected()
{
    TLog::Instance().LogMessage(QStringLiteral("Channel Disconnected."));
    DesativarRequisicoesRemotas();
}

// Automatic reconnection is switched on before the channel is activated, so the setting already
// covers this connection.
void TClientConnection::AtivarConexao()
{
    TRpcTcpSettings s = m_tcp->settings();
    s.autoReconnect = true;
    m_tcp->setSettings(s);
    m_channel->activate();
    startEvents();
}

void TClientConnection::DesativarConexao()
{
    TRpcTcpSettings s = m_tcp->settings();
    // Reconnection is switched off before the channel closes, so that a deliberate disconnect is
    // not followed by an automatic reconnect.
    s.autoReconnect = false;
    m_tcp->setSettings(s);
    m_channel->deactivate();
    stopEvents();
}

// Receives the server's change event for a provider. The refresher runs first, the one set on this
// object or else the global one, and the registered handlers follow.
void TClientConnection::RefreshDataTable(const QString &ProviderName, const QString &SenderID)
{
    (m_refresher ? *m_refresher : TRefresher::Instance()).RefreshDataTable(ProviderName, SenderID);
    // A copy: a handler run here may unregister itself or another.
    const auto handlers = m_eventHandlers;
    for (const auto &[owner, handler] : handlers) {
        // An owner may have been destroyed, even by a handler earlier in this loop; its pointer is
        // then null in the copy too.
        if (!owner)
            continue;
        // A handler runs at once when its owner lives in the current thread, otherwise it is
        // queued to the owner's thread. The lambda holds its own copies, since a queued call runs
        // after this method has returned.
        QMetaObject::invokeMethod(
            owner.data(), [handler = handler, ProviderName, SenderID] { handler(ProviderName, SenderID); },
            QThread::currentThread() == owner->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    }
}

// An owner has at most one handler, so registering again replaces the earlier one.
void TClientConnection::RegisterEventHandler(QObject *owner, EventHandler handler)
{
    UnregisterEventHandler(owner);
    m_eventHandlers.emplace_back(QPointer<QObject>(owner), std::move(handler));
}

void TClientConnection::UnregisterEventHandler(QObject *owner)
{
    // Entries whose owner has been destroyed are dropped along the way, so they do not pile up.
    std::erase_if(m_eventHandlers, [owner](const auto &entry) { return !entry.first || entry.first == owner; });
}

// Creates a new proxy on the channel selected at the time of the call, and the caller owns it.
// After SetChannel, ask for a new one.
std::unique_ptr<IDataSnapService> TClientConnection::DataSnapService()
{
    return CoDataSnapService::Create(m_message, *m_channel);
}

QString TClientConnection::InformacoesServidor()
{
    return CoLoginService::Create(m_message, *m_channel)->InformacoesServidor();
}

#include "moc_ClientConnection.cpp"
