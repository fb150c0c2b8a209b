// The monthly closing summary of the session's company (right 76), one month at a time (PANO,
// PMES): "dspFechamentoMensal" is one row of sums, "dspFechamentoMensalContas" the opening and
// closing balance of every account the company has. Settled amounts count at their final value,
// receivables positive and payables negative; the month's revenue and expenses count the
// categories of that type (transfers apart), the operational billing the contracts' receivables
// due in the month, the target the contacts' targets of the month. Nothing is written.

#include "FinanceiroArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

#include <QDate>

namespace {

using namespace ProviderDecl;

// Both providers below name this right in p.read, so the summary row and the account list ask for
// the same permission.
constexpr int FechamentoMensal = 76;

// An entry whose VALORFINAL is null falls back to VALOR: with VALOR 100 and VALORFINAL 95 it
// counts 95, with VALORFINAL null it counts 100. The alias L is fixed here, so a query that embeds
// this text must call FINANCEIRO L.
const char *const fmValor = "COALESCE(L.VALORFINAL, L.VALOR)";

// The sum of the company's entries that pass `condicao` (L the entry, CT its category).
QString fmSoma(const QString &condicao, bool comSinal = false)
{
    // With comSinal a 'D' entry is subtracted and any other added: a credit of 500 and a debit of
    // 200 give 300. Without it the sign is left alone, so a condition that keeps only 'D' entries
    // yields a positive expense total.
    const QString valor =
        comSinal ? QStringLiteral("CASE WHEN L.MOVIMENTO = 'D' THEN -%1 ELSE %1 END").arg(QString::fromLatin1(fmValor))
                 : QString::fromLatin1(fmValor);
    // The LEFT JOIN keeps entries without a category, which the balances need; a condition on
    // CT.TIPO then drops them, since a comparison with null is not true. The outer COALESCE turns
    // the null SUM of no rows into 0. Both texts go in through one arg call, so a % sequence
    // inside the condition is not substituted again.
    return QStringLiteral("COALESCE((SELECT SUM(%1) FROM FINANCEIRO L LEFT JOIN CONTAS_CATEG CT ON CT.CODIGO ="
                          " L.CATEGORIA WHERE L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0' AND %2), 0)")
        .arg(valor, condicao);
}

TProviderColumn fmCol(const char *nome, const QString &sql)
{
    // readCol receives an empty expression because the real one is a built QString; it is put in
    // c.sql afterwards.
    TProviderColumn c = readCol(nome, "", T::ftFloat, 0);
    c.sql = sql;
    return c;
}

const QList<TProviderParam> &fmParams()
{
    // PINICIO, PFIM and PINICIO_ANO are declared as client parameters, but fmPeriodo sets them
    // before the read. A provider that uses this list therefore needs fmPeriodo as its beforeRead
    // too.
    static const QList<TProviderParam> p = {
        {QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany},
        {QStringLiteral("PANO"), T::ftInteger, TParamSource::psClient},
        {QStringLiteral("PMES"), T::ftInteger, TParamSource::psClient},
        {QStringLiteral("PINICIO"), T::ftTimeStamp, TParamSource::psClient},
        {QStringLiteral("PFIM"), T::ftTimeStamp, TParamSource::psClient},
        {QStringLiteral("PINICIO_ANO"), T::ftTimeStamp, TParamSource::psClient}};
    return p;
}

// The month's bounds are the server's own, from the year and month the client sends.
void fmPeriodo(const TRowContext &, TParams &params)
{
    // A parameter that was not sent is treated like a null one. The lines after the check
    // dereference both pointers, so they count on refuse not returning.
    const TParam *ano = params.FindParam(QStringLiteral("PANO"));
    const TParam *mes = params.FindParam(QStringLiteral("PMES"));
    if (!ano || !mes || ano->Value().isNullOrUnassigned() || mes->Value().isNullOrUnassigned())
        ServerFaults::refuse(QStringLiteral("Informe o ano e o mês."));
    const qint64 a = ano->Value().toInt();
    const qint64 m = mes->Value().toInt();
    // The range is checked before the QDate is built, so the first of the month is always a real
    // date.
    if (a < 1900 || a > 9999 || m < 1 || m > 12)
        ServerFaults::refuse(QStringLiteral("Mês inválido."));
    // The period is half-open: the start is included, the end is the first instant of the next
    // month. For 2024 and 12, PINICIO is 2024-12-01, PFIM 2025-01-01 and PINICIO_ANO 2024-01-01,
    // so an entry settled on 31 December at 18:00 still counts.
    const QDate inicio(int(a), int(m), 1);
    setParam(params, QStringLiteral("PINICIO"), T::ftTimeStamp, TVariant(TDateTime::fromDate(inicio)));
    setParam(params, QStringLiteral("PFIM"), T::ftTimeStamp, TVariant(TDateTime::fromDate(inicio.addMonths(1))));
    setParam(params, QStringLiteral("PINICIO_ANO"), T::ftTimeStamp, TVariant(TDateTime::fromDate(QDate(int(a), 1, 1))));
}

TProviderDef fechamentoMensalProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFechamentoMensal");
    p.bindFromParams = true;
    p.params = fmParams();
    p.beforeRead = fmPeriodo;
    // An unsettled entry has a null LIQUIDADO, fails both comparisons and stays out.
    const QString liquidadoNoMes = QStringLiteral("L.LIQUIDADO >= :PINICIO AND L.LIQUIDADO < :PFIM");
    // Runs from 1 January to the end of the chosen month, not of the year: March accumulates
    // January to March, and January equals the month itself.
    const QString liquidadoNoAno = QStringLiteral("L.LIQUIDADO >= :PINICIO_ANO AND L.LIQUIDADO < :PFIM");
    // Billing goes by due date, whether or not the entry is settled. ARECEBER, below, has no date
    // bound: it is every open credit of the company, whichever month is asked for.
    const QString venceNoMes = QStringLiteral("L.VENCIMENTO >= :PINICIO AND L.VENCIMENTO < :PFIM");
    // The parameters are bound in the FROM only: the sums are a derived row.
    const QList<QPair<const char *, QString>> somas = {
        {"SALDOINICIAL", fmSoma(QStringLiteral("L.LIQUIDADO < :PINICIO"), true)},
        {"SALDOFINAL", fmSoma(QStringLiteral("L.LIQUIDADO < :PFIM"), true)},
        {"RECEITAMES", fmSoma(liquidadoNoMes + QStringLiteral(" AND L.MOVIMENTO = 'C' AND CT.TIPO = 'R'"))},
        {"DESPESASMES", fmSoma(liquidadoNoMes + QStringLiteral(" AND L.MOVIMENTO = 'D' AND CT.TIPO = 'D'"))},
        {"RECEITACUMULADA", fmSoma(liquidadoNoAno + QStringLiteral(" AND L.MOVIMENTO = 'C' AND CT.TIPO = 'R'"))},
        {"DESPESACUMULADA", fmSoma(liquidadoNoAno + QStringLiteral(" AND L.MOVIMENTO = 'D' AND CT.TIPO = 'D'"))},
        {"METAMES", QStringLiteral("COALESCE((SELECT SUM(M.VALOR) FROM METASCONTATOS M WHERE M.EMPRESA ="
                                   " :PEMPRESA AND M.ANO = :PANO AND M.MES = :PMES), 0)")},
        {"FATOPERACIONALMES",
         fmSoma(venceNoMes + QStringLiteral(" AND L.MOVIMENTO = 'C' AND CT.TIPO = 'R' AND L.CONTRATO IS NOT NULL"))},
        {"FATGERALMES", fmSoma(venceNoMes + QStringLiteral(" AND L.MOVIMENTO = 'C' AND CT.TIPO = 'R'"))},
        {"ARECEBER", fmSoma(QStringLiteral("L.LIQUIDADO IS NULL AND L.MOVIMENTO = 'C'"))},
    };
    // The row has no natural key, so a constant 1 serves as its hidden key column.
    QStringList selecao{QStringLiteral("1 AS LINHA")};
    p.columns = {hidden(keyCol("LINHA", "S.LINHA", T::ftInteger, 0))};
    // Each pair feeds the inner SELECT and the column list under one name, so the two stay in
    // step; a new total needs only a new pair.
    for (const auto &[nome, sql] : somas) {
        selecao << sql + QStringLiteral(" AS ") + QString::fromLatin1(nome);
        p.columns << fmCol(nome, QStringLiteral("S.") + QString::fromLatin1(nome));
    }
    // The inner SELECT has no FROM of its own, so it gives exactly one row, with zeros where
    // nothing matches.
    p.from = QStringLiteral("FROM (SELECT ") + selecao.join(QStringLiteral(", ")) + QStringLiteral(") S");
    p.read = TAccess{TAccess::akRight, FechamentoMensal};
    return p;
}

