// The services as a client reaches them: over the in-process channel and over loopback TCP.

#include "ServerTestSupport.h"
#include "../common/TestLogin.h"

#include "server/Database.h"
#include "server/RemoteServices.h"

#include "data/DataPacket.h"
#include "data/Delta.h"

#include "rpc/RpcErrors.h"
#include "rpc/RpcEvents.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"

#include <QCborArray>
#include <QCryptographicHash>
#include <QFile>

namespace {

// Builds the named parameters of a product login. The tests pass the same set to Login3 and to
// Login2, which differ here in what they answer.
TRpcParams login3(const QString &user, const QString &password, int module)
{
    TRpcParams in;
    in.add(QStringLiteral("NomeUsuario"), RpcValue::fromString(user));
    in.add(QStringLiteral("Senha"), RpcValue::fromString(password));
    in.add(QStringLiteral("ModuloID"), RpcValue::fromInteger(module));
    in.add(QStringLiteral("NomeComputador"), RpcValue::fromString(QStringLiteral("ESTUDIO-2")));
    in.add(QStringLiteral("VersaoCliente"), RpcValue::fromString(QStringLiteral("0.1.0")));
    return in;
}

// The class name a fault travelled with.
QString faultClassOf(const std::function<void()> &call)
{
    // A fault can arrive in two forms: as the general EROServerException, which carries the class
    // name as text, or as an exception class of its own, which knows its name. Both end up as one
    // string that a test can compare. An exception of neither kind passes through and fails the
    // test.
    try {
        call();
    } catch (const EROServerException &e) {
        return e.faultClass();
    } catch (const EError &e) {
        return e.className();
    }
    return QStringLiteral("(no fault)");
}

} // namespace

// Drives the server through a channel and a message. The message carries the client id, and the
// server ties that id to the connection it logged in on, so a test chooses its session by the
// message and its connection by the channel. A fault comes back as an exception; faultClassOf
// turns it into a name where a refusal is expected, and a bare call fails the test if it is
// refused.
class RemoteServicesTest : public ServerTest
{
protected:
    TRpcParams call(TRpcChannel &channel, const TRpcMessage &message, const QString &library, const QString &iface,
                    const QString &op, const TRpcParams &in = {})
    {
        return channel.call(message, library, iface, op, in);
    }
};

TEST_F(RemoteServicesTest, ProductLoginPingAndRefusalsOverTheLocalChannel)
{
    TRpcLocalChannel channel(server->rpc());
    channel.activate();
    // One message serves the whole test, so the calls after the login run under the client id that
    // logged in.
    const TRpcMessage message;

    // Ping needs a session, so before the login it is refused even though the channel is already
    // active.
    EXPECT_EQ(
        faultClassOf([&] { call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping")); }),
        QStringLiteral("EROSessionNotFound"));
    EXPECT_EQ(faultClassOf([&] {
                  call(channel, message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login3"),
                       login3(QStringLiteral("admin"), QStringLiteral("errada"), 8));
              }),
              QStringLiteral("ELoginError"));

    const TRpcParams out = call(channel, message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login3"),
                                login3(QStringLiteral("admin"), AdminPassword, 8));
    // Comparing the whole list pins the names and the order of the output parameters, and shows
    // that nothing else is sent.
    EXPECT_EQ(out.names(), (QStringList{QStringLiteral("UsuarioID"), QStringLiteral("NovaVersaoDisponivel")}));
    EXPECT_EQ(out.asString(QStringLiteral("UsuarioID")), users().findByName(QStringLiteral("admin"))->codigo);
    EXPECT_FALSE(out.asBoolean(QStringLiteral("NovaVersaoDisponivel")));

    TRpcParams empresa;
    // An empty company id is accepted here, and the session goes on answering Ping afterwards.
    empresa.add(QStringLiteral("EmpresaID"), RpcValue::fromString(QString()));
    call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), empresa);
    call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping"));

    TRpcParams sql;
    sql.add(QStringLiteral("SQL"), RpcValue::fromString(QStringLiteral("DELETE FROM USUARIOS")));
    // Being logged in as the administrator does not open ExecuteSQL to free statements: the text
    // is refused by validation, not for lack of a session.
    EXPECT_EQ(faultClassOf([&] {
                  call(channel, message, kLibRO, QStringLiteral("DataSnapService"), QStringLiteral("ExecuteSQL"), sql);
              }),
              QStringLiteral("EServerValidationError"));

    TRpcParams senha;
    senha.add(QStringLiteral("SenhaAtual"), RpcValue::fromString(QStringLiteral("errada")));
    senha.add(QStringLiteral("SenhaNova"), RpcValue::fromString(QStringLiteral("nova")));
    // A wrong current password is an ordinary answer with Result false, not a fault, so the call
    // is made without faultClassOf.
    const TRpcParams trocar =
        call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarSenha"), senha);
    EXPECT_EQ(trocar.names(), (QStringList{QStringLiteral("Result"), QStringLiteral("MensagemErro")}));
    EXPECT_FALSE(trocar.asBoolean(QStringLiteral("Result")));
}

