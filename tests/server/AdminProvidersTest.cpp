// The administration's providers and operations: the user's own rights, groups and their
// rights for administrators only, the open sessions, the password an administrator sets, the
// settings behind the unlock and the change of units per second.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/ServerFaults.h"

#include "base/Guid.h"
#include "data/DataPacket.h"
#include "data/Delta.h"

#include <map>

using namespace ServerFaults;

namespace {
using TValues = std::map<QString, TVariant>;
}

// Drives the administration providers and operations of an in-process server through client
// sessions, and checks what each session may read, write or change. Reads go out as a provider
// call and come back as a decoded column store; writes are built as an encoded delta, sent by one
// apply call and judged by the reconcile packet that returns. Every test starts with two open
// sessions on the same company, the administrator's and ana's, while rui exists as a user but has
// not logged in. Several tests count sessions or rely on ana holding rights 2 and 8 without full
// access, so changing that starting state changes their results.
class AdminProvidersTest : public ServerTest
{
protected:
    // Ana gets rights 2 and 8, rui only 2, and tests use that difference to tell the two apart.
    // Each session picks its company after login, before any provider is called with it. Rui's
    // code is not kept; a test that needs it looks it up by name.
    void SetUp() override
    {
        ServerTest::SetUp();
        server->admin().trocarEmpresa(adminClient, companyId);
        anaId = makeUser(QStringLiteral("ana"), QStringLiteral("an@1"), companyId, {2, 8});
        ana = loginAs(QStringLiteral("ana"), QStringLiteral("an@1"));
        server->admin().trocarEmpresa(ana, companyId);
        makeUser(QStringLiteral("rui"), QStringLiteral("ru1"), companyId, {2});
    }

    // An empty `grupo` sends no PCODGRUPO parameter at all, rather than an empty one. A refused
    // read throws EAccessDenied out of here, which the tests rely on, so it must not be caught.
    TColumnStore read(const QString &client, const QString &provider, const QString &grupo = {})
    {
        TParams params;
        if (!grupo.isEmpty())
            params.CreateParam(TFieldType::ftString, QStringLiteral("PCODGRUPO")).SetValue(TVariant(grupo));
        return TDataPacket::decode(server->providers().getRecords(client, provider, params, QString()).packet);
    }
    // Gives one column as strings in row order, so numeric codes compare as text, such as "2" and
    // "8". Two columns of the same store stay parallel: the same index is the same row in both.
    static QStringList column(const TColumnStore &rows, const QString &field)
    {
        QStringList out;
        const int c = rows.indexOf(field);
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
            out << rows.value(c, r).toString();
        return out;
    }
    // Builds an insert delta against the provider's own field list. The fields are read as the
    // administrator even when another client will send the entry, because that client may be
    // refused the read and the test wants the refusal to come from the write.
    TApplyEntry inserting(const QString &provider, const std::vector<TValues> &rows)
    {
        TDelta d;
        // Only the field definitions of this read are used, so its rows do not matter.
        d.fields = read(adminClient, provider, QStringLiteral("{x}")).fieldDefs();
        std::int64_t id = 0;
        // Values are placed by field name. A field not named keeps a default TVariant, and a name
        // the provider does not have is dropped without a failure. Change ids count from 1 within
        // the delta, so two rows get 1 and 2.
        for (const TValues &values : rows) {
            std::vector<TVariant> v(d.fields.size());
            for (int i = 0; i < d.fields.size(); ++i)
                if (auto it = values.find(d.fields[i].name); it != values.end())
                    v[i] = it->second;
            d.changes.push_back({TUpdateKind::ukInsert, ++id, {}, {}, v});
        }
        return {provider, d.encode(), QCborValue()};
    }
    // A modify of the row with the key `codigo` writing `values`, the old values naming the key alone.
    TApplyEntry modifying(const QString &provider, const QString &codigo, const TValues &values)
    {
        TDelta d;
        d.fields = read(adminClient, provider, QStringLiteral("{x}")).fieldDefs();
        // For `values` holding only EMAIL, the old row carries just CODIGO and the new row just
        // EMAIL; all other positions stay default variants in both. Both rows need one slot per
        // field, since values are matched by position.
        std::vector<TVariant> oldRow(d.fields.size()), newRow(d.fields.size());
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].name == u"CODIGO")
                oldRow[i] = TVariant(codigo);
            if (auto it = values.find(d.fields[i].name); it != values.end())
                newRow[i] = it->second;
        }
        // The key field named here and the key value in the change belong together: they tell
        // which row is modified.
        d.keyFields = {QStringLiteral("CODIGO")};
        d.changes.push_back({TUpdateKind::ukModify, 1, {TVariant(codigo)}, oldRow, newRow});
        return {provider, d.encode(), QCborValue()};
    }
    // Returns the first message of the first result with errors, or an empty string when no result
    // has any, so comparing with QString() means the entire call was accepted. `provider` only
    // supplies the field definitions for decoding the packet; with several entries it must be the
    // one expected to fail.
    QString errorOf(const std::vector<TApplyResult> &results, const QString &provider)
    {
        for (const TApplyResult &r : results)
            if (r.errorCount > 0) {
                const TFieldDefs defs = read(adminClient, provider, QStringLiteral("{x}")).fieldDefs();
                return TReconcilePacket::decode(r.data, defs).errors.front().message;
            }
        return QString();
    }
    std::vector<TApplyResult> apply(const QString &client, std::vector<TApplyEntry> entries)
    {
        return server->providers().applyDeltas(client, 0, entries, 0);
    }
    // Writes a text setting for the test company as an insert into dspParam, through the same path
    // as any other delta, so the permission checks on setting names apply.
    std::vector<TApplyResult> setting(const QString &client, const QString &name, const QString &value)
    {
        return apply(client,
                     {inserting(QStringLiteral("dspParam"), {{{QStringLiteral("NOME"), TVariant(name)},
                                                              {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                                              {QStringLiteral("VALOR"), TVariant(value)}}})});
    }
    // Reads the table directly, past the providers and their checks. It looks by name alone, not
    // by company, and gives an empty string when no row exists.
    QString stored(const QString &name)
    {
        return TSqlQuery::scalar(server->database(), QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = ?"),
                                 {name})
            .toString();
    }

    // The user's code, the key of the row in USUARIOS; not to be mixed up with `ana`, which names
    // the session.
    QString anaId;
    // The client id of ana's open session, passed wherever a call is made in her name.
    QString ana;
};

