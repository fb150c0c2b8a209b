// The statement of one bank or cash account ("dspExtratoConta") for a period: a line per
// settled entry of the session's company on the account, on the day its money moved
// (MOVIMENTACAO, else LIQUIDADO), receivables positive and payables negative, and after each
// day's lines a day line with the account's balance at the end of that day and FECHADO "1" when
// the account's cash is closed on or after that day ("0" otherwise; empty on entry lines). The
// account must be available in the session's company; the balances count every settled entry
// of the company on the account up to the day. Days are compared as their "YYYY-MM-DD" text,
// which reads alike on SQLite and PostgreSQL.

#include "FinanceiroArea.h"

#include "server/ProviderDecl.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"

#include "data/Params.h"

#include "base/DateTime.h"

namespace {

using namespace ProviderDecl;

constexpr int ExtratoDeConta = 75;

QString extDia(const char *coluna)
{
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(30)), 1, 10)").arg(QString::fromLatin1(coluna));
}

// The settled entries of the company on the account, with their day and signed amount.
QString extMovimentos()
{
    return QStringLiteral("SELECT L.CODIGO, L.NUMERO, L.DOCUMENTO, L.NUMERO_BOLETO, L.CHEQUE_NUMERO, L.CLIENTE,"
                          " L.DESCRICAO, %1 AS DIA,"
                          " CASE WHEN L.MOVIMENTO = 'D' THEN -COALESCE(L.VALORFINAL, L.VALOR)"
                          " ELSE COALESCE(L.VALORFINAL, L.VALOR) END AS VALOR"
                          " FROM FINANCEIRO L WHERE L.CONTA = :PCONTA_ID AND L.EMPRESA = :PEMPRESA"
                          " AND L.EXCLUIDO = '0' AND L.LIQUIDADO IS NOT NULL")
        .arg(extDia("COALESCE(L.MOVIMENTACAO, L.LIQUIDADO)"));
}

TProviderDef extratoContaProvider()
{
    TProviderDef p;
    p.name = QStringLiteral("dspExtratoConta");
    const QString m = extMovimentos();
    p.from = QStringLiteral(
                 "FROM (SELECT CAST(NULL AS VARCHAR(1)) AS FECHADO, M.DIA, 0 AS ORDEM, M.CODIGO AS FINANCEIRO_ID,"
                 " M.NUMERO AS NUMERO_ORDEM, CAST(M.NUMERO AS VARCHAR(10)) AS NUMERO, M.DOCUMENTO, M.NUMERO_BOLETO,"
                 " M.CHEQUE_NUMERO AS NUMERO_CHEQUE, CLI.RAZAOSOCIAL AS PESSOA_NOME, M.DESCRICAO, M.VALOR"
                 " FROM (")
             + m
             + QStringLiteral(") M LEFT JOIN CLIENTES CLI ON CLI.CODIGO = M.CLIENTE"
                              " WHERE M.DIA >= :PDIA_INICIO AND M.DIA <= :PDIA_FIM"
                              " UNION ALL"
                              " SELECT CASE WHEN CB.FECHAMENTO_CAIXA IS NOT NULL AND %1 >= D.DIA THEN '1' ELSE '0' END,"
                              " D.DIA, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
                              " (SELECT SUM(S.VALOR) FROM (")
                   .arg(extDia("CB.FECHAMENTO_CAIXA"))
             + m
             + QStringLiteral(") S WHERE S.DIA <= D.DIA)"
                              " FROM (SELECT DISTINCT M2.DIA FROM (")
             + m
             + QStringLiteral(") M2 WHERE M2.DIA >= :PDIA_INICIO AND M2.DIA <= :PDIA_FIM) D"
                              " JOIN CONTABANCARIA CB ON CB.CODIGO = :PCONTA_ID) X");
    p.bindFromParams = true;
    // Entry lines exist only for an account the company has; day lines join it the same way.
    p.fixedWhere = QStringLiteral("EXISTS (SELECT 1 FROM CONTA_POR_EMPRESA CE WHERE CE.CONTA_ID = :PCONTA_ID"
                                  " AND CE.EMPRESA_ID = :PEMPRESA AND CE.DISPONIVEL = '1')");
    p.params = {{QStringLiteral("PCONTA_ID"), T::ftFixedChar, TParamSource::psClient},
                {QStringLiteral("PDATA_INICIO"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDATA_FIM"), T::ftTimeStamp, TParamSource::psClient},
                {QStringLiteral("PDIA_INICIO"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PDIA_FIM"), T::ftString, TParamSource::psClient},
                {QStringLiteral("PEMPRESA"), T::ftFixedChar, TParamSource::psSessionCompany}};
    // The days are the server's own text of the client's two dates; a missing one is refused.
    p.beforeRead = [](const TRowContext &, TParams &params) {
        const auto dia = [&params](const char *data, const char *texto) {
            const TParam *d = params.FindParam(QString::fromLatin1(data));
            if (!d || d->Value().isNullOrUnassigned())
                ServerFaults::refuse(QStringLiteral("Informe o período."));
            setParam(params, QString::fromLatin1(texto), T::ftString,
                     TVariant(d->Value().toDateTime().toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"))));
        };
        const TParam *conta = params.FindParam(QStringLiteral("PCONTA_ID"));
        if (!conta || conta->Value().isNullOrUnassigned() || conta->Value().toString().trimmed().isEmpty())
            ServerFaults::refuse(QStringLiteral("Selecione a conta!"));
        dia("PDATA_INICIO", "PDIA_INICIO");
        dia("PDATA_FIM", "PDIA_FIM");
    };
    TProviderColumn data = readCol("DATA", "", T::ftTimeStamp, 0, "Data");
    data.sql = QStringLiteral("X.DIA || ' 00:00:00'");
    p.columns = {
        readCol("FECHADO", "X.FECHADO", T::ftFixedChar, 1, "Fechado"),
        data,
        hidden(readCol("FINANCEIRO_ID", "X.FINANCEIRO_ID", T::ftFixedChar, 38)),
        readCol("NUMERO", "X.NUMERO", T::ftString, 10, "Número"),
        readCol("DOCUMENTO", "X.DOCUMENTO", T::ftString, 10, "Documento"),
        readCol("NUMERO_BOLETO", "X.NUMERO_BOLETO", T::ftInteger, 0, "Boleto"),
        readCol("NUMERO_CHEQUE", "X.NUMERO_CHEQUE", T::ftString, 10, "Cheque"),
        readCol("PESSOA_NOME", "X.PESSOA_NOME", T::ftString, 50, "Pessoa"),
        readCol("DESCRICAO", "X.DESCRICAO", T::ftString, 50, "Descrição"),
        readCol("VALOR", "X.VALOR", T::ftCurrency, 0, "Valor"),
    };
    p.orderBy = QStringLiteral("X.DIA, X.ORDEM, X.NUMERO_ORDEM");
    p.read = TAccess{TAccess::akRight, ExtratoDeConta};
    return p;
}

} // namespace

void registerExtratoContaProviders(TProviderRegistry &registry)
{
    registry.add(extratoContaProvider());
}
