// Saving through data modules against the in-process orbenta-server: master and details in one
// ApplyDeltas, every refusal of the database reaching the user as its message with the pending
// changes kept, a connection dropped while the server commits, and the settings of every scope
// through the server table.

#include "ServerRoadFixture.h"

#include "core/AppRegistry.h"
#include "core/CoreSettings.h"
#include "core/DataModuleManager.h"
#include "core/DataSetParams.h"
#include "core/DmLogClient.h"
#include "core/ParamManager.h"
#include "core/RemoteDataSetProvider.h"

#include "base/Exceptions.h"

namespace {

class ServerRoad : public ServerRoadFixture
{
protected:
    // Saves the module and returns the message of the EValidationError it raised.
    static QString saveError(TEmpresaDM &dm)
    {
        // The first matching clause wins, so EValidationError has to come before EError. The
        // marked texts can't be taken for a user message, so a save that succeeds or fails with
        // another type of error also fails the comparison.
        try {
            dm.ApplyUpdates(0);
        } catch (const EValidationError &e) {
            return e.message();
        } catch (const EError &e) {
            return QStringLiteral("<EError> ") + e.message();
        }
        return QStringLiteral("<no error>");
    }

    // Counts the models of all companies straight from the database, so the number owes nothing to
    // what the client holds in memory.
    int modelos() { return scalar(QStringLiteral("SELECT COUNT(*) FROM MODELOS")).toInt(); }
};

} // namespace

TEST_F(ServerRoad, MasterAndTwoChangedDetailsAreOneApplyDeltas)
{
    TEmpresaDM dm;
    openEmpresa(dm);
    dm.cdsEmpresa->Edit();
    dm.cdsEmpresa->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Rádio Nova"));
    dm.cdsEmpresa->Post();
    addModelo(dm, QStringLiteral("Manhã"));
    // The row's key has three fields, NOME, EMPRESA_ID and USUARIO_ID. The last is left unset, as
    // the value belongs to the company and not to one user.
    dm.cdsParam->Append();
    dm.cdsParam->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("PlayerID"));
    dm.cdsParam->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(companyId);
    dm.cdsParam->FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("3"));
    dm.cdsParam->Post();

    EXPECT_EQ(dm.ApplyUpdates(0), 0);

    // Three records in three data sets, and still one call. The watch sits in front of the real
    // service, so it counts what reached the server and not what the client meant to send.
    EXPECT_EQ(watch->applyCalls, 1);
    EXPECT_EQ(dm.Pendentes(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM EMPRESAS")).toString(), QStringLiteral("Rádio Nova"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRICAO FROM MODELOS WHERE EMPRESA_ID = ?"), {companyId}).toString(),
              QStringLiteral("Manhã"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'PlayerID' AND EMPRESA_ID = ?"), {companyId})
            .toString(),
        QStringLiteral("3"));

    // Nothing changed: no call at all.
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(watch->applyCalls, 1);
}

// Each refusal of the database, as the user reads it; nothing is stored and nothing is lost.
struct Refusal
{
    const char *name;
    // Leaves changes pending in the module and must not save them, because the test counts them
    // afterwards and does the save itself. It gets the fixture as well, for its helpers and for
    // direct access to the database.
    std::function<void(ServerRoadFixture &, TEmpresaDM &)> arrange;
    QString expected; // the whole message, or its start when `prefix`
    // For a message that ends in the database's own words, of which only the start is fixed here.
    bool prefix;
    // Checked before the save, so a row whose arrangement does not produce the changes it is meant
    // to stops the test there, instead of passing for the wrong reason.
    int pending; // changes waiting in the module
};

// ServerRoad already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ServerRefusal : public ServerRoad, public ::testing::WithParamInterface<Refusal>
{};

