// Providers on a real database: reads within the session's scope, conditions, ApplyDeltas all
// or nothing, concurrency, repeated requests, the error texts the client reconciles, secrets
// at rest and the change events.

#include "ServerTestSupport.h"

#include "server/Database.h"
#include "server/ProviderDecl.h"
#include "server/ServerFaults.h"

#include "base/Guid.h"
#include "data/DataPacket.h"
#include "data/Delta.h"

#include <QMutex>

#include <map>
#include <thread>

using namespace ServerFaults;

namespace {

using TValues = std::map<QString, TVariant>;

} // namespace

// Runs a real server on a real database and drives its providers as two sessions, the
// administrator and ana, a user of one of two companies. A test reads a provider for its field
// definitions, builds rows by field name, packs them in an encoded delta and sends it through
// applyDeltas. The reconcile packet that comes back is decoded to see which rows were refused, and
// the tables are then queried directly. Rows are matched to fields by position, so changes and
// delta must use the definitions of the same provider.
class ProvidersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the next lines already use the server, the
        // administrator's session and companyId.
        ServerTest::SetUp();
        // Puts the administrator's session in companyId. Which company a session works in is state
        // kept on the server, so a test that switches it changes what later calls of the same
        // client may see.
        server->admin().trocarEmpresa(adminClient, companyId);
        // A second company gives the scope tests something to hide: the administrator reads both,
        // ana just her own.
        other = users().createCompany(QStringLiteral("Rádio Outra"));
        // Right 1 lets ana write music models and right 8 the shared settings. Other tests create
        // a user holding 8 without 1 to show that the second does not stand in for the first.
        makeUser(QStringLiteral("ana"), QStringLiteral("an@1"), companyId, {1, 8});
        ana = loginAs(QStringLiteral("ana"), QStringLiteral("an@1"));
        server->admin().trocarEmpresa(ana, companyId);
        // The user's key in the database, needed wherever a row names its user. It is a different
        // value from the session id in ana.
        anaId = users().findByName(QStringLiteral("ana"))->codigo;
    }

    // Fetches a provider's rows without parameters and decodes the packet into columns. The
    // optional condition goes to the server as text, and exceptions pass through, which the
    // EXPECT_THROW checks rely on.
    TColumnStore read(const QString &client, const QString &provider, const QString &where = {})
    {
        return TDataPacket::decode(server->providers().getRecords(client, provider, TParams(), where).packet);
    }
    // Takes the definitions from a full read as the administrator, so the provider must be
    // readable at that moment. A test that breaks the schema has to call this beforehand.
    TFieldDefs fields(const QString &provider) { return read(adminClient, provider).fieldDefs(); }

    // Spreads named values over the field positions. A field that is not named keeps a default
    // TVariant, which counts as unassigned rather than null: with the fields CODIGO, NOME, EMAIL
    // and a value for NOME alone, the row is unassigned, value, unassigned. A name absent from the
    // definitions is dropped without an error, so a misspelt one goes unnoticed here.
    static std::vector<TVariant> row(const TFieldDefs &defs, const TValues &values)
    {
        std::vector<TVariant> out(defs.size());
        for (int i = 0; i < defs.size(); ++i)
            if (auto it = values.find(defs[i].name); it != values.end())
                out[i] = it->second;
        return out;
    }
    // An insert carries no old row. The id is the client's number for the change and comes back
    // with its error or its applied row, so give distinct ids when one delta holds several inserts
    // and the test looks at which one failed.
    static TDeltaChange insert(const TFieldDefs &defs, const TValues &values, std::int64_t id = 1)
    {
        return {TUpdateKind::ukInsert, id, {}, {}, row(defs, values)};
    }
    // The old values find the row and are compared with what is stored; columns missing from
    // newValues stay unassigned and are left as they are.
    static TDeltaChange modify(const TFieldDefs &defs, const TValues &oldValues, const TValues &newValues)
    {
        return {TUpdateKind::ukModify, 1, {}, row(defs, oldValues), row(defs, newValues)};
    }
    // A delete carries just the old row; the new one is empty.
    static TDeltaChange remove(const TFieldDefs &defs, const TValues &oldValues)
    {
        return {TUpdateKind::ukDelete, 1, {}, row(defs, oldValues), {}};
    }
    // Packs changes into one data set of an apply call. It reads the provider again for its
    // fields, so each call costs a read as the administrator and fails if that read fails.
    TApplyEntry entry(const QString &provider, std::vector<TDeltaChange> changes)
    {
        TDelta d;
        d.fields = fields(provider);
        d.changes = std::move(changes);
        return {provider, d.encode(), QCborValue()};
    }
    // Applies with a maxErrors of 0, which ends the work at the first refused row. The results
    // stand in the order of the entries, one for each.
    std::vector<TApplyResult> apply(const QString &client, std::vector<TApplyEntry> entries, quint64 requestId = 0)
    {
        return server->providers().applyDeltas(client, requestId, entries, 0);
    }
    // The first error's message, or an empty string when the data set has none. Decoding needs the
    // field definitions of the provider that the result belongs to.
    static QString errorOf(const TApplyResult &r, const TFieldDefs &defs)
    {
        const TReconcilePacket p = TReconcilePacket::decode(r.data, defs);
        return p.errors.empty() ? QString() : p.errors.front().message;
    }
    // Each call makes a new key, so two models with equal descriptions collide on the description
    // alone. The company is left out on purpose: the server fills it from the session.
    TValues model(const QString &descricao)
    {
        return {{QStringLiteral("CODIGO"), TVariant(Guid::create())},
                {QStringLiteral("DESCRICAO"), TVariant(descricao)}};
    }
    // Counts in the table itself, past any provider scope, so rows of both companies are included.
    // The name is joined into the statement and must be a literal of the test.
    int count(const QString &table)
    {
        return TSqlQuery::scalar(server->database(), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    // Key of the company that ana does not belong to.
    QString other;
    // The session id that loginAs returned, passed as the client in each call; the user's own key
    // is anaId.
    QString ana;
    QString anaId;
};

// Provider names are matched without regard to case, and an unknown provider and an unknown
// session fail with different exception types, so a caller can tell them apart.
TEST_F(ProvidersTest, NamesAreCaseInsensitiveAndUnknownProvidersRefused)
{
    EXPECT_EQ(read(adminClient, QStringLiteral("DSPEMPRESAS")).rowCount(), 2u);
    EXPECT_THROW(read(adminClient, QStringLiteral("dspNada")), EServerValidationError);
    EXPECT_THROW(read(QStringLiteral("{nobody}"), QStringLiteral("dspEmpresas")), ESessionNotFound);
    // The list gives the name in its declared spelling, not in the spelling a caller used.
    EXPECT_TRUE(server->providers().getProviderNames(ana).contains(QStringLiteral("dspParam")));
}

// The password column is absent from what is read, and a delta that declares it anyway is refused.
TEST_F(ProvidersTest, UsersNeverCarryThePassword)
{
    const TColumnStore users = read(ana, QStringLiteral("DSPUsuarios"));
    EXPECT_EQ(users.indexOf(QStringLiteral("SENHA")), -1);
    // The two rows are the administrator and ana.
    EXPECT_EQ(users.rowCount(), 2u);
    const TFieldDefs defs = users.fieldDefs();
    const int codigo = users.indexOf(QStringLiteral("CODIGO"));
    const int nome = users.indexOf(QStringLiteral("NOME"));
    // Writing SENHA through the provider is refused, even for the administrator.
    TValues old{{QStringLiteral("CODIGO"), users.value(codigo, 0)}, {QStringLiteral("NOME"), users.value(nome, 0)}};
    // Built by hand because entry() declares exactly the fields the provider publishes, and so
    // could not carry the extra column.
    TDelta d;
    d.fields = defs;
    TFieldDef senha;
    senha.name = QStringLiteral("SENHA");
    d.fields.append(senha);
    // Sized after the extra field was appended, so back() is the SENHA position; the other columns
    // stay unassigned and the change writes nothing else.
    std::vector<TVariant> newValues(d.fields.size());
    newValues.back() = TVariant(QStringLiteral("nova"));
    // row() is given the extended definitions, which keeps old and new rows the same length; the
    // old SENHA is simply unassigned.
    d.changes.push_back({TUpdateKind::ukModify, 1, {}, row(d.fields, old), newValues});
    const auto r = apply(adminClient, {{QStringLiteral("DSPUsuarios"), d.encode(), QCborValue()}});
    EXPECT_EQ(r[0].errorCount, 1);
    // The message must name the refused column, which shows that the change failed because of
    // SENHA and not for some other reason.
    EXPECT_TRUE(errorOf(r[0], d.fields).contains(QLatin1String("SENHA")));
}

// Reads and writes are bounded by the same scope: a setting is visible if it is global, of the
// session's company or of the user, and one outside that scope can't be inserted.
TEST_F(ProvidersTest, CompaniesAndSettingsStayWithinTheUsersScope)
{
    EXPECT_EQ(read(ana, QStringLiteral("dspEmpresas")).rowCount(), 1u);
    EXPECT_EQ(read(adminClient, QStringLiteral("dspEmpresas")).rowCount(), 2u);

    const QString adminId = users().findByName(QStringLiteral("admin"))->codigo;
    // Inserts by plain SQL, so rows that ana may not write herself can be put in place before she
    // reads.
    auto param = [&](const QString &nome, const QString &empresa, const QString &usuario) {
        TSqlQuery::exec(
            server->database(),
            QStringLiteral("INSERT INTO PARAMETROS (NOME, EMPRESA_ID, USUARIO_ID, VALOR) VALUES (?, ?, ?, 'v')"),
            {nome, empresa, usuario});
    };
    const QString none = QStringLiteral("");
    param(QStringLiteral("GLOBAL"), none, none);
    param(QStringLiteral("DA_EMPRESA"), companyId, none);
    param(QStringLiteral("DA_OUTRA"), other, none);
    param(QStringLiteral("DA_ANA"), none, anaId);
    param(QStringLiteral("DO_ADMIN"), none, adminId);
    const TColumnStore rows = read(ana, QStringLiteral("dspParam"));
    QStringList names;
    for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
        names << rows.value(0, r).toString();
    // Of the five rows DA_OUTRA and DO_ADMIN must be missing. The expected list is sorted by name
    // although GLOBAL was inserted first, so the comparison also fixes the provider's row order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("DA_ANA"), QStringLiteral("DA_EMPRESA"), QStringLiteral("GLOBAL")}));

    // Nor may she write a row of the other company or of another user.
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    // Each pair breaks one limit at a time: the first names the other company and no user, the
    // second another user and no company. A check that covered just one of the two would let one
    // insert through.
    for (const auto &[empresa, usuario] : {std::pair{other, QString()}, std::pair{QString(), adminId}}) {
        const auto r =
            apply(ana, {entry(QStringLiteral("dspParam"),
                              {insert(defs, {{QStringLiteral("NOME"), TVariant(QStringLiteral("X"))},
                                             {QStringLiteral("EMPRESA_ID"), TVariant(empresa)},
                                             {QStringLiteral("USUARIO_ID"), TVariant(usuario)},
                                             {QStringLiteral("VALOR"), TVariant(QStringLiteral("1"))},
                                             {QStringLiteral("SECRETO"), TVariant(QStringLiteral("0"))}})})});
        EXPECT_EQ(r[0].errorCount, 1);
        // The prefix marks a refusal by the server's own validation, as opposed to a constraint of
        // the database that happened to fire.
        EXPECT_TRUE(errorOf(r[0], defs).startsWith(ValidationPrefix));
    }
    // Still the five rows inserted by SQL.
    EXPECT_EQ(count(QStringLiteral("PARAMETROS")), 5);
}

// A write needs both the provider's right and a row of the session's company, and holding one does
// not make up for the other.
TEST_F(ProvidersTest, WritesNeedTheRightAndTheSessionsCompany)
{
    // Rui belongs to the same company as ana but lacks right 1, so the company can't be the reason
    // for his refusal.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {8});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"));
    server->admin().trocarEmpresa(rui, companyId);
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    // No music right: refused.
    EXPECT_EQ(
        apply(rui, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("Manhã")))})})[0].errorCount,
        1);
    // A model of another company: refused, though ana holds the right here.
    TValues foreign = model(QStringLiteral("Tarde"));
    // Names the company openly. When it is left out the server fills it in, so a foreign company
    // can be tested just by sending it.
    foreign[QStringLiteral("EMPRESA_ID")] = TVariant(other);
    EXPECT_EQ(apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, foreign)})})[0].errorCount, 1);
    // Checked before the accepted insert, so a row stored by either refused call would show here.
    EXPECT_EQ(count(QStringLiteral("MODELOS")), 0);
    // Her own company's is stored, the company taken from the session.
    EXPECT_EQ(
        apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("Noite")))})})[0].errorCount,
        0);
    // Ana reads her model back, though she never sent a company: the stored one must be that of
    // her session.
    EXPECT_EQ(read(ana, QStringLiteral("dspModelo")).rowCount(), 1u);
    // Administrator-only providers.
    const TFieldDefs empresas = fields(QStringLiteral("dspEmpresas"));
    // Ana's rights do not reach the companies provider, whatever row she sends.
    const auto r =
        apply(ana, {entry(QStringLiteral("dspEmpresas"),
                          {insert(empresas, {{QStringLiteral("CODIGO"), TVariant(Guid::create())},
                                             {QStringLiteral("NOME"), TVariant(QStringLiteral("Nova"))}})})});
    EXPECT_EQ(r[0].errorCount, 1);
}

