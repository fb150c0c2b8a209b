// The longest time the event loop does not run while the server takes 5 s to answer a ping:
// the keep-alive pinger on its worker thread, against the same ping called on the loop's own
// thread, as every remote call of the client once was. A timer of 5 ms notes each gap between
// two turns of the loop. Goal: ui_stall_during_slow_server_ms under 100.

#include "core/PingBanco.h"

#include "remote/NevraLibraryProxies.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int RespostaMs = 5'000;

// The longest gap between two turns of the event loop while `trabalho` runs and for `duracaoMs`.
template <class F> qint64 maiorParada(int duracaoMs, F trabalho)
{
    QElapsedTimer relogio;
    qint64 ultimo = 0, maior = 0;
    QTimer batida;
    batida.setInterval(5);
    QObject::connect(&batida, &QTimer::timeout, [&] {
        const qint64 agora = relogio.elapsed();
        maior = qMax(maior, agora - ultimo);
        ultimo = agora;
    });
    QEventLoop loop;
    QTimer::singleShot(duracaoMs, &loop, &QEventLoop::quit);
    relogio.start();
    batida.start();
    QTimer::singleShot(0, [&] { trabalho(); });
    loop.exec();
    const qint64 agora = relogio.elapsed();
    return qMax(maior, agora - ultimo);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TRpcServer server;
    auto admin = std::make_shared<TRpcService>();
    admin->addOperation(QStringLiteral("Ping"), [](TRpcCall &) { QThread::msleep(RespostaMs); });
    server.registerService(QStringLiteral("NevraLibrary"), QStringLiteral("AdminService"), admin);
    TRpcTcpListener listener(server);
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "listen failed\n");
        return 1;
    }
    TRpcTcpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = listener.serverPort();
    TRpcTcpChannel channel(s);
    channel.activate();
    channel.waitForConnected(5'000);
    TRpcMessage message;

    // The pinger: created (it pings at once) and asked for a second ping while the first waits.
    std::unique_ptr<TPingBanco> pinger;
    const qint64 trabalhador = maiorParada(RespostaMs + 2'000, [&] {
        pinger = std::make_unique<TPingBanco>(message, channel);
        pinger->Ping();
    });
    const int pings = pinger->PingCount();
    pinger.reset();

    // The same ping on the loop's own thread.
    const qint64 principal = maiorParada(RespostaMs + 500, [&] { CoAdminService::Create(message, channel)->Ping(); });

    std::printf("pings answered during the run %d\n", pings);
    std::printf("ui_stall_main_thread_ping_ms %lld\n", static_cast<long long>(principal));
    std::printf("ui_stall_during_slow_server_ms %lld\n", static_cast<long long>(trabalhador));
    return 0;
}