TEST_P(ServerRefusal, ReachesTheUserAsItsMessageWithTheChangesKept)
{
    // A model already stored.
    {
        // Saved through a module of its own that is gone before the one under test opens. The
        // stored "Manhã" is the duplicate for the two unique key rows and the related record that
        // blocks the company's deletion.
        TEmpresaDM seed;
        openEmpresa(seed);
        addModelo(seed, QStringLiteral("Manhã"));
        ASSERT_EQ(seed.ApplyUpdates(0), 0);
    }
    // Taken after the seed was saved, so it is 1 here. A refused save must leave it there, also
    // for the row that tries to add a valid rename in the same call.
    const int stored = modelos();

    TEmpresaDM dm;
    openEmpresa(dm);
    // Runs after the module has read its data. The row about another user depends on this order:
    // its direct UPDATE must come later than the client's read to make that read out of date.
    GetParam().arrange(*this, dm);
    const int pending = dm.Pendentes();
    ASSERT_EQ(pending, GetParam().pending);
    // The seed has already made a call, so the check below compares with this number and not with
    // zero.
    const int calls = watch->applyCalls;
    // Read after the arrangement, which may itself change the stored name. In the row about
    // another user the name that has to survive is "Mudou", not the one the client read.
    const QString nomeNoServidor = scalar(QStringLiteral("SELECT NOME FROM EMPRESAS")).toString();

    const QString shown = saveError(dm);
    if (GetParam().prefix)
        EXPECT_TRUE(shown.startsWith(GetParam().expected)) << shown.toStdString();
    else
        EXPECT_EQ(shown, GetParam().expected);
    // Exactly one more call: unlike a dropped connection, a refusal by the server is not repeated.
    EXPECT_EQ(watch->applyCalls, calls + 1);
    EXPECT_EQ(dm.Pendentes(), pending);
    // All or nothing: neither the refused record nor the others of the call were stored.
    EXPECT_EQ(modelos(), stored);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM EMPRESAS")).toString(), nomeNoServidor);
}

namespace {

// Works on the current record, so the company must have been located first, as openEmpresa does.
// The new name stays pending until the module is saved.
void renameEmpresa(TEmpresaDM &dm, const QString &nome)
{
    dm.cdsEmpresa->Edit();
    dm.cdsEmpresa->FieldByName(QStringLiteral("NOME")).SetAsString(nome);
    dm.cdsEmpresa->Post();
}

const Refusal refusals[] = {
    {"ChaveUnicaRegistrada",
     [](ServerRoadFixture &t, TEmpresaDM &dm) {
         // The field is registered with the message so that its value completes the text: "Já
         // existe um modelo com a descrição " and "Manhã" make the sentence expected below.
         TField &descricao = dm.cdsModelo->FieldByName(QStringLiteral("DESCRICAO"));
         dm.cdsModelo->AddErrorMessage(QStringLiteral("UNQ_MODELOS_DESCRICAO"),
                                       QStringLiteral("Já existe um modelo com a descrição "), &descricao);
         renameEmpresa(dm, QStringLiteral("Outra")); // travels in the same call and is not stored
         t.addModelo(dm, QStringLiteral("Manhã"));
     },
     QStringLiteral("Já existe um modelo com a descrição Manhã"), false, 2},
    {"ChaveUnicaSemMensagem", [](ServerRoadFixture &t, TEmpresaDM &dm) { t.addModelo(dm, QStringLiteral("Manhã")); },
     QStringLiteral("Cadastro duplicado não permitido: Violation of UNIQUE KEY constraint 'UNQ_MODELOS_DESCRICAO'"),
     true, 1},
    {"ChaveEstrangeiraAoExcluir",
     [](ServerRoadFixture &, TEmpresaDM &dm) {
         // Detaching the detail leaves the delete as the only pending change. The seeded model
         // still points to the company on the server, so the foreign key refuses it.
         dm.cdsEmpresa->RemoveDetail(*dm.cdsModelo); // the company goes, its models stay
         dm.cdsEmpresa->Delete();
     },
     QStringLiteral(
         "Desculpe, não é possível excluir este item. \r\nExistem registros relacionados em outras partes do "
         "sistema."),
     false, 1},
    {"AlteradoPorOutroUsuario",
     [](ServerRoadFixture &t, TEmpresaDM &dm) {
         // Another session renames the company after this one read it.
         TSqlQuery::exec(t.server->database(), QStringLiteral("UPDATE EMPRESAS SET NOME = 'Mudou' WHERE CODIGO = ?"),
                         {t.companyId});
         // The save is matched against the name this module read, but the row now holds "Mudou",
         // so it is reported as changed by another user.
         renameEmpresa(dm, QStringLiteral("Minha"));
     },
     QStringLiteral("Não foi possível gravar suas alterações.\r\n\r\nOs dados foram modificados por outro usuário "
                    "enquanto você estava visualizando."),
     false, 1},
    {"ValidacaoDoServidor",
     [](ServerRoadFixture &t, TEmpresaDM &dm) {
         // The client's Post accepts the missing description, as this data set does not mark the
         // field as required; the refusal comes from the server at the save.
         dm.cdsModelo->Append();
         dm.cdsModelo->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(t.companyId);
         dm.cdsModelo->Post(); // without DESCRICAO
     },
     // in the client's own words for the field (its label; this data set gives it none)
     QStringLiteral("\"DESCRICAO\" é obrigatório."), false, 1},
};

} // namespace