// The entries of one call share one transaction: a refused row in any of them takes back the rows
// of the others, including those that had no error.
TEST_F(ProvidersTest, AnErrorInTheSecondOfThreeDataSetsStoresNone)
{
    const TFieldDefs modelos = fields(QStringLiteral("dspModelo"));
    const TFieldDefs params = fields(QStringLiteral("dspParam"));
    // The two rows differ in their keys, so the description is the one thing they have in common.
    TValues dup = model(QStringLiteral("Repetido"));
    TValues dup2 = model(QStringLiteral("Repetido"));
    const auto r =
        apply(ana, {
                       entry(QStringLiteral("dspModelo"), {insert(modelos, model(QStringLiteral("Primeiro")))}),
                       entry(QStringLiteral("dspModelo"), {insert(modelos, dup, 1), insert(modelos, dup2, 2)}),
                       entry(QStringLiteral("dspParam"),
                             {insert(params, {{QStringLiteral("NOME"), TVariant(QStringLiteral("P"))},
                                              {QStringLiteral("VALOR"), TVariant(QStringLiteral("1"))},
                                              {QStringLiteral("SECRETO"), TVariant(QStringLiteral("0"))}})}),
                   });
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].errorCount, 0);
    EXPECT_EQ(r[1].errorCount, 1);
    // A count of 0 does not mean stored. The first set's row was accepted and then taken back with
    // the rest, and the third reports nothing although it was not stored either.
    EXPECT_EQ(r[2].errorCount, 0);
    EXPECT_EQ(r[1].providerName, QStringLiteral("dspModelo"));
    const TReconcilePacket p = TReconcilePacket::decode(r[1].data, modelos);
    ASSERT_EQ(p.errors.size(), 1u);
    // The first of the two equal rows goes in, so the error belongs to the change with id 2.
    EXPECT_EQ(p.errors[0].id, 2);
    // The whole text is compared because the client picks it apart. It has the wording of SQL
    // Server, and must be the same on SQLite and on PostgreSQL.
    EXPECT_EQ(p.errors[0].message, QStringLiteral("Violation of UNIQUE KEY constraint 'UNQ_MODELOS_DESCRICAO'. Cannot "
                                                  "insert duplicate key in object 'MODELOS'."));
    EXPECT_EQ(count(QStringLiteral("MODELOS")), 0);
    EXPECT_EQ(count(QStringLiteral("PARAMETROS")), 0);
}

// Each kind of constraint is broken once and the answer compared with the fragment the client
// looks for. The data stored before the cases matters: two of them fail only because of it.
TEST_F(ProvidersTest, DatabaseErrorsComeBackInTheTextsTheClientReads)
{
    const TFieldDefs empresas = fields(QStringLiteral("dspEmpresas"));
    const TValues base{{QStringLiteral("NOME"), TVariant(QStringLiteral("Nova"))}};
    // Gives a valid company with a fresh key and lets the extra values replace or join the
    // defaults, so that each case differs from a good row in one column.
    auto company = [&](TValues extra) {
        TValues v = base;
        v[QStringLiteral("CODIGO")] = TVariant(Guid::create());
        for (auto &[k, x] : extra)
            v[k] = x;
        return v;
    };
    // Takes the station id S1, which the "unique" case then tries to use again.
    apply(
        adminClient,
        {entry(QStringLiteral("dspEmpresas"),
               {insert(empresas, company({{QStringLiteral("PALISTO_STATION_ID"), TVariant(QStringLiteral("S1"))}}))})});
    // Gives companyId a dependent row, without which the "reference" case could delete the
    // company.
    apply(ana, {entry(QStringLiteral("dspModelo"),
                      {insert(fields(QStringLiteral("dspModelo")), model(QStringLiteral("M")))})});
    struct TCase
    {
        const char *name;
        TDeltaChange change;
        // A fragment of the message, not all of it, since the rest of the text may differ from one
        // database engine to the other.
        QString expected;
    };
    const TCase cases[] = {
        {"unique", insert(empresas, company({{QStringLiteral("PALISTO_STATION_ID"), TVariant(QStringLiteral("S1"))}})),
         QStringLiteral("UNIQUE KEY constraint 'UNQ_EMPRESAS_PALISTO_STATION_ID'")},
        {"check", insert(empresas, company({{QStringLiteral("ATIVA"), TVariant(QStringLiteral("X"))}})),
         QStringLiteral("CHECK constraint \"CHK_EMPRESAS_ATIVA\"")},
        {"required",
         insert(empresas,
                {{QStringLiteral("CODIGO"), TVariant(Guid::create())}, {QStringLiteral("NOME"), TVariant::null()}}),
         ValidationPrefix + QStringLiteral("O campo NOME é obrigatório.")},
        // The company holds a music model.
        {"reference", remove(empresas, {{QStringLiteral("CODIGO"), TVariant(companyId)}}), QStringLiteral("REFERENCE")},
    };
    // Each case is a call of its own and is refused, so none leaves data that would disturb the
    // next.
    for (const TCase &c : cases) {
        const auto r = apply(adminClient, {entry(QStringLiteral("dspEmpresas"), {c.change})});
        EXPECT_EQ(r[0].errorCount, 1) << c.name;
        EXPECT_TRUE(errorOf(r[0], empresas).contains(c.expected))
            << c.name << ": " << errorOf(r[0], empresas).toStdString();
    }
}

