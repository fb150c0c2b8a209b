#include "ServerInstance.h"

#include "ChangeRelay.h"
#include "AdminProviders.h"
#include "Migrations.h"
#include "ServerAreas.h"
#include "RemoteServices.h"
#include "SecretBox.h"
#include "ServerVersion.h"

#include "rpc/RpcServer.h"
#include "rpc/RpcTcpListener.h"

#include <QStandardPaths>

#include <malloc.h>

namespace {

QString secretKeyPath(const TDatabaseUrl &url, const TServerOptions &options)
{
    if (!options.secretKeyFile.isEmpty())
        return options.secretKeyFile;
    if (url.isSqlite())
        return url.path + QStringLiteral(".key");
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secret.key");
}

} // namespace

TServerInstance::TServerInstance(const TDatabaseUrl &url, TServerOptions options, QObject *parent)
    : QObject(parent), m_db(std::make_unique<TDatabase>(url))
{
    TMigrations::requireCurrent(*m_db);
    const QString keyPath = secretKeyPath(url, options);
    m_context = std::make_unique<TServerContext>(*m_db, std::move(options));
    m_context->setSecrets(TSecretBox::fromKeyFile(keyPath));
    registerCoreProviders(m_registry, m_context->secrets());
    registerAdminProviders(m_registry);
    for (const TServerArea &area : TServerAreas::all())
        area.registerProviders(m_registry);
    m_providers = std::make_unique<TProviderService>(*m_context, m_registry);
    m_login = std::make_unique<TLoginService>(*m_context);
    m_admin = std::make_unique<TAdminService>(*m_context);
    m_dataSnap = std::make_unique<TDataSnapService>(*m_context);
    m_download = std::make_unique<TDownloadService>(*m_context);
    m_rpc = std::make_unique<TRpcServer>();
    m_remote = std::make_unique<TRemoteServices>(*m_rpc, *this);
    if (!url.isSqlite()) {
        m_relay = std::make_unique<TChangeRelay>(*m_db, *m_context, m_registry);
        m_context->setChangeRelay(
            [relay = m_relay.get()](const QString &provider, const QString &sender) { relay->send(provider, sender); });
    }
    m_context->expireSessions();
    m_expiry.setInterval(60'000);
    connect(&m_expiry, &QTimer::timeout, this, [this] { m_context->expireSessions(); });
    m_expiry.start();
    m_trimTimer.setInterval(500);
    connect(&m_trimTimer, &QTimer::timeout, this, [this] { m_trim.check(); });
    m_trimTimer.start();
}

TServerInstance::~TServerInstance()
{
    m_listener.reset();
    m_rpc->waitForDone();
    m_context->setChangeRelay({});
    m_relay.reset();
}

void TServerInstance::listen(const QHostAddress &address, quint16 port, const QString &tlsCertFile,
                             const QString &tlsKeyFile)
{
    m_listener = std::make_unique<TRpcTcpListener>(*m_rpc);
    TRpcListenerLimits limits = m_listener->limits();
    limits.loginDeadlineMs = m_context->options().loginDeadlineMs;
    limits.maxAwaitingLoginPerAddress = m_context->options().maxAwaitingLoginPerAddress;
    m_listener->setLimits(limits);
    if (!tlsCertFile.isEmpty())
        m_listener->setTls(tlsCertFile, tlsKeyFile);
    if (!m_listener->listen(address, port)) {
        const QString reason = m_listener->errorString();
        m_listener.reset();
        throw EError(QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(reason));
    }
}

quint16 TServerInstance::serverPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

void TServerInstance::keepFreedMemory()
{
    // Blocks up to 32 MiB (the largest answer and a little more) come from the heap, not from a
    // mapping of their own, and up to 256 MiB of free heap stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // The workers share a few heaps ("arenas"). Each thread had its own, up to eight per core,
    // and malloc_trim gives back only what lies between a thread heap's blocks, never the free
    // top of it: after a sequence of attacks 25 of them kept about 13 MiB each (330 MB resident
    // for good). Four keep the calls as quick (bench/server_attacks) and bound what stays.
    mallopt(M_ARENA_MAX, TMemoryTrim::MaxArenas);
}

TServerOptions TServerInstance::testOptions()
{
    TServerOptions options;
    options.passwordCost = TPasswordHasher::Cost::Minimum;
    return options;
}

std::unique_ptr<TServerInstance> TServerInstance::initialised(const TDatabaseUrl &url, const QString &adminPassword,
                                                              TServerOptions options)
{
    {
        TDatabase db(url);
        TServerSetup::initialize(db, TPasswordHasher(options.passwordCost), adminPassword, QStringLiteral("Empresa"));
    }
    return std::make_unique<TServerInstance>(url, std::move(options));
}

std::unique_ptr<TServerInstance> TServerInstance::inProcess(const QString &sqlitePath, const QString &adminPassword,
                                                            TServerOptions options)
{
    TDatabaseUrl url;
    url.path = sqlitePath;
    return initialised(url, adminPassword, std::move(options));
}
