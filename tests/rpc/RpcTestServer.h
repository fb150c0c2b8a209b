/*
 * Provides the server that the RPC tests talk to and the channels that reach it. Constructing the
 * server registers one service with operations to echo, sleep, fail, return bulk data and push
 * events. A channel can call it directly in-process or over TCP, where a listener is started on
 * first need, so the same test can run both ways. The server must outlive its channels.
 */
#pragma once

// A small server of test services, reachable in-process or over loopback TCP.

#include "rpc/RpcErrors.h"
#include "rpc/RpcLocalChannel.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

ORBENTA_EXCEPTION(ETestFault, EROException)

inline const QString TestLibrary = QStringLiteral("TestLibrary");
// Calls must use this same pair of names, since the constructor registers the service under it.
inline const QString TestInterface = QStringLiteral("TestService");

enum class TChannelKind { Local, Tcp };

// A file of tests/rpc/data (the test certificates).
inline QString rpcTestDataFile(const char *name)
{
    return QStringLiteral(ORBENTA_RPC_TEST_DATA "/") + QLatin1String(name);
}

struct TTestServer
{
    // Members are destroyed in reverse order, so the listener, which was given this server, goes
    // before it.
    TRpcServer server;
    std::shared_ptr<TRpcService> service = std::make_shared<TRpcService>();
    std::unique_ptr<TRpcTcpListener> listener;
    // Atomic because operations may run on several threads at once. Only Echo and Sleep count
    // themselves.
    std::atomic<int> calls{0};

    TTestServer()
    {
        // Sends each parameter back under its own name and adds the caller's client id as the
        // result, which lets a test see who the server thinks is calling.
        service->addOperation(QStringLiteral("Echo"), [this](TRpcCall &call) {
            ++calls;
            for (const auto &p : call.in().items())
                call.setOut(p.name, p);
            call.setResult(RpcValue::fromString(call.clientId()));
        });
        // Holds its thread for Ms milliseconds; the returned Tag tells overlapping answers apart.
        service->addOperation(QStringLiteral("Sleep"), [this](TRpcCall &call) {
            ++calls;
            QThread::msleep(ulong(call.in().asInteger(QStringLiteral("Ms"))));
            call.setResult(call.in().value(QStringLiteral("Tag")));
        });
        service->addOperation(QStringLiteral("Fail"),
                              [](TRpcCall &call) { throw ETestFault(call.in().asString(QStringLiteral("Text"))); });
        service->addOperation(QStringLiteral("Big"), [](TRpcCall &call) {
            call.setResult(RpcValue::fromBinary(QByteArray(call.in().asInteger(QStringLiteral("Size")), 'x')));
        });
        // The event is pushed before the operation returns. All chooses between every client and
        // just the caller, and SenderID lets a receiver recognise its own events.
        service->addOperation(QStringLiteral("Push"), [this](TRpcCall &call) {
            TRpcParams params;
            params.add(QStringLiteral("ProviderName"), call.in().value(QStringLiteral("ProviderName")));
            params.add(QStringLiteral("SenderID"), RpcValue::fromString(call.clientId()));
            const TRpcPacket event =
                TRpcPacket::event(TestLibrary, QStringLiteral("TestEvents"), QStringLiteral("Changed"), params);
            if (call.in().asBoolean(QStringLiteral("All")))
                server.pushEventToAll(event);
            else
                server.pushEvent(call.clientId(), event);
        });
        server.registerService(TestLibrary, TestInterface, service);
    }

    // Takes a port chosen by the system and returns 0 on failure. Calling it again replaces the
    // previous listener.
    quint16 listen()
    {
        listener = std::make_unique<TRpcTcpListener>(server);
        if (!listener->listen(QHostAddress::LocalHost, 0))
            return 0;
        return listener->serverPort();
    }
};

inline std::unique_ptr<TRpcChannel> makeChannel(TChannelKind kind, TTestServer &server)
{
    if (kind == TChannelKind::Local)
        return std::make_unique<TRpcLocalChannel>(server.server);
    TRpcTcpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    // A listener already running is reused, so several channels can share one server; a second
    // listen() would replace it under the earlier ones.
    settings.port = server.listener ? server.listener->serverPort() : server.listen();
    settings.reconnectDelayMs = 20;
    settings.maxReconnectDelayMs = 200;
    auto channel = std::make_unique<TRpcTcpChannel>(settings);
    channel->setTimeout(10'000);
    return channel;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// enum.
inline void PrintTo(TChannelKind kind, std::ostream *os)
{
    *os << (kind == TChannelKind::Local ? "Local" : "Tcp");
}

// Becomes part of the test name, where GoogleTest accepts only letters, digits and underscores.
inline std::string channelKindName(const ::testing::TestParamInfo<TChannelKind> &info)
{
    return info.param == TChannelKind::Local ? "Local" : "Tcp";
}
