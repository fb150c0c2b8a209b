// Table-change events between servers: the relay's payload, and on PostgreSQL two servers on
// one database, where a client of one hears the changes made through the other, once each.

#include "ServerTestSupport.h"

#include "../common/TestLogin.h"

#include "server/ChangeRelay.h"
#include "server/Database.h"

#include "base/Guid.h"
#include "data/DataPacket.h"
#include "data/Delta.h"
#include "rpc/RpcEvents.h"
#include "rpc/RpcLocalChannel.h"

#include <QMutex>

namespace {

// What a client connection does with "Events": here it only records them.
class TRefreshSink : public IRpcEventSink
{
public:
    QList<QStringList> events; // provider, sender
    int count(const QString &provider, const QString &sender) const
    {
        return int(events.count(QStringList{provider, sender}));
    }
};

class TRefreshInvoker : public IRpcEventInvoker
{
public:
    void invoke(const TRpcPacket &event, IRpcEventSink *handler) override
    {
        if (auto *sink = dynamic_cast<TRefreshSink *>(handler); sink && event.operation == u"RefreshDataTable")
            sink->events << QStringList{event.params.asString(QStringLiteral("ProviderName")),
                                        event.params.asString(QStringLiteral("SenderID"))};
    }
};

struct TPayloadCase
{
    const char *name;
    const char *payload;
};

class RelayPayloadRefused : public ::testing::TestWithParam<TPayloadCase>
{};

TEST_P(RelayPayloadRefused, IsDropped)
{
    EXPECT_FALSE(TChangeRelay::decodePayload(QByteArray(GetParam().payload)).has_value());
}

const TPayloadCase refusedPayloads[] = {
    {"NotJson", "dspModelo"},
    {"Array", R"(["s","dspModelo","c"])"},
    {"MissingSender", R"({"server":"s","provider":"dspModelo"})"},
    {"NumberForProvider", R"({"server":"s","provider":7,"sender":"c"})"},
    {"EmptyProvider", R"({"server":"s","provider":"","sender":"c"})"},
    {"ControlCharacter", R"({"server":"s","provider":"dsp\nModelo","sender":"c"})"},
    {"LongSender",
     R"({"server":"s","provider":"dspModelo","sender":"0123456789012345678901234567890123456789012345678901234567890123456789"})"},
};

INSTANTIATE_TEST_SUITE_P(Malformed, RelayPayloadRefused, ::testing::ValuesIn(refusedPayloads),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(RelayPayload, RoundTrips)
{
    const TRelayedChange change{Guid::create(), QStringLiteral("dspModelo"), Guid::create()};
    const auto back = TChangeRelay::decodePayload(TChangeRelay::encodePayload(change));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->serverId, change.serverId);
    EXPECT_EQ(back->provider, change.provider);
    EXPECT_EQ(back->senderId, change.senderId);
}

} // namespace

class ChangeRelayTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        TRpcEventInvokerRegistry::instance().registerInvoker(QStringLiteral("Events"),
                                                             std::make_shared<TRefreshInvoker>());
    }
    void TearDown() override
    {
        TRpcEventInvokerRegistry::instance().unregisterInvoker(QStringLiteral("Events"));
        ServerTest::TearDown();
    }

    // One new music model, stored through the given server by the given client.
    static void addModel(TServerInstance &srv, const QString &clientId, const QString &descricao)
    {
        const TFieldDefs defs =
            TDataPacket::decode(srv.providers().getRecords(clientId, QStringLiteral("dspModelo"), TParams(), {}).packet)
                .fieldDefs();
        std::vector<TVariant> values(defs.size());
        for (int i = 0; i < defs.size(); ++i) {
            if (defs[i].name == u"CODIGO")
                values[i] = TVariant(Guid::create());
            else if (defs[i].name == u"DESCRICAO")
                values[i] = TVariant(descricao);
        }
        TDelta d;
        d.fields = defs;
        d.changes.push_back({TUpdateKind::ukInsert, 1, {}, {}, values});
        const auto r =
            srv.providers().applyDeltas(clientId, 0, {{QStringLiteral("dspModelo"), d.encode(), QCborValue()}}, 0);
        ASSERT_EQ(r.at(0).errorCount, 0);
    }
};