// The row names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Refusals, ServerRefusal, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal> &row) { return std::string(row.param.name); });

TEST_F(ServerRoad, ErrorOnOneDetailKeepsTheOtherChangesAndASecondSaveStoresThem)
{
    TEmpresaDM dm;
    openEmpresa(dm);
    renameEmpresa(dm, QStringLiteral("Rádio Nova"));
    addModelo(dm, QStringLiteral("Tarde"));
    // The third change, a model without a description, is the one the server refuses. The rename
    // and "Tarde" are valid but travel in the same call, so they are held back with it.
    dm.cdsModelo->Append();
    dm.cdsModelo->FieldByName(QStringLiteral("EMPRESA_ID")).SetAsString(companyId);
    dm.cdsModelo->Post();
    EXPECT_THROW(dm.ApplyUpdates(0), EValidationError);
    EXPECT_EQ(dm.Pendentes(), 3);

    // The user fills the missing description and saves again.
    ASSERT_TRUE(dm.cdsModelo->Locate(QStringLiteral("DESCRICAO"), TVariant::null()));
    // The row is still a pending insert, so the correction goes into that same insert. The second
    // save therefore stores two models, "Tarde" and "Noite", and the rename.
    dm.cdsModelo->Edit();
    dm.cdsModelo->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Noite"));
    dm.cdsModelo->Post();
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    EXPECT_EQ(dm.Pendentes(), 0);
    EXPECT_EQ(modelos(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOME FROM EMPRESAS")).toString(), QStringLiteral("Rádio Nova"));
}

TEST_F(ServerRoad, DroppedConnectionDuringTheSaveStoresTheChangesOnce)
{
    TEmpresaDM dm;
    openEmpresa(dm);
    renameEmpresa(dm, QStringLiteral("Rádio Nova"));
    addModelo(dm, QStringLiteral("Manhã"));
    addModelo(dm, QStringLiteral("Tarde"));
    watch->drops = 1; // the server commits, then the answer is lost

    EXPECT_EQ(dm.ApplyUpdates(0), 0);

    // The first call was committed before the channel was closed, the second is its repeat. Two
    // models in the table, and not four, show that the repeat was answered without being applied.
    EXPECT_EQ(watch->applyCalls, 2);
    EXPECT_EQ(core->Provider().LastAttempts(), 2);
    EXPECT_EQ(modelos(), 2);
    EXPECT_EQ(dm.Pendentes(), 0);
    // The drop closed the client's channel, so the repeat needed a new connection. The login
    // handler set in the fixture rejoins the session on it, without which the server would not
    // know the caller.
    EXPECT_TRUE(channel.isConnected());

    // The next save is a new request, applied as such.
    addModelo(dm, QStringLiteral("Noite"));
    EXPECT_EQ(dm.ApplyUpdates(0), 0);
    // Three, since a new save must not be taken for a repeat of the one before.
    EXPECT_EQ(modelos(), 3);
}

TEST_F(ServerRoad, LogModuleWritesItsRowAsTheSessionUser)
{
    // Made by class, as any unit makes the program's log module.
    auto *log = qobject_cast<TDmLogClient *>(
        CriarDataModule(*TAppRegistry::Instance().GetClass(TDmLogClient::staticMetaObject), nullptr));
    ASSERT_TRUE(log);
    // The module was created with no owner, so this pointer is what deletes it. It takes over only
    // after the check that the registered class really is a TDmLogClient.
    std::unique_ptr<TDmLogClient> owned(log);
    // The module asks for the user through this function; the id it returns is the one expected in
    // PESSOA_ID below.
    log->UsuarioAtual = [this] { return adminId; };
    // The -1 stands for no number of days and reaches the table as NULL, as the last check shows.
    log->InserirLog(Guid::create(), QStringLiteral("Contrato 12 cancelado"), -1);
    EXPECT_EQ(log->ApplyUpdates(0), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRICAO FROM LOG WHERE PESSOA_ID = ?"), {adminId}).toString(),
              QStringLiteral("Contrato 12 cancelado"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT DIAS_PARA_EXCLUSAO FROM LOG")).isNull());
}

// Settings of the three persistence scopes and the four system scopes, written by one manager
// and read back by a fresh one from the server (and from the local file and the keyring).
TEST_F(ServerRoad, SettingsInEveryScopeWithTheUserOverride)
{
    QTemporaryDir home;
    // Shared by both managers, like the home folder. With the server they are the only ways for a
    // value to get from the first manager to the second.
    auto keyring = std::make_shared<TMemorySecrets>();
    // Prepares both managers in the same way, so a difference in what they return comes from where
    // a value is kept and not from how it was registered.
    auto registrar = [&](TParamManager &m) {
        m.SetAppDataRoot(home.path(), QStringLiteral("orbenta"));
        m.SetSecretStore(keyring);
        m.SetUserID(adminId);
        m.SetCompanyID(companyId);
        m.RegisterParam(QStringLiteral("PlayerID"), QString(), ssGlobal, psRemote);
        m.RegisterParam(QStringLiteral("SMTP_HOST"), QString(), ssCompany, psRemote);
        m.RegisterParam(QStringLiteral("SMTP_HOST_USUARIO"), QString(), ssUserCompany, psRemote);
        m.RegisterParam(QStringLiteral("EmpresaInicial"), QString(), ssUser, psRemote);
        // The only one of these registered with encryption on; the end of the test looks at how
        // its row is stored.
        m.RegisterParam(QStringLiteral("SMTP_SENHA_USUARIO"), QString(), ssUserCompany, psRemote, peEncryptionOn);
        m.RegisterParam(QStringLiteral("LembrarUsuario"), QString(), ssUser, psLocal);
        m.RegisterParam(QStringLiteral("EmpresaID"), QString(), ssGlobal, psSession);
        TCoreServices::RegistrarClasses(m);
    };
    {
        // Lives in its own block, so that it is destroyed before the second manager is made and
        // nothing can be read from its memory.
        TParamManager m;
        registrar(m);
        m.SetParamValue(QStringLiteral("PlayerID"), QStringLiteral("2"));
        m.SetParamValue(QStringLiteral("SMTP_HOST"), QStringLiteral("smtp.radio"));
        // The user has no value of his own yet, so the company's is returned.
        EXPECT_EQ(m.GetUserOrCompanyValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.radio"));
        m.SetParamValue(QStringLiteral("SMTP_HOST_USUARIO"), QStringLiteral("smtp.meu"));
        // The user's value is kept under the same name with _USUARIO added. Once it is set, it
        // wins over the company's "smtp.radio" for the same question.
        EXPECT_EQ(m.GetUserOrCompanyValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.meu"));
        m.SetParamValue(QStringLiteral("EmpresaInicial"), companyId);
        m.SetParamValue(QStringLiteral("SMTP_SENHA_USUARIO"), QStringLiteral("s3gredo-smtp"));
        m.SetParamValue(QStringLiteral("LembrarUsuario"), QStringLiteral("admin"));
        m.SetParamValue(QStringLiteral("EmpresaID"), companyId);
        // Shows that the session value was really set, so its absence in the second manager means
        // that it was not kept.
        EXPECT_EQ(m.GetParamValue(QStringLiteral("EmpresaID")).toString(), companyId);
    }

    TParamManager m;
    registrar(m);
    EXPECT_EQ(m.GetParamValue(QStringLiteral("PlayerID")).toString(), QStringLiteral("2"));
    // A plain read of SMTP_HOST still gives the company's value; the user's override counts only
    // in GetUserOrCompanyValue, checked next.
    EXPECT_EQ(m.GetParamValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.radio"));
    EXPECT_EQ(m.GetUserOrCompanyValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.meu"));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("EmpresaInicial")).toString(), companyId);
    EXPECT_EQ(m.GetParamValue(QStringLiteral("SMTP_SENHA_USUARIO")).toString(), QStringLiteral("s3gredo-smtp"));
    EXPECT_EQ(m.GetParamValue(QStringLiteral("LembrarUsuario")).toString(), QStringLiteral("admin"));
    EXPECT_TRUE(m.GetParamValue(QStringLiteral("EmpresaID")).toString().isEmpty()); // the session's memory only

    // Another company has none of the company's values; another user none of the user's.
    m.SetCompanyID(Guid::create());
    EXPECT_TRUE(m.GetParamValue(QStringLiteral("SMTP_HOST")).toString().isEmpty());
    // A global value does not depend on the company, so it is still found after the change.
    EXPECT_EQ(m.GetParamValue(QStringLiteral("PlayerID")).toString(), QStringLiteral("2"));
    m.SetUserID(Guid::create());
    EXPECT_TRUE(m.GetParamValue(QStringLiteral("EmpresaInicial")).toString().isEmpty());

    // The secret is kept enciphered by the server, never as its text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SECRETO FROM PARAMETROS WHERE NOME = 'SMTP_SENHA_USUARIO'")).toString(),
              u"1");
    const QString stored =
        scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'SMTP_SENHA_USUARIO'")).toString();
    // An empty value would pass the check after this one, so it is ruled out first.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3gredo"))) << stored.toStdString();
}

// The listener web service's key, as the client core registers it, reaches the server sealed.
TEST_F(ServerRoad, ListenerServiceKeyIsStoredSealed)
{
    QTemporaryDir home;
    TParamManager m;
    m.SetAppDataRoot(home.path(), QStringLiteral("orbenta"));
    m.SetSecretStore(std::make_shared<TMemorySecrets>());
    m.SetUserID(adminId);
    m.SetCompanyID(companyId);
    // The test registers no setting itself, so whether the key is sealed depends on this
    // registration alone.
    RegisterCoreSettings(m);
    TCoreServices::RegistrarClasses(m);
    m.SetParamValue(QStringLiteral("PalistoAPIKey"), QStringLiteral("chave-palisto-9f2"));
    // Saved beside the key for comparison: the address must be readable in the table, the key must
    // not.
    m.SetParamValue(QStringLiteral("PalistoAPIURL"), QStringLiteral("https://palisto.example"));

    EXPECT_EQ(scalar(QStringLiteral("SELECT SECRETO FROM PARAMETROS WHERE NOME = 'PalistoAPIKey'")).toString(), u"1");
    const QString stored =
        scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'PalistoAPIKey'")).toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("palisto-9f2"))) << stored.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE NOME = 'PalistoAPIURL'")).toString(),
              QStringLiteral("https://palisto.example"));
    // Makes the manager read its values from the server again, so the check below covers the way
    // back: the sealed value arrives as the text that was set.
    m.Refresh();
    EXPECT_EQ(m.GetParamValue(QStringLiteral("PalistoAPIKey")).toString(), QStringLiteral("chave-palisto-9f2"));
}

TEST_F(ServerRoad, RefusedSettingIsUndoneAndLaterRefreshesStillWork)
{
    TParamManager m;
    m.SetUserID(adminId);
    m.SetCompanyID(companyId);
    m.RegisterParam(QStringLiteral("SMTP_HOST"), QString(), ssCompany, psRemote);
    m.RegisterParam(QStringLiteral("EmpresaInicial"), QString(), ssUser, psRemote);
    TCoreServices::RegistrarClasses(m);
    m.SetParamValue(QStringLiteral("SMTP_HOST"), QStringLiteral("smtp.radio"));
    // A row of another user: the server refuses it.
    m.SetUserID(QStringLiteral("{00000000-0000-0000-0000-0000000000FF}"));
    // The manager now names another user while the session on the server is still the
    // administrator's, so the server refuses the row. The error must reach the caller.
    EXPECT_THROW(m.SetParamValue(QStringLiteral("EmpresaInicial"), companyId), EError);
    // Back to the session's user, so that what follows is about the refused row and no longer
    // about the wrong user.
    m.SetUserID(adminId);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PARAMETROS WHERE NOME = 'EmpresaInicial'")).toInt(), 0);

    // Changed behind the manager's back: it can return "smtp.novo" only if Refresh really reads
    // the server again after the refused save.
    TSqlQuery::exec(server->database(),
                    QStringLiteral("UPDATE PARAMETROS SET VALOR = 'smtp.novo' WHERE NOME = 'SMTP_HOST'"));
    m.Refresh();
    EXPECT_EQ(m.GetParamValue(QStringLiteral("SMTP_HOST")).toString(), QStringLiteral("smtp.novo"));
}

// A setting another workstation changed is read after the server's change event, without a
// new login: the event of another client is refreshed on the refresher's tick.
TEST_F(ServerRoad, SettingChangedElsewhereIsReadAfterTheServersChangeEvent)
{
    // This is the fixture's own manager, the one given to the core services together with the
    // refresher. A manager made here would not hear of the event.
    params.RegisterParam(QStringLiteral("BloquearMaterialDuplicado"), true, ssGlobal, psRemote);
    params.SetParamValue(QStringLiteral("BloquearMaterialDuplicado"), true);
    ASSERT_TRUE(params.GetParamValue(QStringLiteral("BloquearMaterialDuplicado")).toBool());
    // Written directly to the table, so no event goes out by itself; the test raises it below.
    TSqlQuery::exec(server->database(),
                    QStringLiteral("UPDATE PARAMETROS SET VALOR = 'False' WHERE NOME = 'BloquearMaterialDuplicado'"));
    EXPECT_TRUE(params.GetParamValue(QStringLiteral("BloquearMaterialDuplicado")).toBool()) << "read once, until told";
    // The id belongs to no client here, so the event counts as another's. The refresh itself is
    // left to Tick, which the test calls by hand instead of waiting.
    refresher.RefreshDataTable(QStringLiteral("dspParam"), QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"));
    refresher.Tick();
    EXPECT_FALSE(params.GetParamValue(QStringLiteral("BloquearMaterialDuplicado")).toBool());
}

namespace {

// The log through a data set of its own: a field by origin, the others by "#FIELD#".
class TLogBuscaDM : public TCustomDM
{
public:
    TLogBuscaDM()
    {
        cdsLog = &AddDataSet(QStringLiteral("cdsLog"), QStringLiteral("dspLog"));
        cdsLog->AddField(QStringLiteral("LOG_ID"), TFieldType::ftFixedChar, 38).SetVisible(false);
        cdsLog->AddField(QStringLiteral("DATA_HORA"), TFieldType::ftTimeStamp);
        cdsLog->AddField(QStringLiteral("LOG_ACAO"), TFieldType::ftString, 30).SetOrigin(QStringLiteral("L.LOG_ACAO"));
        cdsLog->AddField(QStringLiteral("DESCRICAO"), TFieldType::ftMemo);
        cdsLog->AddField(QStringLiteral("DIAS_PARA_EXCLUSAO"), TFieldType::ftInteger).SetVisible(false);
        SetDataSet(cdsLog);
    }
    TQueryDataSet *cdsLog = nullptr;
};

struct BuilderCase
{
    // Also the name of the test, so letters and digits only.
    const char *name;
    std::function<void(TQueryDataSet &)> build;
    // Compared as a list, so the names must be written in the order sort gives: "Alteração",
    // "Exclusão", "Inclusão". The order in which the server returns the rows does not matter.
    QStringList found; // LOG_ACAO of the rows selected, sorted
};

class BuilderOnServer : public ServerRoad, public ::testing::WithParamInterface<BuilderCase>
{};

// Day before month, always in 2024. With no time given it is midnight, so at(29, 2) is 29/02/2024
// 00:00, which the conditions below use as a date alone.
TDateTime at(int day, int month, int hour = 0, int minute = 0)
{
    return TDateTime::compose(QDate(2024, month, day), QTime(hour, minute));
}

} // namespace

// Every shape of condition the client's WHERE builder writes is accepted by the server's
// grammar and selects the rows the user asked for.
TEST_P(BuilderOnServer, SelectsTheRowsAskedFor)
{
    // Each row has its own LOG_ACAO, by which the results are told apart. Changing a date, a
    // description or a number of days here can change the expected rows of several cases.
    const struct
    {
        TDateTime when;
        const char *acao;
        const char *descricao;
        // An empty QVariant is stored as NULL, which makes "Alteração" the one row that IsNull
        // finds and the number lists leave out.
        QVariant dias;
    } rows[] = {{at(28, 2, 9), "Inclusão", "Contrato 12 cancelado", 30},
                {at(29, 2, 10, 30), "Alteração", "Desconto de 50% no contrato", QVariant()},
                {at(1, 3), "Exclusão", "Cliente Ação removido", 5}};
    for (const auto &r : rows)
        TSqlQuery::exec(
            server->database(),
            QStringLiteral("INSERT INTO LOG (LOG_ID, PESSOA_ID, DATA_HORA, LOG_ACAO, DESCRICAO, DIAS_PARA_EXCLUSAO)"
                           " VALUES (?, ?, ?, ?, ?, ?)"),
            {Guid::create(), adminId, r.when.toDateTime(), QString::fromUtf8(r.acao), QString::fromUtf8(r.descricao),
             r.dias});

    TLogBuscaDM dm;
    TQueryDataSet &ds = *dm.cdsLog;
    // The conditions have to be in place before Open, which sends their text to the server.
    GetParam().build(ds);
    ASSERT_NO_THROW(ds.Open()) << ds.Where().toStdString();
    QStringList found;
    for (ds.First(); !ds.Eof(); ds.Next())
        found << ds.FieldByName(QStringLiteral("LOG_ACAO")).AsString();
    // Puts the names into the order in which the cases list them.
    found.sort();
    EXPECT_EQ(found, GetParam().found) << ds.Where().toStdString();
}

// A date at midnight stands for its whole day: WholeDay asks for 29/02 and finds the row of 10:30,
// and NotOnThatDay leaves that row out. With a time the comparison is exact: after 29/02 10:00
// come the row of 10:30 and that of 01/03, but not that of 28/02.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuilderOnServer,
    ::testing::Values(
        BuilderCase{"Equal",
                    [](TQueryDataSet &d) {
                        d.AddCondition(QStringLiteral("LOG_ACAO"), qcEqual, TVariant(QStringLiteral("Inclusão")));
                    },
                    {"Inclusão"}},
        BuilderCase{"WordsInAnyCase",
                    [](TQueryDataSet &d) {
                        // The words are searched one by one, in any order: "Contrato 12 cancelado"
                        // holds both, though the other way round and in other capitals.
                        d.AddCondition(QStringLiteral("DESCRICAO"), qcContaining,
                                       TVariant(QStringLiteral("CANCELADO contrato")));
                    },
                    {"Inclusão"}},
        BuilderCase{"WithoutAccents",
                    [](TQueryDataSet &d) {
                        // Matches "Ação" in "Cliente Ação removido", so accents and capitals are
                        // both ignored.
                        d.AddCondition(QStringLiteral("DESCRICAO"), qcContaining, TVariant(QStringLiteral("acao")));
                    },
                    {"Exclusão"}},
        BuilderCase{"WildcardTypedByTheUser",
                    [](TQueryDataSet &d) {
                        // The percent sign has a meaning of its own in a LIKE pattern. Typed by
                        // the user it must neither break the request nor hide "Desconto de 50% no
                        // contrato".
                        d.AddCondition(QStringLiteral("DESCRICAO"), qcContaining, TVariant(QStringLiteral("50%")));
                    },
                    {"Alteração"}},
        BuilderCase{"Phrase",
                    [](TQueryDataSet &d) {
                        // The quotes keep the words together as one phrase, which stands in that
                        // form only in "Contrato 12 cancelado".
                        d.AddCondition(QStringLiteral("DESCRICAO"), qcContaining,
                                       TVariant(QStringLiteral("\"12 cancelado\"")));
                    },
                    {"Inclusão"}},
        BuilderCase{"LeadingEquals",
                    [](TQueryDataSet &d) {
                        // The leading = asks for the whole value and is not part of the searched
                        // text; no LOG_ACAO contains that sign, so taken literally it would find
                        // nothing.
                        d.AddCondition(QStringLiteral("LOG_ACAO"), qcContaining, TVariant(QStringLiteral("=Exclusão")));
                    },
                    {"Exclusão"}},
        BuilderCase{"WholeDay",
                    [](TQueryDataSet &d) { d.AddCondition(QStringLiteral("DATA_HORA"), qcEqual, TVariant(at(29, 2))); },
                    {"Alteração"}},
        BuilderCase{
            "NotOnThatDay",
            [](TQueryDataSet &d) { d.AddCondition(QStringLiteral("DATA_HORA"), qcNotEqual, TVariant(at(29, 2))); },
            {"Exclusão", "Inclusão"}},
        BuilderCase{"DaysBetween",
                    [](TQueryDataSet &d) {
                        // The upper limit takes in its whole day: the row of 29/02 at 10:30 is
                        // found although the limit given is midnight.
                        d.AddCondition(QStringLiteral("DATA_HORA"), qcBetween,
                                       std::vector<TVariant>{TVariant(at(28, 2)), TVariant(at(29, 2))});
                    },
                    {"Alteração", "Inclusão"}},
        BuilderCase{
            "AfterADateAndTime",
            [](TQueryDataSet &d) { d.AddCondition(QStringLiteral("DATA_HORA"), qcMajor, TVariant(at(29, 2, 10))); },
            {"Alteração", "Exclusão"}},
        BuilderCase{"IsNull",
                    [](TQueryDataSet &d) { d.AddCondition(QStringLiteral("DIAS_PARA_EXCLUSAO"), qcIsNull); },
                    {"Alteração"}},
        BuilderCase{"InNumbers",
                    [](TQueryDataSet &d) {
                        // One text with two numbers, split at the comma; the space after it does
                        // no harm. The row with NULL is in no list.
                        d.AddCondition(QStringLiteral("DIAS_PARA_EXCLUSAO"), qcIn, TVariant(QStringLiteral("5, 30")));
                    },
                    {"Exclusão", "Inclusão"}},
        BuilderCase{"InListOfThreeGroups",
                    [](TQueryDataSet &d) {
                        QStringList values;
                        // The multiples of 5 from 5 to 20000. The two stored numbers are among the
                        // first six, 5 for i = 1 and 30 for i = 6; the rest only make the list
                        // long.
                        for (int i = 1; i <= 4000; ++i)
                            values << QString::number(i * 5);
                        d.AddCondition(d.FieldByName(QStringLiteral("DIAS_PARA_EXCLUSAO")), values);
                    },
                    {"Exclusão", "Inclusão"}},
        BuilderCase{"OrGroupAndAnd",
                    [](TQueryDataSet &d) {
                        // All three descriptions contain an "o", so this condition alone would let
                        // every row through and the group has to do the choosing.
                        d.AddCondition(QStringLiteral("DESCRICAO"), qcContaining, TVariant(QStringLiteral("o")));
                        // Opened while DefaultOperator is still qoAND, so the group is joined to
                        // the condition before it by AND. Joined by OR, "Alteração" would be found
                        // as well.
                        d.StartGroupConditions();
                        d.DefaultOperator = qoOR;
                        d.AddCondition(QStringLiteral("LOG_ACAO"), qcEqual, TVariant(QStringLiteral("Inclusão")));
                        d.AddCondition(QStringLiteral("DIAS_PARA_EXCLUSAO"), qcEqual, TVariant(5));
                        d.EndGroupConditions();
                        // The operator stays set on the data set until changed, so it is put back
                        // for conditions added after the group.
                        d.DefaultOperator = qoAND;
                    },
                    {"Exclusão", "Inclusão"}},
        BuilderCase{"AllFields",
                    [](TQueryDataSet &d) { d.AddConditionForAllFields(QStringLiteral("removido")); },
                    {"Exclusão"}}),
    [](const ::testing::TestParamInfo<BuilderCase> &row) { return std::string(row.param.name); });
