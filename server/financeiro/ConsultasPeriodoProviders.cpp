// The finance consults over a period, read only and always of the session's company:
// - "dspFluxoCaixa" (right 78): a row per day with the day's expenses, revenue, result and the
//   balance at the end of the day. LIQUIDADO "1" counts settled entries on the day they were
//   settled; "0" counts every entry, settled ones on their settlement day and open ones on their
//   due day. PCONTA null is every account, otherwise that account only. The balance counts
//   every such entry up to the day, the days before the period included.
// - "dspSinteticaPorCategoria" (right 77): the settled amounts of the period by category, a row
//   per group (SUBGRUPO 0, the sum of all its categories) and per sub-group, with the share of
//   the row in the total of its type (revenue or expense) in percent. Transfers are left out,
//   and so are categories without a settled amount.
// - "dspClientesMaiorValor" (right 70): the clients ranked by the sum of their receivables due
//   in the period, one row each, with the contact of the client's register (else the seller of
//   his contracts among them), the client's city and line of business; the client may ask for
//   one contact's clients (CONTATO).
// - "ProviderDemonstrativoLancamentos" (right 79): the settled entries of every company the user
//   may work in, settled in the years PANO_INICIO to PANO_FIM, with their category's type, group
//   and sub-group and the company's name, transfers left out: the rows of the income statement's
//   pivot.
// - "dspRecebimentoPorProduto" (no right of its own; companies the user may work in): each settled
//   receivable instalment of a contract once per product of the contract, with the product's
//   share of the instalment (the product's total over the contract's products' total); the
//   client filters the company and the settlement dates.
// The periods' days are the server's own text of the client's dates, compared as "YYYY-MM-DD",
// which reads alike on SQLite and PostgreSQL.

#include "FinanceiroArea.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>

namespace {

using namespace ProviderDecl;

constexpr int ClientesMaiorValor = 70;
constexpr int SinteticaPorCategoria = 77;
constexpr int FluxoDeCaixa = 78;
constexpr int DemonstrativoResultado = 79;

const char *const cpValor = "COALESCE(L.VALORFINAL, L.VALOR)";

QString cpDia(const char *coluna)
{
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(30)), 1, 10)").arg(QString::fromLatin1(coluna));
}

