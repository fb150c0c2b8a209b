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
    // The administrator sets a user's password (new users have none); it is stored hashed and
    // the user is asked to change it at his next start.
    void definirSenhaUsuario(const QString &clientId, const QString &usuario, const QString &senha);
    // ComercialService.AlterarUnidadesPorSegundo: converts every stored time of the session's
    // company to the new rate and stores the rate, in one transaction. Administrators only,
    // and only while nobody else is connected, since open screens hold times at the old rate.
    void alterarUnidadesPorSegundo(const QString &clientId, int novaUnidadePorSegundo);
    // The SMTP password of the session's company ("SMTP_SENHA"), deciphered, for the mail
    // sender of any session working in that company; empty when none is stored. The settings
    // rows carry it only to the sessions that may edit it.
    QString obterSenhaSmtp(const QString &clientId);

private:
    // Refuses (and logs) a caller without full access; operation names it in the log.
    void requireAdministrator(const QString &clientId, const char *operation);

    TServerContext &m_context;
};
