#pragma once

// TCustomDM is the base of every data module: a QObject that owns its client data sets, names
// its main data set (the one edit and consult screens work on), opens its lookups, reacts to a
// company change, and applies the changes of all its changed data sets in one call. Data
// modules are made by class (TDataModuleManager, TLookup), so each descendant declares a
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

#include "data/QueryDataSet.h"

#include <QList>
#include <QObject>

class TCustomDM : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCustomDM(QObject *owner = nullptr);
    ~TCustomDM() override;

    // The provider new data sets are bound to (the server connection in the program, an
    // in-memory provider in tests).
    static void SetDefaultProvider(IDataSetProvider *provider);
    static IDataSetProvider *DefaultProvider();

    // The main data set; null when the module has none.
    TQueryDataSet *DataSet() const { return m_dataSet; }
    // The client data sets among the module's children, in creation order.
    QList<TClientDataSet *> DataSets() const;

    // Opens the data sets other screens look values up in; empty in the base.
    virtual void OpenLookups() {}
    // The session switched company; a shared lookup instance sets `remover` to be dropped and
    // made again on next use. The base closes every data set and asks to be removed.
    virtual void CompanyChanged(bool &remover);
    // A shared lookup instance of this module may only be cloned, never used directly.
    virtual bool SomenteCloneLookup() const { return false; }
    // Whether the refresher may refresh this module's data sets on other clients' changes.
    virtual bool PermiteRefresh() const { return true; }

    // Sends the changes of every changed data set of the module (details with their masters)
    // in one apply call; returns the number of refused records.
    int ApplyUpdates(int maxErrors = 0);

protected:
    void SetDataSet(TQueryDataSet *dataSet) { m_dataSet = dataSet; }
    // A data set owned by the module, named and bound to the default provider.
    TQueryDataSet &AddDataSet(const QString &name, const QString &providerName);

private:
    TQueryDataSet *m_dataSet = nullptr;
};
