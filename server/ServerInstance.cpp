#include "ServerInstance.h"

#include "Migrations.h"
#include "ServerVersion.h"

TServerInstance::TServerInstance(const TDatabaseUrl &url, TServerOptions options, QObject *parent)
    : QObject(parent)
    , m_db(std::make_unique<TDatabase>(url))
{
    TMigrations::requireCurrent(*m_db);
    m_context = std::make_unique<TServerContext>(*m_db, std::move(options));
    m_login = std::make_unique<TLoginService>(*m_context);
    m_admin = std::make_unique<TAdminService>(*m_context);
    m_dataSnap = std::make_unique<TDataSnapService>(*m_context);
    m_download = std::make_unique<TDownloadService>(*m_context);
    m_context->expireSessions();
    m_expiry.setInterval(60'000);
    connect(&m_expiry, &QTimer::timeout, this, [this] { m_context->expireSessions(); });
    m_expiry.start();
}

TServerInstance::~TServerInstance() = default;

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