TEST_F(AdminProvidersTest, UserRightsHoldTheUsersOwnRowsAndOneFullAccessRowForAnAdministrator)
{
    const TColumnStore mine = read(ana, QStringLiteral("dspDireitosUsuario"));
    EXPECT_EQ(column(mine, QStringLiteral("CODIGO_DIREITO")), (QStringList{"2", "8"}));
    EXPECT_EQ(column(mine, QStringLiteral("EMPRESA")), (QStringList{companyId, companyId}));
    EXPECT_EQ(column(mine, QStringLiteral("ACESSOTOTAL")), (QStringList{"0", "0"}));

    const TColumnStore admin = read(adminClient, QStringLiteral("dspDireitosUsuario"));
    // Stops the test here when there are no rows, since front() below needs at least one.
    ASSERT_GE(admin.rowCount(), 1u);
    EXPECT_EQ(column(admin, QStringLiteral("ACESSOTOTAL")).front(), QStringLiteral("1"));
}

TEST_F(AdminProvidersTest, GroupsTheirRightsAndMembersAreForAdministratorsOnly)
{
    const QString grupo = users().createGroup(QStringLiteral("Comercial"), false);
    // All three reads are refused to ana by an exception, whereas the refused write below comes
    // back as an error count in its result.
    for (const char *provider : {"DSPGruposUsuario", "dspDireitos", "dspUsuariosGrupo"})
        EXPECT_THROW(read(ana, QString::fromLatin1(provider), grupo), EAccessDenied) << provider;
    // Ana holds the admin module's right, yet may not give herself more.
    const auto refused =
        apply(ana, {inserting(QStringLiteral("dspDireitos"), {{{QStringLiteral("EMPRESA"), TVariant(companyId)},
                                                               {QStringLiteral("CODIGO_GRUPO"), TVariant(grupo)},
                                                               {QStringLiteral("CODIGO_DIREITO"), TVariant(19)}}})});
    EXPECT_EQ(refused.front().errorCount, 1);

    // A new group and its rights in one call; the rights of a group are read by its code.
    const QString novo = Guid::create();
    // The group's code is made by the test, so the rights in the second entry can refer to a group
    // that the first entry of the same call creates.
    const auto r = apply(
        adminClient, {inserting(QStringLiteral("DSPGruposUsuario"),
                                {{{QStringLiteral("CODIGO"), TVariant(novo)},
                                  {QStringLiteral("NOME"), TVariant(QStringLiteral("Vendas"))}}}),
                      inserting(QStringLiteral("dspDireitos"), {{{QStringLiteral("EMPRESA"), TVariant(companyId)},
                                                                 {QStringLiteral("CODIGO_GRUPO"), TVariant(novo)},
                                                                 {QStringLiteral("CODIGO_DIREITO"), TVariant(2)}},
                                                                {{QStringLiteral("EMPRESA"), TVariant(companyId)},
                                                                 {QStringLiteral("CODIGO_GRUPO"), TVariant(novo)},
                                                                 {QStringLiteral("CODIGO_DIREITO"), TVariant(19)}}})});
    // This covers both entries: an error in the group's insert would also give a non-empty
    // message.
    EXPECT_EQ(errorOf(r, QStringLiteral("dspDireitos")), QString());
    EXPECT_EQ(column(read(adminClient, QStringLiteral("dspDireitos"), novo), QStringLiteral("CODIGO_DIREITO")),
              (QStringList{"2", "19"}));
    // The other group still has no rights, which shows that PCODGRUPO really selects the rows.
    EXPECT_EQ(read(adminClient, QStringLiteral("dspDireitos"), grupo).rowCount(), 0u);
    const TColumnStore groups = read(adminClient, QStringLiteral("DSPGruposUsuario"));
    EXPECT_TRUE(column(groups, QStringLiteral("NOME")).contains(QStringLiteral("Vendas")));
    // The position of "Vendas" in the name column picks the same row's ACESSOTOTAL. The insert
    // left that field out, and it reads back as 0.
    EXPECT_EQ(
        column(groups,
               QStringLiteral("ACESSOTOTAL"))[column(groups, QStringLiteral("NOME")).indexOf(QStringLiteral("Vendas"))],
        QStringLiteral("0"));

    server->admin().incluirUsuarioGrupo(adminClient, anaId, novo);
    EXPECT_EQ(column(read(adminClient, QStringLiteral("dspUsuariosGrupo"), novo), QStringLiteral("NOME")),
              QStringList{QStringLiteral("ana")});
}

