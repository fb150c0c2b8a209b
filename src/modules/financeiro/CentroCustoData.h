#pragma once

// The cost centres among which an entry's value is shared ("dspCentroCusto"); names are
// unique ("Centro de Custo já cadastrado!").

#include "core/CustomDM.h"

class TDmCentroCustoData : public TCustomDM
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCentroCustoData(QObject *owner = nullptr);

    TQueryDataSet *cds = nullptr;

    void OpenLookups() override;
    const TLookupItemPadrao *DefaultLookupItem() const override { return &m_lookupItem; }

private:
    TLookupItemPadrao m_lookupItem;
};
