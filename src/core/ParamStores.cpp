/*
 * Keeps secrets in the desktop keyring and parameter rows in a memory copy of the server table.
 * Keyring jobs are asynchronous, so each is run in a local event loop with a time limit and looks
 * like a blocking call. Rows are loaded through a backend on the main thread and lookups are
 * answered from memory. A main-thread write goes to the backend and then to the rows; a worker's
 * goes to the rows and is queued for the main thread. Open comes before the other row operations,
 * and callers hold the manager's lock, which only applyQueued takes itself.
 */
#include "ParamStores.h"

#include "Logging.h"
#include "ParamManager.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

// --- keyring ------------------------------------------------------------------------------

namespace {

// Runs a keyring job to its end, or until the keyring has not answered in time (OtherError).
QKeychain::Error keychainJobError(QKeychain::Job &job, int timeoutMs)
{
    // The callers keep the job on their stack and its error is read after it ends, so it must not
    // delete itself.
    job.setAutoDelete(false);
    // Without a keyring the job fails instead of storing the secret in plain text.
    job.setInsecureFallback(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // A job may finish inside start(), before the loop runs, and that quit() would have no effect;
    // the flag avoids waiting for the timer. User input is held back so that no click or key
    // starts other work during the wait.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished ? job.error() : QKeychain::OtherError;
}

bool runJob(QKeychain::Job &job, int timeoutMs)
{
    return keychainJobError(job, timeoutMs) == QKeychain::NoError;
}

} // namespace

TKeychainSecretStore::TKeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{}

std::optional<QString> TKeychainSecretStore::ReadSecret(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    // A missing entry, a keyring error and a timeout all give the same empty result.
    if (!runJob(job, m_timeoutMs))
        return std::nullopt;
    return job.textData();
}

bool TKeychainSecretStore::WriteSecret(const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    const bool ok = runJob(job, m_timeoutMs);
    // The warning names the key, not the value.
    if (!ok)
        TLog::Instance().LogWarning(QStringLiteral("Keyring unavailable; %1 not remembered").arg(key));
    return ok;
}

bool TKeychainSecretStore::Disponivel()
{
    // The answer is kept for the life of this object, a negative one too, so the probe and its
    // possible wait happen once.
    if (!m_disponivel) {
        // A key nobody writes: "not found" is a keyring that answered.
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(QStringLiteral("orbenta-keyring-probe"));
        const QKeychain::Error erro = keychainJobError(job, m_timeoutMs);
        m_disponivel = erro == QKeychain::NoError || erro == QKeychain::EntryNotFound;
    }
    return *m_disponivel;
}

void TKeychainSecretStore::DeleteSecret(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    runJob(job, m_timeoutMs);
}

// --- server table -------------------------------------------------------------------------

TRemoteParamStore::TRemoteParamStore(TParamManager &manager) : m_manager(manager) {}

TRemoteParamStore::~TRemoteParamStore() = default;

void TRemoteParamStore::Open()
{
    // Workers leave here once the table is loaded; only the first load is bound to the main
    // thread.
    if (m_open)
        return;
    ORBENTA_ASSERT_MSG(m_manager.OnMainThread(),
                       QStringLiteral("Server parameters are loaded on the main thread before workers read them"));
    if (!m_backend) {
        ORBENTA_ASSERT_MSG(m_factory != nullptr, QStringLiteral("Remote params class not set"));
        m_backend = m_factory();
        ORBENTA_ASSERT(m_backend != nullptr);
    }
    // The open flag is set after the load, so a load that raises leaves the store closed and the
    // next Open tries again with the same backend.
    m_rows = m_backend->Load();
    m_open = true;
}

void TRemoteParamStore::Refresh()
{
    // Rows written by workers may not be on the server yet, and a reload would lose them from
    // memory.
    if (!m_open || m_pending > 0)
        return;
    ORBENTA_ASSERT(m_manager.OnMainThread());
    m_rows = m_backend->Load();
}

void TRemoteParamStore::Close()
{
    // The pending count is left alone, because calls already queued still arrive and lower it. The
    // factory stays as well, so a later Open can build a new backend.
    m_backend.reset();
    m_rows.clear();
    m_open = false;
}

void TRemoteParamStore::CheckScope(TParamSystemScope scope) const
{
    ORBENTA_ASSERT(m_backend != nullptr);
    const bool company = m_backend->HasCompanyField();
    const bool user = m_backend->HasUserField();
    switch (scope) {
    case ssCompany:
        if (!company)
            throw EUserCompanyNotSet(QStringLiteral("Company Field not set. You can't use company parameters."));
        break;
    case ssUser:
        if (!user)
            throw EUserCompanyNotSet(QStringLiteral("User not set. You can't use user parameters!"));
        break;
    case ssUserCompany:
        if (!company || !user)
            throw EUserCompanyNotSet(QStringLiteral("User or Company not set."));
        break;
    case ssGlobal: break;
    }
}

int TRemoteParamStore::Locate(TParamSystemScope scope, const QString &name, const QString &companyId) const
{
    const QString userId = m_manager.UserID();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const TParamRow &r = m_rows[std::size_t(i)];
        // The spelling must match exactly. Items pass the name they were registered with, whatever
        // case the caller used for the lookup.
        if (r.nome != name)
            continue;
        bool match = false;
        // The first match wins. With rows for companies "1" and "2" under one name, ssCompany with
        // "2" returns index 1, while ssGlobal ignores both ids and returns 0.
        switch (scope) {
        case ssGlobal: match = true; break;
        case ssCompany: match = r.empresaId == companyId; break;
        case ssUser: match = r.usuarioId == userId; break;
        case ssUserCompany: match = r.usuarioId == userId && r.empresaId == companyId; break;
        }
        if (match)
            return i;
    }
    return -1;
}