// The server knows the client's catalogue: a right the group screen cannot list (9 and 21 are
// not in it, 94 is past its end) is refused, and the whole call with it.
TEST_F(AdminProvidersTest, GroupRightsOutsideTheCatalogueAreRefused)
{
    const QString grupo = users().createGroup(QStringLiteral("Comercial"), false);
    for (int codigo : {9, 21, 94, -1}) {
        // The valid right 2 comes first in the same delta as the bad code. The row count of zero
        // afterwards shows that it was not kept either. The group is shared by all four rounds, so
        // a row left by one would also show in the next.
        const auto r =
            apply(adminClient,
                  {inserting(QStringLiteral("dspDireitos"), {{{QStringLiteral("EMPRESA"), TVariant(companyId)},
                                                              {QStringLiteral("CODIGO_GRUPO"), TVariant(grupo)},
                                                              {QStringLiteral("CODIGO_DIREITO"), TVariant(2)}},
                                                             {{QStringLiteral("EMPRESA"), TVariant(companyId)},
                                                              {QStringLiteral("CODIGO_GRUPO"), TVariant(grupo)},
                                                              {QStringLiteral("CODIGO_DIREITO"), TVariant(codigo)}}})});
        EXPECT_EQ(errorOf(r, QStringLiteral("dspDireitos")),
                  QStringLiteral("ValidationError: Direito inválido: %1.").arg(codigo))
            << codigo;
        EXPECT_EQ(read(adminClient, QStringLiteral("dspDireitos"), grupo).rowCount(), 0u) << codigo;
    }
}

