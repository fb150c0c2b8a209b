// The keep-alive pinger against the in-process server: a ping at creation, the timer stopped and
// restarted by the remote-requests messages, a dead link ignored.

#include "core/NotificationService.h"
#include "core/PingBanco.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcTcpChannel.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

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
        ->Login3(QStringLiteral("admin"), AdminPassword, 2, QStringLiteral("PC"), QStringLiteral("0.1.0"), userId, newer);

    std::vector<QString> errors;
    TPingBanco pinger(message, channel);
    pinger.SetErrorHandler([&](const std::exception &e) { errors.push_back(QString::fromUtf8(e.what())); });
    EXPECT_EQ(pinger.PingCount(), 1);
    EXPECT_TRUE(pinger.TimerActive());

    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasDesativadas);
    EXPECT_FALSE(pinger.TimerActive());
    TNotificationService::Instance().SendMessage(MsgRequisicoesRemotasAtivadas);
    EXPECT_TRUE(pinger.TimerActive());

    pinger.Ping();
    EXPECT_TRUE(errors.empty());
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
    EXPECT_EQ(errors, 0);
}
