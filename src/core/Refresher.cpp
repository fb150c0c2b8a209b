/*
 * Turns table-change events into data set refreshes, either at once or batched by provider name.
 * RefreshDataTable moves an event to the object's thread, and handleEvent then refreshes directly
 * when the sender is the own client id or stores the name in m_pending for Tick. These paths and
 * Refresh meet in refreshOrThrow, which walks the registered modules, and they differ in failure:
 * Refresh lets it propagate, the direct path calls m_onError, and Tick keeps the name pending and
 * goes through report. The lists have no lock, so apart from RefreshDataTable the methods belong
 * on the object's own thread.
 */
#include "Refresher.h"
#include "SeamRegistry.h"

#include "ClientConnection.h"
#include "Logging.h"
#include "NotificationService.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

// A data set matches by its own provider name or by one of the further names it lists, ignoring
// case in both.
bool follows(const IRefreshableDataSet &ds, const QString &provider)
{
    if (ds.ProviderName().compare(provider, Qt::CaseInsensitive) == 0)
        return true;
    const QStringList others = ds.RefreshProviders();
    return std::any_of(others.begin(), others.end(),
                       [&](const QString &p) { return p.compare(provider, Qt::CaseInsensitive) == 0; });
}

// Re-enables the controls also when the refresh raised.
struct TControlsGuard
{
    IRefreshableDataSet &ds;
    explicit TControlsGuard(IRefreshableDataSet &d) : ds(d) { ds.DisableControls(); }
    ~TControlsGuard() { ds.EnableControls(); }
};

} // namespace

TRefresher::TRefresher(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(DefaultIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TRefresher::Tick);
    m_timer.start();
    // Asked again for each event that names a sender, so a connection made or changed later is
    // followed. Without a connection the result is empty and matches no such sender, so the event
    // waits for the tick.
    m_ownClientId = [] {
        TClientConnection *c = TClientConnection::Current();
        return c ? c->ClientID() : QString();
    };
    // Installs the log fallback, so m_onError is callable from the start while TemErrorHandler
    // still answers false.
    SetErrorHandler({});
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this, &TRefresher::remoteRequestsOn);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this, &TRefresher::remoteRequestsOff);
}

TRefresher::~TRefresher()
{
    TNotificationService::Instance().UnSubscribeAll(this);
}

TRefresher &TRefresher::Instance()
{
    static TRefresher *instance = new TRefresher(QCoreApplication::instance());
    return *instance;
}

// The program's error filter gets the refresh failures.
static const TSeamDeclaration seamRefresherErros(QStringLiteral("TRefresher::SetErrorHandler"),
                                                 [] { return TRefresher::Instance().TemErrorHandler(); });

void TRefresher::SetErrorHandler(std::function<void(const std::exception &)> handler)
{
    // Taken before the fallback fills in an empty handler; afterwards the test would be true in
    // both cases.
    m_onErrorDoPrograma = bool(handler);
    if (!handler) {
        handler = [](const std::exception &e) {
            if (const auto *err = dynamic_cast<const EError *>(&e))
                TLog::Instance().LogException(QStringLiteral("TRefresher"), *err);
            else
                TLog::Instance().LogError(QString::fromUtf8(e.what()));
        };
    }
    m_onError = std::move(handler);
}

void TRefresher::RegisterModule(IRefreshableModule *module)
{
    if (std::find(m_modules.begin(), m_modules.end(), module) == m_modules.end())
        m_modules.push_back(module);
}

void TRefresher::UnregisterModule(IRefreshableModule *module)
{
    m_modules.erase(std::remove(m_modules.begin(), m_modules.end(), module), m_modules.end());
}

void TRefresher::RefreshDataTable(const QString &providerName, const QString &senderId)
{
    TLog::Instance().LogMessage(QStringLiteral("Refresher: Recebido Refresh ") + providerName);
    if (QThread::currentThread() == thread()) {
        handleEvent(providerName, senderId);
        return;
    }
    // The strings are captured by value because the lambda runs after the caller has returned.
    QMetaObject::invokeMethod(
        this, [this, providerName, senderId] { handleEvent(providerName, senderId); }, Qt::QueuedConnection);
}