TEST_F(AdminProvidersTest, LoggedInUsersListEverySessionForTheAdminModulesRightOnly)
{
    const TColumnStore rows = read(ana, QStringLiteral("dspLogados"));
    QStringList users = column(rows, QStringLiteral("USUARIO"));
    // Sorted so that the check does not depend on the order in which sessions are listed.
    users.sort();
    EXPECT_EQ(users, (QStringList{"admin", "ana"}));
    EXPECT_EQ(column(rows, QStringLiteral("MODULO")), (QStringList{"Admin", "Admin"}));
    EXPECT_EQ(column(rows, QStringLiteral("COMPUTADOR")).front(), QStringLiteral("PC-TESTE"));
    // A client id names a session: the list shows none, in no column.
    for (int c = 0; c < rows.columnCount(); ++c)
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r) {
            const QString value = rows.value(c, r).toString();
            EXPECT_FALSE(value.contains(ana) || value.contains(adminClient)) << value.toStdString();
        }

    // Rui has right 2 but not 8, so he can log in to module 2 yet may not list the sessions. His
    // refusal does not end his session: ana then counts three, the administrator's, her own and
    // his.
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    EXPECT_THROW(read(rui, QStringLiteral("dspLogados")), EAccessDenied);
    EXPECT_EQ(read(ana, QStringLiteral("dspLogados")).rowCount(), 3u);
}

// A session whose connection ended (its client killed) is kept for its reconnection but is not
// listed as logged in; joined again on a new connection, it is.
TEST_F(AdminProvidersTest, LoggedInUsersLeaveOutSessionsWhoseConnectionIsGone)
{
    // Connections 77 and 78 stand until the test ends 77.
    server->context().sessions().setPeerCheck([](quint64) { return true; });
    // A copy of ana's session with its own client id and computer name stands in for a second
    // client of the same user. The computer name is what the checks look for, as the list shows no
    // client id.
    TSession killed = server->context().requireSession(ana);
    killed.clientId = Guid::create();
    killed.computer = QStringLiteral("PC-MORTO");
    // The secret is needed later to resume the session, so the test stops if none is returned.
    const std::optional<QString> secret = server->context().openSession(killed, 77);
    ASSERT_TRUE(secret.has_value());
    // Reads the provider anew on each call, so every check sees the sessions as they are at that
    // moment.
    const auto computers = [&] {
        return column(read(ana, QStringLiteral("dspLogados")), QStringLiteral("COMPUTADOR"));
    };
    EXPECT_TRUE(computers().contains(QStringLiteral("PC-MORTO")));

    server->context().connectionEnded(77);
    EXPECT_FALSE(computers().contains(QStringLiteral("PC-MORTO")));
    EXPECT_EQ(computers().size(), 2) << "the sessions in use stay";

    // Resuming takes the same client id and the secret from opening, with a new connection number.
    // It succeeds only because ending connection 77 hid the session without removing it.
    ASSERT_TRUE(server->login().resume(killed.clientId, *secret, 78));
    EXPECT_TRUE(computers().contains(QStringLiteral("PC-MORTO")));
}

TEST_F(AdminProvidersTest, AdministratorSetsThePasswordOfAUserMadeWithoutOne)
{
    const QString novo = Guid::create();
    // No SENHA is given, so the user is stored without a password of his own.
    const auto r =
        apply(adminClient, {inserting(QStringLiteral("DSPUsuarios"),
                                      {{{QStringLiteral("CODIGO"), TVariant(novo)},
                                        {QStringLiteral("NOME"), TVariant(QStringLiteral("bia"))},
                                        {QStringLiteral("NOMECOMPLETO"), TVariant(QStringLiteral("Bia Souza"))},
                                        {QStringLiteral("ATIVO"), TVariant(QStringLiteral("1"))}}})});
    ASSERT_EQ(r.front().errorCount, 0);
    // The group gives the new user right 2 before any login is tried. The two failures below
    // therefore come from the password and not from missing rights, as the same login to module 2
    // succeeds once a password is set.
    const QString grupo = users().createGroup(QStringLiteral("Locução"), false);
    users().grantRight(grupo, companyId, 2);
    server->admin().incluirUsuarioGrupo(adminClient, novo, grupo);
    EXPECT_THROW(loginAs(QStringLiteral("bia"), QStringLiteral("!"), 2), ELoginError);
    EXPECT_THROW(loginAs(QStringLiteral("bia"), QString(), 2), ELoginError);

    // Three refusals before the accepted call: a caller without full access, a password of spaces
    // only, and a user code that does not exist. The first is an access error, the other two are
    // validation errors.
    EXPECT_THROW(server->admin().definirSenhaUsuario(ana, novo, QStringLiteral("b1a")), EAccessDenied);
    EXPECT_THROW(server->admin().definirSenhaUsuario(adminClient, novo, QStringLiteral("  ")), EServerValidationError);
    EXPECT_THROW(server->admin().definirSenhaUsuario(adminClient, Guid::create(), QStringLiteral("b1a")),
                 EServerValidationError);
    server->admin().definirSenhaUsuario(adminClient, novo, QStringLiteral("b1a"));
    EXPECT_NO_THROW(loginAs(QStringLiteral("bia"), QStringLiteral("b1a"), 2));
    const QString hash =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT SENHA FROM USUARIOS WHERE CODIGO = ?"), {novo})
            .toString();
    // The column holds an Argon2id hash in its encoded form and not the password as typed.
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
}

