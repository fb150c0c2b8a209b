// The session's data over the real connection to the in-process server: the companies and users
// modules, the settings table through "dspParam", the link worker threads take, the connection
// error hook, and the customer-messaging registration at a company switch.

#include "core/AppRegistry.h"
#include "core/ClientConnectionLink.h"
#include "core/CoreSettings.h"
#include "core/DataSetParams.h"
#include "core/DmEmpresa.h"
#include "core/DmROConnection.h"
#include "core/DmUsuario.h"
#include "core/IntercomRegistration.h"
#include "core/IntercomSessao.h"
#include "core/ModuloAtual.h"
#include "core/NevraClientConnection.h"
#include "core/NotificationService.h"
#include "core/TrabalhoForaDaJanela.h"

#include "data/SQLUtils.h"
#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcChannel.h"

#include "base/Exceptions.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QUuid>

namespace {

// Exercises the client's session code against a real server in the same process, reached over
// loopback TCP with a temporary database. SetUp prepares the process-wide parameter manager,
// writes the server's port to an ini file and logs in as the administrator; the tests then work
// through the company and user modules, separate parameter managers, the worker link or a second
// client. Changes travel by ApplyUpdates to the server and come back by a fresh read or by a
// change event, which needs the event loop to run. The global modules are released in TearDown,
// before the connection and the server go.
class SessionDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        // The installed object is shared by the whole process and SetUp runs before each test, so
        // the previous one is taken out first.
        TSQLUtils::Uninstall();
        TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>());
        TParamManager &global = GetParamManager();
        // The manager outlives the fixture, so each test points it at its own temporary directory
        // and an empty keyring.
        global.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
        global.SetSecretStore(std::make_shared<FakeKeyring>());
        // Settings are registered once per process; later tests find EmpresaID already there and
        // skip this.
        if (!global.HasParam(QStringLiteral("EmpresaID"))) {
            RegisterCoreSettings(global);
            RegisterSessionSettings(global);
        }
        // The lambda looks up the current remote server when it runs, not here, so it can be
        // installed before the login.
        global.SetRemoteBackendFactory(
            [] { return std::make_unique<TDataSetParams>(&TClientConnection::CurrentRemoteServer()); });
        global.SetCompanyID(QString());
        // The server listens on port 0, which lets the system pick a free port, so the file can
        // only be written once the server is up.
        const QString ini = dir.filePath(QStringLiteral("ClientConnection.ini"));
        writeIni(ini, QStringLiteral("127.0.0.1"), server.port());
        connection.CarregarConfiguracao(ini);
        ASSERT_TRUE(connection.TrySetNextHost());
        connection.Login(QStringLiteral("admin"), AdminPassword);
        // A store left open by an earlier test may hold rows from that test's server, so it is
        // read again from this one.
        if (global.RemoteStore().IsOpen())
            global.Refresh();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the modules are released while the
        // connection and the server still exist.
        GetParamManager().SetCompanyID(QString());
        LiberarDmEmpresa();
        LiberarDmUsuario();
    }

    // A company stored through the companies module (and so through the connection's apply).
    QString addCompany(const QString &nome, bool ativa)
    {
        // Works on the shared companies data set and leaves it open with the new row in it; tests
        // that need the server's own order close it afterwards.
        TQueryDataSet &ds = *GetDmEmpresa().cdsEmpresas;
        if (!ds.Active())
            ds.Open();
        // QUuid writes its hex digits in lower case, while the tests compare this text with ids
        // read back in upper case.
        const QString id = QUuid::createUuid().toString().toUpper();
        ds.Append();
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(id);
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        ds.FieldByName(QStringLiteral("ATIVA")).SetAsString(ativa ? QStringLiteral("1") : QStringLiteral("0"));
        ds.Post();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and would not
        // compile in a function that returns a QString.
        EXPECT_EQ(ds.ApplyUpdates(0), 0) << ds.RecordError().toStdString();
        return id;
    }

    // Members are destroyed in reverse order: ro before the connection it refers to, the
    // connection before the server, and the directory with the database last.
    QTemporaryDir dir;
    TTestServer server;
    TNevraClientConnection connection;
    TDmROConnection ro{connection};
};