// Old values act as the concurrency check: a change applies only if the stored row still equals
// what the client last read.
TEST_F(ProvidersTest, ChangedOrMissingRecordsAreNotOverwritten)
{
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    const TValues m = model(QStringLiteral("Antigo"));
    ASSERT_EQ(apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, m)})})[0].errorCount, 0);
    TValues old = m;
    // model() leaves the company out, but the server stored one; a client that had read the row
    // would hold it among its old values.
    old[QStringLiteral("EMPRESA_ID")] = TVariant(companyId);
    TValues stale = old;
    // The key is right and just one other column is out of date, so the row is found by its key
    // and must still be refused.
    stale[QStringLiteral("DESCRICAO")] = TVariant(QStringLiteral("Outro texto"));
    // Update and delete go through the same comparison. The update is refused without touching the
    // row, which the later good update depends on.
    for (const TDeltaChange &change :
         {modify(defs, stale, {{QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Novo"))}}),
          remove(defs, stale)}) {
        const auto r = apply(ana, {entry(QStringLiteral("dspModelo"), {change})});
        EXPECT_EQ(errorOf(r[0], defs), TProviderService::RecordChangedText);
    }
    // The same new value with the true old values is accepted, so the stale description was the
    // cause of the refusals above.
    const auto r =
        apply(ana, {entry(QStringLiteral("dspModelo"),
                          {modify(defs, old, {{QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Novo"))}})})});
    EXPECT_EQ(r[0].errorCount, 0);
    // Column 2 of this provider is the description.
    EXPECT_EQ(read(ana, QStringLiteral("dspModelo")).value(2, 0).toString(), QStringLiteral("Novo"));
}

// A request is recognised by its id together with its contents. A repeat gets the stored answer
// without a second write or a second event; the same id with other contents is a new request.
TEST_F(ProvidersTest, ARepeatedRequestIsAnsweredWithoutApplyingAgain)
{
    // Lives on this function's stack, so it must be detached from the server context before the
    // test ends.
    TRecordingPusher pusher;
    server->context().setEventPusher(&pusher);
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    // Built once and sent twice, so both calls carry the same bytes, row key included.
    const auto e = entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("Uma vez")))});
    const auto first = apply(ana, {e}, 77);
    const auto again = apply(ana, {e}, 77);
    server->context().setEventPusher(nullptr);
    EXPECT_EQ(first[0].errorCount, 0);
    EXPECT_EQ(again[0].errorCount, 0);
    EXPECT_EQ(again[0].providerName, QStringLiteral("dspModelo"));
    // Two events are one for each of the two connected clients. Had the repeat been applied or
    // announced again, there would be four.
    EXPECT_EQ(count(QStringLiteral("MODELOS")), 1);
    // One event per commit, to every client, the sender included; only the sender sees who.
    EXPECT_EQ(pusher.events.size(), 2);
    // The recorded fields are the receiving client, the provider and the sender. The sender's
    // field is filled for ana herself and empty for the administrator.
    EXPECT_TRUE(pusher.events.contains(QStringList{ana, QStringLiteral("dspModelo"), ana}));
    EXPECT_TRUE(pusher.events.contains(QStringList{adminClient, QStringLiteral("dspModelo"), QString()}));

    // The same id with other changes (request ids are counted per channel, and a worker's
    // channel carries the same client id) is applied, not answered with the stored result.
    const auto outra =
        apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("Outra")))})}, 77);
    EXPECT_EQ(outra[0].errorCount, 0);
    EXPECT_EQ(count(QStringLiteral("MODELOS")), 2);
}

// The client repeats a save whose connection dropped while the server may still be applying
// it: the repeat waits for the first and gets its answer, neither a second copy nor an error.
TEST_F(ProvidersTest, ARepeatRacingItsFirstRequestGetsTheFirstsAnswer)
{
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    // Which thread arrives first is left to chance, so the race is run six times, each with a
    // request id of its own.
    for (quint64 id = 100; id < 106; ++id) {
        // Two hundred inserts make the first call last long enough for the second to arrive while
        // it is still being applied.
        std::vector<TDeltaChange> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(insert(defs, model(QStringLiteral("Corrida %1 %2").arg(id).arg(i)), i + 1));
        const auto e = entry(QStringLiteral("dspModelo"), std::move(rows));
        std::vector<TApplyResult> first, second;
        // Each thread writes to its own result vector, and both are joined before anything is
        // read, so the test needs no lock.
        std::thread a([&] { first = apply(ana, {e}, id); });
        std::thread b([&] { second = apply(ana, {e}, id); });
        a.join();
        b.join();
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(first[0].errorCount, 0) << id;
        EXPECT_EQ(second[0].errorCount, 0) << id;
    }
    // 6 rounds of 200 rows make 1200. The threads of a round send the same keys and descriptions,
    // so a second application would show up either as extra rows or as a constraint error.
    EXPECT_EQ(count(QStringLiteral("MODELOS")), 6 * 200);
}

// On SQLite, date-times are stored as the database layer stores a QDateTime and read back to
// the millisecond; a text in the database's own "yyyy-MM-dd HH:mm:ss" form reads as well.
TEST_F(ProvidersTest, DateTimesKeepTheirStoredFormAndComeBackExactly)
{
    const TFieldDefs defs = fields(QStringLiteral("dspLog"));
    // A leap day with 123 milliseconds, so a loss of the fraction or a wrong day count shows.
    const TDateTime when = TDateTime::compose(QDate(2024, 2, 29), QTime(13, 45, 10, 123));
    // One day before 1899-12-30, the zero day of Delphi-style date numbers, to cover a date that
    // lies below zero and still has a time of day.
    const TDateTime early = TDateTime::compose(QDate(1899, 12, 29), QTime(6, 0));
    // The action text tells the rows apart when they are read back, so each one needs its own.
    const auto line = [&](const char *action, const TDateTime &at) {
        return insert(defs, {{QStringLiteral("LOG_ID"), TVariant(Guid::create())},
                             {QStringLiteral("DATA_HORA"), TVariant(at)},
                             {QStringLiteral("LOG_ACAO"), TVariant(QString::fromLatin1(action))},
                             {QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("linha"))}});
    };
    const auto stored = apply(ana, {entry(QStringLiteral("dspLog"), {line("agora", when), line("antes", early)})});
    ASSERT_EQ(stored[0].errorCount, 0) << errorOf(stored[0], defs).toStdString();
    // Writes the date as plain text with a space between date and time, the way a row not stored
    // through the provider may hold it.
    TSqlQuery::exec(
        server->database(),
        QStringLiteral("INSERT INTO LOG (LOG_ID, PESSOA_ID, DATA_HORA, LOG_ACAO, DESCRICAO) VALUES (?, ?, ?, ?, ?)"),
        {Guid::create(), anaId, QStringLiteral("2023-07-01 08:30:05"), QStringLiteral("texto"),
         QStringLiteral("linha")});

    if (backend->isPostgres())
        return; // the Qt driver moves a QDateTime to the session's time zone there: not exact
    // Reads the raw column to see the stored text itself: the first value must begin
    // 2024-02-29T13:45:10.123. Reading it through the provider would hide a changed form, as long
    // as both directions changed together.
    const QString text =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT DATA_HORA FROM LOG WHERE LOG_ACAO = 'agora'"))
            .toString();
    EXPECT_EQ(text, when.toDateTime().toString(Qt::ISODateWithMs));
    const TColumnStore rows = read(ana, QStringLiteral("dspLog"));
    const int action = rows.indexOf(QStringLiteral("LOG_ACAO"));
    const int at = rows.indexOf(QStringLiteral("DATA_HORA"));
    // Collected by action, so the checks do not depend on the order in which the log provider
    // returns its rows.
    std::map<QString, double> byAction;
    for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
        byAction[rows.value(action, r).toString()] = rows.value(at, r).toDateTime().value();
    EXPECT_DOUBLE_EQ(byAction[QStringLiteral("agora")], when.value());
    EXPECT_DOUBLE_EQ(byAction[QStringLiteral("antes")], early.value());
    EXPECT_DOUBLE_EQ(byAction[QStringLiteral("texto")], TDateTime::compose(QDate(2023, 7, 1), QTime(8, 30, 5)).value());
}

