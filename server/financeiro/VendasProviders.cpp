// The sales consults of the contacts (salespeople), read only, over the companies the client
// ticks (a typed condition on EMPRESA_ID) and only those where the user holds the consult's
// right, decided here:
// - "DSPVendasResumidas" (right 68): a row per contact and company for one month (PANO, PMES)
//   with the contact's target, the contracts' receivable instalments sold (by the instalment's
//   due date, PCAMPO "0", or by the contract's date, PCAMPO "1"), what is left to reach the
//   target, the share of the target reached, the share of the company's month sold and the
//   contact's commission rate.
// - "DSPVendasDetalhadas" (right 69): the receivable instalments of the contracts of one contact
//   (PCONTATO) with their gross value, the agency's and the representative's commissions, the
//   discount and the net value; the client filters the period on VENCIMENTO or
//   CONTRATO_EMISSAO.
// - "dspVendasPorContato" (the finance dashboard, right 65): the contracts issued in the period
//   per contact (their value sold; the spots of their products sold and given as a bonus, the
//   bonus ones at their list price; the mean discount), over the companies
//   of the named condition VENDAS_DO_PERIODO('id,id', start, end), only those the user may work
//   in.
// - "dspCentroCustoRelatorio" (right 85): each entry's share of a cost centre, with the entry,
//   its contract, agency, contacts and invoice; the client filters a date (VENCIMENTO or
//   LIQUIDADO) and the companies.

#include "FinanceiroArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>

namespace {

using namespace ProviderDecl;

constexpr int VendasResumidas = 68;
constexpr int VendasDetalhadas = 69;
constexpr int LancamentosPorCentroDeCusto = 85;
constexpr int PainelFinanceiro = 65;

const QString venAcessivel = QStringLiteral("(:PFULL = 1 OR %1 IN ") + accessibleCompanies + u')';

TProviderColumn venMoeda(const char *nome, const QString &sql, const char *rotulo)
{
    TProviderColumn c = readCol(nome, "", T::ftFloat, 0, rotulo);
    c.sql = sql;
    return c;
}

TProviderColumn venChave(TProviderColumn c)
{
    c.key = true;
    return c;
}

TProviderDef vendasPorContatoProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspVendasPorContato");
    // The spots of each contract's products, summed per contract first so that the contracts'
    // own values are counted once: sold and bonus spots, the bonus ones at their list price.
    p.from = QStringLiteral("FROM CONTRATOS C JOIN CONTATOS CO ON CO.CODIGO = C.VENDEDOR"
                            " LEFT JOIN CLIENTES PC ON PC.CODIGO = CO.PESSOA_ID"
                            " LEFT JOIN (SELECT CP.CONTRATO_ID, SUM(CP.QUANTIDADE_VENDIDA) AS VENDIDA,"
                            " SUM(CP.QUANTIDADE_BONIFICADA) AS BONIFICADA,"
                            " SUM(CP.PRECO_TABELA * CP.QUANTIDADE_BONIFICADA) AS VALOR_BONIFICADO"
                            " FROM CONTRATOS_PRODUTOS CP GROUP BY CP.CONTRATO_ID) CPS ON CPS.CONTRATO_ID = C.ID");
    p.fixedWhere = venAcessivel.arg(QStringLiteral("C.EMPRESA"));
    p.params = {sessionUser, sessionFull};
    p.groupBy = QStringLiteral("C.VENDEDOR, PC.NOMEFANTASIA");
    p.orderBy = QStringLiteral("2 DESC");
    TProviderColumn nome = venChave(readCol("NOME", "PC.NOMEFANTASIA", T::ftString, 50, "Contato"));
    p.columns = {
        nome,
        venMoeda("VALOR_VENDIDO", QStringLiteral("SUM(CASE WHEN C.VALOR > 0 THEN C.VALOR ELSE 0 END)"),
                 "Valor Vendido"),
        readCol("QUANTIDADE_VENDIDA", "SUM(COALESCE(CPS.VENDIDA, 0))", T::ftInteger, 0, "Quant. Vendida"),
        venMoeda("VALOR_BONIFICADO", QStringLiteral("SUM(COALESCE(CPS.VALOR_BONIFICADO, 0))"), "Valor Bonificado"),
        readCol("QUANTIDADE_BONIFICADA", "SUM(COALESCE(CPS.BONIFICADA, 0))", T::ftInteger, 0, "Quant. Bonificada"),
        venMoeda("DESCONTO_MEDIO",
                 QStringLiteral("CASE WHEN SUM(C.VALOR_TABELA) > 0 THEN (1 - CAST(SUM(C.VALOR) AS DOUBLE PRECISION)"
                                " / CAST(SUM(C.VALOR_TABELA) AS DOUBLE PRECISION)) * 100 ELSE 0 END"),
                 "Desconto Médio"),
    };
    p.namedConditions = {companiesInPeriod(QStringLiteral("VENDAS_DO_PERIODO"), "C.EMPRESA", "C.DATA")};
    p.read = TAccess{TAccess::akRight, PainelFinanceiro};
    return p;
}