// Walks the data set in its own order and leaves the cursor at the end, so callers that depend on
// the current row must position it again.
QStringList nomes(TQueryDataSet &ds)
{
    QStringList list;
    for (ds.First(); !ds.Eof(); ds.Next())
        list << ds.FieldByName(QStringLiteral("NOME")).AsString();
    return list;
}

} // namespace

TEST_F(SessionDataTest, CompaniesModuleLoadsTheCompanyAndOffersOnlyActiveUsableOnes)
{
    const QString zeta = addCompany(QStringLiteral("Zeta FM"), true);
    addCompany(QStringLiteral("Beta AM"), false);
    TDmEmpresa &dm = GetDmEmpresa();
    // Closing drops the rows as they were appended; EmpresasCount opens the set again and gets
    // them from the server by name. The 3 are the two added here and Empresa, which a new server
    // already has.
    dm.cdsEmpresas->Close();
    EXPECT_EQ(dm.EmpresasCount(), 3);
    EXPECT_EQ(nomes(*dm.cdsEmpresas), (QStringList{"Beta AM", "Empresa", "Zeta FM"}));
    EXPECT_EQ(dm.EmpresaNomePorID(zeta), QStringLiteral("Zeta FM"));
    // An unknown id gives an empty name here, whereas CarregarEmpresa below refuses it with an
    // exception.
    EXPECT_EQ(dm.EmpresaNomePorID(QUuid::createUuid().toString()), QString());

    try {
        dm.CarregarEmpresa(QUuid::createUuid().toString());
        ADD_FAILURE() << "unknown company accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Empresa inválida!"));
    }

    dm.CarregarEmpresa(zeta);
    EXPECT_EQ(GetParamManager().GetParamValue(QStringLiteral("EmpresaID")).toString(), zeta);
    EXPECT_EQ(TDmEmpresa::NomeEmpresaImpressao(), QStringLiteral("Zeta FM"));
    // Loading a company also fills the list of available ones: of the three, Beta AM is left out
    // as inactive.
    EXPECT_EQ(nomes(*dm.cdsEmpresasDisponiveis), (QStringList{"Empresa", "Zeta FM"}));
    dm.SetPodeUsar([zeta](const QString &id) { return id != zeta; });
    // The predicate takes effect when the list is loaded again: Beta AM falls out as inactive and
    // Zeta FM by its id, which leaves Empresa.
    dm.CarregarEmpresasDoUsuario();
    EXPECT_EQ(nomes(*dm.cdsEmpresasDisponiveis), QStringList{"Empresa"});
    dm.SetPodeUsar(nullptr);
}

TEST_F(SessionDataTest, FirstActiveCompanySkipsInactiveOnesAndWithoutAnyIsTheLastByName)
{
    const QString zeta = addCompany(QStringLiteral("Zeta FM"), true);
    addCompany(QStringLiteral("Beta AM"), false);
    TDmEmpresa &dm = GetDmEmpresa();
    dm.cdsEmpresas->Close();
    // By name the order is Beta AM, Empresa, Zeta FM; the first is inactive, so the second is
    // chosen.
    const QString first = dm.PrimeiraEmpresaAtiva();
    EXPECT_EQ(dm.EmpresaNomePorID(first), QStringLiteral("Empresa"));

    // Every company inactive (changes kept here only): the last one looked at.
    TQueryDataSet &ds = *dm.cdsEmpresas;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("0"));
        ds.Post();
    }
    // The loop ended past the last row. Going back to row 1 gives the RecNo check below a known
    // position, which the search through all three rows must restore.
    ds.First();
    EXPECT_EQ(dm.PrimeiraEmpresaAtiva(), zeta);
    EXPECT_EQ(ds.RecNo(), 1); // the current row stays
    // The edits were posted but never applied, so this drops them and the server keeps its active
    // companies.
    ds.CancelUpdates();
}