TEST_F(ChangeRelayTest, AClientOfOneServerHearsTheChangesMadeThroughAnother)
{
    if (!backend->isPostgres()) {
        // SQLite: one server per database file, no relay, and the local events still flow.
        EXPECT_EQ(server->changeRelay(), nullptr);
        server->admin().trocarEmpresa(adminClient, companyId);
        TRecordingPusher pusher;
        server->context().setEventPusher(&pusher);
        addModel(*server, adminClient, QStringLiteral("Local"));
        server->context().setEventPusher(nullptr);
        EXPECT_EQ(pusher.count({adminClient, QStringLiteral("dspModelo"), adminClient}), 1);
        GTEST_SKIP() << "the relay between servers needs PostgreSQL (scripts/test-server-pg)";
    }
    ASSERT_NE(server->changeRelay(), nullptr);
    ASSERT_TRUE(server->changeRelay()->isListening());
    auto other = std::make_unique<TServerInstance>(backend->url(), options());
    ASSERT_TRUE(other->changeRelay()->isListening());

    // A client of this server, over the channel a workstation uses.
    TRpcLocalChannel channel(server->rpc());
    channel.activate();
    const TRpcMessage message;
    TRefreshSink sink;
    channel.events().registerHandler(QStringLiteral("Events"), &sink);
    TRpcParams login;
    login.add(QStringLiteral("NomeUsuario"), RpcValue::fromString(QStringLiteral("admin")))
        .add(QStringLiteral("Senha"), RpcValue::fromString(AdminPassword))
        .add(QStringLiteral("ModuloID"), RpcValue::fromInteger(8))
        .add(QStringLiteral("NomeComputador"), RpcValue::fromString(QStringLiteral("ESTUDIO-1")))
        .add(QStringLiteral("VersaoCliente"), RpcValue::fromString(clientVersion));
    channel.call(message, QStringLiteral("NevraLibrary"), QStringLiteral("NevraLoginService"), QStringLiteral("Login3"),
                 login);

    // A user of the other server.
    const QString remote = testLogin(*other, QStringLiteral("admin"), AdminPassword, 8, clientVersion);
    other->admin().trocarEmpresa(remote, companyId);
    server->admin().trocarEmpresa(adminClient, companyId);
    TRecordingPusher otherPusher;
    other->context().setEventPusher(&otherPusher);

    // Another session's id reaches no client: this one hears the changes with an empty sender.
    addModel(*other, remote, QStringLiteral("Do outro servidor"));
    EXPECT_TRUE(waitUntil([&] { return sink.count(QStringLiteral("dspModelo"), QString()) == 1; }));

    // And back: one channel carries both servers' notifications in commit order, so by the
    // time this change reaches the other server, its own earlier one came back to it too.
    addModel(*server, adminClient, QStringLiteral("Deste servidor"));
    EXPECT_TRUE(waitUntil([&] { return otherPusher.count({remote, QStringLiteral("dspModelo"), QString()}) == 1; }));
    EXPECT_EQ(otherPusher.count({remote, QStringLiteral("dspModelo"), remote}), 1);

    // Notifications that are not the relay's, or name no provider, are dropped; the next good
    // one still arrives, after them.
    const QString foreign = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    for (const QByteArray &payload :
         {QByteArray("DROP TABLE MODELOS"), TChangeRelay::encodePayload({foreign, QStringLiteral("dspNada"), foreign}),
          TChangeRelay::encodePayload({foreign, QStringLiteral("DSPMODELO"), foreign})})
        TSqlQuery::exec(other->database(), QStringLiteral("SELECT pg_notify(?, ?)"),
                        {other->changeRelay()->channel(), QString::fromUtf8(payload)});
    EXPECT_TRUE(waitUntil([&] { return sink.count(QStringLiteral("dspModelo"), QString()) == 3; }));

    // Each change once: neither server's own notification was delivered a second time.
    EXPECT_EQ(sink.count(QStringLiteral("dspModelo"), QString()), 3);
    EXPECT_EQ(sink.events.size(), 3);

    other->context().setEventPusher(nullptr);
    channel.events().unregisterHandler(QStringLiteral("Events"), &sink);
    channel.deactivate();
}
