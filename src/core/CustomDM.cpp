/*
 * The base of a data module: it finds its data sets among its direct QObject children, gives each
 * added one a provider, sends their updates as one batch and presents them to a refresher through
 * adapters. A provider set for the current thread takes precedence over the program-wide one. The
 * adapters are created on demand and kept in a map keyed by the data set's address, so dead ones
 * are removed before the map is used to build a new list.
 */
#include "CustomDM.h"

#include "ReconcileMessages.h"

#include <QPointer>

namespace {
// Neither pointer is owned here; whoever sets a provider keeps it alive while it is in use.
IDataSetProvider *g_defaultProvider = nullptr;
thread_local IDataSetProvider *t_provedorDaThread = nullptr;
} // namespace

// A data set of the module as the refresher sees it.
class TCustomDM::TRefreshableDataSet : public IRefreshableDataSet
{
public:
    TRefreshableDataSet(TCustomDM &dm, TQueryDataSet &ds) : m_dm(dm), m_ds(&ds) {}

    // The QPointer turns null when the data set is destroyed. The methods below dereference it
    // untested, so an adapter kept for some time must be asked this first.
    bool Alive() const { return !m_ds.isNull(); }
    TQueryDataSet &DataSet() const { return *m_ds; }

    QString Name() const override { return m_ds->Name(); }
    QString ProviderName() const override { return m_ds->ProviderName(); }
    QStringList RefreshProviders() const override { return m_dm.RefreshProviders(*m_ds); }
    bool CanRefresh() const override { return m_ds->CanRefresh(); }
    void DisableControls() override { m_ds->DisableControls(); }
    void EnableControls() override { m_ds->EnableControls(); }
    void Refresh() override { m_ds->Refresh(); }

private:
    TCustomDM &m_dm;
    QPointer<TQueryDataSet> m_ds;
};

TCustomDM::TCustomDM(QObject *owner) : QObject(owner) {}

TCustomDM::~TCustomDM() = default;

void TCustomDM::SetDefaultProvider(IDataSetProvider *provider)
{
    g_defaultProvider = provider;
}

IDataSetProvider *TCustomDM::DefaultProvider()
{
    return t_provedorDaThread ? t_provedorDaThread : g_defaultProvider;
}

// Keeps the provider that was in force and puts it back on destruction, so these objects can be
// nested. Each must end on the thread that created it, in reverse order of creation.
TCustomDM::TProvedorDaThread::TProvedorDaThread(IDataSetProvider *provider) : m_anterior(t_provedorDaThread)
{
    t_provedorDaThread = provider;
}

TCustomDM::TProvedorDaThread::~TProvedorDaThread()
{
    t_provedorDaThread = m_anterior;
}

QList<TClientDataSet *> TCustomDM::DataSets() const
{
    // Only direct children count: a data set owned by another child object of the module is left
    // out of every operation built on this list.
    return findChildren<TClientDataSet *>(QString(), Qt::FindDirectChildrenOnly);
}

void TCustomDM::CompanyChanged(bool &Destroy)
{
    Destroy = false;
}

void TCustomDM::DisableControls()
{
    for (TClientDataSet *ds : DataSets())
        ds->DisableControls();
}

void TCustomDM::EnableControls()
{
    for (TClientDataSet *ds : DataSets())
        ds->EnableControls();
}

bool TCustomDM::RefreshPersonalizado(TQueryDataSet &)
{
    return false;
}

void TCustomDM::AddRefreshProvider(TQueryDataSet &dataSet, const QString &providerName)
{
    QStringList &list = m_refreshProviders[&dataSet];
    // Names are compared without regard to case: adding "Clientes" after "CLIENTES" leaves one
    // entry, in the first spelling.
    if (!list.contains(providerName, Qt::CaseInsensitive))
        list.append(providerName);
}

QStringList TCustomDM::RefreshProviders(const TQueryDataSet &dataSet) const
{
    // find() is used because operator[] would insert an empty list for a data set that has none.
    const auto it = m_refreshProviders.find(&dataSet);
    return it == m_refreshProviders.end() ? QStringList() : it->second;
}