// A company another screen (another client, the same way) stores reaches the companies register
// through the server's change event, without waiting for the refresher's minute.
TEST_F(SessionDataTest, CompaniesRegisterFollowsTheServersChangeEvents)
{
    TDmEmpresa &dm = GetDmEmpresa();
    // Also opens the register before the other data set writes, so the new row can only get in by
    // a later refresh.
    const int antes = dm.EmpresasCount();
    // A data set of its own on the same connection; its rows are not shared with the module's, so
    // the module has to learn of the change from the server.
    TQueryDataSet outra;
    outra.SetProviderName(QStringLiteral("dspEmpresas"));
    outra.SetProvider(&connection.RemoteServer());
    outra.Open();
    outra.Append();
    outra.FieldByName(QStringLiteral("CODIGO")).SetAsString(QUuid::createUuid().toString().toUpper());
    outra.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Nova FM"));
    outra.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("1"));
    outra.Post();
    ASSERT_EQ(outra.ApplyUpdates(0), 0) << outra.RecordError().toStdString();

    QElapsedTimer clock;
    clock.start();
    // The change event is handled in the event loop, so waiting without processEvents would never
    // see it. The 10 s limit stays well under the refresher's interval of 60 s, so a periodic tick
    // cannot be what brings the row.
    while (dm.EmpresasCount() == antes && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(dm.EmpresasCount(), antes + 1);
    EXPECT_TRUE(nomes(*dm.cdsEmpresas).contains(QStringLiteral("Nova FM")));
}

TEST_F(SessionDataTest, UsersModuleReadsTheCurrentUserAndChecksEmailAndMobileBeforePosting)
{
    TDmUsuario &dm = GetDmUsuario();
    EXPECT_EQ(dm.UsuarioID(), connection.LoggedUser().UserID);
    EXPECT_EQ(dm.UsuarioNome(), QStringLiteral("Administrador"));
    EXPECT_EQ(dm.UsuarioEmail(), QString());

    TQueryDataSet &ds = *dm.cdsUsuarios;
    // The edits below act on the current row, so the cursor must stand on the logged-in user
    // first.
    ASSERT_TRUE(ds.Locate(QStringLiteral("CODIGO"), TVariant(dm.UsuarioID())));
    // One bad value per field: an address without an at sign, and a mobile number of 6 digits
    // where the accepted one below has 11.
    const struct
    {
        const char *field;
        QString value;
    } refused[] = {{"EMAIL", QStringLiteral("sem-arroba")}, {"CELULAR", QStringLiteral("119999")}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.field);
        ds.Edit();
        ds.FieldByName(QLatin1String(c.field)).SetAsString(c.value);
        EXPECT_THROW(ds.Post(), EValidationError);
        // Drops the refused value, so that the next round and the valid edit after the loop start
        // from the stored row.
        ds.Cancel();
    }
    ds.Edit();
    ds.FieldByName(QStringLiteral("EMAIL")).SetAsString(QStringLiteral("admin@radio.com.br"));
    ds.FieldByName(QStringLiteral("CELULAR")).SetAsString(QStringLiteral("11999998888"));
    ds.Post();
    ASSERT_EQ(ds.ApplyUpdates(0), 0) << ds.RecordError().toStdString();
    // Releasing the module makes the next GetDmUsuario build a new one, so the address compared
    // below was read from the server and not left over in memory.
    LiberarDmUsuario();
    EXPECT_EQ(GetDmUsuario().UsuarioEmail(), QStringLiteral("admin@radio.com.br"));
}