// Conditions may name a column by its SQL name or as a field between # signs, and LIKE compares
// without case or accents. The condition must be a single bracketed expression; text after it is
// refused.
TEST_F(ProvidersTest, LikeIgnoresCaseAndAccents)
{
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("Programação Matinal")), 1),
                                                    insert(defs, model(QStringLiteral("Esporte")), 2)})});
    // Here the stored text has the accents and the condition has none; the next check turns it
    // round, with an accent in the condition that the stored text lacks.
    EXPECT_EQ(read(ana, QStringLiteral("dspModelo"), QStringLiteral("(M.DESCRICAO LIKE '%PROGRAMACAO%')")).rowCount(),
              1u);
    EXPECT_EQ(read(ana, QStringLiteral("dspModelo"), QStringLiteral("(#DESCRICAO# LIKE '%matinál%')")).rowCount(), 1u);
    // In SQL Server's LIKE, [%] stands for a literal percent sign. Neither description holds one,
    // so nothing matches; a server that read it as a wildcard would return both rows.
    EXPECT_EQ(read(ana, QStringLiteral("dspModelo"), QStringLiteral("(#DESCRICAO# LIKE '%[%]%')")).rowCount(), 0u);
    // The added OR would lift the filter for all rows. It has to fail as a validation error before
    // any statement runs.
    EXPECT_THROW(read(ana, QStringLiteral("dspModelo"), QStringLiteral("(#DESCRICAO# = 'x') OR 1=1")),
                 EServerValidationError);
}

// A value flagged SECRETO is enciphered on writing and deciphered on reading for a user entitled
// to it, so the table and the provider show different texts.
TEST_F(ProvidersTest, SecretSettingsAreEncipheredAtRest)
{
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    const auto r = apply(ana, {entry(QStringLiteral("dspParam"),
                                     {insert(defs, {{QStringLiteral("NOME"), TVariant(QStringLiteral("SMTP_SENHA"))},
                                                    {QStringLiteral("USUARIO_ID"), TVariant(anaId)},
                                                    {QStringLiteral("VALOR"), TVariant(QStringLiteral("s3gredo"))},
                                                    {QStringLiteral("SECRETO"), TVariant(QStringLiteral("1"))}})})});
    ASSERT_EQ(r[0].errorCount, 0);
    // Needs no WHERE: the insert above made the single row of the table. The direct query gives
    // what is stored, without the provider's deciphering.
    const QString stored =
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT VALOR FROM PARAMETROS")).toString();
    EXPECT_FALSE(stored.contains(QLatin1String("s3gredo")));
    const TColumnStore rows = read(ana, QStringLiteral("dspParam"));
    ASSERT_EQ(rows.rowCount(), 1u);
    // Column 3 is VALOR, which the owner of the row gets back in clear.
    EXPECT_EQ(rows.value(3, 0).toString(), QStringLiteral("s3gredo"));
}

// The answer of an apply holds the inserted and modified rows as stored where they differ from
// what the client sent (a column default, a key the write hook filled), so the client's next
// update matches; a secret value the client wrote never comes back.
TEST_F(ProvidersTest, AppliedRowsComeBackAsStored)
{
    const TFieldDefs users = fields(QStringLiteral("DSPUsuarios"));
    const TVariant codigo(Guid::create());
    // Returns -1 for a name that is not found. The result is used as a position in a row, so it
    // has to be checked where the field might be missing.
    auto indexOf = [](const TFieldDefs &defs, const char *name) {
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].name == QLatin1String(name))
                return i;
        return -1;
    };
    // Gives the rows the server sent back after storing them, as opposed to the errors that
    // errorOf() reads from the same packet.
    auto applied = [](const TApplyResult &r, const TFieldDefs &defs) {
        const TReconcilePacket p = TReconcilePacket::decode(r.data, defs);
        return p.applied;
    };
    // The insert has the id 7 instead of the default 1, so the check on the returned id can't pass
    // by accident.
    auto r = apply(adminClient, {entry(QStringLiteral("DSPUsuarios"),
                                       {insert(users,
                                               {{QStringLiteral("CODIGO"), codigo},
                                                {QStringLiteral("NOME"), TVariant(QStringLiteral("joana"))},
                                                {QStringLiteral("NOMECOMPLETO"), TVariant(QStringLiteral("Joana"))}},
                                               7)})});
    ASSERT_EQ(r[0].errorCount, 0);
    auto back = applied(r[0], users);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, 7);
    const int sagax = indexOf(users, "SAGAX_PRODUTOR");
    const int ativo = indexOf(users, "ATIVO");
    const int nome = indexOf(users, "NOME");
    ASSERT_GE(sagax, 0);
    // Neither SAGAX_PRODUTOR nor ATIVO was sent, so what comes back for them was filled in on the
    // server's side.
    EXPECT_FALSE(back[0].values[sagax].isNullOrUnassigned());
    EXPECT_FALSE(back[0].values[sagax].toBool());
    EXPECT_EQ(back[0].values[ativo].toString(), QStringLiteral("1"));
    EXPECT_TRUE(back[0].values[nome].isUnassigned()); // as the client sent it

    // The stored values are the old values of the next update.
    TValues stored{{QStringLiteral("CODIGO"), codigo},
                   {QStringLiteral("NOME"), TVariant(QStringLiteral("joana"))},
                   {QStringLiteral("NOMECOMPLETO"), TVariant(QStringLiteral("Joana"))},
                   {QStringLiteral("SAGAX_PRODUTOR"), back[0].values[sagax]},
                   {QStringLiteral("ATIVO"), back[0].values[ativo]}};
    // Sends the completed row as the old values and writes one new column. With the returned
    // defaults among them, the old values agree with the stored row and the update is taken.
    r = apply(adminClient,
              {entry(QStringLiteral("DSPUsuarios"),
                     {modify(users, stored, {{QStringLiteral("EMAIL"), TVariant(QStringLiteral("j@r.com"))}})})});
    EXPECT_EQ(r[0].errorCount, 0) << errorOf(r[0], users).toStdString();
    // Nothing was stored other than what the client sent, so there is no row to return.
    EXPECT_TRUE(applied(r[0], users).empty());

    // A settings row: the null user and company come back as stored (''), the secret does not.
    const TFieldDefs params = fields(QStringLiteral("dspParam"));
    // Reuses r and back from the user part; from here on they are decoded with the definitions of
    // the settings provider.
    r = apply(adminClient, {entry(QStringLiteral("dspParam"),
                                  {insert(params, {{QStringLiteral("NOME"), TVariant(QStringLiteral("SMTP_SENHA"))},
                                                   {QStringLiteral("EMPRESA_ID"), TVariant::null()},
                                                   {QStringLiteral("USUARIO_ID"), TVariant::null()},
                                                   {QStringLiteral("VALOR"), TVariant(QStringLiteral("s3gredo"))},
                                                   {QStringLiteral("SECRETO"), TVariant(QStringLiteral("1"))}})})});
    ASSERT_EQ(r[0].errorCount, 0) << errorOf(r[0], params).toStdString();
    back = applied(r[0], params);
    ASSERT_EQ(back.size(), 1u);
    // Trimmed, because a fixed-width column can come back padded with blanks.
    EXPECT_EQ(back[0].values[indexOf(params, "USUARIO_ID")].toString().trimmed(), QString());
    // Stored as an empty text, the value differs from the null that was sent. A client that kept
    // its null would hold an old value that no longer matches.
    EXPECT_FALSE(back[0].values[indexOf(params, "USUARIO_ID")].isNullOrUnassigned());
    // Unassigned means the value is not in the answer, which is different from its being null.
    EXPECT_TRUE(back[0].values[indexOf(params, "VALOR")].isUnassigned());
    // Searches the whole packet and not just the decoded field, so the secret can't be hiding
    // elsewhere in it. Both sides are turned into hex because the packet is binary.
    EXPECT_FALSE(QString::fromLatin1(r[0].data.toHex()).contains(QString::fromLatin1(QByteArray("s3gredo").toHex())));
}