TParamRow TRemoteParamStore::RowForWrite(TParamSystemScope scope, const QString &name, const QString &companyId) const
{
    const int i = Locate(scope, name, companyId);
    if (i >= 0)
        return m_rows[std::size_t(i)];
    // Only the ids that the scope uses are filled, so that Locate finds the new row again under
    // the same scope.
    TParamRow row;
    row.nome = name;
    if (scope == ssCompany || scope == ssUserCompany)
        row.empresaId = companyId;
    if (scope == ssUser || scope == ssUserCompany)
        row.usuarioId = m_manager.UserID();
    return row;
}

int TRemoteParamStore::ValueSize() const
{
    return m_backend ? m_backend->ValueSize() : 1000;
}

void TRemoteParamStore::keep(const TParamRow &row)
{
    for (TParamRow &r : m_rows) {
        // Name, company and user together identify a row, whatever the scope, so an edited copy
        // from RowForWrite replaces its source.
        if (r.nome == row.nome && r.empresaId == row.empresaId && r.usuarioId == row.usuarioId) {
            r = row;
            return;
        }
    }
    m_rows.push_back(row);
}

void TRemoteParamStore::Store(const TParamRow &row)
{
    if (m_manager.OnMainThread()) {
        // The server first: a refused row leaves the loaded rows as they were.
        m_backend->Apply(row);
        keep(row);
        return;
    }
    // A worker's write: its own later reads see it at once; the server gets it from the main
    // thread, and Refresh waits until it has.
    keep(row);
    ++m_pending;
    // The row is captured by value because the caller's object is gone when the main thread runs
    // this. Queued calls run in posting order, so successive writes of a setting reach the server
    // in sequence.
    QMetaObject::invokeMethod(
        &m_manager, [this, row] { applyQueued(row); }, Qt::QueuedConnection);
}

void TRemoteParamStore::applyQueued(const TParamRow &row)
{
    QMutexLocker lock(&m_manager.Lock());
    // Lowered first, so that each way out has counted this write and a zero below means no other
    // write is waiting.
    --m_pending;
    if (!m_backend) {
        TLog::Instance().LogError(
            QStringLiteral("Parameter %1 not saved on the server: the store was closed").arg(row.nome));
        return;
    }
    try {
        m_backend->Apply(row);
    } catch (const EError &e) {
        TLog::Instance().LogError(
            QStringLiteral("Parameter %1 not saved on the server: %2").arg(row.nome, e.message()));
        // The loaded rows go back to what the server holds.
        if (m_pending == 0) {
            // Reloading while other writes are queued would drop their rows from memory. If the
            // load raises, the present rows stay.
            try {
                m_rows = m_backend->Load();
            } catch (const EError &reload) {
                TLog::Instance().LogError(reload.message());
            }
        }
        // Emitted with the lock held: directly connected slots may use the manager again on this
        // thread, but workers wait until they return.
        Q_EMIT m_manager.remoteWriteFailed(row.nome, e.message());
    }
}