TEST_F(SessionDataTest, ServerSettingsAreStoredThroughTheConnection)
{
    // Each call builds an independent manager with the same user and the same server behind it, so
    // a value written by one can reach another only through the server's table.
    const auto manager = [] {
        auto p = std::make_unique<TParamManager>();
        RegisterCoreSettings(*p);
        // Declares the messaging settings, among them IntercomAppID, which is written further
        // down.
        RegistrarDeclaracoes(*p, TIntegradorIntercom::declaracoes());
        p->SetUserID(GetParamManager().UserID());
        p->SetRemoteBackendFactory(
            [] { return std::make_unique<TDataSetParams>(&TClientConnection::CurrentRemoteServer()); });
        return p;
    };
    const QString empresa = GetParamManager().UserID(); // any id: the setting is the user's
    const auto writer = manager();
    writer->SetParamValue(QStringLiteral("EmpresaInicial"), QStringLiteral("primeira"));
    writer->SetParamValue(QStringLiteral("EmpresaInicial"), empresa); // the same row, changed
    // Another manager loads the server's table afresh and finds the value there.
    const auto reader = manager();
    EXPECT_EQ(reader->GetParamValue(QStringLiteral("EmpresaInicial")).toString(), empresa);
    // A global row (no company, no user) is written and changed as well.
    reader->SetParamValue(QStringLiteral("IntercomAppID"), QStringLiteral("abcd1234"));
    reader->SetParamValue(QStringLiteral("IntercomAppID"), QStringLiteral("efgh5678"));
    // A third manager does the reading, because the reader could answer from its own memory.
    EXPECT_EQ(manager()->GetParamValue(QStringLiteral("IntercomAppID")).toString(), QStringLiteral("efgh5678"));
}

TEST_F(SessionDataTest, WorkersTakeTheConnectionsClientIdAndChannelThroughTheRegisteredLink)
{
    IRemoteLink *link = TAppRegistry::Instance().Get<IRemoteLink>();
    ASSERT_NE(link, nullptr);
    // A worker gets a message of its own but shares the channel; the copied client id is what ties
    // its calls to the logged-in session.
    std::unique_ptr<IRemoteMessage> copy = link->Message()->Clone();
    EXPECT_EQ(copy->ClientID(), connection.ClientID());
    IRemoteChannel *channel = link->Channel();
    EXPECT_FALSE(channel->IsLocal());
    // The static casts here and below hold only for the RPC kind of link, which is what a
    // connection to a remote server registers.
    auto &message = static_cast<TRpcRemoteMessage &>(*copy).Message();
    // The worker's call runs in the same server session.
    EXPECT_NO_THROW(CoAdminService::Create(message, static_cast<TRpcRemoteChannel *>(channel)->Channel())->Ping());

    // Reads of a product service go through its own data-set connection.
    TQueryDataSet ds;
    ds.SetProviderName(QStringLiteral("dspEmpresas"));
    ds.SetProvider(&ro.RODataSnapAdmin);
    ds.Open();
    // This test adds no company, so the single row is the one a new server starts with.
    EXPECT_EQ(ds.RecordCount(), 1);
}