// A call goes on past refused rows until their number exceeds maxErrors, and a negative limit lets
// it run to the end. However far it gets, one refused row means that nothing is stored.
TEST_F(ProvidersTest, MaxErrorsSetsHowManyRefusedRowsAreReportedAndNothingIsStored)
{
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    // Stores the description that the refused rows repeat. It is also the single row that has to
    // remain after each case.
    ASSERT_EQ(apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("Existente")))})})[0]
                  .errorCount,
              0);
    // Rows 2 and 4 of the first data set repeat the stored description; rows 1 and 2 of the
    // second repeat the stored one and row 1 of the first, which a refused row before it must
    // not have taken back.
    auto entries = [&] {
        // Built anew for each case, so the rows get fresh keys and the description stays the one
        // possible collision.
        return std::vector<TApplyEntry>{
            entry(QStringLiteral("dspModelo"),
                  {insert(defs, model(QStringLiteral("A")), 1), insert(defs, model(QStringLiteral("Existente")), 2),
                   insert(defs, model(QStringLiteral("B")), 3), insert(defs, model(QStringLiteral("Existente")), 4)}),
            entry(QStringLiteral("dspModelo"),
                  {insert(defs, model(QStringLiteral("Existente")), 1), insert(defs, model(QStringLiteral("A")), 2),
                   insert(defs, model(QStringLiteral("C")), 3)}),
        };
    };
    // Checks each message as well as collecting the ids, so a row refused for another reason does
    // not pass for the expected collision.
    auto ids = [&](const TApplyResult &r) {
        std::vector<std::int64_t> out;
        for (const TReconcileError &e : TReconcilePacket::decode(r.data, defs).errors) {
            EXPECT_TRUE(e.message.contains(QLatin1String("UNQ_MODELOS_DESCRICAO"))) << e.message.toStdString();
            out.push_back(e.id);
        }
        return out;
    };
    struct TCase
    {
        int maxErrors;
        // Ids expected among the errors of the first data set; second holds those of the other.
        std::vector<std::int64_t> first;
        std::vector<std::int64_t> second;
    };
    // Without a limit four rows are refused in this order: 2 and 4 of the first set, then 1 and 2
    // of the second. With a limit of 0 the first refusal ends the call; with 1 it ends at row 4,
    // the second refusal; with 2 at row 1 of the second set, the third. The limits -1 and 10 are
    // not exceeded, so all four are reported.
    const TCase cases[] = {
        {0, {2}, {}}, {1, {2, 4}, {}}, {2, {2, 4}, {1}}, {-1, {2, 4}, {1, 2}}, {10, {2, 4}, {1, 2}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.maxErrors);
        const auto r = server->providers().applyDeltas(ana, 0, entries(), c.maxErrors);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(ids(r[0]), c.first);
        EXPECT_EQ(ids(r[1]), c.second);
        EXPECT_EQ(r[0].errorCount, int(c.first.size()));
        EXPECT_EQ(r[1].errorCount, int(c.second.size()));
        // Rows such as A and B were accepted along the way, yet just the row stored before the
        // loop is left.
        EXPECT_EQ(count(QStringLiteral("MODELOS")), 1);
    }
    // The transaction of a refused call left nothing behind: the next call stores.
    EXPECT_EQ(server->providers()
                  .applyDeltas(ana, 0, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("D")))})},
                               -1)[0]
                  .errorCount,
              0);
    // The row stored at the start and D.
    EXPECT_EQ(count(QStringLiteral("MODELOS")), 2);
}

// Tests named commands with definitions of its own: a registry holding two providers over the
// models table, and a service built on it that shares the running server's context. Sessions
// opened by the server are therefore valid in this service as well. The base fixture's apply()
// still goes to the server's own providers, which is how the rows get there.
class ProviderCommandsTest : public ProvidersTest
{
protected:
    void SetUp() override
    {
        ProvidersTest::SetUp();
        TProviderDef p;
        p.name = QStringLiteral("dspRestrito");
        p.from = QStringLiteral("FROM MODELOS M");
        // The company is bound from the session through the parameter declared below, so a reader
        // gets the rows of his current company and no others.
        p.fixedWhere = QStringLiteral("M.EMPRESA_ID = :PEMPRESA");
        TProviderColumn codigo;
        codigo.field = QStringLiteral("CODIGO");
        codigo.sql = QStringLiteral("M.CODIGO");
        codigo.key = true;
        p.columns = {codigo};
        p.params = {{QStringLiteral("PEMPRESA"), TFieldType::ftFixedChar, TParamSource::psSessionCompany}};
        // Right 99 is held by none of the users made here. It differs from the command's right on
        // purpose, so that ana may run the command but may not read the provider.
        p.read = TAccess{TAccess::akRight, 99};
        TProviderCommand rename;
        rename.name = QStringLiteral("RenomearModelo");
        // The session supplies PEMPRESA, the caller supplies DE and PARA, and QTDE takes the
        // result back to the caller.
        rename.params = {{QStringLiteral("PEMPRESA"), TFieldType::ftFixedChar, TParamSource::psSessionCompany},
                         {QStringLiteral("DE"), TFieldType::ftString},
                         {QStringLiteral("PARA"), TFieldType::ftString},
                         {QStringLiteral("QTDE"), TFieldType::ftInteger}};
        rename.access = TAccess{TAccess::akRight, 1};
        // Marks the command as one that writes; the first test below expects a change event for
        // the provider after it has run.
        rename.changesData = true;
        rename.run = [](TCommandContext &c) {
            // Values are bound by position, so their order follows the question marks: the new
            // description, the company, the old description.
            TSqlQuery q(c.db, QStringLiteral("UPDATE MODELOS SET DESCRICAO = ? WHERE EMPRESA_ID = ? AND DESCRICAO = ?"),
                        {c.params.ParamByName(QStringLiteral("PARA")).AsString(),
                         c.params.ParamByName(QStringLiteral("PEMPRESA")).AsString(),
                         c.params.ParamByName(QStringLiteral("DE")).AsString()});
            // Writes the number of renamed rows into the parameter set, which is how the caller
            // learns it.
            c.params.ParamByName(QStringLiteral("QTDE")).SetValue(TVariant(std::int64_t(q.numRowsAffected())));
        };
        p.commands = {rename};
        registry.add(p);
        // The same provider without its commands. It serves to show that a command registered
        // under one provider can't be called through another.
        TProviderDef withoutCommands = p;
        withoutCommands.name = QStringLiteral("dspSemComandos");
        withoutCommands.commands.clear();
        registry.add(withoutCommands);
        // Created after both providers are in the registry, and dropped in TearDown while the
        // server it draws on still exists.
        service = std::make_unique<TProviderService>(server->context(), registry);

        apply(ana, {entry(QStringLiteral("dspModelo"),
                          {insert(fields(QStringLiteral("dspModelo")), model(QStringLiteral("Antigo")))})});
        // A model with the same description in the other company, inserted by SQL because ana may
        // not write there. A rename that ignored the company would change both rows.
        TSqlQuery::exec(server->database(),
                        QStringLiteral("INSERT INTO MODELOS (CODIGO, EMPRESA_ID, DESCRICAO) VALUES (?, ?, 'Antigo')"),
                        {Guid::create(), other});
    }
    void TearDown() override
    {
        // Goes before the base tear-down, because the service was built on the server's context
        // and must not outlive it.
        service.reset();
        ProvidersTest::TearDown();
    }

    // Holds just what a client is meant to send. PEMPRESA and QTDE are left out, and the server
    // has to add them itself.
    static TParams renameParams(const QString &de, const QString &para)
    {
        TParams params;
        params.CreateParam(TFieldType::ftString, QStringLiteral("DE")).SetValue(TVariant(de));
        params.CreateParam(TFieldType::ftString, QStringLiteral("PARA")).SetValue(TVariant(para));
        return params;
    }
    // Counts in both companies, so a rename that reached too far shows in the number.
    int described(const QString &descricao)
    {
        return TSqlQuery::scalar(server->database(), QStringLiteral("SELECT COUNT(*) FROM MODELOS WHERE DESCRICAO = ?"),
                                 {descricao})
            .toInt();
    }

    TProviderRegistry registry;
    std::unique_ptr<TProviderService> service;
};

