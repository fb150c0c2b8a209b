/*
 * Defines the two client-side lists used to choose where a contract is billed: categories per pair
 * of companies, and the billing companies alone. Each is opened once through OpenLookups and then
 * narrowed by its filter method, without a new query being written here. The category description
 * is not a stored column: it is calculated per record from a finance data module that is created
 * when first needed and shared by later calculations.
 */
#include "EmpresaCategoriaData.h"

#include "data/CamposDataSet.h"

#include "financeiro/CategContaData.h"

namespace {

// Returns the field itself so that a caller can go on setting it, as the commission flags do with
// SetTag.
TField &empresaCategoriaCampo(TQueryDataSet &ds, const char *nome, TFieldType tipo, int tamanho, const char *rotulo,
                              bool oculto = false)
{
    TField &f = NovoCampo(ds, nome, tipo, tamanho, rotulo);
    f.SetVisible(!oculto);
    return f;
}

} // namespace

TDmEmpresaCategoria::TDmEmpresaCategoria(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmEmpresaCategoria"));
    cdsEmpresaCategoria = &AddDataSet(QStringLiteral("cdsEmpresaCategoria"), QStringLiteral("dspEmpresaFaturamento"));
    TQueryDataSet &ds = *cdsEmpresaCategoria;
    using T = TFieldType;
    empresaCategoriaCampo(ds, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID", true);
    empresaCategoriaCampo(ds, "EMPRESA_DISPONIVEL_ID", T::ftFixedChar, 38, "Empresa", true);
    empresaCategoriaCampo(ds, "CATEGORIA_ID", T::ftFixedChar, 38, "Categoria", true);
    // The four commission flags differ only in name and label, so one loop gives them the same
    // size and tag.
    for (const auto &[nome, rotulo] : {std::pair{"COMISSIONAR_AGENCIA", "Comissionar Agência"},
                                       std::pair{"COMISSIONAR_CONTATO", "Comissionar Contato"},
                                       std::pair{"COMISSIONAR_GERENTE", "Comissionar Gerente"},
                                       std::pair{"COMISSIONAR_REPRESENTANTE", "Comissionar Representante"}})
        empresaCategoriaCampo(ds, nome, T::ftFixedChar, 1, rotulo).SetTag(10);
    empresaCategoriaCampo(ds, "EMPRESA", T::ftString, 50, "Empresa");
    // The category's full description comes from the finance ledger's categories, which fill it.
    ds.AddField(QStringLiteral("CATEGORIA_DESCRICAO"), T::ftString, 63, TFieldKind::fkInternalCalc)
        .SetDisplayLabel(QStringLiteral("Categoria"));
    ds.SetPKField(QStringLiteral("CATEGORIA_ID"));
    // Runs for each record being calculated, so the finance module is created only once and kept
    // in m_categorias. Passing this as owner ties its lifetime to this module. The member has the
    // base type, hence the cast back to TCategContaDM.
    ds.OnCalcFields = [this](TDataSet &d) {
        auto *categorias = static_cast<TCategContaDM *>(m_categorias);
        if (!categorias) {
            categorias = new TCategContaDM(this);
            m_categorias = categorias;
            categorias->OpenLookups();
        }
        const TField &id = d.FieldByName(QStringLiteral("CATEGORIA_ID"));
        // A record without a category skips the lookup. Otherwise CATEGORIA_ID is matched against
        // CODIGO in the finance list.
        if (!id.IsNull())
            d.FieldByName(QStringLiteral("CATEGORIA_DESCRICAO"))
                .SetValue(categorias->cdsCategorias->Lookup(QStringLiteral("CODIGO"), {id.Value()},
                                                            QStringLiteral("DESCRICAO_COMPLETA")));
    };
    SetDataSet(cdsEmpresaCategoria);
}

// The old filter is switched off and emptied first, because AddFilter adds to what is there and
// the previous pair of companies would still restrict the rows. Filtering is turned on again only
// when both conditions are in place.
void TDmEmpresaCategoria::FiltrarCategoriasFaturaveis(const QString &EmpresaID, const QString &EmpresaDisponivelID)
{
    TQueryDataSet &ds = *cdsEmpresaCategoria;
    ds.SetFiltered(false);
    ds.SetFilter(QString());
    ds.AddFilter(ds.FieldByName(QStringLiteral("EMPRESA_ID")), fcEqual, TVariant(EmpresaID));
    ds.AddFilter(ds.FieldByName(QStringLiteral("EMPRESA_DISPONIVEL_ID")), fcEqual, TVariant(EmpresaDisponivelID));
    ds.SetFiltered(true);
}

void TDmEmpresaCategoria::OpenLookups()
{
    TCustomDM::OpenLookups();
    // An open list is left alone, so calling this again does not reload it.
    if (!cdsEmpresaCategoria->Active())
        cdsEmpresaCategoria->Open();
}

// The preset shows the calculated description, so listing its rows depends on the handler that
// fills CATEGORIA_DESCRICAO.
TDmEmpresaCategoriaLookup::TDmEmpresaCategoriaLookup(QObject *owner) : TDmEmpresaCategoria(owner)
{
    m_padrao = TLookupItemPadrao{
        cdsEmpresaCategoria, QStringLiteral("CATEGORIA_ID"), {QStringLiteral("CATEGORIA_DESCRICAO")}, true};
}

TDmEmpresaFaturamentoDisponivel::TDmEmpresaFaturamentoDisponivel(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmEmpresaFaturamentoDisponivel"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspEmpresaFaturamentoDisponivel"));
    using T = TFieldType;
    empresaCategoriaCampo(*cds, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID", true);
    empresaCategoriaCampo(*cds, "EMPRESA_DISPONIVEL_ID", T::ftFixedChar, 38, "EMPRESA_DISPONIVEL_ID", true);
    empresaCategoriaCampo(*cds, "EMPRESA_DISPONIVEL_NOME", T::ftString, 50, "Empresa");
    SetDataSet(cds);
}

// One condition is set as the whole filter, so nothing has to be cleared first, unlike in
// FiltrarCategoriasFaturaveis.
void TDmEmpresaFaturamentoDisponivel::FiltrarEmpresasDoFaturamento(const QString &EmpresaID)
{
    cds->SetFilter(cds->FieldByName(QStringLiteral("EMPRESA_ID")), fcEqual, TVariant(EmpresaID));
    cds->SetFiltered(true);
}

void TDmEmpresaFaturamentoDisponivel::OpenLookups()
{
    TCustomDM::OpenLookups();
    if (!cds->Active())
        cds->Open();
}

// The key is the company that bills, EMPRESA_DISPONIVEL_ID; EMPRESA_ID is the one the filter
// narrows by.
TDmEmpresaFaturamentoDisponivelLookup::TDmEmpresaFaturamentoDisponivelLookup(QObject *owner)
    : TDmEmpresaFaturamentoDisponivel(owner)
{
    m_padrao = TLookupItemPadrao{
        cds, QStringLiteral("EMPRESA_DISPONIVEL_ID"), {QStringLiteral("EMPRESA_DISPONIVEL_NOME")}, true};
}
