/*
 * Builds the data module of a company's billing links, each joining a company it may bill under, a
 * receivable category and four commission flags. The constructor declares the fields, the key, the
 * defaults and the text shown for a duplicate link. The company form attaches the set as a detail
 * of the companies through EMPRESA_ID, and the selection dialog edits its rows.
 */
#include "EmpresaFaturamentoData.h"

namespace {

TField &texto(TQueryDataSet &ds, const char *name, int size, const char *label = nullptr)
{
    TField &f = ds.AddField(QString::fromLatin1(name), TFieldType::ftString, size);
    if (label)
        f.SetDisplayLabel(QString::fromUtf8(label));
    return f;
}

TField &chave(TQueryDataSet &ds, const char *name)
{
    return ds.AddField(QString::fromLatin1(name), TFieldType::ftFixedChar, 38).SetVisible(false);
}

// A "1"/"0" flag shown as a check box.
TField &flag(TQueryDataSet &ds, const char *name, const char *label)
{
    // The company form's grid model recognises a flag by this tag and draws it as a check box, so
    // a change here must be made there too.
    return ds.AddField(QString::fromLatin1(name), TFieldType::ftFixedChar, 1)
        .SetTag(10)
        .SetDisplayLabel(QString::fromUtf8(label));
}

} // namespace

TDmEmpresaFaturamento::TDmEmpresaFaturamento(QObject *owner) : TCustomDM(owner)
{
    cdsEmpresaFaturamento =
        &AddDataSet(QStringLiteral("cdsEmpresaFaturamento"), QStringLiteral("dspEmpresaFaturamento"));
    TQueryDataSet &ds = *cdsEmpresaFaturamento;
    chave(ds, "EMPRESA_ID").SetRequired(true);
    // The visibility is set after chave, which hides the field it creates.
    chave(ds, "EMPRESA_DISPONIVEL_ID").SetRequired(true).SetVisible(true).SetDisplayLabel(QStringLiteral("Empresa"));
    chave(ds, "CATEGORIA_ID").SetRequired(true).SetVisible(true).SetDisplayLabel(QStringLiteral("Categoria"));
    flag(ds, "COMISSIONAR_AGENCIA", "Comissionar Agência");
    flag(ds, "COMISSIONAR_CONTATO", "Comissionar Contato");
    flag(ds, "COMISSIONAR_GERENTE", "Comissionar Gerente");
    flag(ds, "COMISSIONAR_REPRESENTANTE", "Comissionar Representante");
    texto(ds, "EMPRESA", 50, "Empresa").SetReadOnly(true);
    ds.SetPKField(QStringLiteral("EMPRESA_DISPONIVEL_ID"));
    // A new link starts with the four commissions granted, so unticking is the deliberate act.
    ds.OnNewRecord = [](TDataSet &d) {
        for (const char *f :
             {"COMISSIONAR_AGENCIA", "COMISSIONAR_CONTATO", "COMISSIONAR_GERENTE", "COMISSIONAR_REPRESENTANTE"})
            d.FieldByName(QString::fromLatin1(f)).SetAsString(QStringLiteral("1"));
    };
    // An error that names this constraint is shown to the user with this text instead of the
    // server's own.
    ds.AddErrorMessage(QStringLiteral("UNQ_EMPRESA_FATURAMENTO_CATEGORIA"), MensagemCategoriaDuplicada);
    SetDataSet(cdsEmpresaFaturamento);
}
