/*
 * Carries out administrative requests for a session named by its client id: switching company,
 * changing passwords, editing group membership, reading the stored SMTP password and changing the
 * units per second. Every operation resolves the session through the context first, and those
 * reserved to administrators do so in requireAdministrator, which looks up full access again on
 * each call. Broken rules end in ServerFaults::refuse and missing permission in
 * ServerFaults::deny, and the code after them relies on neither returning. The session's company
 * is shared state: trocarEmpresa sets it, while obterSenhaSmtp and alterarUnidadesPorSegundo read
 * it and refuse when it is empty.
 */
#include "AdminService.h"

#include "AdminProviders.h"
#include "Database.h"
#include "LogText.h"
#include "Transaction.h"
#include "ServerContext.h"
#include "ServerFaults.h"
#include "UserStore.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>

Q_LOGGING_CATEGORY(lcAdmin, "orbenta.server.admin")

namespace {
const QString kNoPermission = QStringLiteral("Você não tem permissão para executar esta tarefa.");
}

void TAdminService::ping(const QString &clientId)
{
    m_context.requireSession(clientId);
}

void TAdminService::trocarEmpresa(const QString &clientId, const QString &empresaId)
{
    const TSession session = m_context.requireSession(clientId);
    // A blank id leaves the session without a company; no right is checked and no last access is
    // recorded.
    if (empresaId.trimmed().isEmpty()) {
        m_context.setSessionCompany(clientId, QString());
        return;
    }
    TUserStore users(m_context.db());
    const auto company = users.findCompany(empresaId);
    const bool fullAccess = users.hasFullAccess(session.userId);
    // An inactive company is open to a user with full access only: when no company is active he
    // starts in one, to activate it.
    if (!company || (!company->ativa && !fullAccess))
        ServerFaults::refuse(QStringLiteral("Empresa inválida!"));
    // Any right of the user's groups in the company lets him work there: the client starts a
    // user without full access in the company of his first rights row.
    bool allowed = fullAccess;
    // The list of companies is fetched only for users without full access. It is compared by the
    // code of the record found, not by the text the client sent.
    if (!allowed) {
        const QList<TCompanyRecord> mine = users.availableCompanies(session.userId, 0);
        allowed =
            std::any_of(mine.begin(), mine.end(), [&](const TCompanyRecord &c) { return c.codigo == company->codigo; });
    }
    if (!allowed) {
        qCWarning(lcAdmin).noquote() << logSafe(session.userName) << "refused the switch to company"
                                     << logSafe(empresaId);
        ServerFaults::deny(QStringLiteral("Você não tem acesso à empresa %1.").arg(company->nome));
    }
    // Stores the code as the company record has it, because later queries match EMPRESA_ID against
    // the session's value.
    m_context.setSessionCompany(clientId, company->codigo);
    users.setCompanyLastAccess(company->codigo, QDateTime::currentDateTime());
}

// The current password is checked before the new one, so a wrong current password with a blank new
// one reports "Senha atual não confere!". Both cases come back in the result and change nothing.
TTrocarSenhaResult TAdminService::trocarSenha(const QString &clientId, const QString &senhaAtual,
                                              const QString &senhaNova)
{
    const TSession session = m_context.requireSession(clientId);
    TUserStore users(m_context.db());
    const auto user = users.findById(session.userId);
    // A session can name a user whose record is no longer found; the client then gets the same
    // fault as for a lost session.
    if (!user)
        throw ServerFaults::ESessionNotFound(QStringLiteral("Session %1 could not be found").arg(clientId));
    if (!m_context.hasher().verify(user->senhaHash, senhaAtual))
        return {false, QStringLiteral("Senha atual não confere!")};
    // Trimming serves this test only: the password is hashed as typed, with any spaces around it.
    if (senhaNova.trimmed().isEmpty())
        return {false, QStringLiteral("Senha nova não pode ser em branco!")};
    users.setPasswordHash(user->codigo, m_context.hasher().hash(senhaNova), true);
    qCInfo(lcAdmin).noquote() << logSafe(user->nome) << "changed the password";
    return {true, QString()};
}

// Call this before anything else in an administrator's operation. The operation name goes to the
// log only; the client gets the general refusal text.
void TAdminService::requireAdministrator(const QString &clientId, const char *operation)
{
    const TSession session = m_context.requireSession(clientId);
    if (!TUserStore(m_context.db()).hasFullAccess(session.userId)) {
        qCWarning(lcAdmin).noquote() << operation << "refused for" << logSafe(session.userName) << "(no full access)";
        ServerFaults::deny(kNoPermission);
    }
}

// User, group and membership are checked in this order, each with its own message, so addMember is
// reached only for an existing user and group not yet linked.
void TAdminService::incluirUsuarioGrupo(const QString &clientId, const QString &usuario, const QString &grupo)
{
    requireAdministrator(clientId, "IncluirUsuarioGrupo");
    TUserStore users(m_context.db());
    if (!users.findById(usuario))
        ServerFaults::refuse(QStringLiteral("Usuário inexistente!"));
    if (!users.groupExists(grupo))
        ServerFaults::refuse(QStringLiteral("Grupo de usuários inexistente!"));
    if (users.isMember(usuario, grupo))
        ServerFaults::refuse(QStringLiteral("Usuário já incluso no grupo!"));
    users.addMember(usuario, grupo);
}

void TAdminService::excluirUsuarioGrupo(const QString &clientId, const QString &usuario, const QString &grupo)
{
    requireAdministrator(clientId, "ExcluirUsuarioGrupo");
    // Removing a user who is not a member leaves nothing to do.
    TUserStore(m_context.db()).removeMember(usuario, grupo);
}

