// The keep-alive pinger: a ping at creation on its own thread, the timer stopped and restarted by
// the remote-requests messages, a dead link ignored, and a server that stops answering taken for
// lost (and back) while the calling thread goes on.

#include "core/NotificationService.h"
#include "core/PingBanco.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace {

bool esperar(const std::function<bool()> &condicao, int ms = 10'000)
{
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Counts the remote-requests messages and who sent them.
struct TOuvinteRequisicoes : QObject
{
    int ativadas = 0, desativadas = 0;
    QObject *ultimoRemetente = nullptr;
    TOuvinteRequisicoes()
    {
        TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this, &TOuvinteRequisicoes::on);
        TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this, &TOuvinteRequisicoes::off);
    }
    ~TOuvinteRequisicoes() override { TNotificationService::Instance().UnSubscribeAll(this); }
    void on(QObject *s)
    {
        ++ativadas;
        ultimoRemetente = s;
    }
    void off(QObject *s)
    {
        ++desativadas;
        ultimoRemetente = s;
    }
};

} // namespace

TEST(PingBanco, PingsAtOnceAndFollowsTheRemoteRequestsMessages)
{
    TTestServer server;
    TRpcTcpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    TRpcTcpChannel channel(s);
    channel.activate();
    TRpcMessage message;
    bool newer = false;
    QString userId;
    CoNevraLoginService::Create(message, channel)
        ->Login3(QStringLiteral("admin"), AdminPassword, 2, QStringLiteral("PC"), QStringLiteral("0.1.0"), userId,
                 newer);

    std::vector<QString> errors;
    TPingBanco pinger(message, channel);
    pinger.SetErrorHandler([&](const std::exception &e) { errors.push_back(QString::fromUtf8(e.what())); });
    ASSERT_TRUE(esperar([&] { return pinger.PingCount() == 1; }));
    EXPECT_TRUE(pinger.TimerActive());

    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasDesativadas);
    EXPECT_FALSE(pinger.TimerActive());
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasAtivadas);
    EXPECT_TRUE(pinger.TimerActive());
    // The channel back: the server is asked at once.
    ASSERT_TRUE(esperar([&] { return pinger.PingCount() == 2; }));

    pinger.Ping();
    ASSERT_TRUE(esperar([&] { return pinger.PingCount() == 3; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(pinger.ConexaoPerdida());
}

TEST(PingBanco, PingOverADeadLinkIsSilent)
{
    TRpcTcpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = [] {
        TTestServer gone;
        return gone.port(); // closed again when it goes
    }();
    s.autoReconnect = false;
    TRpcTcpChannel channel(s);
    channel.activate();
    TRpcMessage message;
    int errors = 0;
    TPingBanco pinger(message, channel);
    pinger.SetErrorHandler([&](const std::exception &) { ++errors; });
    pinger.Ping();
    ASSERT_TRUE(esperar([&] { return pinger.PingCount() == 2; }));
    EXPECT_EQ(errors, 0);
}

TEST(PingBanco, AServerThatStopsAnsweringIsLostWithoutHoldingTheCallerAndFoundAgain)
{
    // A server whose ping does not answer while `calado` holds.
    std::atomic<bool> calado{false};
    TRpcServer server;
    auto admin = std::make_shared<TRpcService>();
    admin->addOperation(QStringLiteral("Ping"), [&](TRpcCall &) {
        QDeadlineTimer limite(20'000);
        while (calado.load() && !limite.hasExpired())
            QThread::msleep(10);
    });
    server.registerService(QStringLiteral("NevraLibrary"), QStringLiteral("AdminService"), admin);
    TRpcTcpListener listener(server);
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    TRpcTcpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = listener.serverPort();
    TRpcTcpChannel channel(s);
    channel.activate();
    TRpcMessage message;

    TOuvinteRequisicoes ouvinte;
    TPingBanco pinger(message, channel);
    pinger.SetTempos(60'000, 300, 100);
    ASSERT_TRUE(esperar([&] { return pinger.PingCount() == 1; }));
    EXPECT_EQ(ouvinte.desativadas, 0);

    calado = true;
    pinger.Ping(); // returns at once: the call waits on the pinger's thread
    EXPECT_FALSE(pinger.ConexaoPerdida());
    ASSERT_TRUE(esperar([&] { return pinger.ConexaoPerdida(); }));
    EXPECT_EQ(ouvinte.desativadas, 1);
    EXPECT_EQ(ouvinte.ultimoRemetente, &pinger);
    // Its own "lost" does not stop it: it keeps trying.
    EXPECT_TRUE(pinger.TimerActive());
    // The channel reconnecting to the silent server (its port still takes connections) does not
    // make it found: the pinger tells the others it is still lost.
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasAtivadas);
    ASSERT_TRUE(esperar([&] { return ouvinte.desativadas == 2; }));
    EXPECT_TRUE(pinger.ConexaoPerdida());

    calado = false;
    ASSERT_TRUE(esperar([&] { return !pinger.ConexaoPerdida(); }));
    EXPECT_EQ(ouvinte.ativadas, 2);
    EXPECT_EQ(ouvinte.desativadas, 2);
    EXPECT_EQ(ouvinte.ultimoRemetente, &pinger);
}