TProviderDef fechamentoMensalContasProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspFechamentoMensalContas");
    // `ate` is a placeholder's name, not a date. Both balances use the same strict comparison, so
    // March's closing balance, before 1 April, is April's opening one.
    const auto saldo = [](const char *ate) {
        return QStringLiteral("COALESCE((SELECT SUM(CASE WHEN L.MOVIMENTO = 'D' THEN -%1 ELSE %1 END) FROM FINANCEIRO L"
                              " WHERE L.CONTA = C.CODIGO AND L.EMPRESA = :PEMPRESA AND L.EXCLUIDO = '0'"
                              " AND L.LIQUIDADO < %2), 0)")
            .arg(QString::fromLatin1(fmValor), QString::fromLatin1(ate));
    };
    // The derived table reuses the alias C: inside it C is CONTABANCARIA, while the columns and
    // the ordering below refer to the outer C. Only accounts available to the session's company
    // get a row, whereas the summary's balances do not filter by account.
    p.from = QStringLiteral("FROM (SELECT C.CODIGO, C.DESCRICAO, ") + saldo(":PINICIO")
             + QStringLiteral(" AS SALDOINICIAL, ") + saldo(":PFIM")
             + QStringLiteral(" AS SALDOFINAL FROM CONTABANCARIA C JOIN CONTA_POR_EMPRESA CE ON CE.CONTA_ID = C.CODIGO"
                              " AND CE.EMPRESA_ID = :PEMPRESA AND CE.DISPONIVEL = '1') C");
    p.bindFromParams = true;
    p.params = fmParams();
    p.beforeRead = fmPeriodo;
    TProviderColumn inicial = fmCol("SALDOINICIAL", QStringLiteral("C.SALDOINICIAL"));
    inicial.label = QStringLiteral("Saldo Inicial");
    TProviderColumn final_ = fmCol("SALDOFINAL", QStringLiteral("C.SALDOFINAL"));
    final_.label = QStringLiteral("Saldo Final");
    p.columns = {hidden(keyCol("CODIGO", "C.CODIGO")), readCol("CONTA", "C.DESCRICAO", T::ftString, 30, "Conta"),
                 inicial, final_};
    p.orderBy = QStringLiteral("C.DESCRICAO");
    p.read = TAccess{TAccess::akRight, FechamentoMensal};
    return p;
}

} // namespace

void registerFechamentoMensalProviders(TProviderRegistry &registry)
{
    registry.add(fechamentoMensalProvider());
    registry.add(fechamentoMensalContasProvider());
}
