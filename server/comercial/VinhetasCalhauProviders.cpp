// The providers of the vignettes and fillers: "DSPVinhetas" (the company's vignettes),
// "dspCalhau" (the company's fillers with their material's name, client, format, time, file
// and announcer joined in) and "dspTemasCalhau" (the distinct themes in use, the named query
// the fillers' theme list reads).

#include "VinhetasCalhau.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

// Builds three provider definitions, each a query description with optional write rules, which the
// function at the end hands to the registry. All three filter on the PEMPRESA parameter declared
// here, whose value comes from the session and not from the client, so a request cannot choose
// another company's rows. The vignettes and the fillers also name a table and take writes, and a
// beforeWrite hook works on the row first: one sets the time stamps, the other refuses a material
// not linked to the company. The themes are only grouped and read.
const TProviderParam vinhetasEmpresa{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany};

// Describes a single-table view that can be read and written. The required columns mirror NOT NULL
// columns of VINHETAS. The rules that TEMPO is above 0 and that at least one of ABRE, INTRA and
// FECHA is "1" are not tested here, so a row breaking them is stopped by the table's CHECK
// constraints.
TProviderDef vinhetasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPVinhetas");
    p.from = QStringLiteral("FROM VINHETAS V");
    p.fixedWhere = QStringLiteral("V.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("V.DESCRICAO");
    p.params = {vinhetasEmpresa};
    p.columns = {keyCol("CODIGO", "V.CODIGO"),
                 requiredCol(col("DESCRICAO", "V.DESCRICAO", T::ftString, 50)),
                 requiredCol(col("ARQUIVO", "V.ARQUIVO", T::ftString, 50)),
                 requiredCol(col("TEMPO", "V.TEMPO", T::ftInteger, 0)),
                 col("INTRODUCAO", "V.INTRODUCAO", T::ftInteger, 0),
                 col("EOM", "V.EOM", T::ftInteger, 0),
                 requiredCol(col("ABRE", "V.ABRE", T::ftFixedChar, 1)),
                 requiredCol(col("INTRA", "V.INTRA", T::ftFixedChar, 1)),
                 requiredCol(col("FECHA", "V.FECHA", T::ftFixedChar, 1)),
                 col("DATAINICIO", "V.DATAINICIO", T::ftTimeStamp, 0),
                 col("DATAFIM", "V.DATAFIM", T::ftTimeStamp, 0),
                 col("HORAINICIO", "V.HORAINICIO", T::ftFixedChar, 4),
                 col("HORAFIM", "V.HORAFIM", T::ftFixedChar, 4),
                 requiredCol(col("DOM", "V.DOM", T::ftFixedChar, 1)),
                 requiredCol(col("SEG", "V.SEG", T::ftFixedChar, 1)),
                 requiredCol(col("TER", "V.TER", T::ftFixedChar, 1)),
                 requiredCol(col("QUA", "V.QUA", T::ftFixedChar, 1)),
                 requiredCol(col("QUI", "V.QUI", T::ftFixedChar, 1)),
                 requiredCol(col("SEX", "V.SEX", T::ftFixedChar, 1)),
                 requiredCol(col("SAB", "V.SAB", T::ftFixedChar, 1)),
                 hidden(col("EMPRESA_ID", "V.EMPRESA_ID", T::ftFixedChar, 38)),
                 col("CADASTRADO_EM", "V.CADASTRADO_EM", T::ftTimeStamp, 0),
                 col("ATUALIZADO_EM", "V.ATUALIZADO_EM", T::ftTimeStamp, 0)};
    p.table = QStringLiteral("VINHETAS");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    // The positions are looked up only once p.columns is filled, and by name, so reordering the
    // list above cannot shift the stamps onto other columns. The hook captures them by value
    // because it outlives this function.
    const int cadastrado = p.columnIndex(QStringLiteral("CADASTRADO_EM"));
    const int atualizado = p.columnIndex(QStringLiteral("ATUALIZADO_EM"));
    // The stamps are the server's.
    p.beforeWrite = [=](const TRowContext &, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        // An empty old row marks an insert. CADASTRADO_EM then gets the current time and
        // ATUALIZADO_EM is emptied; on an update it is the reverse. Both slots are overwritten in
        // either case, so a stamp sent by the client is dropped.
        const TVariant agora(TDateTime::now());
        row[std::size_t(cadastrado)] = old.empty() ? agora : TVariant();
        row[std::size_t(atualizado)] = old.empty() ? TVariant() : agora;
    };
    return p;
}