// A long read off the window: the work runs on a worker, the data module it makes reads through
// the worker's own link in the session's name, the main thread goes on with its events meanwhile,
// and a failure comes back to the caller as it was raised.
TEST_F(SessionDataTest, WorkOffTheWindowReadsThroughItsOwnLinkWhileTheMainThreadRuns)
{
    // The data set is given a provider name but no provider, so the module itself must pick the
    // one that suits the thread it is created on.
    struct TEmpresasDM : TCustomDM
    {
        TEmpresasDM() { cds = &AddDataSet(QStringLiteral("cdsEmpresas"), QStringLiteral("dspEmpresas")); }
        TQueryDataSet *cds = nullptr;
    };
    addCompany(QStringLiteral("Rádio Fora da Janela"), true);
    int eventos = 0;
    QTimer relogio;
    // At 5 ms the timer can fire many times during the worker's 150 ms sleep, but only if the main
    // thread keeps handling events.
    relogio.setInterval(5);
    QObject::connect(&relogio, &QTimer::timeout, [&eventos] { ++eventos; });
    relogio.start();
    QThread *thread = nullptr;
    IDataSetProvider *provedor = nullptr;
    QStringList lidas;
    // The call returns only when the work is done, which is why the lambda may capture locals by
    // reference and the checks below may read them.
    ExecutarForaDaJanela([&] {
        thread = QThread::currentThread();
        TEmpresasDM dm;
        // The module is gone when the call returns, so this pointer is kept only to compare
        // addresses.
        provedor = dm.cds->Provider();
        dm.cds->Open();
        lidas = nomes(*dm.cds);
        // Stretches the work, so that the timer count does not depend on how fast the read was.
        QThread::msleep(150);
    });
    EXPECT_NE(thread, QThread::currentThread());
    // DefaultProvider, asked on the main thread, must differ from what the worker used; otherwise
    // both threads would read through the same provider.
    EXPECT_NE(provedor, TCustomDM::DefaultProvider());
    EXPECT_TRUE(lidas.contains(QStringLiteral("Rádio Fora da Janela"))) << lidas.join(u',').toStdString();
    EXPECT_GT(eventos, 0);
    // The exception is thrown on the worker and must arrive here with its own type, not as a
    // general error.
    EXPECT_THROW(ExecutarForaDaJanela([] { throw EValidationError(QStringLiteral("Data inválida!")); }),
                 EValidationError);
}

