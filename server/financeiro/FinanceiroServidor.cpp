/*
 * Checks that other server code calls while it saves or removes financial rows, plus the number
 * sequence for ledger entries. The functions keep no state: each works from the row context or
 * database handed in, so its reads and updates belong to the caller's transaction. Permission
 * checks either return quietly or end in a refusal, while the lookups and the document validation
 * only report a result.
 */
#include "FinanceiroServidor.h"

#include "server/Database.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/UserStore.h"

const QString financeiroSemPermissao = QStringLiteral("Você não tem permissão para executar esta tarefa.");

bool financeiroTemDireito(const TRowContext &ctx, const QString &empresaId, int codigoDireito)
{
    // Full access short-circuits the test, so the user store is not queried for such a session.
    return ctx.fullAccess || TUserStore(ctx.db).hasRight(ctx.session.userId, empresaId, codigoDireito);
}

void financeiroExigirDireito(const TRowContext &ctx, const QString &empresaId, int codigoDireito)
{
    if (!financeiroTemDireito(ctx, empresaId, codigoDireito))
        ServerFaults::refuse(financeiroSemPermissao);
}

void financeiroExigirEmpresaAcessivel(const TRowContext &ctx, const QString &empresaId)
{
    if (ctx.fullAccess)
        return;
    TUserStore users(ctx.db);
    // The ids are compared exactly as given, without trimming, so a padded id would not match.
    for (const TCompanyRecord &c : users.availableCompanies(ctx.session.userId, 0))
        if (c.codigo == empresaId)
            return;
    ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
}

namespace FinanceiroServidor {

QString EmpresaDoContrato(TDatabase &db, const QString &contratoId)
{
    return TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM CONTRATOS WHERE ID = ?"), {contratoId})
        .toString()
        .trimmed();
}

QString EmpresaDoLancamento(TDatabase &db, const QString &lancamentoId)
{
    return TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM FINANCEIRO WHERE CODIGO = ?"), {lancamentoId})
        .toString()
        .trimmed();
}

// The single row with ID 1 serves all companies, so numbers are not consecutive within one
// company. A rollback by the caller also undoes the increment.
qint64 ProximoNumeroLancamento(TDatabase &db)
{
    // The update takes the row's lock (PostgreSQL) inside the caller's writing transaction
    // (SQLite's is exclusive already), so a second caller waits and reads the next number.
    return TSqlQuery::scalar(
               db, QStringLiteral("UPDATE FINANCEIRO_NUMERACAO SET ULTIMO_NUMERO = ULTIMO_NUMERO + 1 WHERE ID = 1"
                                  " RETURNING ULTIMO_NUMERO"))
        .toLongLong();
}

bool CaixaFechadoEm(TDatabase &db, const QString &contaId, TDateTime movimento)
{
    if (contaId.isEmpty())
        return false;
    // Dropping the time makes the whole closing day count: with a closing stored as 10 March
    // 00:00, a movement on 10 March at 15:00 is closed and one on 11 March is open.
    return TSqlQuery::scalar(
               db,
               QStringLiteral("SELECT COUNT(*) FROM CONTABANCARIA WHERE CODIGO = ? AND FECHAMENTO_CAIXA IS NOT NULL"
                              " AND FECHAMENTO_CAIXA >= ?"),
               {contaId, movimento.datePart().toDateTime()})
               .toInt()
           > 0;
}

} // namespace FinanceiroServidor

namespace FinanceiroServidor {

namespace {

// The check digit of mod 11 over the digits with the weights given.
int finDigito(const QString &d, int n, const int *pesos)
{
    int soma = 0;
    for (int i = 0; i < n; ++i)
        soma += (d[i].unicode() - u'0') * pesos[i];
    // A sum of 295 leaves 9 and gives digit 2. Remainders 0 and 1 would give 11 and 10, which are
    // not single digits, so both become 0.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool CnpjOuCpfValido(const QString &texto)
{
    QString d;
    for (QChar c : texto) {
        if (c.isDigit())
            d += c;
        else if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            return false;
    }
    // Blank text passes as not filled in, but punctuation alone, such as "-", fails.
    if (d.isEmpty())
        return texto.trimmed().isEmpty();
    // A CPF of one repeated digit, such as eleven 1s, satisfies both check digits, so it has to be
    // rejected here.
    if (d.count(d[0]) == d.size())
        return false;
    if (d.size() == 11) {
        static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
        static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
        // The second digit is computed over ten digits, including the first check digit.
        return finDigito(d, 9, p1) == d[9].unicode() - u'0' && finDigito(d, 10, p2) == d[10].unicode() - u'0';
    }
    if (d.size() == 14) {
        static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        return finDigito(d, 12, p1) == d[12].unicode() - u'0' && finDigito(d, 13, p2) == d[13].unicode() - u'0';
    }
    return false;
}

} // namespace FinanceiroServidor
