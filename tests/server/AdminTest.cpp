// AdminService: company switch, password change, group membership.

#include "ServerTestSupport.h"

#include "server/ServerFaults.h"

using namespace ServerFaults;

// Every test starts with joao logged in but not yet switched to a company. He belongs to
// companyId, not to outra, and holds only right 2, while adminClient of the base fixture stands
// for full access.
class AdminTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        outra = users().createCompany(QStringLiteral("Outra FM"));
        makeUser(QStringLiteral("joao"), QStringLiteral("j0ao"), companyId, {2});
        joao = loginAs(QStringLiteral("joao"), QStringLiteral("j0ao"), 2);
    }
    QString outra;
    QString joao;
};

TEST_F(AdminTest, CompanySwitchOnlyToACompanyTheUserMayWorkIn)
{
    EXPECT_NO_THROW(server->admin().trocarEmpresa(joao, QString())); // before the first company choice
    server->admin().trocarEmpresa(joao, companyId);
    EXPECT_EQ(server->context().requireSession(joao).companyId, companyId);

    EXPECT_THROW(server->admin().trocarEmpresa(joao, outra), EAccessDenied);
    // The refused switch must leave the session in the company it had, which the exception alone
    // would not show.
    EXPECT_EQ(server->context().requireSession(joao).companyId, companyId);
    EXPECT_THROW(server->admin().trocarEmpresa(joao, QStringLiteral("{00000000-0000-0000-0000-000000000000}")),
                 EServerValidationError);

    // Full access reaches every company, an inactive one too (so that with every company
    // inactive the administrator still comes in to activate one); other users no inactive one.
    server->admin().trocarEmpresa(adminClient, outra);
    const QString inativa = users().createCompany(QStringLiteral("Fechada"), false);
    server->admin().trocarEmpresa(adminClient, inativa);
    EXPECT_EQ(server->context().requireSession(adminClient).companyId, inativa);
    // joao was given neither outra nor inativa, yet the active one answers EAccessDenied and the
    // inactive one a validation error, so for him the inactive state decides before membership
    // does.
    EXPECT_THROW(server->admin().trocarEmpresa(joao, inativa), EServerValidationError);
}

TEST_F(AdminTest, PasswordChangeAnswersFalseWithTheReasonAndTakesEffectAtOnce)
{
    TTrocarSenhaResult r = server->admin().trocarSenha(joao, QStringLiteral("errada"), QStringLiteral("nova"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagemErro, QStringLiteral("Senha atual não confere!"));
    // The current password is right here, so only the new one can cause the refusal: three spaces
    // count as blank.
    r = server->admin().trocarSenha(joao, QStringLiteral("j0ao"), QStringLiteral("   "));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagemErro, QStringLiteral("Senha nova não pode ser em branco!"));

    // The old password still works as the current one, so the two refusals changed nothing. A
    // space inside the new password is accepted.
    r = server->admin().trocarSenha(joao, QStringLiteral("j0ao"), QStringLiteral("n0va senha"));
    EXPECT_TRUE(r.ok);
    // After the restart the logins must go by what was stored, not by anything the first server
    // instance held in memory.
    restartServer();
    EXPECT_THROW(loginAs(QStringLiteral("joao"), QStringLiteral("j0ao"), 2), ELoginError);
    EXPECT_NO_THROW(loginAs(QStringLiteral("joao"), QStringLiteral("n0va senha"), 2));
}

TEST_F(AdminTest, OnlyAnAdministratorChangesGroupMembers)
{
    const QString grupo = users().createGroup(QStringLiteral("Comercial"), false);
    const QString joaoId = users().findByName(QStringLiteral("joao"))->codigo;

    EXPECT_THROW(server->admin().incluirUsuarioGrupo(joao, joaoId, grupo), EAccessDenied);
    // Membership is read back from the store, so a refusal that came after the write would be
    // noticed.
    EXPECT_FALSE(users().isMember(joaoId, grupo));

    server->admin().incluirUsuarioGrupo(adminClient, joaoId, grupo);
    EXPECT_TRUE(users().isMember(joaoId, grupo));
    try {
        server->admin().incluirUsuarioGrupo(adminClient, joaoId, grupo);
        // FAIL() returns from the test rather than throwing, so the catch below sees only the
        // server's own error.
        FAIL() << "added twice";
    } catch (const EServerValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ValidationError: Usuário já incluso no grupo!"));
    }
    EXPECT_THROW(server->admin().incluirUsuarioGrupo(adminClient, joaoId, QStringLiteral("{X}")),
                 EServerValidationError);

    EXPECT_THROW(server->admin().excluirUsuarioGrupo(joao, joaoId, grupo), EAccessDenied);
    server->admin().excluirUsuarioGrupo(adminClient, joaoId, grupo);
    EXPECT_FALSE(users().isMember(joaoId, grupo));
}