TEST_F(SessionDataTest, ConnectionErrorHookRunsOnlyWhileAUserIsLoggedIn)
{
    QStringList seen;
    connection.SetOnErroConexao([&](const EError &e, bool &retry) {
        seen << e.message();
        retry = false;
    });
    // Raises the channel's failure signal by hand, so the hook is tested while the link itself
    // stays up.
    emit connection.Channel().failure(QStringLiteral("conexão perdida"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("conexão perdida")});
    connection.LogOut();
    emit connection.Channel().failure(QStringLiteral("de novo"));
    // The count is still 1: after LogOut the second failure does not reach the hook.
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(SessionDataTest, CompanySwitchRegistersTheUserWithTheMessagingServiceOnlyWithCredentials)
{
    TQueryDataSet &users = *GetDmUsuario().cdsUsuarios;
    ASSERT_TRUE(users.Locate(QStringLiteral("CODIGO"), TVariant(GetParamManager().UserID())));
    users.Edit();
    // Stored with capitals on purpose, so that the lower-case address expected in the message
    // shows the conversion.
    users.FieldByName(QStringLiteral("EMAIL")).SetAsString(QStringLiteral("Admin@Radio.com.br"));
    users.Post();
    ASSERT_EQ(users.ApplyUpdates(0), 0);

    QList<QJsonObject> sent;
    TIntercomSessao intercom(GetParamManager());
    // Replaces the real sending: the JSON is only parsed and collected, and nothing leaves the
    // process.
    intercom.SetSender(
        [&](const QByteArray &json, const TIntercomConfig &) { sent << QJsonDocument::fromJson(json).object(); });
    TDmEmpresa &empresas = GetDmEmpresa();
    const QString empresa = empresas.PrimeiraEmpresaAtiva();
    GetParamManager().SetCompanyID(empresa);

    TNotificationService::Instance().SendMessage(MsgEmpresaAlterada);
    // No IntercomAppID is set yet, so the company switch must send nothing.
    EXPECT_TRUE(sent.isEmpty());

    GetParamManager().SetParamValue(QStringLiteral("IntercomAppID"), QStringLiteral("abcd1234"));
    TNotificationService::Instance().SendMessage(MsgEmpresaAlterada);
    // Fatal, because the checks below index the first element.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(QStringLiteral("email")).toString(), QStringLiteral("admin@radio.com.br"));
    const QString companyName =
        sent[0].value(QStringLiteral("companies")).toArray().at(0).toObject().value(QStringLiteral("name")).toString();
    EXPECT_EQ(companyName, QStringLiteral("Empresa"));
    // The parameter manager lives on after this test, so the credential is cleared for the ones
    // that follow.
    GetParamManager().SetParamValue(QStringLiteral("IntercomAppID"), QString());
}

// The administrator links the company's person from his own client while this one has the
// company loaded: the person (and the name print-outs put in their header) reach this client
// through the server's change event, with no company switch.
TEST_F(SessionDataTest, CompanysPersonLinkedInAnotherClientReachesThisOneWithoutASwitch)
{
    const QString zeta = addCompany(QStringLiteral("Zeta FM"), true);
    TDmEmpresa &dm = GetDmEmpresa();
    dm.CarregarEmpresa(zeta);
    GetParamManager().SetCompanyID(zeta);
    // The new company has no person, and PessoaID reports that by throwing; this is the state the
    // event has to change.
    EXPECT_THROW(dm.PessoaID(), EValidationError);

    const QString ini = dir.filePath(QStringLiteral("Admin.ini"));
    writeIni(ini, QStringLiteral("127.0.0.1"), server.port());
    {
        // A second login to the same server with a connection of its own, so the change comes from
        // another client.
        TNevraClientConnection admin;
        admin.CarregarConfiguracao(ini);
        ASSERT_TRUE(admin.TrySetNextHost());
        admin.Login(QStringLiteral("admin"), AdminPassword);
        TQueryDataSet empresas;
        empresas.SetProviderName(QStringLiteral("dspEmpresas"));
        empresas.SetProvider(&admin.RemoteServer());
        empresas.Open();
        ASSERT_TRUE(empresas.Locate(QStringLiteral("CODIGO"), TVariant(zeta)));
        const QString pessoa = QUuid::createUuid().toString().toUpper();
        empresas.Edit();
        empresas.FieldByName(QStringLiteral("PESSOA_ID")).SetAsString(pessoa);
        empresas.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Zeta FM Stereo"));
        empresas.Post();
        // A company before it by name, in the same save: the rows below it move down one.
        empresas.Append();
        // By name, Zeta FM stood second after Empresa; with Alfa AM in front it becomes third, so
        // a refresh that restored the row number would land on Empresa.
        empresas.FieldByName(QStringLiteral("CODIGO")).SetAsString(QUuid::createUuid().toString().toUpper());
        empresas.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Alfa AM"));
        empresas.FieldByName(QStringLiteral("ATIVA")).SetAsString(QStringLiteral("1"));
        empresas.Post();
        ASSERT_EQ(empresas.ApplyUpdates(0), 0) << empresas.RecordError().toStdString();

        // Turns the exception for a missing person into an empty string, so the value can be
        // polled until the event arrives.
        const auto pessoaAqui = [&dm] {
            try {
                return dm.PessoaID();
            } catch (const EValidationError &) {
                return QString();
            }
        };
        // Both connections live on this thread, and the event is only handled while processUntil
        // runs the event loop.
        EXPECT_TRUE(processUntil([&] { return pessoaAqui() == pessoa; }))
            << "the person is still " << pessoaAqui().toStdString();
        EXPECT_EQ(TDmEmpresa::NomeEmpresaImpressao(), QStringLiteral("Zeta FM Stereo"));
        EXPECT_EQ(dm.EmpresaNome(), QStringLiteral("Zeta FM Stereo"));
        // The refresh kept the company's row, not its number.
        EXPECT_EQ(dm.cdsEmpresas->FieldByName(QStringLiteral("CODIGO")).AsString().trimmed(), zeta);
        // A reader that walks the register (the main window's company entries) leaves the
        // cursor elsewhere; the company's person is still its own.
        dm.cdsEmpresas->First();
        // The first row is now Alfa AM, which has no person, so an answer taken from the cursor
        // would come back empty.
        EXPECT_EQ(pessoaAqui(), pessoa);
        admin.LogOut();
    }
}