// A user without the administrator's rights stores his own e-mail (the login asks for it), and
// nothing else: no other field of his row, and no field of another user's row.
TEST_F(AdminProvidersTest, AUserStoresHisOwnEmailAndNothingElseOfTheUsers)
{
    const QString usuarios = QStringLiteral("DSPUsuarios");
    const QString email = QStringLiteral("EMAIL");
    // The column name is put into the SQL text because a placeholder can stand only for a value;
    // the callers pass fixed names. The user's code is bound as usual.
    const auto valor = [&](const QString &codigo, const QString &campo) {
        return TSqlQuery::scalar(server->database(),
                                 QStringLiteral("SELECT %1 FROM USUARIOS WHERE CODIGO = ?").arg(campo), {codigo})
            .toString();
    };
    EXPECT_EQ(errorOf(apply(ana, {modifying(usuarios, anaId, {{email, TVariant(QStringLiteral("ana@radio.com.br"))}})}),
                      usuarios),
              QString());
    EXPECT_EQ(valor(anaId, email), QStringLiteral("ana@radio.com.br"));

    const QString ruiId =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT CODIGO FROM USUARIOS WHERE NOME = ?"),
                          {QStringLiteral("rui")})
            .toString();
    // With an empty code the refusals below would concern no existing row and prove nothing about
    // rui's.
    ASSERT_FALSE(ruiId.isEmpty());
    // Each case breaks the rule in a different way: an allowed field on another's row, a forbidden
    // field on his own row, and an allowed field together with a forbidden one. In the last, the
    // permitted e-mail must not slip through.
    const struct
    {
        const char *caso;
        QString codigo;
        TValues valores;
    } recusados[] = {
        {"another user's e-mail", ruiId, {{email, TVariant(QStringLiteral("ana@radio.com.br"))}}},
        {"his own name", anaId, {{QStringLiteral("NOME"), TVariant(QStringLiteral("admin"))}}},
        {"his own e-mail and active flag",
         anaId,
         {{email, TVariant(QStringLiteral("outro@radio.com.br"))},
          {QStringLiteral("ATIVO"), TVariant(QStringLiteral("0"))}}},
    };
    for (const auto &c : recusados) {
        EXPECT_EQ(errorOf(apply(ana, {modifying(usuarios, c.codigo, c.valores)}), usuarios),
                  QStringLiteral("ValidationError: Sem permissão para alterar este registro."))
            << c.caso;
    }
    EXPECT_EQ(valor(anaId, email), QStringLiteral("ana@radio.com.br"));
    EXPECT_EQ(valor(anaId, QStringLiteral("NOME")), QStringLiteral("ana"));
    EXPECT_EQ(valor(ruiId, email), QString());
    EXPECT_EQ(errorOf(apply(adminClient,
                            {modifying(usuarios, ruiId, {{email, TVariant(QStringLiteral("rui@radio.com.br"))}})}),
                      usuarios),
              QString())
        << "the administrator writes any user's row";
}