int TCustomDM::ApplyUpdates(int maxErrors)
{
    QList<TQueryDataSet *> changed;
    const QList<TClientDataSet *> all = DataSets();
    for (TClientDataSet *cds : all) {
        auto *ds = qobject_cast<TQueryDataSet *>(cds);
        if (!ds || !ds->Active() || ds->OfflineMode)
            continue;
        // Runs before the master test, so details that are not listed themselves go through it
        // too.
        ds->CheckBrowseMode();
        // A detail travels with its master, so it is sent only through it.
        if (ds->Master() && all.contains(ds->Master()))
            continue;
        // There is no test for pending changes here: every open, online data set without a master
        // in this module is listed. With master A and its detail B both here, only A is added; if
        // A belongs to another module, B is added itself.
        changed.append(ds);
    }
    if (changed.isEmpty())
        return 0;
    // When the service is set it must yield a connection; there is no fallback to the direct route
    // below.
    if (TQueryDataSet::Services().clientConnection) {
        IClientConnection *connection = TQueryDataSet::Services().clientConnection();
        if (!connection)
            throw EError(QStringLiteral("Interface %1 não registrada.").arg(QLatin1StringView(IClientConnection::IID)));
        return connection->ApplyCDS(changed, maxErrors);
    }
    // The first data set's provider serves the whole batch.
    IDataSetProvider *provider = changed.first()->Provider();
    ORBENTA_ASSERT_MSG(provider, QStringLiteral("Provedor não definido: ") + changed.first()->Name());
    TProviderConnection connection(*provider);
    return connection.ApplyCDS(changed, maxErrors);
}

QString TCustomDM::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

std::vector<IRefreshableDataSet *> TCustomDM::RefreshableDataSets()
{
    // Adapters of data sets freed before the module go first.
    for (auto it = m_refreshables.begin(); it != m_refreshables.end();)
        it = it->second->Alive() ? std::next(it) : m_refreshables.erase(it);
    std::vector<IRefreshableDataSet *> list;
    for (TClientDataSet *cds : DataSets())
        if (auto *ds = qobject_cast<TQueryDataSet *>(cds))
            list.push_back(&refreshable(*ds));
    return list;
}

bool TCustomDM::RefreshPersonalizado(IRefreshableDataSet &dataSet)
{
    // The adapter is traced back to its data set by identity; one that belongs to another module
    // gives false.
    for (const auto &[ds, adapter] : m_refreshables)
        if (adapter.get() == &dataSet)
            return adapter->Alive() && RefreshPersonalizado(adapter->DataSet());
    return false;
}

TCustomDM::TRefreshableDataSet &TCustomDM::refreshable(TQueryDataSet &dataSet)
{
    std::unique_ptr<TRefreshableDataSet> &slot = m_refreshables[&dataSet];
    if (!slot)
        slot = std::make_unique<TRefreshableDataSet>(*this, dataSet);
    return *slot;
}

TQueryDataSet &TCustomDM::AddDataSet(const QString &name, const QString &providerName)
{
    return AddDataSet(*new TQueryDataSet(this), name, providerName);
}

TQueryDataSet &TCustomDM::AddDataSet(TQueryDataSet &dataSet, const QString &name, const QString &providerName)
{
    // Ownership is required because DataSets() finds only children; a data set with another parent
    // would be missed by updates and refreshes.
    ORBENTA_ASSERT_MSG(dataSet.parent() == this, name + QStringLiteral(" não pertence ao módulo."));
    dataSet.setObjectName(name);
    dataSet.SetProviderName(providerName);
    // Through the one server link, unless the data set was given a provider of its own.
    if (!dataSet.Provider())
        dataSet.SetProvider(DefaultProvider());
    // The default is looked up at this moment, on the calling thread.
    TReconcileHandlers::Ligar(dataSet);
    return dataSet;
}

#include "moc_CustomDM.cpp"
