/*
 * Owns the registered settings and the state they share: current company and user, data folder,
 * keyring store and server table. Registration picks the item class from the persistence scope and
 * indexes it by upper-case name; later calls find the item by name and leave the reading or
 * writing to it. The getters and setters take one re-entrant lock that items also hold while they
 * work, so an item can call back into the manager in the middle of a read or write.
 */
#include "ParamManager.h"
#include "SeamRegistry.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

// The suffix is part of the registered name and counts toward MaxNameLength: its 8 characters
// leave 22 for the base name.
const QString TParamManager::UserSuffix = QStringLiteral("_USUARIO");

TParamManager::TParamManager(QObject *parent) : QObject(parent), m_remote(std::make_unique<TRemoteParamStore>(*this)) {}

TParamManager::~TParamManager() = default;

void TParamManager::RegisterParam(const QString &name, const QVariant &defaultValue, TParamSystemScope systemScope,
                                  TParamPersistenceScope persistence, TParamEncryption encryption)
{
    if (name.size() > MaxNameLength)
        throw EError(QStringLiteral("Nome de parâmetro não pode ser maior que 30 caracteres: %1").arg(name));
    // Letter case is ignored, as in the index, so "TAXA" is refused once "Taxa" is registered.
    if (HasParam(name))
        throw EParamAlreadyRegistered(QStringLiteral("Parameter '%1' already registered.").arg(name));
    std::unique_ptr<TParamItem> item;
    switch (persistence) {
    case psLocal: item = std::make_unique<TLocalParamItem>(*this); break;
    case psRemote: item = std::make_unique<TRemoteParamItem>(*this); break;
    case psSession: item = std::make_unique<TParamItem>(*this); break;
    default: throw EError(QStringLiteral("Escopo de parâmetro não suportado."));
    }
    // These fields have no public setters; the manager fills them as a friend, before the index
    // makes the item reachable.
    item->m_name = name;
    item->m_default = defaultValue;
    item->m_systemScope = systemScope;
    item->m_persistence = persistence;
    item->m_encryption = encryption;
    // The log's redactor learns the name before anyone can read or write the setting.
    if (encryption == peEncryptionOn)
        TLog::Instance().Redactor().RegisterSecretName(name);
    QMutexLocker lock(&m_lock);
    // The index holds plain pointers and the vector owns the items. Growth of the vector moves the
    // owning pointers, not the items, so index entries and references handed out by ParamByName
    // stay valid.
    m_index.insert(name.toUpper(), item.get());
    m_items.push_back(std::move(item));
}

TParamItem &TParamManager::ParamByName(const QString &name) const
{
    QMutexLocker lock(&m_lock);
    TParamItem *item = m_index.value(name.toUpper());
    if (!item)
        throw EParamNotFound(QStringLiteral("Parameter '%1' not found.").arg(name));
    return *item;
}

bool TParamManager::HasParam(const QString &name) const
{
    QMutexLocker lock(&m_lock);
    return m_index.contains(name.toUpper());
}

QVariant TParamManager::GetParamValue(const QString &name) const
{
    return ParamByName(name).Value();
}

void TParamManager::SetParamValue(const QString &name, const QVariant &value)
{
    ParamByName(name).SetValue(value);
}

QVariant TParamManager::GetUserOrCompanyValue(const QString &name) const
{
    const QString own = name + UserSuffix;
    if (HasParam(own)) {
        const QVariant v = GetParamValue(own);
        // An unset user setting yields its own default here, so the fallback works only if that
        // default is null or empty. False and 0 have non-empty texts and count as the user's
        // choice.
        if (!v.isNull() && !ParamText::FromValue(v).isEmpty())
            return v;
    }
    return GetParamValue(name);
}

QStringList TParamManager::ParamNames() const
{
    QMutexLocker lock(&m_lock);
    QStringList names;
    // The vector is walked rather than the hash, because only the vector keeps registration order.
    for (const auto &item : m_items)
        names << item->ParamName();
    return names;
}

void TParamManager::OpenRemote()
{
    QMutexLocker lock(&m_lock);
    // The lock is held for the whole load, so a worker's read waits until the rows are complete.
    m_remote->Open();
}

void TParamManager::Refresh()
{
    QMutexLocker lock(&m_lock);
    m_remote->Refresh();
}

void TParamManager::CloseRemote()
{
    QMutexLocker lock(&m_lock);
    m_remote->Close();
}

// The server's parameter table is reached through the session's connection, set at start-up.
static const TSeamDeclaration seamParamsRemotos(QStringLiteral("TParamManager::SetRemoteBackendFactory"),
                                                [] { return GetParamManager().RemoteStore().HasBackendFactory(); });

void TParamManager::SetRemoteBackendFactory(TRemoteParamStore::BackendFactory factory)
{
    QMutexLocker lock(&m_lock);
    m_remote->SetBackendFactory(std::move(factory));
}

void TParamManager::SetSecretStore(std::shared_ptr<ISecretStore> store)
{
    QMutexLocker lock(&m_lock);
    m_secrets = std::move(store);
}

ISecretStore &TParamManager::SecretStore()
{
    QMutexLocker lock(&m_lock);
    // The service name is fixed when the store is first needed, so the company folder must be set
    // before that to have an effect here.
    if (!m_secrets)
        m_secrets = std::make_shared<TKeychainSecretStore>(m_companyFolder.isEmpty() ? QStringLiteral("Orbenta")
                                                                                     : m_companyFolder);
    return *m_secrets;
}

QString TParamManager::CompanyID() const
{
    QMutexLocker lock(&m_lock);
    // Returned as a copy, since another thread may change the member as soon as the lock is
    // released.
    return m_companyId;
}

void TParamManager::SetCompanyID(const QString &id)
{
    QMutexLocker lock(&m_lock);
    m_companyId = id;
}

QString TParamManager::UserID() const
{
    QMutexLocker lock(&m_lock);
    return m_userId;
}

void TParamManager::SetUserID(const QString &id)
{
    QMutexLocker lock(&m_lock);
    m_userId = id;
}

QString TParamManager::AppDataCompanyFolder() const
{
    QMutexLocker lock(&m_lock);
    return m_companyFolder;
}

void TParamManager::SetAppDataCompanyFolder(const QString &folder)
{
    QMutexLocker lock(&m_lock);
    m_companyFolder = folder;
}

void TParamManager::SetAppDataRoot(const QString &root, const QString &programName)
{
    QMutexLocker lock(&m_lock);
    m_root = root;
    m_programName = programName;
}

QString TParamManager::AppDataFolder() const
{
    QMutexLocker lock(&m_lock);
    // With root "/cfg", company folder "Casa" and program "app" the result is "/cfg/Casa/app/"; an
    // empty company folder drops its level. Without a set program name the executable's name is
    // used up to its last dot.
    QString path = m_root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : m_root;
    path += u'/';
    if (!m_companyFolder.isEmpty())
        path += m_companyFolder + u'/';
    const QString program = !m_programName.isEmpty()
                                ? m_programName
                                : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    path += program + u'/';
    // Owner-only permissions are applied just when the folder is missing, and to the last level
    // alone; an existing folder keeps the ones it has.
    if (!QFileInfo(path).isDir()) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

bool TParamManager::OnMainThread() const
{
    // The reference is the thread this object lives in, normally the one that created it. That is
    // why the first GetParamManager call belongs on the main thread: queued server writes run
    // there too.
    return QThread::currentThread() == thread();
}

TParamManager &GetParamManager()
{
    static TParamManager manager;
    return manager;
}

#include "moc_ParamManager.cpp"
