#pragma once

// The payment methods of entries ("dspFormaDePagamento"): a description and whether entries
// of the method are invoiced ("FATURAR") or barter ("PERMUTA").

#include "core/CustomDM.h"

class TDmFormaDePagamento : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmFormaDePagamento(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};
