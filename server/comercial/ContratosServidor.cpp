/*
 * Finds the company that owns a contract or title, checks the session's user against a company,
 * trims programming to a contract's period and hands out contract numbers. A caller typically
 * looks up the company first and passes it to a right check, which either returns or refuses.
 * Trimming runs the registered hooks before its own delete; their list is process-wide and guarded
 * by a mutex. The two number functions share one CONTRATOS_NUMERACAO row per company. No function
 * here begins or commits a transaction, so the steps of a call hold together through the caller's.
 */
#include "ContratosServidor.h"

#include "ContratosArea.h"

#include "server/Database.h"
#include "server/Providers.h"
#include "server/ServerFaults.h"
#include "server/Sessions.h"
#include "server/UserStore.h"

#include "base/Guid.h"

#include <QMutex>

#include <vector>

namespace {

const QString contratosSemPermissao = QStringLiteral("Você não tem permissão para executar esta tarefa.");

// Built on first use, so a hook registered during static initialisation does not depend on the
// order in which source files are initialised.
QMutex &contratosHooksMutex()
{
    static QMutex m;
    return m;
}

// Returns the shared list itself, so contratosHooksMutex must be held for as long as the reference
// is used.
std::vector<ContratosServidor::TExclusaoForaDoPeriodo> &contratosHooks()
{
    static std::vector<ContratosServidor::TExclusaoForaDoPeriodo> hooks;
    return hooks;
}

// Midnight of the instant's day, as the database holds dates (a local date-time).
QDateTime contratosDia(TDateTime t)
{
    return t.datePart().toDateTime();
}

// The whole trimmed text must be a positive number: " 120 " gives 120, while "120/A", "0", "-3",
// an empty text or a value too large for 64 bits give nullopt.
std::optional<qint64> contratosNumero(const QString &texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

// Both number functions update the company's row, and an update would match nothing for a company
// without one. An existing row keeps its count because the conflict is ignored.
void contratosGarantirSequencia(TDatabase &db, const QString &empresaId)
{
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO CONTRATOS_NUMERACAO (EMPRESA_ID, ULTIMO_NUMERO) VALUES (?, 0)"
                                   " ON CONFLICT (EMPRESA_ID) DO NOTHING"),
                    {empresaId});
}

} // namespace

QString contratosEmpresaDoContrato(TDatabase &db, const QString &contratoId)
{
    const QVariant empresa =
        TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM CONTRATOS WHERE ID = ?"), {contratoId});
    if (!empresa.isValid())
        ServerFaults::refuse(QStringLiteral("Contrato não encontrado."));
    // Trimmed because company ids are compared by plain equality, as in
    // contratosExigirEmpresaAcessivel, where a trailing blank would make a different company.
    return empresa.toString().trimmed();
}

QString contratosEmpresaDoTitulo(TDatabase &db, const QString &tituloId)
{
    const QVariant empresa =
        TSqlQuery::scalar(db, QStringLiteral("SELECT EMPRESA FROM TITULO WHERE CODIGO = ?"), {tituloId});
    if (!empresa.isValid())
        ServerFaults::refuse(QStringLiteral("Título não encontrado."));
    return empresa.toString().trimmed();
}

void contratosExigirDireito(const TRowContext &ctx, const QString &empresaId, int codigoDireito)
{
    // The full access flag is tested in this overload alone; the one below goes straight to the
    // user's rights in the company.
    if (ctx.fullAccess)
        return;
    contratosExigirDireito(ctx.db, ctx.session, empresaId, codigoDireito);
}

void contratosExigirDireito(TDatabase &db, const TSession &session, const QString &empresaId, int codigoDireito)
{
    if (!TUserStore(db).hasRight(session.userId, empresaId, codigoDireito))
        ServerFaults::refuse(contratosSemPermissao);
}

void contratosExigirEmpresaAcessivel(TDatabase &db, const TSession &session, const QString &empresaId)
{
    TUserStore users(db);
    if (users.hasFullAccess(session.userId))
        return;
    // A user with no matching company, or with none at all, falls through the loop to the refusal.
    for (const TCompanyRecord &c : users.availableCompanies(session.userId, 0))
        if (c.codigo == empresaId)
            return;
    ServerFaults::refuse(QStringLiteral("Registro de outra empresa: acesso negado."));
}