void TRefresher::handleEvent(const QString &providerName, const QString &senderId)
{
    // An event with no sender counts as another client's and is queued.
    if (!senderId.isEmpty() && senderId.compare(m_ownClientId(), Qt::CaseInsensitive) == 0) {
        try {
            refreshOrThrow(providerName);
        } catch (const std::exception &e) {
            m_onError(e);
        }
        return;
    }
    addPending(providerName);
}

void TRefresher::addPending(const QString &providerName)
{
    const auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // Search and insertion share one case-insensitive order, which keeps m_pending sorted and free
    // of duplicates. With dspA and dspC pending, dspB goes in at index 1, while DSPA finds dspA
    // and adds nothing.
    const auto it = std::lower_bound(m_pending.begin(), m_pending.end(), providerName, less);
    if (it != m_pending.end() && it->compare(providerName, Qt::CaseInsensitive) == 0)
        return;
    m_pending.insert(it, providerName);
}

void TRefresher::Refresh(const QString &providerName)
{
    refreshOrThrow(providerName);
}

void TRefresher::refreshOrThrow(const QString &providerName)
{
    // A copy: a refresh may open or close data modules.
    const std::vector<IRefreshableModule *> modules = m_modules;
    for (IRefreshableModule *module : modules) {
        // The copy may still hold a module that an earlier refresh unregistered, so the live list
        // is checked before the pointer is used. A module registered meanwhile is not visited in
        // this call.
        if (std::find(m_modules.begin(), m_modules.end(), module) == m_modules.end())
            continue;
        for (IRefreshableDataSet *ds : module->RefreshableDataSets()) {
            if (!follows(*ds, providerName))
                continue;
            if (!ds->CanRefresh()) {
                TLog::Instance().LogWarning(
                    QStringLiteral("DataSet %1.%2 não será atualizado. CanRefresh retornou False.")
                        .arg(module->ClassName(), ds->Name()));
                continue;
            }
            TControlsGuard guard(*ds);
            // True means the module did the refresh itself, so the data set's own Refresh is
            // skipped. An exception from either leaves both loops, and the remaining data sets are
            // not reached.
            if (module->RefreshPersonalizado(*ds)) {
                TLog::Instance().LogMessage(QStringLiteral("Refresh Personalizado ") + ds->Name());
            } else {
                TLog::Instance().LogMessage(QStringLiteral("Atualizando Dataset ") + ds->Name());
                ds->Refresh();
            }
        }
    }
}

void TRefresher::Tick()
{
    // The timer rests during the work, so a refresh that runs an event loop is not interrupted by
    // another timeout. A Tick called while the timer is off leaves it off.
    const bool wasActive = m_timer.isActive();
    m_timer.stop();
    const QStringList pending = m_pending;
    QStringList failed;
    for (const QString &provider : pending) {
        try {
            refreshOrThrow(provider);
            // Forgetting the name after a success lets its next failure reach the error handler
            // again.
            m_reported.erase(provider.toUpper());
        } catch (const std::exception &e) {
            failed << provider;
            report(provider, e);
        }
    }
    // Events that arrived during the refreshes are kept too.
    for (const QString &p : pending) {
        // Only names from the copy can be removed. If A succeeds and B fails, A goes and B stays
        // for the next tick.
        if (!failed.contains(p, Qt::CaseInsensitive))
            m_pending.removeIf([&](const QString &q) { return q.compare(p, Qt::CaseInsensitive) == 0; });
    }
    if (wasActive)
        m_timer.start();
}

void TRefresher::report(const QString &providerName, const std::exception &e)
{
    // Reported once: a provider that keeps failing would otherwise show a box every minute.
    if (!m_reported.insert(providerName.toUpper()).second) {
        TLog::Instance().LogWarning(
            QStringLiteral("Refresh de %1 falhou novamente: %2").arg(providerName, QString::fromUtf8(e.what())));
        return;
    }
    m_onError(e);
}

void TRefresher::remoteRequestsOn(QObject *)
{
    m_timer.start();
}

void TRefresher::remoteRequestsOff(QObject *)
{
    // Only the timer stops: own events still refresh at once, and those of others gather in
    // m_pending until it starts again.
    m_timer.stop();
}

#include "moc_Refresher.cpp"
