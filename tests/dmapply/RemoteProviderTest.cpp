// The remote provider against a fake DataSnapService in the same process: requests with their
// WHERE text and parameters, one ApplyDeltas per save, and a connection dropped mid-save.

#include "DataRoadFixture.h"

#include "rpc/RpcErrors.h"
#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Every test runs with the SQL Server dialect installed, as the program body does.
class TSQLUtilsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TSQLUtils::Install(std::make_unique<TSQLUtilsMSSQL>()); }
    void TearDown() override { TSQLUtils::Uninstall(); }
};

// The variable exists only for its initialiser, which registers the environment before main runs
// the tests. googletest owns the object and deletes it, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new TSQLUtilsEnvironment);

using RemoteProvider = DataRoadFixture;

TEST_F(RemoteProvider, OpenSendsWhereTextAndParameters)
{
    cliente.Params().CreateParam(TFieldType::ftFixedChar, QStringLiteral("PEMPRESA")).SetValue(TVariant(chave(9)));
    cliente.AddCondition(QStringLiteral("NOME"), qcEqual, TVariant(QStringLiteral("Ana")));
    cliente.Open();

    // The WHERE text travels as the request's owner data. The check after this one is needed
    // because two empty texts would be equal as well.
    EXPECT_EQ(fake.lastOwnerData, cliente.Where());
    EXPECT_FALSE(fake.lastOwnerData.isEmpty());
    ASSERT_NE(fake.lastParams.FindParam(QStringLiteral("PEMPRESA")), nullptr);
    EXPECT_EQ(fake.lastParams.ParamByName(QStringLiteral("PEMPRESA")).AsString(), chave(9));
    EXPECT_EQ(cliente.RecordCount(), 2);
}

TEST_F(RemoteProvider, ServerFaultOnOpenReachesTheCaller)
{
    TQueryDataSet outro;
    outro.SetProviderName(QStringLiteral("dspInexistente"));
    outro.SetProvider(&provider);
    // The fault is raised on the server's side and must arrive here as an exception of Open, not
    // as an empty data set.
    EXPECT_THROW(outro.Open(), EError);
}

TEST_F(RemoteProvider, UnchangedMasterWithTwoChangedDetailsIsOneCall)
{
    openAll();
    editDetails();

    // Only the master is named; the changes of its details are gathered through it, even though it
    // has none of its own.
    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);

    EXPECT_EQ(fake.applyCalls, 1);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspContato")), 2);
    EXPECT_EQ(fake.value(QStringLiteral("dspTelefone"), chave(21), QStringLiteral("NUMERO")).toString(),
              QStringLiteral("11999998888"));
}

TEST_F(RemoteProvider, ChangedMasterAndTwoDetailsTravelTogether)
{
    openAll();
    editCliente(chave(2), "QTD", TVariant(5));
    editDetails();

    // The detail contato is named beside its master and still goes out once, in the same call.
    EXPECT_EQ(connection.ApplyCDS({&cliente, &contato}, 0), 0);

    EXPECT_EQ(fake.applyCalls, 1);
    // Counts saves stored, not records: three changed records make one.
    EXPECT_EQ(fake.applied, 1);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(fake.value(QStringLiteral("dspCliente"), chave(2), QStringLiteral("QTD")).toInt(), 5);
}

TEST_F(RemoteProvider, NothingChangedCallsNoServer)
{
    openAll();
    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);
    EXPECT_EQ(fake.applyCalls, 0);
}

TEST_F(RemoteProvider, DataSetWithoutProviderNameIsRefused)
{
    TQueryDataSet semNome;
    semNome.setObjectName(QStringLiteral("cdsSemNome"));
    // Refused as a programming error even though the data set was never opened and has nothing to
    // save.
    EXPECT_THROW(connection.ApplyCDS({&semNome}, 0), EAssertionFailed);
}

TEST_F(RemoteProvider, DroppedConnectionDuringSaveStoresTheChangesOnce)
{
    openAll();
    editDetails();
    // The first call is stored but its answer is lost. The second carries the same request id, so
    // the server can answer it without storing the changes again.
    fake.dropAfterCommit = 1;

    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);

    EXPECT_EQ(provider.LastAttempts(), 2);
    EXPECT_EQ(fake.applyCalls, 2);
    EXPECT_EQ(fake.applied, 1);
    ASSERT_EQ(fake.requestIds.size(), 2u);
    EXPECT_EQ(fake.requestIds[0], fake.requestIds[1]);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspContato")), 2);
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(channel.isConnected());

    // The next save is a new request.
    editCliente(chave(1), "QTD", TVariant(7));
    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);
    ASSERT_EQ(fake.requestIds.size(), 3u);
    // An id is kept only until its save is answered; reusing it here would get the old answer back
    // and lose the new change.
    EXPECT_NE(fake.requestIds[2], fake.requestIds[0]);
    EXPECT_EQ(fake.applied, 2);
}