TEST_F(AdminProvidersTest, InvoiceModelSettingsNeedFullAccessAndUnitsPerSecondNeverGoThroughSettings)
{
    EXPECT_EQ(errorOf(setting(ana, QStringLiteral("NFCOM"), QStringLiteral("True")), QStringLiteral("dspParam")),
              QStringLiteral("ValidationError: Você não tem permissão para executar esta tarefa."));
    // NFCOM_SERIE is accepted from the same user who was just refused NFCOM, so the need for full
    // access does not extend to every name with that prefix.
    EXPECT_EQ(errorOf(setting(ana, QStringLiteral("NFCOM_SERIE"), QStringLiteral("1")), QStringLiteral("dspParam")),
              QString());
    EXPECT_EQ(
        errorOf(setting(adminClient, QStringLiteral("NFCOM"), QStringLiteral("True")), QStringLiteral("dspParam")),
        QString());
    EXPECT_EQ(stored(QStringLiteral("NFCOM")), QStringLiteral("True"));
    // Full access does not help here: the administrator is refused as well. This value changes
    // only through alterarUnidadesPorSegundo, which has conditions of its own.
    for (const QString &client : {ana, adminClient})
        EXPECT_TRUE(errorOf(setting(client, QStringLiteral("UnidadesPorSegundo"), QStringLiteral("30")),
                            QStringLiteral("dspParam"))
                        .contains(QStringLiteral("configuração geral")));
}

TEST_F(AdminProvidersTest, TheCommercialScreensSettingsNeedTheCommercialRightAndARefusalNamesTheScreensCaption)
{
    // Rui holds the commercial module's right only: his module's weekday lists and vignette
    // options are his to set, another module's settings are not.
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    for (const char *nome : {"BREAKS_SEG", "INS_VIN_ABRE", "Comprovante_ImprimirLogo"})
        EXPECT_EQ(errorOf(setting(rui, QString::fromLatin1(nome), QStringLiteral("1")), QStringLiteral("dspParam")),
                  QString())
            << nome;
    EXPECT_EQ(stored(QStringLiteral("BREAKS_SEG")), QStringLiteral("1"));
    // The message for this setting gives its bare name, while the one for BREAKS_SEG below gives a
    // screen caption with the name in brackets.
    EXPECT_EQ(
        errorOf(setting(rui, QStringLiteral("TIPO_CHOQUE_MUSICAL"), QStringLiteral("1")), QStringLiteral("dspParam")),
        QStringLiteral("ValidationError: Você não tem permissão para alterar o parâmetro TIPO_CHOQUE_MUSICAL."));
    // A user of another module is refused with the caption the break-list screen shows.
    makeUser(QStringLiteral("lia"), QStringLiteral("l1a"), companyId, {1});
    const QString lia = loginAs(QStringLiteral("lia"), QStringLiteral("l1a"), 1);
    server->admin().trocarEmpresa(lia, companyId);
    EXPECT_EQ(errorOf(setting(lia, QStringLiteral("BREAKS_SEG"), QStringLiteral("2")), QStringLiteral("dspParam")),
              QStringLiteral(
                  "ValidationError: Você não tem permissão para alterar \"Listas de Breaks / Segunda\" (BREAKS_SEG)."));
    // Still the value rui stored; the refused "2" left no trace.
    EXPECT_EQ(stored(QStringLiteral("BREAKS_SEG")), QStringLiteral("1"));
}

TEST_F(AdminProvidersTest, UnitsPerSecondChangeIsRefusedWhileOthersAreConnected)
{
    EXPECT_THROW(server->admin().alterarUnidadesPorSegundo(ana, 30), EAccessDenied);
    // Caught by hand because the message matters too: it must say that other users are connected.
    // If the call is accepted, FAIL records the failure and leaves the test.
    try {
        server->admin().alterarUnidadesPorSegundo(adminClient, 30);
        FAIL() << "accepted with another session open";
    } catch (const EServerValidationError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("outros usuários"))) << e.message().toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("UnidadesPorSegundo")), QString());

    // With ana gone only the administrator's session is left, so the refusal of 0 that follows is
    // about the value and no longer about other users.
    server->login().logout(ana);
    EXPECT_THROW(server->admin().alterarUnidadesPorSegundo(adminClient, 0), EServerValidationError);
    server->admin().alterarUnidadesPorSegundo(adminClient, 30);
    EXPECT_EQ(stored(QStringLiteral("UnidadesPorSegundo")), QStringLiteral("30"));
    // A second change replaces the stored 30, so the operation also works when a value already
    // exists.
    server->admin().alterarUnidadesPorSegundo(adminClient, 25);
    EXPECT_EQ(stored(QStringLiteral("UnidadesPorSegundo")), QStringLiteral("25"));
}