// A command runs just by its declared name, under its own provider and with its declared
// parameters; SQL sent in place of a name is refused like any unknown name.
TEST_F(ProviderCommandsTest, OnlyDeclaredCommandsRunWithTheSessionsValues)
{
    TRecordingPusher pusher;
    server->context().setEventPusher(&pusher);
    // The client's PEMPRESA is not taken: the command works in the session's company.
    TParams params = renameParams(QStringLiteral("Antigo"), QStringLiteral("Novo"));
    params.CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA")).SetValue(TVariant(other));
    // Both names are spelt in another case than declared, so the command lookup ignores case just
    // as the provider lookup does.
    service->execute(ana, QStringLiteral("DSPRESTRITO"), QStringLiteral("renomearmodelo"), params);
    server->context().setEventPusher(nullptr);
    // One of the two models named Antigo was renamed. The caller never created QTDE; the call
    // added it to the set.
    EXPECT_EQ(params.ParamByName(QStringLiteral("QTDE")).Value().toInt(), 1);
    EXPECT_EQ(described(QStringLiteral("Novo")), 1);
    EXPECT_EQ(described(QStringLiteral("Antigo")), 1); // the other company's
    // The event names the provider as declared, not as the caller spelt it.
    EXPECT_TRUE(pusher.events.contains(QStringList{ana, QStringLiteral("dspRestrito"), ana}));

    struct TCase
    {
        const char *name;
        QString provider;
        QString command;
        TParams params;
    };
    // Starts from Novo, the description the first call left behind, so a command that ran by
    // mistake would find its row and turn it into X.
    TParams extra = renameParams(QStringLiteral("Novo"), QStringLiteral("X"));
    // Given no value: its presence alone must be enough for a refusal.
    extra.CreateParam(TFieldType::ftString, QStringLiteral("EXTRA"));
    const TCase refused[] = {
        {"statement", QStringLiteral("dspRestrito"), QStringLiteral("UPDATE MODELOS SET DESCRICAO = 'X'"), TParams()},
        {"unknown name", QStringLiteral("dspRestrito"), QStringLiteral("ApagarTudo"), TParams()},
        {"other provider", QStringLiteral("dspSemComandos"), QStringLiteral("RenomearModelo"),
         renameParams(QStringLiteral("Novo"), QStringLiteral("X"))},
        {"undeclared parameter", QStringLiteral("dspRestrito"), QStringLiteral("RenomearModelo"), extra},
    };
    for (const TCase &c : refused) {
        // A command writes its results into the parameters it is given, so each call gets a copy
        // and the table of cases stays constant.
        TParams p = c.params;
        EXPECT_THROW(service->execute(ana, c.provider, c.command, p), EServerValidationError) << c.name;
    }
    // An exception alone would not prove that nothing happened; this shows that no refused call
    // changed a row.
    EXPECT_EQ(described(QStringLiteral("X")), 0);
}

// A command and the reading of its provider are guarded by separate rights, and a provider that
// may not be read is also left out of the list of names.
TEST_F(ProviderCommandsTest, CommandsAndReadsNeedTheirRights)
{
    // Right 8 but not 1, so rui fails on the command's own right.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {8});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"));
    server->admin().trocarEmpresa(rui, companyId);
    TParams params = renameParams(QStringLiteral("Antigo"), QStringLiteral("Novo"));
    EXPECT_THROW(service->execute(rui, QStringLiteral("dspRestrito"), QStringLiteral("RenomearModelo"), params),
                 EAccessDenied);
    // The refusal came before the update ran.
    EXPECT_EQ(described(QStringLiteral("Novo")), 0);

    // Reading needs right 99, which only the administrator has.
    EXPECT_THROW(service->getRecords(ana, QStringLiteral("dspRestrito"), TParams(), {}), EAccessDenied);
    // Even the description of the parameters is withheld from a user who may not read the
    // provider.
    EXPECT_THROW(service->getParams(ana, QStringLiteral("dspRestrito")), EAccessDenied);
    EXPECT_FALSE(service->getProviderNames(ana).contains(QStringLiteral("dspRestrito")));
    EXPECT_TRUE(service->getProviderNames(adminClient).contains(QStringLiteral("dspRestrito")));
    // The table holds two models, but the administrator's session works in companyId and so gets
    // one.
    EXPECT_EQ(service->getRecords(adminClient, QStringLiteral("dspRestrito"), TParams(), {}).recordCount, 1);
}