namespace ContratosServidor {

// Hooks run in the order they were added, and one added twice runs twice.
void AdicionarExclusaoForaDoPeriodo(TExclusaoForaDoPeriodo hook)
{
    QMutexLocker lock(&contratosHooksMutex());
    contratosHooks().push_back(std::move(hook));
}

int ExcluirProgramacaoForaDoPeriodo(TDatabase &db, const QString &contratoId, TDateTime inicio, TDateTime fim)
{
    // The period becomes the half-open range [primeiroDia, diaSeguinte). For 10 March 15:00 to 20
    // March 09:00 it runs from 10 March 00:00 up to, but without, 21 March 00:00, so a row at any
    // hour of the 20th stays.
    const QDateTime primeiroDia = contratosDia(inicio);
    const QDateTime diaSeguinte = contratosDia(fim).addDays(1);
    std::vector<TExclusaoForaDoPeriodo> hooks;
    {
        // Copied so that the lock is released before any hook runs. A hook that registers another
        // or calls back into this function would otherwise block on a mutex its own thread holds.
        QMutexLocker lock(&contratosHooksMutex());
        hooks = contratosHooks();
    }
    if (!hooks.empty()) {
        // Each title's stretches before and after the period, as the schedule must lose them.
        TSqlQuery q(db,
                    QStringLiteral("SELECT TP.TITULO_ID, MIN(TP.DATA), MAX(TP.DATA) FROM TITULO_PROGRAMACAO TP"
                                   " JOIN TITULO T ON T.CODIGO = TP.TITULO_ID"
                                   " WHERE T.CONTRATO = ? AND (TP.DATA < ? OR TP.DATA >= ?) GROUP BY TP.TITULO_ID"),
                    {contratoId, primeiroDia, diaSeguinte});
        struct Faixa
        {
            QString titulo;
            TDateTime primeira, ultima;
        };
        // The result is read to its end before the first hook runs, so hooks do not write to the
        // database while rows are still being fetched.
        std::vector<Faixa> faixas;
        while (q.next()) {
            const auto data = [&](int i) {
                const QVariant v = q.value(i);
                QDateTime dt = v.toDateTime();
                // MIN and MAX carry no declared column type in SQLite, so the value can arrive as
                // text that needs parsing as an ISO date.
                if (!dt.isValid())
                    dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
                return TDateTime::fromDateTime(dt);
            };
            faixas.push_back({q.value(0).toString().trimmed(), data(1), data(2)});
        }
        const TDateTime antes = TDateTime::fromDateTime(primeiroDia);
        const TDateTime depois = TDateTime::fromDateTime(diaSeguinte);
        for (const Faixa &f : faixas) {
            for (const TExclusaoForaDoPeriodo &hook : hooks) {
                // With a period of 10 to 20 March and outside rows on the 5th and 25th, the hook
                // gets [5, 10) here and [21, 26) below. A stretch reaches to the edge of the
                // period, so it can cover days without rows. A title with rows on one side gets
                // one call.
                if (f.primeira < antes)
                    hook(db, f.titulo, f.primeira.datePart(), antes);
                if (f.ultima >= depois)
                    hook(db, f.titulo, depois, f.ultima.datePart().addDays(1));
            }
        }
    }
    // Uses the same bounds as the query above and must come after the hooks, whose stretches are
    // worked out from the rows deleted here.
    TSqlQuery del(db,
                  QStringLiteral(
                      "DELETE FROM TITULO_PROGRAMACAO WHERE TITULO_ID IN (SELECT CODIGO FROM TITULO WHERE CONTRATO = ?)"
                      " AND (DATA < ? OR DATA >= ?)"),
                  {contratoId, primeiroDia, diaSeguinte});
    // Counts programming rows; whatever the hooks removed is not included.
    return del.numRowsAffected();
}

QString ProximoNumeroContrato(TDatabase &db, const QString &empresaId)
{
    contratosGarantirSequencia(db, empresaId);
    // The update takes the sequence row's lock (PostgreSQL) inside the caller's writing
    // transaction (SQLite's is exclusive already), so a second caller waits here and then
    // reads the number the first one left.
    TSqlQuery::exec(
        db, QStringLiteral("UPDATE CONTRATOS_NUMERACAO SET ULTIMO_NUMERO = ULTIMO_NUMERO + 1 WHERE EMPRESA_ID = ?"),
        {empresaId});
    qint64 n =
        TSqlQuery::scalar(db, QStringLiteral("SELECT ULTIMO_NUMERO FROM CONTRATOS_NUMERACAO WHERE EMPRESA_ID = ?"),
                          {empresaId})
            .toLongLong();
    // A number a user typed is never handed out again.
    while (TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CONTRATOS WHERE EMPRESA = ? AND NUMERO = ?"),
                             {empresaId, QString::number(n)})
               .toInt()
           > 0)
        ++n;
    // Stores the number reached after skipping, so the next call starts beyond it. With 41 stored
    // and contracts 42 and 43 already typed, the update gives 42, the loop stops at 44, and 44 is
    // both saved and returned.
    TSqlQuery::exec(db, QStringLiteral("UPDATE CONTRATOS_NUMERACAO SET ULTIMO_NUMERO = ? WHERE EMPRESA_ID = ?"),
                    {n, empresaId});
    return QString::number(n);
}

void RegistrarNumeroContrato(TDatabase &db, const QString &empresaId, const QString &numero)
{
    const std::optional<qint64> n = contratosNumero(numero);
    // A number such as "12/B" leaves the sequence as it is.
    if (!n)
        return;
    contratosGarantirSequencia(db, empresaId);
    // The last condition keeps the sequence from going back: with 50 stored, "30" changes nothing,
    // while "80" moves it to 80 and the next number tried is 81.
    TSqlQuery::exec(
        db,
        QStringLiteral("UPDATE CONTRATOS_NUMERACAO SET ULTIMO_NUMERO = ? WHERE EMPRESA_ID = ? AND ULTIMO_NUMERO < ?"),
        {*n, empresaId, *n});
}

} // namespace ContratosServidor
