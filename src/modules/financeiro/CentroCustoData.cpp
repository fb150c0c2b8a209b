/*
 * Declares the cost-centre dataset, with its key, required description and error message for
 * duplicates, and offers it to other screens as a lookup by description. The constructor declares
 * fields and links the lookup item to the dataset; the rows are fetched by OpenLookups.
 */
#include "CentroCustoData.h"

#include "base/Guid.h"

TDmCentroCustoData::TDmCentroCustoData(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmCentroCustoData"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspCentroCusto"));
    TQueryDataSet &c = *cds;
    c.AddField(QStringLiteral("CENTRO_CUSTO_ID"), TFieldType::ftFixedChar, 38).SetRequired(true).SetVisible(false);
    c.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    c.AddField(QStringLiteral("CONTABIL_CODIGO_INTEGRACAO"), TFieldType::ftString, 10)
        .SetDisplayLabel(QStringLiteral("Código de Integração"));
    c.SetPKField(QStringLiteral("CENTRO_CUSTO_ID"));
    c.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO")});
    c.AddErrorMessage(QStringLiteral("UNQ_CENTRO_CUSTO_DESCRICAO"), QStringLiteral("Centro de Custo já cadastrado!"));
    // The key is a GUID made on the client, so a new record has its required id before it is
    // posted.
    c.OnNewRecord = [](TDataSet &d) { d.FieldByName(QStringLiteral("CENTRO_CUSTO_ID")).SetAsString(Guid::create()); };
    m_lookupItem.ListSource = cds;
    m_lookupItem.KeyFieldNames = QStringLiteral("CENTRO_CUSTO_ID");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO")};
    SetDataSet(cds);
}

void TDmCentroCustoData::OpenLookups()
{
    // An open dataset is kept, so calling this again costs no second query.
    if (!cds->Active())
        cds->Open();
}