// Tells whether MATERIAL_EMPRESA links the material to the session's company. A null or unassigned
// material gives false before any query runs. The id is trimmed before it is bound, so padding
// from a fixed-width CHAR(38) value does not take part in the comparison.
bool calhauMaterialDaEmpresa(const TRowContext &ctx, const TVariant &material)
{
    return !material.isNullOrUnassigned()
           && TSqlQuery::scalar(
                  ctx.db,
                  QStringLiteral("SELECT COUNT(*) FROM MATERIAL_EMPRESA WHERE MATERIAL_ID = ? AND EMPRESA_ID = ?"),
                  {material.toString().trimmed(), ctx.session.companyId})
                      .toInt()
                  > 0;
}

// Lists fillers with details taken from their material. TEXTOS is an inner join because
// MATERIAL_ID is mandatory and references it, while client, format and announcer are left joins,
// so a filler stays listed with nulls when its material lacks one of them. Writes go to CALHAU
// alone. A second filler for the same material and company is not looked for here; the table's
// UNIQUE constraint rejects it.
TProviderDef calhauProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCalhau");
    p.from = QStringLiteral("FROM CALHAU C JOIN TEXTOS X ON X.CODIGO = C.MATERIAL_ID"
                            " LEFT JOIN CLIENTES CL ON CL.CODIGO = X.CLIENTE_ID"
                            " LEFT JOIN FORMATOS F ON F.ID = X.FORMATO_ID"
                            " LEFT JOIN LOCUTORES L ON L.CODIGO = X.LOCUTOR");
    p.fixedWhere = QStringLiteral("C.EMPRESA_ID = :PEMPRESA");
    p.orderBy = QStringLiteral("X.DESCRICAO");
    p.params = {vinhetasEmpresa};
    p.columns = {keyCol("CALHAU_ID", "C.CALHAU_ID"),
                 requiredCol(col("MATERIAL_ID", "C.MATERIAL_ID", T::ftFixedChar, 38)),
                 hidden(col("EMPRESA_ID", "C.EMPRESA_ID", T::ftFixedChar, 38)),
                 readCol("CLIENTE_ID", "X.CLIENTE_ID", T::ftFixedChar, 38),
                 readCol("CLIENTE_NOMEFANTASIA", "CL.NOMEFANTASIA", T::ftString, 50),
                 readCol("DESCRICAO", "X.DESCRICAO", T::ftString, 50),
                 col("TEMA", "C.TEMA", T::ftString, 50),
                 col("DATA_INICIO", "C.DATA_INICIO", T::ftTimeStamp, 0),
                 col("DATA_FIM", "C.DATA_FIM", T::ftTimeStamp, 0),
                 readCol("FORMATO_DESCRICAO", "F.DESCRICAO", T::ftString, 50),
                 readCol("TEMPO", "X.TEMPO", T::ftInteger, 0),
                 readCol("ARQUIVO", "X.ARQUIVO", T::ftString, 50),
                 readCol("CADASTRADO_EM", "X.CADASTRADO_EM", T::ftTimeStamp, 0),
                 readCol("LOCUTOR_NOME", "L.LOCUTOR", T::ftString, 50),
                 readCol("DATAHORA", "X.DATAHORA", T::ftTimeStamp, 0)};
    p.table = QStringLiteral("CALHAU");
    p.companyColumn = QStringLiteral("EMPRESA_ID");
    p.companyScope = TScope::scSession;
    p.read = p.insert = p.modify = p.remove = anySession;
    const int material = p.columnIndex(QStringLiteral("MATERIAL_ID"));
    // The foreign key on MATERIAL_ID proves only that the material exists, not that this company
    // may use it, hence this check. It looks at the value drawn from the new and old rows
    // together, since an update may change just the theme or the dates.
    p.beforeWrite = [material](const TRowContext &ctx, std::vector<TVariant> &row, const std::vector<TVariant> &old) {
        if (!calhauMaterialDaEmpresa(ctx, finalValue(row, old, material)))
            ServerFaults::refuse(QStringLiteral("Material não disponível nesta empresa."));
    };
    return p;
}

// The distinct themes of the company's fillers, in place of a query text sent by the client.
TProviderDef temasCalhauProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTemasCalhau");
    p.from = QStringLiteral("FROM CALHAU C");
    p.fixedWhere = QStringLiteral("C.EMPRESA_ID = :PEMPRESA AND C.TEMA IS NOT NULL");
    // Grouping by the only selected column is what makes the themes distinct: fillers with the
    // themes A, A and B give two rows. Without the IS NOT NULL test above, fillers that have no
    // theme would add a null row to the list.
    p.groupBy = QStringLiteral("C.TEMA");
    p.orderBy = QStringLiteral("C.TEMA");
    p.params = {vinhetasEmpresa};
    p.columns = {readCol("TEMA", "C.TEMA", T::ftString, 50)};
    p.read = anySession;
    return p;
}

} // namespace

void registerVinhetasCalhauProviders(TProviderRegistry &registry)
{
    registry.add(vinhetasProvider());
    registry.add(calhauProvider());
    registry.add(temasCalhauProvider());
}
