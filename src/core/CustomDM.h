#pragma once

// TCustomDM is the base of every data module: a QObject that owns its client data sets, names
// its main data set (the one edit and consult screens work on), opens its lookups, reacts to a
// company change, and applies the changes of all its changed data sets in one call. Every data
// set it makes (AddDataSet) is bound to the server link and gets the module's reconcile and
// post-error handlers, so a record the server refuses reaches the user as a message
// (TReconcileHandlers) while every pending change is kept. The module is also what the
// refresher knows of it: its data sets follow the server's change events, and a descendant may
// refresh one of them its own way (RefreshPersonalizado).
//
// Data modules are made by class (TDataModuleManager, TLookup), so each descendant declares a
// Q_INVOKABLE constructor taking the owner.
//
//   class TCidadeDM : public TCustomDM {
//       Q_OBJECT
//   public:
//       Q_INVOKABLE explicit TCidadeDM(QObject *owner = nullptr) : TCustomDM(owner) {
//           cdsCidade = &AddDataSet("cdsCidade", "dspCidade");
//           ...
//           SetDataSet(cdsCidade);
//       }
//   };

#include "Refreshable.h"

#include "data/QueryDataSet.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>

// The preset of a lookup combo a module offers by default: the list data set, its key and the
// fields the list shows.
struct TLookupItemPadrao
{
    TDataSet *ListSource = nullptr;
    QString KeyFieldNames;
    QStringList ListFieldNames;
    bool ListaFixa = true;
};

class TCustomDM : public QObject, public IRefreshableModule
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomDM(QObject *owner = nullptr);
    ~TCustomDM() override;

    // The provider new data sets are bound to (the server connection in the program, an
    // in-memory provider in tests).
    static void SetDefaultProvider(IDataSetProvider *provider);
    // The provider of this thread: a worker's own (TProvedorDaThread) while one is set, else
    // the default one.
    static IDataSetProvider *DefaultProvider();

    // While it lives, the data modules made on this thread bind their data sets to `provider` (a
    // worker's own link to the server), not to the main thread's.
    class TProvedorDaThread
    {
    public:
        explicit TProvedorDaThread(IDataSetProvider *provider);
        ~TProvedorDaThread();
        TProvedorDaThread(const TProvedorDaThread &) = delete;
        TProvedorDaThread &operator=(const TProvedorDaThread &) = delete;

    private:
        IDataSetProvider *m_anterior;
    };

    // The main data set; null when the module has none.
    TQueryDataSet *DataSet() const { return m_dataSet; }
    virtual void SetDataSet(TQueryDataSet *dataSet) { m_dataSet = dataSet; }
    // The client data sets among the module's children, in creation order.
    QList<TClientDataSet *> DataSets() const;

    // The preset a lookup combo over this module uses; none in the base.
    virtual const TLookupItemPadrao *DefaultLookupItem() const { return nullptr; }
    // The session switched company; a shared lookup instance sets `Destroy` to be dropped and
    // made again on next use. The base keeps the module.
    virtual void CompanyChanged(bool &Destroy);
    // Disables (enables again) the controls of every client data set of the module.
    virtual void DisableControls();
    virtual void EnableControls();
    // Opens the data sets other screens look values up in; empty in the base.
    virtual void OpenLookups() {}
    // A server change event names the data set's provider: true when the module refreshed it
    // its own way; false (the base) lets the refresher refresh it.
    virtual bool RefreshPersonalizado(TQueryDataSet &dataSet);
    // A shared lookup instance of this module may only be cloned, never used directly.
    virtual bool SomenteCloneLookup() const { return false; }

    // Further providers whose change events refresh the data set (a data set over a view that
    // joins other tables).
    void AddRefreshProvider(TQueryDataSet &dataSet, const QString &providerName);
    QStringList RefreshProviders(const TQueryDataSet &dataSet) const;

    // Sends the changes of every changed data set of the module (details with their masters)
    // in one apply call; returns the number of refused records.
    int ApplyUpdates(int maxErrors = 0);

    // IRefreshableModule
    QString ClassName() const override;
    std::vector<IRefreshableDataSet *> RefreshableDataSets() override;
    bool RefreshPersonalizado(IRefreshableDataSet &dataSet) override;

protected:
    // A data set owned by the module, named, bound to the default provider and given the
    // module's reconcile and post-error handlers.
    TQueryDataSet &AddDataSet(const QString &name, const QString &providerName);
    // The same for a data set that is a member of the module (constructed with the module as
    // its parent).
    TQueryDataSet &AddDataSet(TQueryDataSet &dataSet, const QString &name, const QString &providerName);

private:
    class TRefreshableDataSet;
    TRefreshableDataSet &refreshable(TQueryDataSet &dataSet);

    TQueryDataSet *m_dataSet = nullptr;
    std::map<const TQueryDataSet *, QStringList> m_refreshProviders;
    std::map<TQueryDataSet *, std::unique_ptr<TRefreshableDataSet>> m_refreshables;
};