TEST_F(RemoteServicesTest, BaseLoginAnswersTheUserRecord)
{
    TRpcLocalChannel channel(server->rpc());
    channel.activate();
    const TRpcMessage message;
    // The base login has parameter names of its own and takes no module, so login3 cannot build
    // this request.
    TRpcParams in;
    in.add(QStringLiteral("UserName"), RpcValue::fromString(QStringLiteral("admin")));
    in.add(QStringLiteral("Password"), RpcValue::fromString(AdminPassword));
    in.add(QStringLiteral("ClientVersion"), RpcValue::fromString(QStringLiteral("0.1.0")));
    in.add(QStringLiteral("MacAddress"), RpcValue::fromString(QStringLiteral("00:11:22:33:44:55")));
    const TRpcParams out = call(channel, message, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Login3"), in);
    const QCborMap user = out.asRecord(QStringLiteral("LoggedUser"));
    // SessionID is the session's reconnection secret, never its client id.
    const QString secret = user.value(QStringLiteral("SessionID")).toString();
    // The secret is 64 characters long and differs from the client id, which other connections may
    // come to see as the sender of an event.
    EXPECT_EQ(secret.size(), 64);
    EXPECT_NE(secret, message.clientId());
    EXPECT_TRUE(user.value(QStringLiteral("FullAccess")).toBool());
    EXPECT_EQ(user.value(QStringLiteral("AvailableCompanies")).toArray().size(), 1);
    // The field is left out of the record altogether, not sent as null.
    EXPECT_FALSE(user.contains(QStringLiteral("ContatoID")));
    EXPECT_TRUE(call(channel, message, kLibRO, QStringLiteral("LoginService"), QStringLiteral("InformacoesServidor"))
                    .asString(QStringLiteral("Result"))
                    .startsWith(QLatin1String("orbenta-server")));
    call(channel, message, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Logout"));
    // After the Logout the same message on the same open channel no longer has a session.
    EXPECT_EQ(faultClassOf([&] {
                  call(channel, message, kLibRO, QStringLiteral("DataSnapService"),
                       QStringLiteral("GetServerDateTime"));
              }),
              QStringLiteral("EROSessionNotFound"));
}

namespace {

// The senders of the RefreshDataTable events one connection received.
struct TEventSink : IRpcEventSink
{
    // Hands over the senders and empties the list in one step, so a later look sees only events
    // that came after this one.
    QStringList taken() { return std::exchange(senders, {}); }
    QStringList senders;
};

// Delivers a received event to the handler registered on the channel. A handler that is not a
// TEventSink is passed over by the cast.
struct TEventSinkInvoker : IRpcEventInvoker
{
    void invoke(const TRpcPacket &event, IRpcEventSink *handler) override
    {
        if (auto *sink = dynamic_cast<TEventSink *>(handler))
            sink->senders << event.params.asString(QStringLiteral("SenderID"));
    }
};

} // namespace

// An attacker who learned the administrator's client id (from an event, a log, a screen) and
// names it from his own connection gets the session-unknown fault, and none of its events;
// the session's own connections carry on, and a new connection joins only with the secret.
TEST_F(RemoteServicesTest, AStolenClientIdIsRefusedFromAnotherConnection)
{
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    TRpcLocalChannel adminChannel(server->rpc());
    TRpcMessage adminMessage;
    // The secret is kept for the end of the test, where it is what lets a second connection into
    // the session.
    const QString secret =
        testLogin(adminChannel, adminMessage, QStringLiteral("admin"), AdminPassword, 8, clientVersion);
    server->admin().trocarEmpresa(adminMessage.clientId(), companyId);
    TRpcLocalChannel ruiChannel(server->rpc());
    TRpcMessage ruiMessage;
    testLogin(ruiChannel, ruiMessage, QStringLiteral("rui"), QStringLiteral("ru1!"), 2, clientVersion);
    server->admin().trocarEmpresa(ruiMessage.clientId(), companyId);

    // The registry is shared by the whole process, while the handlers below belong to one channel
    // each. Both are registered before the change is published, or the event would find nobody to
    // take it.
    TRpcEventInvokerRegistry::instance().registerInvoker(QStringLiteral("Events"),
                                                         std::make_shared<TEventSinkInvoker>());
    TEventSink adminEvents;
    TEventSink ruiEvents;
    adminChannel.events().registerHandler(QStringLiteral("Events"), &adminEvents);
    ruiChannel.events().registerHandler(QStringLiteral("Events"), &ruiEvents);

    // Rui's connection under the administrator's id.
    const TRpcMessage stolen(adminMessage.clientId());
    TRpcParams senha;
    // The three calls cover a write, a read and a plain Ping. The write names Rui's own user, so a
    // session taken over by mistake would let him set a password with the administrator's rights.
    senha.add(QStringLiteral("Usuario"), RpcValue::fromString(users().findByName(QStringLiteral("rui"))->codigo));
    senha.add(QStringLiteral("Senha"), RpcValue::fromString(QStringLiteral("tomada")));
    TRpcParams backup;
    backup.add(QStringLiteral("Sequence"), RpcValue::fromInt64(1));
    TRpcParams direitos;
    direitos.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("DSPGruposUsuario")));
    direitos.add(QStringLiteral("Count"), RpcValue::fromInteger(-1));
    // The fault is the same for the three operations and equals the one for an id without a
    // session, so the answer does not reveal that the id is in use.
    for (const auto &[iface, op, in] :
         {std::tuple{QStringLiteral("AdminService"), QStringLiteral("DefinirSenhaUsuario"), senha},
          std::tuple{QStringLiteral("AdminService"), QStringLiteral("AS_GetRecords"), direitos},
          std::tuple{QStringLiteral("AdminService"), QStringLiteral("Ping"), TRpcParams()}})
        EXPECT_EQ(faultClassOf([&] { call(ruiChannel, stolen, kNevra, iface, op, in); }),
                  QStringLiteral("EROSessionNotFound"))
            << op.toStdString();
    EXPECT_EQ(faultClassOf([&] {
                  call(ruiChannel, stolen, kLibRO, QStringLiteral("DownloadService"), QStringLiteral("Backup"), backup);
              }),
              QStringLiteral("EROSessionNotFound"));
    // A Logout from there ends nothing.
    call(ruiChannel, stolen, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Logout"));
    // No faultClassOf here: if the foreign Logout had ended the session, this call would throw and
    // fail the test.
    call(adminChannel, adminMessage, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping"));

    // A change of the administrator: his own connection hears his id, Rui's hears none, and
    // the connection that only named the id hears nothing more.
    server->context().publishChange(QStringLiteral("dspModelo"), adminMessage.clientId());
    // Events arrive on their own time, so the test waits until both connections have heard one
    // before it compares the lists.
    ASSERT_TRUE(waitUntil([&] { return !adminEvents.senders.isEmpty() && !ruiEvents.senders.isEmpty(); }));
    // The lists are compared whole. Had naming the id attached Rui's connection to the
    // administrator's session, his list would hold the administrator's id or a second event.
    EXPECT_EQ(adminEvents.taken(), QStringList{adminMessage.clientId()});
    EXPECT_EQ(ruiEvents.taken(), QStringList{QString()});

    // A wrong secret joins nothing; the right one binds a new connection to the session.
    TRpcParams wrong;
    wrong.add(QStringLiteral("SessionID"), RpcValue::fromString(QString(64, u'0')));
    // A failed Reconectar answers Result false instead of raising a fault.
    EXPECT_FALSE(call(ruiChannel, stolen, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Reconectar"), wrong)
                     .asBoolean(QStringLiteral("Result")));
    TRpcLocalChannel second(server->rpc());
    second.activate();
    TRpcParams right;
    right.add(QStringLiteral("SessionID"), RpcValue::fromString(secret));
    // The message is the administrator's, but the channel is new. Until this call succeeds the
    // server treats it like any other foreign connection.
    EXPECT_TRUE(call(second, adminMessage, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Reconectar"), right)
                    .asBoolean(QStringLiteral("Result")));
    call(second, adminMessage, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping"));
    // Reconectar added a connection to the existing session and opened no new one, so the count
    // stays at three.
    EXPECT_EQ(server->context().sessions().count(), 3); // the fixture's, the administrator's, Rui's

    // The sinks are local variables and the channels hold their addresses, so they are taken off
    // before the test returns. The invoker goes as well, since the registry outlives the test.
    adminChannel.events().unregisterHandler(QStringLiteral("Events"), &adminEvents);
    ruiChannel.events().unregisterHandler(QStringLiteral("Events"), &ruiEvents);
    TRpcEventInvokerRegistry::instance().unregisterInvoker(QStringLiteral("Events"));
}

// A login under the client id of a live session from another connection, by another user or by
// its own from a second computer, is refused and leaves the session whole. The client's own
// re-login on its connection, its resume after a drop, and its user's new login once no
// connection of the session is left (its answer or its logout lost with the connection) go on
// working; another user's login then is refused as well.
TEST_F(RemoteServicesTest, ALoginUnderALiveSessionsIdFromElsewhereLeavesTheSessionWhole)
{
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    TRpcLocalChannel adminChannel(server->rpc());
    TRpcMessage adminMessage;
    const QString first =
        testLogin(adminChannel, adminMessage, QStringLiteral("admin"), AdminPassword, 8, clientVersion);
    server->admin().trocarEmpresa(adminMessage.clientId(), companyId);
    // Uses Login2 because its answer holds the user record, and with it the session's secret. The
    // tests below compare the secrets to tell a renewed session from an untouched one.
    const auto login = [&](TRpcChannel &channel, const TRpcMessage &message, const QString &user,
                           const QString &password, int module) {
        return call(channel, message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                    login3(user, password, module))
            .asRecord(QStringLiteral("Usuario"))
            .value(QStringLiteral("SessionID"))
            .toString();
    };
    // Joins the fault class and the message with a space, so that one startsWith checks both. The
    // two catches serve the two forms in which a fault can arrive.
    const auto refusal = [&](TRpcChannel &channel, const TRpcMessage &message, const QString &user,
                             const QString &password, int module) {
        try {
            login(channel, message, user, password, module);
        } catch (const EROServerException &e) {
            return e.faultClass() + u' ' + e.message();
        } catch (const EError &e) {
            return e.className() + u' ' + e.message();
        }
        return QStringLiteral("(no fault)");
    };
    const auto ping = [&](TRpcChannel &channel, const TRpcMessage &message) {
        return faultClassOf(
            [&] { call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping")); });
    };

    TRpcLocalChannel elsewhere(server->rpc());
    elsewhere.activate();
    // A second message with the administrator's id, used on a channel that never joins his
    // session.
    const TRpcMessage sameId(adminMessage.clientId());
    // Both passwords are correct, so the refusal is about the connection and not about the
    // credentials. The second case shows that even the session's own user is turned away.
    for (const auto &[user, password, module] : {std::tuple{QStringLiteral("rui"), QStringLiteral("ru1!"), 2},
                                                 std::tuple{QStringLiteral("admin"), AdminPassword, 8}}) {
        const QString fault = refusal(elsewhere, sameId, user, password, module);
        EXPECT_TRUE(fault.startsWith(QStringLiteral("ELoginError Esta estação já tem uma sessão aberta")))
            << fault.toStdString();
    }
    // The company was chosen after the login. A session replaced by one of the refused logins
    // would have another user or would have lost that choice.
    const std::optional<TSession> live = server->context().sessions().touch(adminMessage.clientId());
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(live->userName, QStringLiteral("admin"));
    EXPECT_EQ(live->companyId, companyId);
    EXPECT_EQ(ping(adminChannel, adminMessage), QStringLiteral("(no fault)"));
    // The refused logins did not bind the second connection to the session either.
    EXPECT_EQ(ping(elsewhere, sameId), QStringLiteral("EROSessionNotFound"));

    // The re-login on its own connection: a new secret.
    const QString second = login(adminChannel, adminMessage, QStringLiteral("admin"), AdminPassword, 8);
    EXPECT_EQ(second.size(), 64);
    EXPECT_NE(second, first);

    // A drop: the new connection joins with the secret.
    adminChannel.deactivate();
    adminChannel.activate();
    // Deactivating and activating gives the server a new connection, so the id alone is no longer
    // enough, even from the same channel object.
    EXPECT_EQ(ping(adminChannel, adminMessage), QStringLiteral("EROSessionNotFound"));
    TRpcParams resume;
    // This has to be the secret of the latest login; the one in first belongs to the login before
    // it.
    resume.add(QStringLiteral("SessionID"), RpcValue::fromString(second));
    EXPECT_TRUE(
        call(adminChannel, adminMessage, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Reconectar"), resume)
            .asBoolean(QStringLiteral("Result")));
    EXPECT_EQ(ping(adminChannel, adminMessage), QStringLiteral("(no fault)"));

    // A drop with no connection of the session left: its user logs in anew.
    adminChannel.deactivate();
    adminChannel.activate();
    // Here the client logs in without Reconectar. That works because the drop left the session
    // with no connection, and the user is the same; the channel elsewhere never joined, so it does
    // not count as one.
    const QString third = login(adminChannel, adminMessage, QStringLiteral("admin"), AdminPassword, 8);
    EXPECT_NE(third, second);
    EXPECT_EQ(ping(adminChannel, adminMessage), QStringLiteral("(no fault)"));

    // A drop: another user's full login under that id, while no connection of the session is
    // left, neither ends nor takes it (its backup copy stays, its client joins it again).
    QString copia;
    // The backup is requested only when the database is not PostgreSQL. Otherwise copia stays
    // empty and the check of the file further down is skipped.
    if (!backend->isPostgres()) {
        TRpcParams backup;
        backup.add(QStringLiteral("Sequence"), RpcValue::fromInt64(1));
        call(adminChannel, adminMessage, kLibRO, QStringLiteral("DownloadService"), QStringLiteral("Backup"), backup);
        // The path is looked up by client id, so the file shows whether the session under that id
        // was ended and cleaned up.
        copia = server->context().sessionFile(adminMessage.clientId());
        ASSERT_TRUE(QFile::exists(copia));
    }
    adminChannel.deactivate();
    adminChannel.activate();
    // The difference from the login before is the user alone: again no connection is left, and the
    // password is right, yet the session stays with its owner.
    const QString taken = refusal(adminChannel, adminMessage, QStringLiteral("rui"), QStringLiteral("ru1!"), 2);
    EXPECT_TRUE(taken.startsWith(QStringLiteral("ELoginError Esta estação já tem uma sessão aberta")))
        << taken.toStdString();
    EXPECT_EQ(server->context().sessions().touch(adminMessage.clientId())->userName, QStringLiteral("admin"));
    if (!copia.isEmpty()) {
        EXPECT_TRUE(QFile::exists(copia));
    }
    TRpcParams again;
    // The secret from before the refused login still works, so the refusal did not renew or cancel
    // it.
    again.add(QStringLiteral("SessionID"), RpcValue::fromString(third));
    EXPECT_TRUE(
        call(adminChannel, adminMessage, kLibRO, QStringLiteral("LoginService"), QStringLiteral("Reconectar"), again)
            .asBoolean(QStringLiteral("Result")));
    EXPECT_EQ(ping(adminChannel, adminMessage), QStringLiteral("(no fault)"));
}

// A login that outlives its connection (its client gave up waiting for the answer and left, as
// when the server ran out of descriptors) binds the session to no connection: the workstation's
// next login under that id, from a new connection, goes in instead of being refused for minutes
// with "Esta estação já tem uma sessão aberta ...". Another user's login under it still is.
TEST_F(RemoteServicesTest, ALoginWhoseConnectionEndedWhileItRanBlocksNoLaterLogin)
{
    makeUser(QStringLiteral("rui"), QStringLiteral("ru1!"), companyId, {2});
    TRpcMessage message;
    // A fresh id, so that the session opened below is the only one that can be found under it.
    message.setClientId(Guid::create());
    // The session is opened directly on the context with the fields a login would fill in. That
    // gives the state after a lost connection without having to time a real one.
    TSession lost;
    lost.clientId = message.clientId();
    lost.userId = users().findByName(QStringLiteral("admin"))->codigo;
    lost.userName = QStringLiteral("admin");
    lost.module = 8;
    lost.computer = QStringLiteral("ESTUDIO-2");
    const quint64 endedConnection = 1'000'000; // detached before the login bound it
    // Opening succeeds although the connection is gone; the next check shows that the session
    // exists with nobody attached to it.
    ASSERT_TRUE(server->context().openSession(lost, endedConnection).has_value());
    EXPECT_TRUE(server->context().sessions().peersOf(message.clientId()).isEmpty());

    TRpcLocalChannel channel(server->rpc());
    channel.activate();
    // Answers the message of the refusal, or an empty string when the login goes in. Inside this
    // test the name hides the fixture's own loginAs.
    const auto loginAs = [&](const QString &user, const QString &password, int module) {
        try {
            call(channel, message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                 login3(user, password, module));
        } catch (const EROServerException &e) {
            return e.message();
        } catch (const EError &e) { // a fault class another test registered
            return e.message();
        }
        return QString();
    };
    // Rui has to try first. Once the administrator is in, the session has a live connection again,
    // and a refusal would no longer show that an unattached session is kept for its user.
    EXPECT_TRUE(loginAs(QStringLiteral("rui"), QStringLiteral("ru1!"), 2).startsWith(QStringLiteral("Esta estação")));
    EXPECT_EQ(loginAs(QStringLiteral("admin"), AdminPassword, 8), QString());
    // The Ping shows that the accepted login also bound the session to this connection.
    EXPECT_EQ(
        faultClassOf([&] { call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping")); }),
        QStringLiteral("(no fault)"));
}

// Adds a client package on disk to the server's options, so that the download service has a file
// to deliver. The bytes are kept in package for comparison with what arrives.
class RemoteDownloadTest : public RemoteServicesTest
{
protected:
    TServerOptions options() const override
    {
        // Starts from the options of the base fixture and changes only the package path, so
        // settings made there still apply.
        TServerOptions o = RemoteServicesTest::options();
        o.clientPackagePath = m_dir.filePath(QStringLiteral("setup.exe"));
        return o;
    }
    void SetUp() override
    {
        package.resize(5 * 1024 * 1024 + 7);
        // The size is 5 * 1048576 + 7 = 5242887 bytes, so the last piece is an uneven one. Each
        // byte is the low eight bits of the expression; the shifted part changes every 512 bytes,
        // so byte 0 is 0 and byte 512 is 1, and the content is not just one short run repeated.
        for (qsizetype i = 0; i < package.size(); ++i)
            package[i] = static_cast<char>((i * 131) ^ (i >> 9));
        QFile f(m_dir.filePath(QStringLiteral("setup.exe")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(package);
        // Closing writes out what is still buffered. The base SetUp comes after it, so the
        // complete file is in place before the server is set up.
        f.close();
        RemoteServicesTest::SetUp();
    }
    // The directory is removed together with the fixture object, so the package file lasts for the
    // whole test.
    QTemporaryDir m_dir;
    QByteArray package;
};

TEST_F(RemoteDownloadTest, LoginAndUpdateOverLoopbackTcp)
{
    // Port 0 lets the system pick a free one. The real port is known only after listen, so
    // serverPort is read afterwards.
    server->listen(QHostAddress::LocalHost, 0);
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server->serverPort();
    TRpcTcpChannel channel(settings);
    channel.activate();
    const TRpcMessage message;
    call(channel, message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login3"),
         login3(QStringLiteral("admin"), AdminPassword, 8));

    QByteArray all;
    qint64 size = -1;
    // Pieces are asked for by number from 1, and an empty one marks the end. The limit of nine
    // calls keeps a server that never sends an empty piece from looping for ever; the size and
    // hash checks then decide.
    for (int seq = 1; seq < 10; ++seq) {
        TRpcParams in;
        in.add(QStringLiteral("Sequence"), RpcValue::fromInteger(seq));
        const TRpcParams out =
            call(channel, message, kLibRO, QStringLiteral("DownloadService"), QStringLiteral("Update"), in);
        EXPECT_EQ(out.names(), (QStringList{QStringLiteral("FileData"), QStringLiteral("FileSize")}));
        // Overwritten by every answer, including the last one without data, so that one has to
        // report the full size too.
        size = out.asInt64(QStringLiteral("FileSize"));
        const QByteArray chunk = out.asBinary(QStringLiteral("FileData"));
        if (chunk.isEmpty())
            break;
        all += chunk;
    }
    EXPECT_EQ(size, package.size());
    // Comparing hashes keeps a failure message to 32 bytes a side instead of printing two packages
    // of five megabytes.
    EXPECT_EQ(QCryptographicHash::hash(all, QCryptographicHash::Sha256),
              QCryptographicHash::hash(package, QCryptographicHash::Sha256));
    channel.deactivate();
}

// Runs the data set operations by their service names, over one session. The field definitions
// fetched by AS_GetRecords are reused to build the delta and to decode the reconcile packet, so
// the read has to come before the update.
TEST_F(RemoteServicesTest, DataSetOperationsOnEveryServiceThatCarriesThem)
{
    TRpcLocalChannel channel(server->rpc());
    channel.activate();
    const TRpcMessage message;
    call(channel, message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login3"),
         login3(QStringLiteral("admin"), AdminPassword, 8));
    // The company is chosen before any provider is used, as a client does after its login.
    TRpcParams empresa;
    empresa.add(QStringLiteral("EmpresaID"), RpcValue::fromString(companyId));
    call(channel, message, kNevra, QStringLiteral("AdminService"), QStringLiteral("TrocarEmpresa"), empresa);

    const std::pair<QString, QString> services[] = {
        {kLibRO, QStringLiteral("DataSnapService")},  {kNevra, QStringLiteral("AdminService")},
        {kNevra, QStringLiteral("ComercialService")}, {kNevra, QStringLiteral("FinanceiroService")},
        {kNevra, QStringLiteral("MusicalService")},   {kNevra, QStringLiteral("OuvintesService")},
    };
    // One provider name is looked for in every list, which shows that the six services give access
    // to it and not just the one in the base library.
    for (const auto &[library, iface] : services) {
        const QCborArray names = call(channel, message, library, iface, QStringLiteral("AS_GetProviderNames"))
                                     .asArray(QStringLiteral("Result"));
        EXPECT_TRUE(names.contains(QCborValue(QStringLiteral("dspModelo")))) << iface.toStdString();
    }

    // AS_Execute runs named commands only.
    TRpcParams execute;
    // The provider is a known one, so it is the command text that causes the refusal.
    execute.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspModelo")))
        .add(QStringLiteral("CommandText"), RpcValue::fromString(QStringLiteral("DELETE FROM MODELOS")))
        .add(QStringLiteral("Params"), RpcValue::fromBinary(QByteArray()))
        .add(QStringLiteral("OwnerData"), RpcValue::fromString(QString()));
    EXPECT_EQ(faultClassOf([&] {
                  call(channel, message, kNevra, QStringLiteral("MusicalService"), QStringLiteral("AS_Execute"),
                       execute);
              }),
              QStringLiteral("EServerValidationError"));

    // AS_DataRequest: our providers take no free-form requests, so the answer is empty; an
    // unknown provider is refused as for every other operation.
    TRpcParams dataRequest;
    dataRequest.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspModelo")))
        .add(QStringLiteral("Data"), RpcValue::fromBinary(QByteArray("x")));
    // The request carries a byte of data, and still the result is empty and no fault is raised.
    EXPECT_TRUE(
        call(channel, message, kNevra, QStringLiteral("MusicalService"), QStringLiteral("AS_DataRequest"), dataRequest)
            .asBinary(QStringLiteral("Result"))
            .isEmpty());
    TRpcParams unknownRequest;
    unknownRequest.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspNada")))
        .add(QStringLiteral("Data"), RpcValue::fromBinary(QByteArray()));
    EXPECT_EQ(faultClassOf([&] {
                  call(channel, message, kLibRO, QStringLiteral("DataSnapService"), QStringLiteral("AS_DataRequest"),
                       unknownRequest);
              }),
              QStringLiteral("EServerValidationError"));

    // AS_ApplyUpdates passes MaxErrors on: with -1 both refused rows come back, in ErrorCount
    // and in the reconcile packet, and neither row is stored.
    TRpcParams get;
    get.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspModelo")))
        .add(QStringLiteral("Count"), RpcValue::fromInteger(-1))
        .add(QStringLiteral("Options"), RpcValue::fromInteger(0))
        .add(QStringLiteral("CommandText"), RpcValue::fromString(QString()))
        .add(QStringLiteral("Params"), RpcValue::fromBinary(QByteArray()))
        .add(QStringLiteral("OwnerData"), RpcValue::fromString(QString()));
    // Only the field definitions of the answer are used; the rows do not matter.
    const TFieldDefs defs = TDataPacket::decode(call(channel, message, kNevra, QStringLiteral("MusicalService"),
                                                     QStringLiteral("AS_GetRecords"), get)
                                                    .asBinary(QStringLiteral("Result")))
                                .fieldDefs();
    TDelta delta;
    delta.fields = defs;
    // The ids 1 and 2 number the two changes within the delta and are not stored in the rows.
    for (std::int64_t id : {1, 2}) {
        std::vector<TVariant> values(defs.size());
        // Only the description is filled in. The other fields, the key among them, keep a default
        // TVariant, and that is why the server refuses both rows.
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].name == u"DESCRICAO")
                values[i] = TVariant(QStringLiteral("Sem chave"));
        delta.changes.push_back({TUpdateKind::ukInsert, id, {}, {}, values});
    }
    TRpcParams applyIn;
    // The delta travels in its encoded form as a binary parameter, as it would from a real client.
    applyIn.add(QStringLiteral("ProviderName"), RpcValue::fromString(QStringLiteral("dspModelo")))
        .add(QStringLiteral("Delta"), RpcValue::fromBinary(delta.encode()))
        .add(QStringLiteral("MaxErrors"), RpcValue::fromInteger(-1))
        .add(QStringLiteral("OwnerData"), RpcValue::fromString(QString()));
    const TRpcParams applied =
        call(channel, message, kNevra, QStringLiteral("MusicalService"), QStringLiteral("AS_ApplyUpdates"), applyIn);
    EXPECT_EQ(applied.asInteger(QStringLiteral("ErrorCount")), 2);
    // The packet is decoded with the same definitions the delta was built from, since its rows
    // follow that field order.
    EXPECT_EQ(TReconcilePacket::decode(applied.asBinary(QStringLiteral("Result")), defs).errors.size(), 2u);
    EXPECT_EQ(TSqlQuery::scalar(server->database(), QStringLiteral("SELECT COUNT(*) FROM MODELOS")).toInt(), 0);
}