// The row's company (its column `empresa`) is one where the user holds `direito`.
QString venDireitoNaEmpresa(const char *empresa, int direito)
{
    return QStringLiteral("(:PFULL = 1 OR EXISTS (SELECT 1 FROM DIREITOS_GRUPO D JOIN USUARIOS_GRUPO G"
                          " ON G.CODIGO_GRUPO = D.CODIGO_GRUPO WHERE G.CODIGO_USUARIO = :PUSUARIO"
                          " AND D.EMPRESA = %1 AND D.CODIGO_DIREITO = %2))")
        .arg(QString::fromLatin1(empresa))
        .arg(direito);
}

// The contracts' receivable instalments sold in the month, by company and contact.
QString venVendido()
{
    return QStringLiteral("SELECT FIN.EMPRESA AS EMPRESA_ID, CON.VENDEDOR AS CONTATO_ID, 0 AS META,"
                          " COALESCE(FIN.VALORFINAL, FIN.VALOR) AS VENDIDO FROM FINANCEIRO FIN"
                          " JOIN CONTRATOS CON ON CON.ID = FIN.CONTRATO"
                          " WHERE FIN.EXCLUIDO = '0' AND FIN.MOVIMENTO = 'C'"
                          " AND ((:PCAMPO = '0' AND FIN.VENCIMENTO >= :PINICIO AND FIN.VENCIMENTO < :PFIM)"
                          " OR (:PCAMPO = '1' AND CON.DATA >= :PINICIO AND CON.DATA < :PFIM))");
}