QDate cpData(const TParams &params, const char *nome)
{
    const TParam *p = params.FindParam(QString::fromLatin1(nome));
    if (!p || p->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Informe o período."));
    const QDate d = p->Value().toDateTime().toDateTime().date();
    if (!d.isValid())
        ServerFaults::refuse(QStringLiteral("Informe o período."));
    return d;
}

TProviderColumn cpMoeda(const char *nome, const char *sql, const char *rotulo)
{
    return readCol(nome, sql, T::ftCurrency, 0, rotulo);
}

// ---- cash flow ----------------------------------------------------------------------------

// The company's entries that count, with their day and both sides of their amount.
QString cpMovimentosFluxo()
{
    return QStringLiteral("SELECT %1 AS DIA,"
                          " CASE WHEN L.MOVIMENTO = 'D' THEN %2 ELSE 0 END AS DESPESA,"
                          " CASE WHEN L.MOVIMENTO = 'D' THEN 0 ELSE %2 END AS RECEITA"
                          " FROM FINANCEIRO L WHERE L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0'"
                          " AND (:PTODAS_CONTAS = '1' OR L.CONTA = :PCONTA_ID)"
                          " AND (:PREALIZADO = '0' OR L.LIQUIDADO IS NOT NULL)")
        .arg(cpDia("COALESCE(L.LIQUIDADO, L.VENCIMENTO)"), QString::fromLatin1(cpValor));
}

TProviderDef fluxoCaixaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFluxoCaixa");
    const QString m = cpMovimentosFluxo();
    p.from = QStringLiteral("FROM (SELECT M.DIA, SUM(M.DESPESA) AS DESPESAS, SUM(M.RECEITA) AS RECEITAS,"
                            " (SELECT SUM(S.RECEITA - S.DESPESA) FROM (")
             + m + QStringLiteral(") S WHERE S.DIA <= M.DIA) AS SALDO FROM (") + m
             + QStringLiteral(") M WHERE M.DIA >= :PDIA_INICIO AND M.DIA <= :PDIA_FIM GROUP BY M.DIA) X");
    p.bindFromParams = true;
    p.params = {{QStringLiteral("LIQUIDADO"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PCONTA"), T::ftFixedChar, TParamSource::psClient},
                {QStringLiteral("DATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("DATA_FIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PREALIZADO"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PTODAS_CONTAS"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PCONTA_ID"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PDIA_INICIO"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PDIA_FIM"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany}};
    // The client's typed choices become the server's own bound values; the account, when one
    // is chosen, must be one the company has.
    p.beforeRead = [](const TRowContext &ctx, TParams &params) {
        const TParam *liquidado = params.FindParam(QStringLiteral("LIQUIDADO"));
        const QString realizado = liquidado ? liquidado->Value().toString().trimmed() : QString();
        if (realizado != QLatin1String("0") && realizado != QLatin1String("1"))
            ServerFaults::refuse(QStringLiteral("Escolha \"Previsto\" ou \"Realizado\"."));
        const QDate inicio = cpData(params, "DATA_INICIO");
        const QDate fim = cpData(params, "DATA_FIM");
        const TParam *conta = params.FindParam(QStringLiteral("PCONTA"));
        const QString contaId =
            conta && !conta->Value().isNullOrUnassigned() ? conta->Value().toString().trimmed() : QString();
        if (!contaId.isEmpty()) {
            const QVariant da =
                TSqlQuery::scalar(ctx.db,
                                  QStringLiteral("SELECT COUNT(*) FROM CONTA_POR_EMPRESA WHERE CONTA_ID = ?"
                                                 " AND EMPRESA_ID = ? AND DISPONIVEL = '1'"),
                                  {contaId, ctx.session.companyId});
            if (da.toInt() == 0)
                ServerFaults::refuse(QStringLiteral("Conta não encontrada."));
        }
        setParam(params, QStringLiteral("PREALIZADO"), T::ftString, TVariant(realizado));
        setParam(params, QStringLiteral("PTODAS_CONTAS"), T::ftString,
                 TVariant(contaId.isEmpty() ? QStringLiteral("1") : QStringLiteral("0")));
        setParam(params, QStringLiteral("PCONTA_ID"), T::ftString, TVariant(contaId));
        setParam(params, QStringLiteral("PDIA_INICIO"), T::ftString,
                 TVariant(inicio.toString(QStringLiteral("yyyy-MM-dd"))));
        setParam(params, QStringLiteral("PDIA_FIM"), T::ftString, TVariant(fim.toString(QStringLiteral("yyyy-MM-dd"))));
    };
    TProviderColumn data = keyCol("DATA", "", T::ftTimeStamp, 0);
    data.sql = QStringLiteral("X.DIA || ' 00:00:00'");
    data.label = QStringLiteral("Data");
    p.columns = {data, cpMoeda("DESPESAS", "X.DESPESAS", "Despesas"), cpMoeda("RECEITAS", "X.RECEITAS", "Receitas"),
                 cpMoeda("RESULTADO", "X.RECEITAS - X.DESPESAS", "Resultado"), cpMoeda("SALDO", "X.SALDO", "Saldo")};
    p.orderBy = QStringLiteral("X.DIA");
    p.read = TAccess{TAccess::akRight, FluxoDeCaixa};
    return p;
}

// Whole days of the client's "PINICIO" and "PFIM" as the server's "PINICIO_DIA" and "PFIM_DIA".
void cpDiasInteiros(const TRowContext &, TParams &params)
{
    const QDate inicio = cpData(params, "PINICIO");
    const QDate fim = cpData(params, "PFIM");
    setParam(params, QStringLiteral("PINICIO_DIA"), T::ftTimeStamp, TVariant(TDateTime::fromDate(inicio)));
    setParam(params, QStringLiteral("PFIM_DIA"), T::ftTimeStamp, TVariant(TDateTime::fromDate(fim.addDays(1))));
}

// ---- synthetic by category ------------------------------------------------------------------

// The settled amount of the period of the categories C2 that pass `condicao` (C the row's own).
QString cpSomaCategoria(const char *condicao)
{
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM FINANCEIRO L JOIN CONTAS_CATEG C2 ON C2.CODIGO ="
                          " L.CATEGORIA WHERE L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0'"
                          " AND L.LIQUIDADO >= :PINICIO_DIA AND L.LIQUIDADO < :PFIM_DIA AND %2), 0)")
        .arg(QString::fromLatin1(cpValor), QString::fromLatin1(condicao));
}

TProviderDef sinteticaPorCategoriaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspSinteticaPorCategoria");
    p.from = QStringLiteral("FROM (SELECT C.GRUPO, C.SUBGRUPO, C.DESCRICAO, C.TIPO, CASE WHEN C.SUBGRUPO = 0 THEN ")
             + cpSomaCategoria("C2.GRUPO = C.GRUPO") + QStringLiteral(" ELSE ")
             + cpSomaCategoria("C2.CODIGO = C.CODIGO") + QStringLiteral(" END AS VALOR, ")
             + cpSomaCategoria("C2.TIPO = C.TIPO AND C2.SUBGRUPO >= 0")
             + QStringLiteral(" AS TOTAL FROM CONTAS_CATEG C WHERE C.TIPO IN ('R', 'D')) X");
    p.fixedWhere = QStringLiteral("X.VALOR <> 0");
    p.bindFromParams = true;
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PINICIO_DIA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM_DIA"), T::ftTimeStamp, TParamSource::psClient}};
    // Whole days: from the first day's start to the start of the day after the last.
    p.beforeRead = cpDiasInteiros;
    TProviderColumn perc = readCol("PERC", "", T::ftFloat, 0, "%");
    perc.sql = QStringLiteral("CASE WHEN X.TOTAL <> 0 THEN X.VALOR * 100.0 / X.TOTAL ELSE 0 END");
    TProviderColumn valor = readCol("VALOR", "", T::ftFloat, 0, "Valor");
    valor.sql = QStringLiteral("X.VALOR");
    p.columns = {readCol("GRUPO", "X.GRUPO", T::ftInteger, 0, "Grupo"),
                 readCol("SUBGRUPO", "X.SUBGRUPO", T::ftInteger, 0, "Sub-Grupo"),
                 readCol("DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Descrição"),
                 valor,
                 perc,
                 readCol("TIPO", "X.TIPO", T::ftFixedChar, 1, "Tipo")};
    p.orderBy = QStringLiteral("X.GRUPO, X.SUBGRUPO");
    p.read = TAccess{TAccess::akRight, SinteticaPorCategoria};
    return p;
}

// ---- clients of greatest value ----------------------------------------------------------------

TProviderDef clientesMaiorValorProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspClientesMaiorValor");
    // One row per client: his receivables of the period summed, under the contact of his register,
    // else the seller of his contracts among them.
    p.from = QStringLiteral(
        "FROM (SELECT L.CLIENTE, SUM(COALESCE(L.VALORFINAL, L.VALOR)) AS VALOR, MAX(CT.VENDEDOR) AS VENDEDOR"
        " FROM FINANCEIRO L LEFT JOIN CONTRATOS CT ON CT.ID = L.CONTRATO"
        " WHERE L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0' AND L.MOVIMENTO = 'C' AND L.CLIENTE IS NOT NULL"
        " AND L.VENCIMENTO >= :PINICIO_DIA AND L.VENCIMENTO < :PFIM_DIA GROUP BY L.CLIENTE) V"
        " JOIN CLIENTES P ON P.CODIGO = V.CLIENTE"
        " LEFT JOIN CONTATOS CO ON CO.CODIGO = COALESCE(P.VENDEDOR, V.VENDEDOR)"
        " LEFT JOIN CLIENTES PC ON PC.CODIGO = CO.PESSOA_ID LEFT JOIN TBL_CIDADE CI ON CI.CODIGO = P.CIDADE");
    p.bindFromParams = true;
    p.params = {{QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
                {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PINICIO_DIA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM_DIA"), T::ftTimeStamp, TParamSource::psClient}};
    p.beforeRead = cpDiasInteiros;
    p.columns = {readCol("CLIENTE", "P.NOMEFANTASIA", T::ftString, 50, "Cliente"),
                 readCol("RAMO_ATIVIDADE", "P.RAMO_NOME", T::ftString, 50, "Ramo de Atividade"),
                 readCol("NOME", "PC.NOMEFANTASIA", T::ftString, 50, "Contato"),
                 readCol("CIDADE", "CI.CIDADE", T::ftString, 50, "Cidade"),
                 cpMoeda("VALOR", "V.VALOR", "Valor"),
                 hidden(readCol("CONTATO", "CO.CODIGO", T::ftFixedChar, 38))};
    p.orderBy = QStringLiteral("V.VALOR DESC, P.NOMEFANTASIA");
    p.read = TAccess{TAccess::akRight, ClientesMaiorValor};
    return p;
}

// ---- income statement -------------------------------------------------------------------------

// The years' bounds are the server's own, from the two years the client sends.
void cpAnos(const TRowContext &, TParams &params)
{
    const auto ano = [&](const char *nome) {
        const TParam *p = params.FindParam(QString::fromLatin1(nome));
        if (!p || p->Value().isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Informe o período."));
        const qint64 a = p->Value().toInt();
        if (a < 1900 || a > 9999)
            ServerFaults::refuse(QStringLiteral("Ano inválido."));
        return int(a);
    };
    const int inicio = ano("PANO_INICIO");
    const int fim = ano("PANO_FIM");
    if (fim < inicio)
        ServerFaults::refuse(QStringLiteral("O ano final deve ser igual ou posterior ao inicial."));
    setParam(params, QStringLiteral("PINICIO_DIA"), T::ftTimeStamp, TVariant(TDateTime::fromDate(QDate(inicio, 1, 1))));
    setParam(params, QStringLiteral("PFIM_DIA"), T::ftTimeStamp, TVariant(TDateTime::fromDate(QDate(fim + 1, 1, 1))));
}

TProviderDef demonstrativoLancamentosProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("ProviderDemonstrativoLancamentos");
    p.from = QStringLiteral("FROM FINANCEIRO L JOIN CONTAS_CATEG CT ON CT.CODIGO = L.CATEGORIA"
                            " LEFT JOIN CONTAS_CATEG CG ON CG.GRUPO = CT.GRUPO AND CG.SUBGRUPO = 0"
                            " LEFT JOIN EMPRESAS E ON E.CODIGO = L.EMPRESA");
    p.fixedWhere = inAccessibleCompany("L.EMPRESA")
                   + QStringLiteral(" AND L.EXCLUIDO = '0' AND CT.TIPO IN ('R', 'D')"
                                    " AND L.LIQUIDADO >= :PINICIO_DIA AND L.LIQUIDADO < :PFIM_DIA");
    p.params = {sessionUser,
                sessionFull,
                {QStringLiteral("PANO_INICIO"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("PANO_FIM"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("PINICIO_DIA"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM_DIA"), T::ftTimeStamp, TParamSource::psClient}};
    p.beforeRead = cpAnos;
    p.columns = {hidden(keyCol("CODIGO", "L.CODIGO")),
                 readCol("LIQUIDADO", "L.LIQUIDADO", T::ftTimeStamp, 0, "Data"),
                 readCol("VALORFINAL", cpValor, T::ftFloat, 0, "Valor"),
                 readCol("TIPO", "CT.TIPO", T::ftFixedChar, 1, "Tipo"),
                 hidden(readCol("EMPRESA", "L.EMPRESA", T::ftFixedChar, 38)),
                 readCol("EMPRESADESC", "E.NOME", T::ftString, 50, "Empresa"),
                 hidden(readCol("CATEGORIAGRUPO", "CG.CODIGO", T::ftFixedChar, 38)),
                 hidden(readCol("CATEGORIASUBGRUPO", "CT.CODIGO", T::ftFixedChar, 38)),
                 readCol("GRUPO", "CG.DESCRICAO", T::ftString, 50, "Grupo"),
                 readCol("SUBGRUPO", "CT.DESCRICAO", T::ftString, 50, "Sub-Grupo")};
    p.orderBy = QStringLiteral("L.LIQUIDADO, L.CODIGO");
    p.read = TAccess{TAccess::akRight, DemonstrativoResultado};
    return p;
}

// ---- receipts by product ------------------------------------------------------------------------

TProviderDef recebimentoPorProdutoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspRecebimentoPorProduto");
    const QString totalContrato =
        QStringLiteral("(SELECT SUM(CP2.PRECO_TOTAL) FROM CONTRATOS_PRODUTOS CP2 WHERE CP2.CONTRATO_ID = C.ID)");
    p.from = QStringLiteral("FROM FINANCEIRO L JOIN CONTRATOS C ON C.ID = L.CONTRATO"
                            " JOIN CONTRATOS_PRODUTOS CP ON CP.CONTRATO_ID = C.ID"
                            " JOIN PRODUTO P ON P.PRODUTO_ID = CP.PRODUTO_ID"
                            " LEFT JOIN TABELA_PRECO TP ON TP.TABELA_PRECO_ID = CP.TABELA_PRECO_ID"
                            " LEFT JOIN CLIENTES PC ON PC.CODIGO = C.CLIENTE JOIN EMPRESAS E ON E.CODIGO = L.EMPRESA"
                            " LEFT JOIN NF ON NF.NF_ID = L.NF_ID");
    p.fixedWhere = inAccessibleCompany("L.EMPRESA")
                   + QStringLiteral(" AND L.EXCLUIDO = '0' AND L.MOVIMENTO = 'C' AND L.LIQUIDADO IS NOT NULL");
    p.params = {sessionUser, sessionFull};
    TProviderColumn recebido = readCol("VALOR_RECEBIDO_PRODUTO", "", T::ftFloat, 0, "Valor Recebido");
    recebido.sql = QStringLiteral("CASE WHEN %1 <> 0 THEN CP.PRECO_TOTAL * %2 / %1 ELSE 0 END")
                       .arg(totalContrato, QString::fromLatin1(cpValor));
    TProviderColumn total = readCol("CONTRATO_TOTAL", "", T::ftFloat, 0, "Total do Contrato");
    total.sql = totalContrato;
    p.columns = {hidden(keyCol("CONTRATOS_PRODUTOS_ID", "CP.CONTRATOS_PRODUTOS_ID")),
                 hidden(keyCol("FINANCEIRO_ID", "L.CODIGO")),
                 readCol("EMPRESA", "E.NOME", T::ftString, 50, "Empresa"),
                 hidden(readCol("EMPRESA_ID", "L.EMPRESA", T::ftFixedChar, 38)),
                 readCol("RAZAOSOCIAL", "PC.RAZAOSOCIAL", T::ftString, 100, "Cliente Razão Social"),
                 readCol("NOMEFANTASIA", "PC.NOMEFANTASIA", T::ftString, 50, "Cliente Nome Fantasia"),
                 hidden(readCol("CONTRATO_ID", "C.ID", T::ftFixedChar, 38)),
                 readCol("CONTRATO_NUMERO", "C.NUMERO", T::ftString, 20, "Contrato"),
                 readCol("CONTRATO_PI", "C.PI", T::ftString, 30, "PI"),
                 readCol("TABELA_PRECO", "TP.NOME", T::ftString, 50, "Tabela Preço"),
                 readCol("PRODUTO", "P.NOME", T::ftString, 50, "Produto"),
                 readCol("QUANTIDADE_VENDIDA", "CP.QUANTIDADE_VENDIDA", T::ftInteger, 0, "Qtde Vendida"),
                 readCol("QUANTIDADE_BONIFICADA", "CP.QUANTIDADE_BONIFICADA", T::ftInteger, 0, "Qtde Bonificada"),
                 readCol("PRODUTO_TOTAL", "CP.PRECO_TOTAL", T::ftFloat, 0, "Total do Produto"),
                 readCol("PARCELA_VALOR", cpValor, T::ftFloat, 0, "Parcela Valor"),
                 readCol("PARCELA_VENCIMENTO", "L.VENCIMENTO", T::ftTimeStamp, 0, "Vencimento"),
                 readCol("PARCELA_LIQUIDADO", "L.LIQUIDADO", T::ftTimeStamp, 0, "Liquidação"),
                 readCol("PARCELA_NUMERO", "L.NUMERO", T::ftInteger, 0, "Lançamento"),
                 readCol("PARCELA_BOLETO", "L.NUMERO_BOLETO", T::ftInteger, 0, "Boleto"),
                 readCol("NOTA_FISCAL", "NF.NUMERO", T::ftInteger, 0, "Nota Fiscal"),
                 total,
                 recebido};
    p.orderBy = QStringLiteral("L.LIQUIDADO, L.CODIGO, P.NOME");
    p.read = anySession;
    return p;
}

} // namespace

void registerConsultasPeriodoProviders(TProviderRegistry &registry)
{
    registry.add(recebimentoPorProdutoProvider());
    registry.add(demonstrativoLancamentosProvider());
    registry.add(fluxoCaixaProvider());
    registry.add(sinteticaPorCategoriaProvider());
    registry.add(clientesMaiorValorProvider());
}
