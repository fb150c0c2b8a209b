/*
 * Describes the data set of payment methods and the lookup that lists them by description and
 * identifies them by CODIGO. The constructor only sets up fields, new-record values and lookup;
 * OpenLookups opens the set.
 */
#include "FormaDePagamentoData.h"

#include "base/Guid.h"

TDmFormaDePagamento::TDmFormaDePagamento(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmFormaDePagamento"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspFormaDePagamento"));
    TQueryDataSet &c = *cds;
    // 38 characters hold a GUID in braces: 32 digits, 4 hyphens and 2 braces.
    c.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38).SetVisible(false);
    c.AddField(QStringLiteral("DESCRICAO"), TFieldType::ftString, 50)
        .SetRequired(true)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    c.AddField(QStringLiteral("FATURAR"), TFieldType::ftFixedChar, 1)
        .SetRequired(true)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Faturar"));
    c.AddField(QStringLiteral("PERMUTA"), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QStringLiteral("Permuta"));
    c.SetPKField(QStringLiteral("CODIGO"));
    c.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO")});
    // FATURAR is required, so a new record starts at "0" instead of waiting for the user to fill
    // it.
    c.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("CODIGO")).SetAsString(Guid::create());
        d.FieldByName(QStringLiteral("FATURAR")).SetAsString(QStringLiteral("0"));
        d.FieldByName(QStringLiteral("PERMUTA")).SetAsString(QStringLiteral("0"));
    };
    m_lookupItem.ListSource = cds;
    m_lookupItem.KeyFieldNames = QStringLiteral("CODIGO");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO")};
    SetDataSet(cds);
}

void TDmFormaDePagamento::OpenLookups()
{
    // A set already open is left alone, so a second call does not reload it.
    if (!cds->Active())
        cds->Open();
}
