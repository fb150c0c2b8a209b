/*
 * Keeps the account categories in a client dataset, with the rules for new rows, rights and
 * numbering attached to its events. Groups and sub-groups share one table and are told apart by
 * SUBGRUPO alone, so the group operations work by comparing GRUPO. Filtering acts on the module's
 * own dataset and stays in force until it is changed, which is why the free function at the end
 * builds a module of its own.
 */
#include "CategContaData.h"

#include "data/CamposDataSet.h"

#include "FinanceiroData.h"

#include "core/DataSetHelpers.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <QScopeGuard>

#include <vector>

QString TCategContaDM::DescricaoGrupo(int grupo, int subgrupo)
{
    return subgrupo == 0 ? QString::number(grupo) : QStringLiteral("%1.%2").arg(grupo).arg(subgrupo);
}

TCategContaDM::TCategContaDM(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("CategContaDM"));
    using T = TFieldType;
    cdsCategorias = &AddDataSet(QStringLiteral("cdsCategorias"), QStringLiteral("dspCategorias"));
    TQueryDataSet &c = *cdsCategorias;
    const auto campo = [&c](const char *nome, T tipo, int tamanho, const char *rotulo,
                            TFieldKind kind = TFieldKind::fkData) -> TField & {
        return NovoCampo(c, nome, tipo, tamanho, rotulo, kind);
    };
    campo("CODIGO", T::ftString, 38, "Código").SetRequired(true).SetVisible(false);
    campo("GRUPO", T::ftSmallint, 0, "Grupo").SetRequired(true);
    campo("SUBGRUPO", T::ftSmallint, 0, "Subgrupo").SetRequired(true);
    // Not a column from the server: OnCalcFields fills it from GRUPO and SUBGRUPO.
    campo("DESC_GRUPO", T::ftString, 7, "Número", TFieldKind::fkInternalCalc);
    campo("DESCRICAO", T::ftString, 30, "Descrição").SetRequired(true);
    campo("TIPO", T::ftFixedChar, 1, "Tipo").SetRequired(true);
    campo("DESCRICAO_COMPLETA", T::ftString, 63, "Descrição Completa").SetReadOnly(true).SetVisible(false);
    campo("CONTABIL_CONTA", T::ftInteger, 0, "Conta Contábil");
    campo("CONTABIL_HISTORICO", T::ftInteger, 0, "Histórico Padrão");
    c.SetPKField(QStringLiteral("CODIGO"));
    c.setProperty("camposLookup", QStringList{QStringLiteral("DESCRICAO_COMPLETA")});
    // Replaces the database's error for this unique constraint with a message the user can
    // understand.
    c.AddErrorMessage(QStringLiteral("UNQ_CONTAS_CATEG"), QStringLiteral("Grupo e Sub-Grupo já cadastrado!"));
    // A new row starts as a group, since SUBGRUPO is 0. GRUPO is required and gets no value here,
    // so the user or NovoSubGrupo has to supply it.
    c.OnNewRecord = [](TDataSet &d) {
        CampoDe(d, "CODIGO").SetAsString(Guid::create());
        CampoDe(d, "SUBGRUPO").SetAsInteger(0);
    };
    c.OnCalcFields = [](TDataSet &d) {
        CampoDe(d, "DESC_GRUPO")
            .SetAsString(DescricaoGrupo(CampoDe(d, "GRUPO").AsInteger(), CampoDe(d, "SUBGRUPO").AsInteger()));
    };
    // The right is demanded before a post and before a delete alike, so neither inserting,
    // changing nor removing a category gets round it.
    c.BeforePost = [](TDataSet &) { FinanceiroExigirDireito(DireitoAlterarCategorias); };
    c.BeforeDelete = [](TDataSet &) { FinanceiroExigirDireito(DireitoAlterarCategorias); };
    m_lookupItem.ListSource = cdsCategorias;
    m_lookupItem.KeyFieldNames = QStringLiteral("CODIGO");
    m_lookupItem.ListFieldNames = {QStringLiteral("DESCRICAO_COMPLETA")};
    SetDataSet(cdsCategorias);
}

void TCategContaDM::OpenLookups()
{
    if (!cdsCategorias->Active())
        cdsCategorias->Open();
}

// Replaces any earlier filter. "R" with transfers gives TIPO = 'R' OR TIPO = 'T'; without them
// only the first half.
void TCategContaDM::FiltrarCategorias(const QString &tipo, bool incluirTransferencia)
{
    ORBENTA_ASSERT_MSG(!tipo.isEmpty(), QStringLiteral("FiltrarCategorias sem tipo"));
    TQueryDataSet &c = *cdsCategorias;
    QString filtro = QStringLiteral("TIPO = '%1'").arg(tipo);
    if (incluirTransferencia)
        filtro += QStringLiteral(" OR TIPO = 'T'");
    // Filtering is off while the text changes, so the new condition takes effect when it is
    // switched on again.
    c.SetFiltered(false);
    c.SetFilter(filtro);
    c.SetFiltered(true);
}

void TCategContaDM::NovoSubGrupo()
{
    TQueryDataSet &c = *cdsCategorias;
    // Must be read before Append, which moves to a blank row. The new row is left unposted with
    // SUBGRUPO 0, the group's own number, so the user still has to enter another one.
    const int grupo = CampoDe(c, "GRUPO").AsInteger();
    c.Append();
    CampoDe(c, "GRUPO").SetAsInteger(grupo);
}

void TCategContaDM::ExcluirSubGrupos()
{
    TQueryDataSet &c = *cdsCategorias;
    const int grupo = CampoDe(c, "GRUPO").AsInteger();
    c.DisableControls();
    // Turns the controls back on however the method ends, including when Delete throws because the
    // right is missing.
    const auto reativar = qScopeGuard([&c] { c.EnableControls(); });
    // The keys are gathered first and the rows deleted afterwards, since deleting during the walk
    // would shift the records under it. The group number is also read before the walk moves the
    // cursor.
    std::vector<QString> codigos;
    TDataSetHelper::ForEach(c, [&] {
        if (CampoDe(c, "GRUPO").AsInteger() == grupo)
            codigos.push_back(CampoDe(c, "CODIGO").AsString());
    });
    // Each row is found again by its key, as earlier deletions change the positions; a key no
    // longer there is skipped.
    for (const QString &codigo : codigos)
        if (c.LocateRecordByPk(codigo))
            c.Delete();
}

// Works on a local module, so opening and filtering it leaves other users' category lists as they
// are. The pairs are copied out before the module is destroyed on return.
QList<QPair<QString, QString>> FinanceiroCategoriasDeReceita()
{
    TCategContaDM dm;
    dm.OpenLookups();
    dm.FiltrarCategorias(QStringLiteral("R"), false);
    QList<QPair<QString, QString>> lista;
    TQueryDataSet &c = *dm.cdsCategorias;
    TDataSetHelper::ForEach(c, [&] {
        lista.append({CampoDe(c, "CODIGO").AsString().trimmed(), CampoDe(c, "DESCRICAO_COMPLETA").AsString()});
    });
    return lista;
}