TProviderDef vendasResumidasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPVendasResumidas");
    const QString vendido = venVendido();
    p.from = QStringLiteral("FROM (SELECT B.EMPRESA_ID, B.CONTATO_ID, SUM(B.META) AS META, SUM(B.VENDIDO) AS VENDIDO,"
                            " (SELECT SUM(T.VENDIDO) FROM (")
             + vendido
             + QStringLiteral(") T WHERE T.EMPRESA_ID = B.EMPRESA_ID) AS TOTAL FROM ("
                              "SELECT M.EMPRESA AS EMPRESA_ID, M.CONTATO AS CONTATO_ID, M.VALOR AS META, 0 AS VENDIDO"
                              " FROM METASCONTATOS M WHERE M.ANO = :PANO AND M.MES = :PMES UNION ALL ")
             + vendido
             + QStringLiteral(") B GROUP BY B.EMPRESA_ID, B.CONTATO_ID) V"
                              " JOIN EMPRESAS E ON E.CODIGO = V.EMPRESA_ID JOIN CONTATOS CO ON CO.CODIGO = V.CONTATO_ID"
                              " LEFT JOIN CLIENTES PC ON PC.CODIGO = CO.PESSOA_ID");
    p.fixedWhere = venDireitoNaEmpresa("V.EMPRESA_ID", VendasResumidas);
    p.bindFromParams = true;
    p.params = {{QStringLiteral("PANO"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("PMES"), T::ftInteger, TParamSource::psClient},
                {QStringLiteral("PCAMPO"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PFIM"), T::ftTimeStamp, TParamSource::psClient},
                sessionUser,
                sessionFull};
    // The month's bounds and the date column are the server's own, from typed choices.
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const TParam *ano = params.FindParam(QStringLiteral("PANO"));
        const TParam *mes = params.FindParam(QStringLiteral("PMES"));
        if (!ano || !mes || ano->Value().isNullOrUnassigned() || mes->Value().isNullOrUnassigned())
            ServerFaults::refuse(QStringLiteral("Informe o ano e o mês."));
        const qint64 a = ano->Value().toInt();
        const qint64 m = mes->Value().toInt();
        if (a < 1900 || a > 9999 || m < 1 || m > 12)
            ServerFaults::refuse(QStringLiteral("Mês inválido."));
        const TParam *campo = params.FindParam(QStringLiteral("PCAMPO"));
        const QString c = campo ? campo->Value().toString().trimmed() : QString();
        if (c != QLatin1String("0") && c != QLatin1String("1"))
            ServerFaults::refuse(QStringLiteral("Selecione a data."));
        const QDate inicio(int(a), int(m), 1);
        setParam(params, QStringLiteral("PINICIO"), T::ftTimeStamp, TVariant(TDateTime::fromDate(inicio)));
        setParam(params, QStringLiteral("PFIM"), T::ftTimeStamp, TVariant(TDateTime::fromDate(inicio.addMonths(1))));
    };
    TProviderColumn empresa = hidden(readCol("EMPRESA_ID", "V.EMPRESA_ID", T::ftFixedChar, 38));
    p.columns = {
        empresa,
        readCol("EMPRESA_NOME", "E.NOME", T::ftString, 50, "Empresa"),
        hidden(readCol("CONTATO_ID", "V.CONTATO_ID", T::ftFixedChar, 38)),
        readCol("CONTATO_NOME", "PC.NOMEFANTASIA", T::ftString, 50, "Contato"),
        readCol("META", "V.META", T::ftCurrency, 0, "Meta"),
        venMoeda("VENDIDO", QStringLiteral("V.VENDIDO"), "Vendido"),
        venMoeda("VENDER", QStringLiteral("CASE WHEN V.META > V.VENDIDO THEN V.META - V.VENDIDO ELSE 0 END"), "Vender"),
        venMoeda("PERC_META_ATINGIDA",
                 QStringLiteral("CASE WHEN V.META > 0 THEN V.VENDIDO * 100.0 / V.META ELSE 0 END"), "% Meta Atingida"),
        venMoeda("PERC_TOTAL_ATINGIDO",
                 QStringLiteral("CASE WHEN V.TOTAL > 0 THEN V.VENDIDO * 100.0 / V.TOTAL ELSE 0 END"),
                 "% Total Atingida"),
        venMoeda("PERC_COMISSAO", QStringLiteral("COALESCE(CO.COMISSAO, 0)"), "% Comissão"),
    };
    p.orderBy = QStringLiteral("E.NOME, PC.NOMEFANTASIA");
    p.read = TAccess{TAccess::akRight, VendasResumidas};
    return p;
}

TProviderDef vendasDetalhadasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("DSPVendasDetalhadas");
    const QString bruto = QStringLiteral("COALESCE(FIN.VALORBRUTO, 0)");
    const QString agencia = QStringLiteral("(%1 * COALESCE(CON.COMAGPERC, 0) / 100.0)").arg(bruto);
    const QString representante = QStringLiteral("(%1 * COALESCE(CON.REPRESENTANTE_COMISSAO, 0) / 100.0)").arg(bruto);
    p.from = QStringLiteral("FROM FINANCEIRO FIN JOIN CONTRATOS CON ON CON.ID = FIN.CONTRATO"
                            " JOIN EMPRESAS E ON E.CODIGO = FIN.EMPRESA LEFT JOIN CLIENTES P ON P.CODIGO = CON.CLIENTE"
                            " LEFT JOIN FORMA_PAGAMENTO FP ON FP.CODIGO = FIN.TIPO");
    p.fixedWhere = QStringLiteral("FIN.EXCLUIDO = '0' AND FIN.MOVIMENTO = 'C' AND CON.VENDEDOR = :PCONTATO AND ")
                   + venDireitoNaEmpresa("FIN.EMPRESA", VendasDetalhadas);
    p.params = {{QStringLiteral("PCONTATO"), T::ftString, TParamSource::psClient}, sessionUser, sessionFull};
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const TParam *contato = params.FindParam(QStringLiteral("PCONTATO"));
        if (!contato || contato->Value().isNullOrUnassigned() || contato->Value().toString().trimmed().isEmpty())
            ServerFaults::refuse(QStringLiteral("Selecione o contato!"));
    };
    p.columns = {
        hidden(readCol("EMPRESA_ID", "FIN.EMPRESA", T::ftFixedChar, 38)),
        readCol("EMPRESA_NOME", "E.NOME", T::ftString, 50, "Empresa"),
        readCol("NOMEFANTASIA", "P.NOMEFANTASIA", T::ftString, 50, "Cliente"),
        readCol("TIPO", "FP.DESCRICAO", T::ftString, 50, "Tipo"),
        hidden(readCol("CONTRATO_ID", "CON.ID", T::ftFixedChar, 41)),
        readCol("NUMERO", "CON.NUMERO", T::ftString, 20, "Contrato"),
        readCol("CONTRATO_EMISSAO", "CON.DATA", T::ftTimeStamp, 0, "Emissão do contrato"),
        readCol("VENCIMENTO", "FIN.VENCIMENTO", T::ftTimeStamp, 0, "Vencimento da parcela"),
        readCol("LIQUIDADO", "FIN.LIQUIDADO", T::ftTimeStamp, 0, "Liquidado"),
        venMoeda("VALORBRUTO", bruto, "Valor Bruto"),
        venMoeda("VR_COMISSAO_AGENCIA", agencia, "Agência"),
        venMoeda("VR_COMISSAO_REPRESENTANTE", representante, "Representante"),
        venMoeda("OUTROS_DESCONTOS", QStringLiteral("COALESCE(FIN.DESCONTO, 0)"), "Descontos"),
        venMoeda("VR_LIQUIDO",
                 QStringLiteral("%1 - %2 - %3 - COALESCE(FIN.DESCONTO, 0)").arg(bruto, agencia, representante),
                 "Valor Líquido"),
    };
    p.orderBy = QStringLiteral("FIN.VENCIMENTO, CON.NUMERO");
    p.read = TAccess{TAccess::akRight, VendasDetalhadas};
    return p;
}

