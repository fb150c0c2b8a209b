#pragma once

// TClientDataSet is a data set bound to a named provider: it opens by asking the provider for
// its records (with its parameters and the owner data of the request), and applies its change
// log through the provider and reconciles the answer.
//
//   TClientDataSet cds;
//   cds.SetProvider(&provider);
//   cds.SetProviderName("dspParam");
//   cds.Params().CreateParam(TFieldType::ftFixedChar, "PEMPRESA").SetValue(empresa);
//   cds.Open();

#include "DataSet.h"
#include "DataSetProvider.h"
#include "Params.h"

class TClientDataSet : public TDataSet
{
    Q_OBJECT

public:
    explicit TClientDataSet(QObject *parent = nullptr);

    const QString &ProviderName() const { return m_providerName; }
    void SetProviderName(const QString &name) { m_providerName = name; }
    IDataSetProvider *Provider() const { return m_provider; }
    void SetProvider(IDataSetProvider *provider) { m_provider = provider; }
    TParams &Params() { return m_params; }
    const TParams &Params() const { return m_params; }

    // Sends the change log to the provider; returns the number of refused records.
    virtual int ApplyUpdates(int maxErrors);
    // Fetches the records again (the change log must be empty).
    void Refresh();

    // The steps around requests and applies; the owner data travels with the request.
    virtual void DoBeforeGetRecords(QString &ownerData);
    virtual void DoAfterGetRecords();
    virtual void DoBeforeApplyUpdates(TVariant &ownerData);
    virtual void DoAfterApplyUpdates(TVariant &ownerData);

protected:
    void OpenCursor() override;
    // Whether OpenCursor fetches from the provider (false: open what the data set holds).
    bool m_fetchOnOpen = true;

private:
    QString m_providerName;
    IDataSetProvider *m_provider = nullptr;
    TParams m_params;
};
