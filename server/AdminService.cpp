#include "AdminService.h"

#include "ServerContext.h"
#include "ServerFaults.h"
#include "UserStore.h"

#include <QLoggingCategory>

#include <algorithm>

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
    if (empresaId.trimmed().isEmpty()) {
        m_context.setSessionCompany(clientId, QString());
        return;
    }
    TUserStore users(m_context.db());
    const auto company = users.findCompany(empresaId);
    if (!company || !company->ativa)
        ServerFaults::refuse(QStringLiteral("Empresa inválida!"));
    // Any right of the user's groups in the company lets him work there: the client starts a
    // user without full access in the company of his first rights row.
    bool allowed = users.hasFullAccess(session.userId);
    if (!allowed) {
        const QList<TCompanyRecord> mine = users.availableCompanies(session.userId, 0);
        allowed = std::any_of(mine.begin(), mine.end(), [&](const TCompanyRecord &c) { return c.codigo == company->codigo; });
    }
    if (!allowed) {
        qCInfo(lcAdmin).noquote() << session.userName << "refused the switch to company" << empresaId;
        ServerFaults::deny(QStringLiteral("Você não tem acesso à empresa %1.").arg(company->nome));
    }
    m_context.setSessionCompany(clientId, company->codigo);
    users.setCompanyLastAccess(company->codigo, QDateTime::currentDateTime());
}

TTrocarSenhaResult TAdminService::trocarSenha(const QString &clientId, const QString &senhaAtual,
                                              const QString &senhaNova)
{
    const TSession session = m_context.requireSession(clientId);
    TUserStore users(m_context.db());
    const auto user = users.findById(session.userId);
    if (!user)
        throw ServerFaults::ESessionNotFound(QStringLiteral("Session %1 could not be found").arg(clientId));
    if (!m_context.hasher().verify(user->senhaHash, senhaAtual))
        return {false, QStringLiteral("Senha atual não confere!")};
    if (senhaNova.trimmed().isEmpty())
        return {false, QStringLiteral("Senha nova não pode ser em branco!")};
    users.setPasswordHash(user->codigo, m_context.hasher().hash(senhaNova), true);
    qCInfo(lcAdmin).noquote() << user->nome << "changed the password";
    return {true, QString()};
}

void TAdminService::requireAdministrator(const QString &clientId)
{
    const TSession session = m_context.requireSession(clientId);
    if (!TUserStore(m_context.db()).hasFullAccess(session.userId))
        ServerFaults::deny(kNoPermission);
}

void TAdminService::incluirUsuarioGrupo(const QString &clientId, const QString &usuario, const QString &grupo)
{
    requireAdministrator(clientId);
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
    requireAdministrator(clientId);
    // Removing a user who is not a member leaves nothing to do.
    TUserStore(m_context.db()).removeMember(usuario, grupo);
}
