// The read-only providers of ComercialConsultas.h.
//
// "dspTextosManual": the materials linked to the session company's titles whose contract and
// whose own window (DATA_INICIO..DATA_FIM of the link, open ends allowed) hold the day PDATA,
// inactive links included (the client shows their situation), each with the program of its
// title's first slot of that day. "dspClienteEmAtraso": per
// company the user may work in, the client's open receivables (not settled, not deleted) that
// are protested, and those not protested whose due date is more than PDIAS days before today.
// "dspVendasPorProduto": per product, the contracts' products summed, narrowed by the named
// conditions FATURADO_POR(company) and PERIODO(first day, last day) on the contract's date.

#include "ComercialConsultas.h"

#include "server/NamedCondition.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/Currency.h"
#include "base/DateTime.h"

#include <cmath>

namespace {

using namespace ProviderDecl;

// Labels carry accents, as in "Título", so they are read as UTF-8; field and parameter names are
// plain ASCII.
TProviderColumn consultasCol(const char *field, const char *sql, T type, int size, const char *label)
{
    return labelled(col(field, sql, type, size, false), QString::fromUtf8(label));
}

// Finds the named parameter or creates it with the given type, so the beforeRead hooks can test
// IsNull and set a value without a separate case for a parameter the client left out. The type
// counts only on creation; an existing parameter keeps its own.
TParam &consultasParam(TParams &params, const char *name, T type)
{
    TParam *param = params.FindParam(QString::fromLatin1(name));
    return param ? *param : params.CreateParam(type, QString::fromLatin1(name));
}

// The day of a date-time parameter (its time of day dropped); an absent day is refused.
void consultasTruncarDia(TParams &params, const char *name)
{
    TParam &p = consultasParam(params, name, T::ftTimeStamp);
    if (p.IsNull())
        ServerFaults::refuse(QStringLiteral("Informe a data."));
    // Only the whole day number goes back, so 10 March 14:30 becomes 10 March 00:00. The query
    // compares PDATA with = and >=: with the time left in, a slot dated 10 March 00:00 would not
    // match and a contract ending that day would already count as over.
    p.SetValue(TVariant(TDateTime(double(p.Value().toDateTime().days()))));
}

// One row per link between a title and a material, not per material. The inner joins demand a
// material, a title and a contract; client, format, branch, announcer and program are left joins,
// so a link lacking one of them still shows, with those columns null.
TProviderDef consultasTextosManualProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspTextosManual");
    p.from =
        QStringLiteral("FROM TITULO_MATERIAL TM JOIN TEXTOS X ON X.CODIGO = TM.MATERIAL_ID"
                       " JOIN TITULO T ON T.CODIGO = TM.TITULO_ID JOIN CONTRATOS C ON C.ID = T.CONTRATO"
                       " LEFT JOIN CLIENTES CLI ON CLI.CODIGO = X.CLIENTE_ID"
                       " LEFT JOIN FORMATOS F ON F.ID = X.FORMATO_ID"
                       " LEFT JOIN RAMO R ON R.RAMO_ID = T.RAMO_ID"
                       " LEFT JOIN LOCUTORES L ON L.CODIGO = X.LOCUTOR"
                       // The program of the title's first slot of the day (the lowest
                       // program id when two slots start together); none without a slot.
                       " LEFT JOIN (SELECT TP.TITULO_ID, MIN(TP.PROGRAMA_ID) AS PROGRAMA_ID FROM TITULO_PROGRAMACAO TP"
                       " WHERE TP.DATA = :PDATA AND TP.QUANTIDADE > 0 AND TP.HORA_INICIO = (SELECT MIN(T2.HORA_INICIO)"
                       " FROM TITULO_PROGRAMACAO T2 WHERE T2.TITULO_ID = TP.TITULO_ID AND T2.DATA = :PDATA"
                       " AND T2.QUANTIDADE > 0) GROUP BY TP.TITULO_ID) PD ON PD.TITULO_ID = T.CODIGO"
                       " LEFT JOIN PROGRAMAS PG ON PG.PROGRAMA_ID = PD.PROGRAMA_ID");
    // The FROM text has :PDATA marks of its own, inside the subquery that finds the day's first
    // slot, so its parameters need binding as well as those of the WHERE.
    p.bindFromParams = true;
    // Both windows include their end days and both must hold the day: a link open from 10 to 20
    // March under a contract from 1 to 15 March shows on the 15th but not on the 16th. A null end
    // of the link's window sets no limit, while the contract's dates must be present.
    p.fixedWhere = QStringLiteral("T.EMPRESA = :PEMPRESA AND C.DATAI <= :PDATA AND C.DATAF >= :PDATA"
                                  " AND (TM.DATA_INICIO IS NULL OR TM.DATA_INICIO <= :PDATA)"
                                  " AND (TM.DATA_FIM IS NULL OR TM.DATA_FIM >= :PDATA)");
    // The company comes from the session and only the day from the client, so the list stays
    // within the company the user is working in.
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PDATA"), T::ftTimeStamp, TParamSource::psClient}};
    p.orderBy = QStringLiteral("CLI.NOMEFANTASIA, T.DESCRICAO, TM.ORDEM, X.DESCRICAO");
    // The link's id is the key because a material linked to two titles gives two rows with the
    // same CODIGO.
    TProviderColumn chave = col("TITULO_MATERIAL_ID", "TM.TITULO_MATERIAL_ID", T::ftFixedChar, 38, false);
    chave.key = true;
    chave.hidden = true;
    p.columns = {
        chave,
        hidden(consultasCol("CODIGO", "X.CODIGO", T::ftFixedChar, 38, "CODIGO")),
        consultasCol("TITULO", "T.DESCRICAO", T::ftString, 50, "Título"),
        consultasCol("CLIENTE", "CLI.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        consultasCol("DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Descrição"),
        hidden(consultasCol("TEXTO", "X.TEXTO", T::ftMemo, 0, "Texto")),
        consultasCol("DATAINICIO", "TM.DATA_INICIO", T::ftTimeStamp, 0, "Data Início"),
        consultasCol("DATAFIM", "TM.DATA_FIM", T::ftTimeStamp, 0, "Data Fim"),
        consultasCol("HORA_INICIO", "TM.HORA_INICIO", T::ftTimeStamp, 0, "Hora Início"),
        consultasCol("HORA_FIM", "TM.HORA_FIM", T::ftTimeStamp, 0, "Hora Fim"),
        hidden(consultasCol("GRAVADO", "X.GRAVADO", T::ftFixedChar, 1, "Gravado")),
        consultasCol("DATAHORA", "X.DATAHORA", T::ftTimeStamp, 0, "Gravado em"),
        hidden(consultasCol("LOCUTOR", "X.LOCUTOR", T::ftFixedChar, 38, "LOCUTOR")),
        consultasCol("TEMPO", "X.TEMPO", T::ftInteger, 0, "Tempo"),
        consultasCol("CADASTRADO_EM", "X.CADASTRADO_EM", T::ftTimeStamp, 0, "Cadastrado em"),
        hidden(consultasCol("REJEITADO", "X.REJEITADO", T::ftFixedChar, 1, "Rejeitado")),
        consultasCol("MOTIVO", "X.MOTIVO", T::ftString, 50, "Motivo Rejeição"),
        hidden(consultasCol("OPERADOR", "X.OPERADOR", T::ftFixedChar, 38, "OPERADOR")),
        consultasCol("CONTRATO", "C.NUMERO", T::ftString, 20, "Contrato"),
        hidden(consultasCol("RESPONSAVEL", "X.RESPONSAVEL", T::ftFixedChar, 38, "RESPONSAVEL")),
        consultasCol("ARQUIVO", "X.ARQUIVO", T::ftString, 50, "Material"),
        hidden(consultasCol("ATIVO", "TM.ATIVO", T::ftFixedChar, 1, "Ativo")),
        hidden(consultasCol("FORMATO_ID", "X.FORMATO_ID", T::ftFixedChar, 38, "FORMATO_ID")),
        hidden(consultasCol("CONTRATO_ID", "C.ID", T::ftFixedChar, 38, "CONTRATO_ID")),
        hidden(consultasCol("QUANTIDADE", "TM.QUANTIDADE", T::ftInteger, 0, "Quantidade")),
        hidden(consultasCol("ORDEM", "TM.ORDEM", T::ftSmallint, 0, "Ordem")),
        hidden(consultasCol("AO_VIVO", "F.AO_VIVO", T::ftFixedChar, 1, "Ao Vivo")),
        hidden(consultasCol("UTILIZAR_AUDIO", "X.UTILIZAR_AUDIO", T::ftFixedChar, 1, "Utilizar Áudio")),
        hidden(consultasCol("FORMATO_TEMPO", "F.TEMPO", T::ftInteger, 0, "Tempo do Formato")),
        hidden(consultasCol("TITULO_ID", "T.CODIGO", T::ftFixedChar, 38, "TITULO_ID")),
        hidden(consultasCol("TITULO_EMPRESA_ID", "T.EMPRESA", T::ftFixedChar, 38, "TITULO_EMPRESA_ID")),
        hidden(consultasCol("RAMO_ID", "T.RAMO_ID", T::ftFixedChar, 38, "RAMO_ID")),
        consultasCol("RAMO_DESCRICAO", "R.DESCRICAO", T::ftString, 50, "Ramo"),
        consultasCol("LOCUTOR_NOME", "L.LOCUTOR", T::ftString, 50, "Locutor"),
        hidden(consultasCol("PROGRAMA_ID", "PD.PROGRAMA_ID", T::ftFixedChar, 38, "PROGRAMA_ID")),
        consultasCol("PROGRAMA", "PG.DESCRICAO", T::ftString, 30, "Programa"),
    };
    p.read = anySession;
    // Runs before the query, so every :PDATA mark, in FROM and WHERE alike, sees the same whole
    // day.
    p.beforeRead = [](const TRowContext &, TParams &params) { consultasTruncarDia(params, "PDATA"); };
    return p;
}

// Counts a client's open receivables in one row per company. The hook in beforeRead turns PDIAS
// into the date P_LIMITE, which is what the SQL compares; PDIAS itself appears in no condition. A
// company with no matching entry gives no row rather than a row of zeros.
TProviderDef consultasClienteEmAtrasoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspClienteEmAtraso");
    p.from = QStringLiteral("FROM FINANCEIRO F JOIN EMPRESAS E ON E.CODIGO = F.EMPRESA");
    // The parentheses around the OR matter: without them a protested entry would pass whatever its
    // client, settlement or company. Being protested is enough, even before the due date; other
    // entries need a due date before the limit. The last condition lets full users see every
    // company and holds the others to their accessible ones.
    p.fixedWhere =
        QStringLiteral("F.CLIENTE = :PCLIENTE AND F.MOVIMENTO = 'C' AND F.EXCLUIDO = '0' AND F.LIQUIDADO IS NULL"
                       " AND (F.PROTESTADO = '1' OR F.VENCIMENTO < :P_LIMITE)"
                       " AND (:PFULL = 1 OR F.EMPRESA IN ")
        + accessibleCompanies + u')';
    // P_LIMITE is declared like a client parameter, but beforeRead overwrites whatever value
    // arrives under that name.
    p.params = {sessionUser,
                sessionFull,
                {QStringLiteral("PCLIENTE"), T::ftFixedChar, TParamSource::psClient},
                {QStringLiteral("PDIAS"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("P_LIMITE"), T::ftTimeStamp, TParamSource::psClient}};
    p.groupBy = QStringLiteral("E.CODIGO, E.NOME");
    p.orderBy = QStringLiteral("E.NOME");
    TProviderColumn empresaId = col("EMPRESA_ID", "E.CODIGO", T::ftFixedChar, 38, false);
    empresaId.key = true;
    empresaId.hidden = true;
    // The two sums split the rows, so an entry counts in just one of them: one that is both
    // overdue and protested adds to TITULOS_PROTESTADOS only. Adding both columns gives the number
    // of entries found.
    p.columns = {empresaId, consultasCol("EMPRESA", "E.NOME", T::ftString, 50, "Empresa"),
                 consultasCol("TITULOS_ATRASADOS", "SUM(CASE WHEN F.PROTESTADO = '1' THEN 0 ELSE 1 END)", T::ftInteger,
                              0, "Títulos Atrasados"),
                 consultasCol("TITULOS_PROTESTADOS", "SUM(CASE WHEN F.PROTESTADO = '1' THEN 1 ELSE 0 END)",
                              T::ftInteger, 0, "Títulos Protestados")};
    p.read = anySession;
    p.beforeRead = [](const TRowContext &, TParams &params) {
        // The limit is the server's: today less the days the station tolerates.
        const TParam &dias = consultasParam(params, "PDIAS", T::ftInteger);
        // No PDIAS means no tolerance: everything due before today is late. The range check
        // refuses negative values, which would put the limit in the future and count entries not
        // yet due.
        const std::int64_t d = dias.IsNull() ? 0 : dias.Value().toInt();
        if (d < 0 || d > 36500)
            ServerFaults::refuse(QStringLiteral("Número de dias inválido: %1").arg(d));
        // With PDIAS 5 on 20 March the limit is 15 March. The SQL uses <, so an entry due on the
        // 14th (six days late) counts and one due on the 15th (exactly five) does not.
        consultasParam(params, "P_LIMITE", T::ftTimeStamp)
            .SetValue(TVariant(TDateTime(double(TDateTime::today().days() - d))));
    };
    return p;
}

// Builds the optional filters of the sales query. Their SQL uses the aliases P and C from that
// provider's FROM, so renaming an alias there means changing it here too. Values enter through
// call.bind, which gives back the mark to place in the text.
QList<TNamedCondition> consultasCondicoesVendas()
{
    TNamedCondition faturadoPor{
        QStringLiteral("FATURADO_POR"), {T::ftString}, [](const TNamedConditionCall &call) {
            return QStringLiteral("P.FATURADO_POR = %1").arg(call.bind(call.args[0].toString().trimmed()));
        }};
    TNamedCondition periodo{QStringLiteral("PERIODO"), {T::ftDate, T::ftDate}, [](const TNamedConditionCall &call) {
                                // Whole days: from the first day's start to before the day after the last.
                                const QDate inicio = call.args[0].toDateTime().date();
                                // The upper bound is exclusive: 1 to 31 March becomes from 1 March
                                // 00:00 to before 1 April 00:00, so a contract dated 31 March
                                // 18:00 is still counted.
                                const QDate fim = call.args[1].toDateTime().date().addDays(1);
                                // Bound one after the other: values follow the order of their marks.
                                const QString de = call.bind(QDateTime(inicio, QTime(0, 0)));
                                // Kept as a statement of its own because C++ leaves open which
                                // argument of a single call is evaluated first.
                                const QString ate = call.bind(QDateTime(fim, QTime(0, 0)));
                                return QStringLiteral("C.DATA >= %1 AND C.DATA < %2").arg(de, ate);
                            }};
    return {faturadoPor, periodo};
}

// Sums contract products per product over the contracts the user may see; without PERIODO no date
// limit applies. The average price is not computed in SQL but in afterRead, from the summed row.
TProviderDef consultasVendasPorProdutoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVendasPorProduto");
    p.from = QStringLiteral("FROM CONTRATOS_PRODUTOS CP JOIN CONTRATOS C ON C.ID = CP.CONTRATO_ID"
                            " JOIN PRODUTO P ON P.PRODUTO_ID = CP.PRODUTO_ID");
    // A user without full access needs both the contract's company and the product's billing
    // company among the accessible ones. A product with a null FATURADO_POR fails the IN test, so
    // only full users see its sales.
    p.fixedWhere = QStringLiteral("(:PFULL = 1 OR (C.EMPRESA IN ") + accessibleCompanies
                   + QStringLiteral(" AND P.FATURADO_POR IN ") + accessibleCompanies + QStringLiteral("))");
    p.params = {sessionUser, sessionFull};
    // NOME and TEMPO are selected without an aggregate, so they must be grouped along with the id.
    p.groupBy = QStringLiteral("P.PRODUTO_ID, P.NOME, P.TEMPO");
    p.orderBy = QStringLiteral("P.NOME");
    TProviderColumn produto = col("PRODUTO_ID", "P.PRODUTO_ID", T::ftFixedChar, 38, false);
    produto.key = true;
    produto.hidden = true;
    p.columns = {
        produto,
        consultasCol("NOME", "P.NOME", T::ftString, 50, "Produto"),
        consultasCol("VALOR_TOTAL", "SUM(CP.PRECO_TOTAL)", T::ftCurrency, 0, "Valor Total"),
        consultasCol("PRECO_MEDIO", "SUM(CP.PRECO_TOTAL)", T::ftCurrency, 0, "Preço Médio Unitário"),
        hidden(consultasCol("TEMPO", "P.TEMPO", T::ftInteger, 0, "Tempo")),
        consultasCol("QUANTIDADE_VENDIDA", "SUM(CP.QUANTIDADE_VENDIDA)", T::ftInteger, 0, "Quantidade Vendida"),
        consultasCol("QUANTIDADE_BONIFICADA", "SUM(CP.QUANTIDADE_BONIFICADA)", T::ftInteger, 0,
                     "Quantidade Bonificada")};
    p.namedConditions = consultasCondicoesVendas();
    p.read = anySession;
    // Looked up by name once the columns are set, so reordering them does no harm. PRECO_MEDIO
    // arrives holding the same sum as VALOR_TOTAL and is replaced below. The lambda copies both
    // indexes because it outlives this function.
    const int medio = p.columnIndex(QStringLiteral("PRECO_MEDIO"));
    const int vendida = p.columnIndex(QStringLiteral("QUANTIDADE_VENDIDA"));
    p.afterRead = [=](const TRowContext &, std::vector<TVariant> &row) {
        // The unit price of what was sold (bonuses are free), exact to the fourth decimal.
        const std::int64_t quantidade =
            row[std::size_t(vendida)].isNullOrUnassigned() ? 0 : row[std::size_t(vendida)].toInt();
        const TVariant &total = row[std::size_t(medio)];
        // Ten sold and two given free for 500 in total give 50, not 41.67. A product with only
        // bonuses has quantity 0 and gets a price of zero instead of a division by zero.
        row[std::size_t(medio)] = quantidade == 0 || total.isNullOrUnassigned()
                                      ? TVariant(TCurrency())
                                      : TVariant(total.toCurrency() / quantidade);
    };
    return p;
}

} // namespace

void registerComercialConsultasProviders(TProviderRegistry &registry)
{
    registry.add(consultasTextosManualProvider());
    registry.add(consultasClienteEmAtrasoProvider());
    registry.add(consultasVendasPorProdutoProvider());
}