// A condition with a very long list of values must still be run by the database and return the
// right rows.
TEST_F(ProvidersTest, ALongInListRunsOnTheDatabase)
{
    const TFieldDefs defs = fields(QStringLiteral("dspModelo"));
    ASSERT_EQ(apply(ana, {entry(QStringLiteral("dspModelo"), {insert(defs, model(QStringLiteral("M1")), 1),
                                                              insert(defs, model(QStringLiteral("M2")), 2)})})[0]
                  .errorCount,
              0);
    // Far more values than either engine binds in one statement.
    QStringList items;
    // Produces M0 to M39999. Just M1 and M2 are stored, so the answer is small and any value lost
    // from the list shows at once.
    for (int i = 0; i < 40'000; ++i)
        items.append(QStringLiteral("'M%1'").arg(i));
    EXPECT_EQ(read(ana, QStringLiteral("dspModelo"), QStringLiteral("(#DESCRICAO# IN (%1))").arg(items.join(u',')))
                  .rowCount(),
              2u);
}

// Who writes the shared settings rows: a user with only the commercial right writes his own
// rows and nothing shared; the administration module's right writes the company's and the
// global ones but not the installation's own; full access writes everything.
TEST_F(ProvidersTest, SharedSettingsAreWrittenUnderTheirDialogsRightOnly)
{
    // Right 2 alone, the commercial one, in ana's company, so that the outcomes below depend on
    // the right and not on the company.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    const QString ruiId = users().findByName(QStringLiteral("rui"))->codigo;
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    // Sends one insert and returns its error count: 0 for stored, 1 for refused.
    const auto write = [&](const QString &client, const QString &nome, const QString &empresa, const QString &usuario) {
        return apply(client, {entry(QStringLiteral("dspParam"),
                                    {insert(defs, {{QStringLiteral("NOME"), TVariant(nome)},
                                                   {QStringLiteral("EMPRESA_ID"), TVariant(empresa)},
                                                   {QStringLiteral("USUARIO_ID"), TVariant(usuario)},
                                                   {QStringLiteral("VALOR"), TVariant(QStringLiteral("x"))},
                                                   {QStringLiteral("SECRETO"), TVariant(QStringLiteral("0"))}})})})[0]
            .errorCount;
    };
    struct Case
    {
        // Printed when the case fails, since the loop has no other trace to tell the cases apart.
        const char *why;
        QString client;
        const char *nome;
        QString empresa;
        QString usuario;
        int errors;
    };
    const QString none;
    // A row with a user is that user's own; with a company and no user it is shared by the
    // company; with neither it is global. The order matters in one place: the company's SMTP_SENHA
    // row stored here is the target of the changes and deletes that follow.
    const Case cases[] = {
        {"commercial right: the company's SMTP server", rui, "SMTP_HOST", companyId, none, 1},
        {"commercial right: a global setting", rui, "BloquearMaterialDuplicado", none, none, 1},
        {"commercial right: the crash-report mailbox", rui, "EmailRelatorioErro", none, none, 1},
        {"commercial right: his own row", rui, "SMTP_HOST_USUARIO", companyId, ruiId, 0},
        {"commercial right: his own commercial dialog's setting", rui, "ChoqueComercialEspacoLocutor", companyId, none,
         0},
        {"commercial right: the music dialog's setting", rui, "MUSICAL_INT_MUSICA", companyId, none, 1},
        {"administration right: the company's SMTP password", ana, "SMTP_SENHA", companyId, none, 0},
        {"administration right: a global setting", ana, "ClientePermitirInformarCodigo", none, none, 0},
        {"administration right: the customer-messaging token", ana, "IntercomAccessToken", none, none, 1},
        {"full access: the customer-messaging token", adminClient, "IntercomAccessToken", none, none, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(write(c.client, QString::fromLatin1(c.nome), c.empresa, c.usuario), c.errors) << c.why;

    // Neither changes nor deletes of a shared row by the commercial user.
    const TValues key{{QStringLiteral("NOME"), TVariant(QStringLiteral("SMTP_SENHA"))},
                      {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                      {QStringLiteral("USUARIO_ID"), TVariant(none)}};
    // Starts as a copy of the key, so the row would stay where it is and just its value would
    // change.
    TValues changed = key;
    changed[QStringLiteral("VALOR")] = TVariant(QStringLiteral("trocada"));
    EXPECT_EQ(apply(rui, {entry(QStringLiteral("dspParam"), {modify(defs, key, changed)})})[0].errorCount, 1);
    EXPECT_EQ(apply(rui, {entry(QStringLiteral("dspParam"), {remove(defs, key)})})[0].errorCount, 1);
    // Nor moving his own row onto the company's key.
    TValues own{{QStringLiteral("NOME"), TVariant(QStringLiteral("SMTP_HOST_USUARIO"))},
                {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                {QStringLiteral("USUARIO_ID"), TVariant(ruiId)}};
    // Clearing the user would turn a row he may write into a shared one he may not, so the check
    // has to look at the row after the change as well as before it.
    EXPECT_EQ(apply(rui, {entry(QStringLiteral("dspParam"),
                                {modify(defs, own, {{QStringLiteral("USUARIO_ID"), TVariant(none)}})})})[0]
                  .errorCount,
              1);
    // Still the value write() put there. It was sent with SECRETO 0, so the column can be compared
    // in plain text.
    EXPECT_EQ(
        TSqlQuery::scalar(server->database(), QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'SMTP_SENHA'"))
            .toString(),
        QStringLiteral("x"));
    // Five of the ten cases expect no error, and the attempts after them neither added nor removed
    // a row.
    EXPECT_EQ(count(QStringLiteral("PARAMETROS")), 5);
}

// A secret of a shared row travels only to a session that may edit it; the mail sender of a
// session of that company reads the SMTP password through its named operation.
TEST_F(ProvidersTest, SharedSecretsGoOnlyToTheirEditorsAndTheMailSender)
{
    // A member of the company without the right to its general settings: he may know that the row
    // exists but must not get its secret.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    // No user is given, which makes it a row shared by the whole company.
    ASSERT_EQ(
        apply(adminClient, {entry(QStringLiteral("dspParam"),
                                  {insert(defs, {{QStringLiteral("NOME"), TVariant(QStringLiteral("SMTP_SENHA"))},
                                                 {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                                 {QStringLiteral("VALOR"), TVariant(QStringLiteral("s3nh@-smtp"))},
                                                 {QStringLiteral("SECRETO"), TVariant(QStringLiteral("1"))}})})})[0]
            .errorCount,
        0);
    ASSERT_EQ(
        apply(adminClient, {entry(QStringLiteral("dspParam"),
                                  {insert(defs, {{QStringLiteral("NOME"), TVariant(QStringLiteral("PalistoAPIKey"))},
                                                 {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                                 {QStringLiteral("VALOR"), TVariant(QStringLiteral("chave-api"))},
                                                 {QStringLiteral("SECRETO"), TVariant(QStringLiteral("1"))}})})})[0]
            .errorCount,
        0);
    // Returns a marker text when the row is missing, so a withheld value, which is null, can't be
    // confused with a row that was not sent at all.
    const auto valueFor = [&](const QString &client, const QString &nome = QStringLiteral("SMTP_SENHA")) {
        const TColumnStore rows = read(client, QStringLiteral("dspParam"));
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
            if (rows.value(0, r).toString() == nome)
                return rows.value(3, r);
        return TVariant(QStringLiteral("(no row)"));
    };
    EXPECT_EQ(valueFor(adminClient).toString(), QStringLiteral("s3nh@-smtp"));
    EXPECT_EQ(valueFor(ana).toString(), QStringLiteral("s3nh@-smtp")); // the general configuration's right
    // The row itself arrives; just its value is blanked.
    EXPECT_TRUE(valueFor(rui).isNull());
    // The listener web service's key is the work of every session of the company.
    EXPECT_EQ(valueFor(rui, QStringLiteral("PalistoAPIKey")).toString(), QStringLiteral("chave-api"));
    // The same user whose read gave null gets the password here, because this operation asks for a
    // session of the company and not for the right to edit the row.
    EXPECT_EQ(server->admin().obterSenhaSmtp(rui), QStringLiteral("s3nh@-smtp"));
    // Not for a session working in another company.
    server->admin().trocarEmpresa(adminClient, other);
    // The administrator read the password a moment ago; after the switch his session works in a
    // company that has none stored.
    EXPECT_EQ(server->admin().obterSenhaSmtp(adminClient), QString());
}

// The announcer's temperature settings are written under the module's right (5), the weather
// service's key among them; the key (a secret) goes to the announcer module's sessions, which
// read the temperature with it, and to no other session without that right.
TEST_F(ProvidersTest, TemperatureSettingsAreTheAnnouncersAndTheKeyGoesToItsSessions)
{
    // Lia holds the announcer's right and rui the commercial one. Both work in the same company,
    // so the right and the module are what sets them apart.
    makeUser(QStringLiteral("lia"), QStringLiteral("l1a!"), companyId, {5});
    const QString lia = loginAs(QStringLiteral("lia"), QStringLiteral("l1a!"), 5);
    server->admin().trocarEmpresa(lia, companyId);
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    // Takes the secret flag as an argument because the test mixes plain settings with a key. No
    // user is given, so each row is a shared one.
    const auto write = [&](const QString &client, const char *nome, const QString &empresa, const char *valor,
                           const char *secreto) {
        return apply(client,
                     {entry(QStringLiteral("dspParam"),
                            {insert(defs, {{QStringLiteral("NOME"), TVariant(QString::fromLatin1(nome))},
                                           {QStringLiteral("EMPRESA_ID"), TVariant(empresa)},
                                           {QStringLiteral("VALOR"), TVariant(QString::fromLatin1(valor))},
                                           {QStringLiteral("SECRETO"), TVariant(QString::fromLatin1(secreto))}})})})[0]
            .errorCount;
    };
    const QString none;
    // The refused insert comes first and the same row is then accepted from lia, which shows that
    // the refusal was about who wrote it and not about the values.
    EXPECT_EQ(write(rui, "URLTemperatura", companyId, "http://10.0.0.9/status.xml", "0"), 1);
    EXPECT_EQ(write(lia, "URLTemperatura", companyId, "http://10.0.0.9/status.xml", "0"), 0);
    EXPECT_EQ(write(lia, "TemperaturaProvider", companyId, "{6BA7CEAA-4E1D-40AB-9D64-8EB33EBF8529}", "0"), 0);
    EXPECT_EQ(write(rui, "OpenWeatherAPIKey", none, "0123456789abcdef0123456789abcdef", "1"), 1);
    // A global row: it belongs to no company, and lia's right still covers it because the setting
    // is part of her module's dialog.
    EXPECT_EQ(write(lia, "OpenWeatherAPIKey", none, "0123456789abcdef0123456789abcdef", "1"), 0);
    // As in the test above, a missing row gives a marker text and a withheld secret gives null.
    const auto valueFor = [&](const QString &client) {
        const TColumnStore rows = read(client, QStringLiteral("dspParam"));
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
            if (rows.value(0, r).toString() == u"OpenWeatherAPIKey")
                return rows.value(3, r);
        return TVariant(QStringLiteral("(no row)"));
    };
    EXPECT_EQ(valueFor(lia).toString(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(valueFor(rui).isNull()) << "a commercial session has no use for the key";
    // Looks for the first half of the key, so a stored text that left even that part readable
    // would fail.
    EXPECT_EQ(TSqlQuery::scalar(server->database(),
                                QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'OpenWeatherAPIKey'"))
                  .toString()
                  .contains(QStringLiteral("0123456789abcdef")),
              false)
        << "sealed at rest";
}

// The provider limits rows by the companies the user may see: ana gets one link, the administrator
// both.
TEST_F(ProvidersTest, BillingLinksStayWithinTheUsersCompanies)
{
    // One link for each company, pointing to itself, so the two rows differ just in whose they
    // are.
    for (const QString &empresa : {companyId, other})
        TSqlQuery::exec(
            server->database(),
            QStringLiteral("INSERT INTO EMPRESA_FATURAMENTO (EMPRESA_ID, EMPRESA_DISPONIVEL_ID, CATEGORIA_ID)"
                           " VALUES (?, ?, ?)"),
            {empresa, empresa, Guid::create()});
    const TColumnStore rows = read(ana, QStringLiteral("dspEmpresaFaturamento"));
    ASSERT_EQ(rows.rowCount(), 1u);
    // Trimmed in case the key column is padded. The position is looked up by name, so a new column
    // in the provider does not break the test.
    EXPECT_EQ(rows.value(rows.indexOf(QStringLiteral("EMPRESA_ID")), 0).toString().trimmed(), companyId);
    EXPECT_EQ(read(adminClient, QStringLiteral("dspEmpresaFaturamento")).rowCount(), 2u);
}

// The value a row hook sees as written: a delete passes no row, an update leaves unwritten
// columns unassigned, an insert has no old row.
TEST(ProviderDeclTest, FinalValueTakesTheWrittenValueElseTheStoredOne)
{
    using ProviderDecl::finalText;
    using ProviderDecl::finalValue;
    // A default-constructed value is unassigned, which means "not written" and is not the same as
    // null.
    const TVariant unassigned;
    // The blanks around the texts are deliberate: finalText() trims, so " antes " is expected back
    // as "antes".
    const std::vector<TVariant> stored{TVariant(QStringLiteral(" antes ")), TVariant(QStringLiteral("x"))};
    const std::vector<TVariant> update{unassigned, TVariant(QStringLiteral(" novo "))};
    const std::vector<TVariant> insert{TVariant(QStringLiteral("a")), unassigned};
    // An empty row stands for one that does not exist: the new row of a delete or the old row of
    // an insert.
    const std::vector<TVariant> none;
    struct Case
    {
        const char *name;
        // References to the vectors above, not copies, so those vectors must outlive the table of
        // cases.
        const std::vector<TVariant> &row;
        const std::vector<TVariant> &old;
        int index;
        QString text;
        bool isUnassigned;
    };
    // In the first case update[0] is unassigned, so the stored " antes " is taken and trimmed; in
    // the second update[1] is set and wins over "x". An index of -1, the result of looking up a
    // column that is not there, gives an unassigned value and must not reach into the rows.
    const Case cases[] = {
        {"unwritten column keeps the stored value", update, stored, 0, QStringLiteral("antes"), false},
        {"written column takes the new value", update, stored, 1, QStringLiteral("novo"), false},
        {"insert takes the row as sent", insert, none, 1, QString(), true},
        {"delete reads the stored row", none, stored, 0, QStringLiteral("antes"), false},
        {"missing column", update, stored, -1, QString(), true},
        {"neither row", none, none, 0, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Checked next to the text, because an unassigned value and a blank one would both read as
        // an empty string.
        EXPECT_EQ(finalValue(c.row, c.old, c.index).isUnassigned(), c.isUnassigned);
        EXPECT_EQ(finalText(c.row, c.old, c.index), c.text);
    }
}

// A statement the database refuses reaches the client with the engine's reason only: reading,
// writing and reading back a written row, each over a column the database no longer has. The
// statement itself stays in the server's log.
TEST_F(ProvidersTest, DatabaseFaultsReachTheClientWithoutTheStatement)
{
    // Taken before the columns are renamed, because afterwards the read behind fields() fails.
    const TFieldDefs modelos = fields(QStringLiteral("dspModelo"));
    const TFieldDefs log = fields(QStringLiteral("dspLog"));
    // The provider still asks for DESCRICAO, so both reading and inserting a model now fail in the
    // database.
    TSqlQuery::exec(server->database(),
                    QStringLiteral("ALTER TABLE MODELOS RENAME COLUMN DESCRICAO TO DESCRICAO_ANTIGA"));
    // The log's rows are written to LOG; only their read-back joins the user's full name.
    TSqlQuery::exec(server->database(),
                    QStringLiteral("ALTER TABLE USUARIOS RENAME COLUMN NOMECOMPLETO TO NOME_ANTIGO"));
    // The field lists are read above: a read now fails as well.
    const auto entryOf = [](const QString &provider, const TFieldDefs &defs, const TDeltaChange &change) {
        // Stands in for entry(), which would read the provider again and throw now that the column
        // is gone.
        TDelta d;
        d.fields = defs;
        d.changes = {change};
        return TApplyEntry{provider, d.encode(), QCborValue()};
    };
    // Has to exist before the failing calls so that it records their log lines; clear() then drops
    // whatever was logged earlier.
    TLogCapture capture;
    TLogCapture::clear();
    // Stays empty if the read does not throw, and the loop below then reports it.
    QString lido;
    try {
        read(ana, QStringLiteral("dspModelo"));
    } catch (const EError &e) {
        lido = e.message();
    }
    // A read fails with an exception, whereas a write reports its fault inside the result, so this
    // message comes out of the reconcile packet.
    const QString gravado = errorOf(
        apply(ana, {entryOf(QStringLiteral("dspModelo"), modelos, insert(modelos, model(QStringLiteral("M"))))})[0],
        modelos);
    const TValues linha{{QStringLiteral("LOG_ID"), TVariant(Guid::create())},
                        {QStringLiteral("PESSOA_ID"), TVariant(anaId)},
                        {QStringLiteral("DATA_HORA"), TVariant(TDateTime::now())},
                        {QStringLiteral("LOG_ACAO"), TVariant(QStringLiteral("Teste"))},
                        {QStringLiteral("DESCRICAO"), TVariant(QStringLiteral("Uma linha"))}};
    // The insert into LOG can succeed; the fault arises when the server reads the new row back to
    // return it, and it must count as an error of that row.
    const QString relido = errorOf(apply(ana, {entryOf(QStringLiteral("dspLog"), log, insert(log, linha))})[0], log);
    const struct
    {
        const char *name;
        QString fault;
    } cases[] = {{"read", lido}, {"write", gravado}, {"read back", relido}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this check an empty message would pass the word checks that follow.
        EXPECT_FALSE(c.fault.isEmpty());
        for (const char *word : {"SELECT", "INSERT", "FROM", "WHERE", "["})
            EXPECT_FALSE(c.fault.contains(QLatin1String(word), Qt::CaseInsensitive)) << c.fault.toStdString();
    }
    // Each pair of filters keeps the lines that hold both words, so a statement must appear in one
    // log line with its table or column. The three checks stand for the read, the write and the
    // read-back.
    const QStringList logged = TLogCapture::lines();
    EXPECT_FALSE(logged.filter(QStringLiteral("SELECT")).filter(QStringLiteral("MODELOS")).isEmpty())
        << logged.join(u'\n').toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("INSERT")).filter(QStringLiteral("MODELOS")).isEmpty())
        << logged.join(u'\n').toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("NOMECOMPLETO")).filter(QStringLiteral("SELECT")).isEmpty())
        << logged.join(u'\n').toStdString();
}

// InfoAudio's library login and InfoAudio 9's connection string are sealed secrets every session
// of the company reads (each audio player looks codes up with them); a commercial user may not
// change them.
TEST_F(ProvidersTest, InfoAudioLibraryLoginsGoToEverySessionOfTheCompany)
{
    // He can read the company's logins but has no right that would let him set them.
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"), 2);
    server->admin().trocarEmpresa(rui, companyId);
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    // Stores a company row flagged as secret and returns the number of errors.
    const auto gravar = [&](const QString &client, const char *nome, const char *valor) {
        return apply(client, {entry(QStringLiteral("dspParam"),
                                    {insert(defs, {{QStringLiteral("NOME"), TVariant(QString::fromLatin1(nome))},
                                                   {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                                   {QStringLiteral("VALOR"), TVariant(QString::fromLatin1(valor))},
                                                   {QStringLiteral("SECRETO"), TVariant(QStringLiteral("1"))}})})})[0]
            .errorCount;
    };
    // Tried before the row exists, so the refusal can't come from a duplicate key.
    EXPECT_EQ(gravar(rui, "InfoAudioSenha", "outra"), 1);
    ASSERT_EQ(gravar(adminClient, "InfoAudioSenha", "s3nh4-ia"), 0);
    ASSERT_EQ(gravar(adminClient, "InfoAudio9Banco", "Data Source=SRV;Password=x"), 0);
    const TColumnStore rows = read(rui, QStringLiteral("dspParam"));
    QStringList vistos;
    // Name and value are joined into one text, so a single contains() proves that the row came and
    // that its secret was readable.
    for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
        vistos << rows.value(0, r).toString() + u'=' + rows.value(3, r).toString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("InfoAudioSenha=s3nh4-ia"))) << vistos.join(u' ').toStdString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("InfoAudio9Banco=Data Source=SRV;Password=x")));
}

// The company's NFCom certificate password is a sealed secret: a finance user who prints the
// company's invoices (right 81) signs with it, a user without that right does not see it.
TEST_F(ProvidersTest, TheInvoiceCertificatePasswordGoesToTheInvoicesUsers)
{
    // Nina has the finance right and the invoice right 81, rui the commercial one; all else about
    // them is the same.
    makeUser(QStringLiteral("nina"), QStringLiteral("n1na!"), companyId, {7, 81});
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    const QString nina = loginAs(QStringLiteral("nina"), QStringLiteral("n1na!"), 7);
    const QString rui = loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"), 2);
    server->admin().trocarEmpresa(nina, companyId);
    server->admin().trocarEmpresa(rui, companyId);
    const TFieldDefs defs = fields(QStringLiteral("dspParam"));
    ASSERT_EQ(apply(adminClient,
                    {entry(QStringLiteral("dspParam"),
                           {insert(defs, {{QStringLiteral("NOME"), TVariant(QStringLiteral("NFCOM_CERTIFICADO_SENHA"))},
                                          {QStringLiteral("EMPRESA_ID"), TVariant(companyId)},
                                          {QStringLiteral("VALOR"), TVariant(QStringLiteral("s3nh@-pfx"))},
                                          {QStringLiteral("SECRETO"), TVariant(QStringLiteral("1"))}})})})[0]
                  .errorCount,
              0);
    // Gives the value as this client sees it: clear text, null when withheld, or the marker text
    // when the row was not sent.
    const auto valor = [&](const QString &client) {
        const TColumnStore rows = read(client, QStringLiteral("dspParam"));
        for (std::uint32_t r = 0; r < rows.rowCount(); ++r)
            if (rows.value(0, r).toString() == QStringLiteral("NFCOM_CERTIFICADO_SENHA"))
                return rows.value(3, r);
        return TVariant(QStringLiteral("(no row)"));
    };
    EXPECT_EQ(valor(nina).toString(), QStringLiteral("s3nh@-pfx"));
    // Null and not the marker: rui receives the row without its password.
    EXPECT_TRUE(valor(rui).isNull());
    // Stored enciphered.
    EXPECT_NE(TSqlQuery::scalar(server->database(),
                                QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'NFCOM_CERTIFICADO_SENHA'"))
                  .toString(),
              QStringLiteral("s3nh@-pfx"));
}
