#include "CustomDM.h"

namespace {
IDataSetProvider *g_defaultProvider = nullptr;
}

TCustomDM::TCustomDM(QObject *owner) : QObject(owner) {}

TCustomDM::~TCustomDM() = default;

void TCustomDM::SetDefaultProvider(IDataSetProvider *provider)
{
    g_defaultProvider = provider;
}

IDataSetProvider *TCustomDM::DefaultProvider()
{
    return g_defaultProvider;
}

QList<TClientDataSet *> TCustomDM::DataSets() const
{
    return findChildren<TClientDataSet *>(QString(), Qt::FindDirectChildrenOnly);
}

void TCustomDM::CompanyChanged(bool &remover)
{
    for (TClientDataSet *ds : DataSets())
        ds->Close();
    remover = true;
}

int TCustomDM::ApplyUpdates(int maxErrors)
{
    QList<TQueryDataSet *> changed;
    for (TClientDataSet *cds : DataSets()) {
        auto *ds = qobject_cast<TQueryDataSet *>(cds);
        if (!ds || !ds->Active() || ds->OfflineMode)
            continue;
        ds->CheckBrowseMode();
        // A detail travels with its master, so it is sent only through it.
        if (ds->Master() && DataSets().contains(ds->Master()))
            continue;
        changed.append(ds);
    }
    if (changed.isEmpty())
        return 0;
    if (TQueryDataSet::Services().clientConnection) {
        IClientConnection *connection = TQueryDataSet::Services().clientConnection();
        if (!connection)
            throw EError(QStringLiteral("Interface %1 não registrada.").arg(QLatin1StringView(IClientConnection::IID)));
        return connection->ApplyCDS(changed, maxErrors);
    }
    IDataSetProvider *provider = changed.first()->Provider();
    ORBENTA_ASSERT_MSG(provider, QStringLiteral("Provedor não definido: ") + changed.first()->Name());
    TProviderConnection connection(*provider);
    return connection.ApplyCDS(changed, maxErrors);
}

TQueryDataSet &TCustomDM::AddDataSet(const QString &name, const QString &providerName)
{
    auto *ds = new TQueryDataSet(this);
    ds->setObjectName(name);
    ds->SetProviderName(providerName);
    ds->SetProvider(g_defaultProvider);
    return *ds;
}