TEST_F(AdminProvidersTest, BillingLinkOfTheSameCompanyAndCategoryTwiceIsRefusedByItsConstraint)
{
    const QString categoria = Guid::create();
    // The same link is sent three times, and the order matters: ana's attempt must store nothing,
    // or the administrator's first insert would already be the duplicate. Only his second one
    // meets the constraint, whose name must appear in the message.
    const TValues link{{QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                       {QStringLiteral("EMPRESA_DISPONIVEL_ID"), TVariant(companyId)},
                       {QStringLiteral("CATEGORIA_ID"), TVariant(categoria)}};
    EXPECT_EQ(apply(ana, {inserting(QStringLiteral("dspEmpresaFaturamento"), {link})}).front().errorCount, 1);
    EXPECT_EQ(apply(adminClient, {inserting(QStringLiteral("dspEmpresaFaturamento"), {link})}).front().errorCount, 0);
    EXPECT_TRUE(errorOf(apply(adminClient, {inserting(QStringLiteral("dspEmpresaFaturamento"), {link})}),
                        QStringLiteral("dspEmpresaFaturamento"))
                    .contains(QStringLiteral("UNQ_EMPRESA_FATURAMENTO_CATEGORIA")));
    // Ana may read the links although she may not write them. Exactly one row exists, and
    // COMISSIONAR_AGENCIA, which the insert left out, reads back as 1.
    const TColumnStore rows = read(ana, QStringLiteral("dspEmpresaFaturamento"));
    EXPECT_EQ(column(rows, QStringLiteral("COMISSIONAR_AGENCIA")), QStringList{QStringLiteral("1")});
}

TEST_F(AdminProvidersTest, ReportLayoutSettingsTakeOnlyWhatAReportReadsBack)
{
    // Layouts are stored as bytes in DADOS and not as text in VALOR, so the `setting` helper does
    // not serve here. Returns the error message, or an empty string when the layout was accepted.
    const auto gravar = [&](const QString &nome, const QByteArray &dados) {
        return errorOf(
            apply(ana, {inserting(QStringLiteral("dspParam"), {{{QStringLiteral("NOME"), TVariant(nome)},
                                                                {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                                                {QStringLiteral("DADOS"), TVariant(dados)}}})}),
            QStringLiteral("dspParam"));
    };
    EXPECT_EQ(gravar(QStringLiteral("LayoutRecibo"), "<?xml version=\"1.0\"?>\n<orbentaReport><page/></orbentaReport>"),
              QString());
    // Each case has one fault and gives the reason expected for it. The entity case has the right
    // root and is well formed, so only its DTD can refuse it. The large one is valid XML too:
    // 4194304 spaces plus 15 and 16 bytes of tags make 4194335, just 31 bytes over 4 MiB.
    const struct
    {
        const char *caso;
        QByteArray dados;
        const char *motivo;
    } recusados[] = {
        {"outra raiz", "<html/>", "elemento raiz <orbentaReport> esperado"},
        {"cortado", "<orbentaReport><page>", "XML malformado na linha 1"},
        {"entidade", "<!DOCTYPE orbentaReport [<!ENTITY a \"b\">]><orbentaReport>&a;</orbentaReport>",
         "DTD e entidades não são permitidos"},
        {"grande", "<orbentaReport>" + QByteArray(4 * 1024 * 1024, ' ') + "</orbentaReport>", "maior que 4 MiB"},
    };
    // Compared by its beginning, so the server may add details after the reason. The reasons hold
    // accented letters, hence the conversion from UTF-8.
    for (const auto &r : recusados)
        EXPECT_TRUE(
            gravar(QStringLiteral("LayoutCheque"), r.dados)
                .startsWith(QStringLiteral("ValidationError: O layout do relatório \"LayoutCheque\" não é válido: ")
                            + QString::fromUtf8(r.motivo)))
            << r.caso;
    // Other blob settings are not layouts.
    EXPECT_EQ(gravar(QStringLiteral("OutroBlob"), "<html/>"), QString());
}
