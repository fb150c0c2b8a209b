#pragma once

// The product library's AdminService operations: keep-alive, the session's company, the
// user's own password and the membership of user groups (administrators only).
//
//   TAdminService admin(context);
//   admin.trocarEmpresa(clientId, empresaId);

#include <QString>

class TServerContext;

struct TTrocarSenhaResult
{
    bool ok = false;
    QString mensagemErro;
};

class TAdminService
{
public:
    explicit TAdminService(TServerContext &context) : m_context(context) {}

    void ping(const QString &clientId);
    // An empty id (the product connection's switch before the first company choice) leaves
    // the session without company; any other must be an active company the user may work in.
    void trocarEmpresa(const QString &clientId, const QString &empresaId);
    TTrocarSenhaResult trocarSenha(const QString &clientId, const QString &senhaAtual, const QString &senhaNova);
    void incluirUsuarioGrupo(const QString &clientId, const QString &usuario, const QString &grupo);
    void excluirUsuarioGrupo(const QString &clientId, const QString &usuario, const QString &grupo);

private:
    void requireAdministrator(const QString &clientId);

    TServerContext &m_context;
};