// Does not ask for the old password; full access stands in for it. The last argument of
// setPasswordHash is false here and true when a user changes his own.
void TAdminService::definirSenhaUsuario(const QString &clientId, const QString &usuario, const QString &senha)
{
    requireAdministrator(clientId, "DefinirSenhaUsuario");
    if (senha.trimmed().isEmpty())
        ServerFaults::refuse(QStringLiteral("Senha nova não pode ser em branco!"));
    TUserStore users(m_context.db());
    const auto user = users.findById(usuario);
    if (!user)
        ServerFaults::refuse(QStringLiteral("Usuário inexistente!"));
    users.setPasswordHash(user->codigo, m_context.hasher().hash(senha), false);
    // requireAdministrator returns nothing, so the session is looked up again for the name in the
    // log.
    qCInfo(lcAdmin).noquote() << logSafe(m_context.requireSession(clientId).userName) << "set the password of"
                              << logSafe(user->nome);
}

QString TAdminService::obterSenhaSmtp(const QString &clientId)
{
    const TSession session = m_context.requireSession(clientId);
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    // An empty USUARIO_ID selects the row that belongs to the company as a whole. A missing row or
    // a NULL value gives a null string, not a fault.
    TSqlQuery q(m_context.db(),
                QStringLiteral("SELECT VALOR, SECRETO FROM PARAMETROS WHERE NOME = 'SMTP_SENHA' AND EMPRESA_ID = ?"
                               " AND USUARIO_ID = ''"),
                {session.companyId});
    if (!q.next() || q.value(0).isNull())
        return QString();
    const QString stored = q.value(0).toString();
    // SECRETO = '1' marks a value that must be opened through the secrets store; any other value
    // is returned as stored.
    return q.value(1).toString() == u"1" ? m_context.secrets().open(stored) : stored;
}

namespace {

// Columns holding frame counts at the company's rate, converted when the rate changes. The
// registers that keep times (materials, program items) add theirs here with their tables.
struct TFrameColumn
{
    // These names are put into the UPDATE text, since SQL cannot bind identifiers as parameters;
    // keep them fixed literals.
    const char *table;
    const char *column;
    const char *companyColumn;
};
constexpr std::array<TFrameColumn, 0> kFrameColumns{};

} // namespace

// The conversion and the new setting are committed together, because stored counts mean nothing
// without the rate they were written at.
void TAdminService::alterarUnidadesPorSegundo(const QString &clientId, int novaUnidadePorSegundo)
{
    requireAdministrator(clientId, "AlterarUnidadesPorSegundo");
    const TSession session = m_context.requireSession(clientId);
    if (session.companyId.isEmpty())
        ServerFaults::refuse(QStringLiteral("Nenhuma empresa selecionada."));
    // A rate of zero would turn every converted count into zero, and the old times could not be
    // recovered.
    if (novaUnidadePorSegundo < 1)
        ServerFaults::refuse(QStringLiteral("Unidades por segundo precisa ser maior que zero!"));
    TDatabase &db = m_context.db();
    TScopedTransaction tx(db);
    // Every server of this database records its sessions in SESSOES.
    const int others =
        TSqlQuery::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SESSOES WHERE CLIENT_ID <> ?"), {clientId}).toInt();
    // The caller's own session is left out of the count. CONECTADA is not tested, so a session
    // kept for reconnection blocks the change too.
    if (others > 0)
        ServerFaults::refuse(QStringLiteral("Não é possível alterar as unidades por segundo enquanto outros usuários "
                                            "estão conectados (%1). Peça que saiam do sistema e tente novamente.")
                                 .arg(others));
    const QVariant stored = TSqlQuery::scalar(
        db, QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
        {AdminRules::UnidadesPorSegundo, session.companyId});
    // A missing, non-numeric or non-positive setting counts as 1, which also keeps the divisor
    // below from being zero.
    const qlonglong atual = std::max(1LL, stored.isNull() ? 1LL : stored.toString().toLongLong());
    if (atual != novaUnidadePorSegundo) {
        // Adding half the old rate before the integer division does the rounding: from 25 to 30, a
        // count of 8 becomes (8 * 30 + 12) / 25 = 10, where the exact value is 9.6.
        for (const TFrameColumn &c : kFrameColumns) {
            // Rounded to the nearest unit, in 64-bit.
            TSqlQuery::exec(db,
                            QStringLiteral("UPDATE %1 SET %2 = (%2 * ? + ?) / ? WHERE %3 = ?")
                                .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.companyColumn)),
                            {qlonglong(novaUnidadePorSegundo), atual / 2, atual, session.companyId});
        }
    }
    // Delete and insert work alike whether or not the row existed. They write the table directly,
    // as checkSettingWrite refuses this name to the settings provider.
    TSqlQuery::exec(db, QStringLiteral("DELETE FROM PARAMETROS WHERE NOME = ? AND EMPRESA_ID = ? AND USUARIO_ID = ''"),
                    {AdminRules::UnidadesPorSegundo, session.companyId});
    TSqlQuery::exec(db,
                    QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR, SECRETO)"
                                   " VALUES (?, ?, '', ?, '0')"),
                    {AdminRules::UnidadesPorSegundo, session.companyId, QString::number(novaUnidadePorSegundo)});
    tx.commit();
    qCInfo(lcAdmin).noquote() << logSafe(session.userName) << "changed the units per second from" << atual << "to"
                              << novaUnidadePorSegundo;
    // Published after the commit, so a client that reads the settings again on this notice finds
    // the new rate.
    m_context.publishChange(QStringLiteral("dspParam"), clientId);
}