TProviderDef centroCustoRelatorioProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspCentroCustoRelatorio");
    p.from = QStringLiteral(
        "FROM FINANCEIRO_CENTRO_CUSTO FCC JOIN FINANCEIRO FIN ON FIN.CODIGO = FCC.FINANCEIRO_ID"
        " JOIN CENTRO_CUSTO CC ON CC.CENTRO_CUSTO_ID = FCC.CENTRO_CUSTO_ID JOIN EMPRESAS E ON E.CODIGO = FIN.EMPRESA"
        " LEFT JOIN CONTRATOS CON ON CON.ID = FIN.CONTRATO LEFT JOIN CLIENTES AG ON AG.CODIGO = CON.AGENCIA"
        " LEFT JOIN CLIENTES P ON P.CODIGO = FIN.CLIENTE LEFT JOIN CONTATOS C1 ON C1.CODIGO = CON.VENDEDOR"
        " LEFT JOIN CLIENTES C1P ON C1P.CODIGO = C1.PESSOA_ID LEFT JOIN CONTATOS C2 ON C2.CODIGO = CON.CONTATO2_ID"
        " LEFT JOIN CLIENTES C2P ON C2P.CODIGO = C2.PESSOA_ID LEFT JOIN NF ON NF.NF_ID = FIN.NF_ID");
    p.fixedWhere =
        QStringLiteral("FIN.EXCLUIDO = '0' AND ") + venDireitoNaEmpresa("FIN.EMPRESA", LancamentosPorCentroDeCusto);
    p.params = {sessionUser, sessionFull};
    TProviderColumn observacoes = readCol("OBSERVACOES", "FIN.OBSERVACOES", T::ftMemo, 0, "Observações");
    p.columns = {
        hidden(readCol("EMPRESA_ID", "FIN.EMPRESA", T::ftFixedChar, 38)),
        readCol("EMPRESA_NOME", "E.NOME", T::ftString, 50, "Empresa"),
        hidden(readCol("CONTRATO_ID", "FIN.CONTRATO", T::ftFixedChar, 38)),
        hidden(keyCol("FINANCEIRO_CENTRO_CUSTO_ID", "FCC.FINANCEIRO_CENTRO_CUSTO_ID")),
        hidden(readCol("FINANCEIRO_ID", "FIN.CODIGO", T::ftFixedChar, 38)),
        readCol("CENTRO_CUSTO", "CC.DESCRICAO", T::ftString, 50, "Centro de Custo"),
        readCol("EMPRESA_FATURAMENTO", "E.NOME", T::ftString, 50, "Empresa Faturamento"),
        readCol("AGENCIA_RAZAOSOCIAL", "AG.RAZAOSOCIAL", T::ftString, 100, "Agência Razão Social"),
        readCol("AGENCIA_NOMEFANTASIA", "AG.NOMEFANTASIA", T::ftString, 50, "Agência Nome Fantasia"),
        readCol("CONTRATO_NUMERO", "CON.NUMERO", T::ftString, 20, "Contrato Número"),
        readCol("CONTRATO_PI", "CON.PI", T::ftString, 30, "Contrato PI"),
        readCol("CONTATO1", "C1P.NOMEFANTASIA", T::ftString, 50, "Contato 1"),
        readCol("CONTATO2", "C2P.NOMEFANTASIA", T::ftString, 50, "Contato 2"),
        readCol("NOTAFISCAL_NUMERO", "NF.NUMERO", T::ftInteger, 0, "NF Número"),
        readCol("NOMEFANTASIA", "P.NOMEFANTASIA", T::ftString, 50, "Pessoa Nome Fantasia"),
        readCol("RAZAOSOCIAL", "P.RAZAOSOCIAL", T::ftString, 100, "Pessoa Razão Social"),
        readCol("DESCRICAO", "FIN.DESCRICAO", T::ftString, 50, "Descrição"),
        observacoes,
        readCol("MOVIMENTO", "FIN.MOVIMENTO", T::ftFixedChar, 1, "Movimento"),
        venMoeda("CENTRO_CUSTO_VALOR", QStringLiteral("FCC.VALOR"), "Centro de Custo Valor"),
        readCol("VENCIMENTO", "FIN.VENCIMENTO", T::ftTimeStamp, 0, "Vencimento"),
        readCol("LIQUIDADO", "FIN.LIQUIDADO", T::ftTimeStamp, 0, "Liquidação"),
        venMoeda("FINANCEIRO_VALOR", QStringLiteral("COALESCE(FIN.VALORFINAL, FIN.VALOR)"), "Lançamento Valor"),
    };
    p.orderBy = QStringLiteral("CC.DESCRICAO, FIN.VENCIMENTO");
    p.read = TAccess{TAccess::akRight, LancamentosPorCentroDeCusto};
    return p;
}

} // namespace

void registerVendasProviders(TProviderRegistry &registry)
{
    registry.add(vendasResumidasProvider());
    registry.add(vendasDetalhadasProvider());
    registry.add(centroCustoRelatorioProvider());
    registry.add(vendasPorContatoProvider());
}