TEST_F(RemoteProvider, ConnectionThatKeepsDroppingGivesUpAfterThreeRepeats)
{
    openAll();
    editDetails();
    // More drops than there are attempts, so no answer gets through.
    fake.dropAfterCommit = 100;

    EXPECT_THROW(connection.ApplyCDS({&cliente}, 0), ERpcChannelError);

    // The first attempt plus the repeats, all under one id, of which only the first was stored.
    EXPECT_EQ(fake.applyCalls, 1 + TRemoteDataSetProvider::MaxSocketRetries);
    EXPECT_EQ(fake.applied, 1);
    for (quint64 id : fake.requestIds)
        EXPECT_EQ(id, fake.requestIds[0]);
    // Nothing was reconciled: the changes wait for the next save.
    EXPECT_EQ(contato.ChangeCount(), 1);
    EXPECT_EQ(telefone.ChangeCount(), 1);

    // Once the link holds again, saving again is answered from what the server stored.
    fake.dropAfterCommit = 0;
    EXPECT_TRUE(channel.isConnected());
    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspContato")), 2);
    EXPECT_EQ(fake.applied, 1);
    // The changes are the same as in the failed save, so the id is the same too. A new id would
    // store the contact a second time.
    EXPECT_EQ(fake.requestIds.back(), fake.requestIds.front());
}

TEST_F(RemoteProvider, SaveAgainAfterATimeOutIsAnsweredFromTheServersResult)
{
    openAll();
    editDetails();
    // The client gives up after 100 ms while the server needs 500 ms, so the save is stored after
    // the error was raised.
    channel.setTimeout(100);
    fake.applyDelayMs = 500; // the server stores the save after the client gave up waiting

    EXPECT_THROW(connection.ApplyCDS({&cliente}, 0), ERpcTimeout);
    QElapsedTimer clock;
    clock.start();
    // The server finishes on its own time, so the test polls for up to five seconds. Saving again
    // before this point would race with the first save.
    while (fake.applied < 1 && clock.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_EQ(fake.applied, 1);
    EXPECT_EQ(fake.applyCalls, 1); // a time-out is not repeated at once
    EXPECT_EQ(pending(), 2);

    // The user saves the same changes again: the server answers from what it stored.
    fake.applyDelayMs = 0;
    channel.setTimeout(TRpcChannel::DefaultTimeoutMs);
    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(fake.applied, 1);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspContato")), 2);
    ASSERT_EQ(fake.requestIds.size(), 2u);
    EXPECT_EQ(fake.requestIds[0], fake.requestIds[1]);
}

TEST_F(RemoteProvider, DroppedTcpConnectionDuringSaveStoresTheChangesOnce)
{
    TRpcTcpListener listener(fake.server);
    // Port 0 lets the system choose a free port, which is why serverPort is read only after
    // listen.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = listener.serverPort();
    settings.reconnectDelayMs = 20;
    settings.maxReconnectDelayMs = 200;
    TRpcTcpChannel tcp(settings);
    tcp.setTimeout(10'000);
    // Set before openAll, so that every request of this test goes over TCP. The fake needs the
    // same channel to know which connection to drop.
    active = &tcp;
    fake.clientChannel = &tcp;
    openAll();
    editDetails();
    fake.dropAfterCommit = 1;

    EXPECT_EQ(connection.ApplyCDS({&cliente}, 0), 0);

    EXPECT_EQ(fake.applyCalls, 2);
    EXPECT_EQ(fake.applied, 1);
    ASSERT_EQ(fake.requestIds.size(), 2u);
    EXPECT_EQ(fake.requestIds[0], fake.requestIds[1]);
    EXPECT_EQ(fake.rowCount(QStringLiteral("dspContato")), 2);
    EXPECT_EQ(pending(), 0);
    tcp.deactivate();
}

TEST_F(RemoteProvider, OwnerDataRoundTrip)
{
    // Covers unassigned, null, text, integer, boolean and floating-point values, each sent through
    // CBOR and back.
    for (const TVariant &v : {TVariant(), TVariant::null(), TVariant(QStringLiteral("x")), TVariant(std::int64_t(42)),
                              TVariant(true), TVariant(2.5)})
        EXPECT_EQ(
            TVariant::compare(TRemoteDataSetProvider::OwnerDataFromCbor(TRemoteDataSetProvider::OwnerDataToCbor(v)), v),
            0);
    // Checked apart from the loop, so the result does not rest on how compare treats unassigned
    // beside null.
    EXPECT_TRUE(
        TRemoteDataSetProvider::OwnerDataFromCbor(TRemoteDataSetProvider::OwnerDataToCbor(TVariant())).isUnassigned());
}

} // namespace
