// One client against the server, and how much the others notice. orbenta-server runs as a child
// process on a SQLite file of its own, on 127.0.0.1; a well-behaved client logged in as admin
// makes a trivial call (AdminService.Ping) over and over, first alone, then while each attack
// runs from this process. Every attack is bounded in count and time and stops by itself.
//
// Per attack: attack_<name>_latency_ratio (the 95th percentile of the trivial call's latency
// during the attack against the same without an attack), attack_<name>_max_ms (its slowest
// call), attack_<name>_rss_mb (the server's peak resident memory during it, VmHWM after it was
// reset). Then attack_worst_latency_ratio and attack_peak_rss_mb over all attacks, and
// attack_rss_after_mb, the server's resident memory 3 s after the last one.
//
// The idle connections (idle10k), the flood from a workstation's own address (nat_flood) and
// the lockout of the administrator (lockout_admin, 60 s of its own) print their figures of
// their own as well.
//
//   bench_server_attacks [seconds per attack, default 3] [only this attack]

#include "rpc/RpcCodec.h"
#include "rpc/RpcErrors.h"
#include "rpc/RpcTcpChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString kNevra = QStringLiteral("NevraLibrary");
const QString kLibRO = QStringLiteral("LibRO");
const QString kPassword = QStringLiteral("Senha do banco de ensaio");

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A raw loopback connection of an attacker: writes without waiting, reads only when told.
class TAttackSocket
{
public:
    // `source`: the loopback address it comes from (127.0.0.1 unless told), so that another
    // workstation of the network can be played on one machine.
    explicit TAttackSocket(quint16 port, int receiveBuffer = 0, quint32 source = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (source != 0) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(source);
            ::bind(m_fd, reinterpret_cast<const sockaddr *>(&from), sizeof from);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TAttackSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TAttackSocket(const TAttackSocket &) = delete;
    TAttackSocket &operator=(const TAttackSocket &) = delete;

    bool ok() const { return m_fd >= 0; }
    // Writes until all went or the deadline passed; the bytes written.
    qint64 write(const QByteArray &bytes, Clock::time_point deadline)
    {
        qint64 done = 0;
        while (done < bytes.size() && Clock::now() < deadline) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 20);
                continue;
            }
            break;
        }
        return done;
    }
    // Reads one answer's frame (after a request of our own); its packet, or nothing.
    std::optional<TRpcPacket> readPacket(int timeoutMs)
    {
        const auto start = Clock::now();
        while (msSince(start) < timeoutMs) {
            if (auto item = m_reader.next())
                return TRpcCodec::decode(item->payload);
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && m_reader.readFrom(qintptr(m_fd)) < 0)
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    int m_fd = -1;
    TRpcFrameReader m_reader{64 * 1024 * 1024};
};

QByteArray frameOf(quint64 id, const QString &library, const QString &iface, const QString &op, const QString &clientId,
                   const TRpcParams &in)
{
    return TRpcCodec::encodeFrame(TRpcPacket::request(id, library, iface, op, clientId, in));
}

TRpcParams loginParams(const QString &password)
{
    TRpcParams login;
    login.add(QStringLiteral("NomeUsuario"), RpcValue::fromString(QStringLiteral("admin")))
        .add(QStringLiteral("Senha"), RpcValue::fromString(password))
        .add(QStringLiteral("ModuloID"), RpcValue::fromInteger(8))
        .add(QStringLiteral("NomeComputador"), RpcValue::fromString(QStringLiteral("BANCADA")))
        .add(QStringLiteral("VersaoCliente"), RpcValue::fromString(QStringLiteral(ORBENTA_VERSION)));
    return login;
}

TRpcParams recordsParams(const QString &provider, const QString &where)
{
    TRpcParams in;
    in.add(QStringLiteral("ProviderName"), RpcValue::fromString(provider))
        .add(QStringLiteral("Count"), RpcValue::fromInteger(-1))
        .add(QStringLiteral("Options"), RpcValue::fromInteger(0))
        .add(QStringLiteral("CommandText"), RpcValue::fromString(QString()))
        .add(QStringLiteral("Params"), RpcValue::fromBinary(QByteArray()))
        .add(QStringLiteral("OwnerData"), RpcValue::fromString(where));
    return in;
}

// A login of admin on a raw connection of its own; true when it was accepted.
bool adminLogsIn(quint16 port, const QString &password, quint32 source = 0)
{
    TAttackSocket socket(port, 0, source);
    if (!socket.ok())
        return false;
    socket.write(frameOf(1, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                         QUuid::createUuid().toString(), loginParams(password)),
                 Clock::now() + std::chrono::seconds(5));
    const auto answer = socket.readPacket(30'000);
    return answer && answer->kind != TRpcPacketKind::pkFault;
}

// A raw connection that logged in; its client id.
QString loginOn(TAttackSocket &socket)
{
    const QString clientId = QUuid::createUuid().toString();
    socket.write(frameOf(1, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"), clientId,
                         loginParams(kPassword)),
                 Clock::now() + std::chrono::seconds(5));
    socket.readPacket(30'000);
    return clientId;
}

// The server under attack: this build's, or the one ORBENTA_BENCH_SERVER names (another
// build's, to compare both on the same machine at the same time).
QString serverProgram()
{
    const QString other = qEnvironmentVariable("ORBENTA_BENCH_SERVER");
    return other.isEmpty() ? QStringLiteral(ORBENTA_SERVER_EXE) : other;
}

class TServerChild
{
public:
    bool start(const QString &dir)
    {
        const QString database = QStringLiteral("sqlite:") + dir + QStringLiteral("/ataques.db");
        QFile passwordFile(dir + QStringLiteral("/senha"));
        if (!passwordFile.open(QIODevice::WriteOnly))
            return false;
        passwordFile.write(kPassword.toUtf8());
        passwordFile.close();
        QProcess init;
        init.setProcessChannelMode(QProcess::MergedChannels);
        init.start(serverProgram(), {QStringLiteral("init"), QStringLiteral("--database"), database,
                                     QStringLiteral("--admin-password-file"), passwordFile.fileName()});
        if (!init.waitForFinished(120'000) || init.exitCode() != 0) {
            std::fprintf(stderr, "init failed: %s\n", init.readAll().constData());
            return false;
        }
        // The server's log goes to a file: a pipe nobody reads would stall its logging.
        const QString log = dir + QStringLiteral("/server.log");
        m_serve.setProcessChannelMode(QProcess::MergedChannels);
        m_serve.setStandardOutputFile(log);
        m_serve.start(serverProgram(), {QStringLiteral("serve"), QStringLiteral("--database"), database,
                                        QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
        if (!m_serve.waitForStarted())
            return false;
        static const QRegularExpression portLine(QStringLiteral("on 127\\.0\\.0\\.1:(\\d+)"));
        for (int i = 0; i < 600 && m_port == 0 && m_serve.state() == QProcess::Running; ++i) {
            QFile in(log);
            if (in.open(QIODevice::ReadOnly)) {
                if (const auto m = portLine.match(QString::fromUtf8(in.readAll())); m.hasMatch())
                    m_port = quint16(m.captured(1).toUInt());
            }
            if (m_port == 0)
                m_serve.waitForFinished(100);
        }
        return m_port != 0;
    }
    ~TServerChild()
    {
        if (m_serve.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_serve.processId()), SIGTERM);
            if (!m_serve.waitForFinished(20'000))
                m_serve.kill();
        }
    }
    quint16 port() const { return m_port; }
    bool running() const { return m_serve.state() == QProcess::Running; }

    // The peak resident memory since the last reset, in MiB.
    double peakRssMb() const { return statusField("VmHWM:") / 1024.0; }
    // The resident memory now, in MiB.
    double rssMb() const { return statusField("VmRSS:") / 1024.0; }
    void resetPeak() const
    {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_serve.processId()));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }

private:
    qint64 statusField(const char *name) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_serve.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

    QProcess m_serve;
    quint16 m_port = 0;
};

// The well-behaved workstation and its trivial call.
class TWorkstation
{
public:
    explicit TWorkstation(quint16 port)
    {
        TRpcTcpSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        m_channel = std::make_unique<TRpcTcpChannel>(settings);
        m_channel->setTimeout(120'000);
        m_channel->call(m_message, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                        loginParams(kPassword));
    }
    // Milliseconds of each trivial call made until the time is up (at least a few calls).
    std::vector<double> callFor(double seconds)
    {
        std::vector<double> latencies;
        const auto start = Clock::now();
        while (latencies.size() < 5 || msSince(start) < seconds * 1000) {
            const auto t = Clock::now();
            try {
                m_channel->call(m_message, kNevra, QStringLiteral("AdminService"), QStringLiteral("Ping"), {});
            } catch (const ERpcError &e) {
                std::fprintf(stderr, "trivial call failed: %s\n", qPrintable(e.message()));
            }
            latencies.push_back(msSince(t));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return latencies;
    }

private:
    std::unique_ptr<TRpcTcpChannel> m_channel;
    TRpcMessage m_message{QUuid::createUuid().toString()};
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

struct TAttack
{
    using Body = std::function<void(Clock::time_point deadline)>;
    const char *name;
    // Prepares the attack (its logins) before the clock runs, and gives what runs in its own
    // thread until the deadline and then ends what it started.
    std::function<Body(quint16 port)> prepare;
};

// An attack that needs no preparation.
std::function<TAttack::Body(quint16)> plain(std::function<void(quint16, Clock::time_point)> run)
{
    return [run](quint16 port) { return [run, port](Clock::time_point deadline) { run(port, deadline); }; };
}

void waitUntil(Clock::time_point deadline)
{
    std::this_thread::sleep_until(deadline);
}

std::vector<TAttack> attacks(std::atomic<int> &orChainFaultHasSql)
{
    std::vector<TAttack> list;
    // 2 000 connections, each a 5-byte start of a frame announcing 64 MiB.
    list.push_back({"partial_frames", plain([](quint16 port, Clock::time_point deadline) {
                        std::vector<std::unique_ptr<TAttackSocket>> sockets;
                        QByteArray start(4, '\0');
                        qToBigEndian<quint32>(64u * 1024 * 1024, start.data());
                        start.append('\x84');
                        for (int i = 0; i < 2000 && Clock::now() < deadline; ++i) {
                            auto s = std::make_unique<TAttackSocket>(port);
                            if (s->ok())
                                s->write(start, deadline);
                            sockets.push_back(std::move(s));
                        }
                        waitUntil(deadline);
                    })});
    // 1 000 Login2 with the right password pipelined on one connection, answers unread.
    list.push_back({"pipelined_logins", plain([](quint16 port, Clock::time_point deadline) {
                        TAttackSocket s(port);
                        QByteArray all;
                        for (quint64 id = 1; id <= 1000; ++id)
                            all += frameOf(id, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                                           QUuid::createUuid().toString(), loginParams(kPassword));
                        s.write(all, deadline);
                        waitUntil(deadline);
                    })});
    // A logged-in client asking for records and never reading the answers, while the
    // workstation's company data changes are pushed to it as events.
    list.push_back({"non_reading_client", [](quint16 port) -> TAttack::Body {
                        auto s = std::make_shared<TAttackSocket>(port, 4096);
                        const QString clientId = loginOn(*s);
                        return [s, clientId](Clock::time_point deadline) {
                            const QByteArray ask =
                                frameOf(2, kLibRO, QStringLiteral("DataSnapService"), QStringLiteral("AS_GetRecords"),
                                        clientId, recordsParams(QStringLiteral("dspEmpresas"), QString()));
                            for (int i = 0; i < 20000 && Clock::now() < deadline; ++i) {
                                if (s->write(ask, deadline) < ask.size())
                                    break;
                            }
                            waitUntil(deadline);
                        };
                    }});
    // 40 connections announcing 64 MiB and sending 60 MiB of it.
    list.push_back({"large_frames", plain([](quint16 port, Clock::time_point deadline) {
                        std::vector<std::unique_ptr<TAttackSocket>> sockets;
                        QByteArray start(4, '\0');
                        qToBigEndian<quint32>(64u * 1024 * 1024, start.data());
                        for (int i = 0; i < 40; ++i) {
                            sockets.push_back(std::make_unique<TAttackSocket>(port));
                            sockets.back()->write(start, deadline);
                        }
                        const QByteArray chunk(1024 * 1024, 'x');
                        std::vector<std::thread> writers;
                        for (int w = 0; w < 4; ++w) {
                            writers.emplace_back([&, w] {
                                for (int mb = 0; mb < 60 && Clock::now() < deadline; ++mb) {
                                    for (size_t i = size_t(w); i < sockets.size(); i += 4)
                                        sockets[i]->write(
                                            chunk, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
                                }
                            });
                        }
                        for (auto &t : writers)
                            t.join();
                        waitUntil(deadline);
                    })});
    // 32 conditions of 4 Mi characters on four logged-in connections, and an OR chain of 1 000
    // comparisons, whose fault must not hold the statement.
    list.push_back(
        {"huge_conditions", [&orChainFaultHasSql](quint16 port) -> TAttack::Body {
             auto sockets = std::make_shared<std::vector<std::unique_ptr<TAttackSocket>>>();
             auto ids = std::make_shared<std::vector<QString>>();
             for (int i = 0; i < 5; ++i) {
                 sockets->push_back(std::make_unique<TAttackSocket>(port));
                 ids->push_back(loginOn(*sockets->back()));
             }
             return [&orChainFaultHasSql, sockets, ids](Clock::time_point deadline) {
                 const QString huge(4 * 1024 * 1024, u'(');
                 for (int i = 0; i < 32 && Clock::now() < deadline; ++i) {
                     const size_t c = size_t(i) % 4;
                     (*sockets)[c]->write(frameOf(quint64(100 + i), kLibRO, QStringLiteral("DataSnapService"),
                                                  QStringLiteral("AS_GetRecords"), (*ids)[c],
                                                  recordsParams(QStringLiteral("dspEmpresas"), huge)),
                                          deadline);
                 }
                 QStringList chain;
                 for (int i = 0; i < 1000; ++i)
                     chain.append(QStringLiteral("(#NOME# = 'x%1')").arg(i));
                 TAttackSocket &orSocket = *(*sockets)[4];
                 orSocket.write(
                     frameOf(9, kLibRO, QStringLiteral("DataSnapService"), QStringLiteral("AS_GetRecords"), (*ids)[4],
                             recordsParams(QStringLiteral("dspEmpresas"), chain.join(QStringLiteral(" OR ")))),
                     Clock::now() + std::chrono::seconds(5));
                 const auto answer = orSocket.readPacket(10'000);
                 if (answer && answer->kind == TRpcPacketKind::pkFault)
                     orChainFaultHasSql =
                         answer->faultMessage.contains(QLatin1String("SELECT"), Qt::CaseInsensitive) ? 1 : 0;
                 waitUntil(deadline);
             };
         }});
    // One connection trickling a request at a byte a second.
    list.push_back({"trickle", plain([](quint16 port, Clock::time_point deadline) {
                        TAttackSocket s(port);
                        QByteArray start(4, '\0');
                        qToBigEndian<quint32>(1000, start.data());
                        s.write(start, deadline);
                        while (Clock::now() + std::chrono::seconds(1) < deadline) {
                            std::this_thread::sleep_for(std::chrono::seconds(1));
                            s.write(QByteArray(1, '\x84'), deadline);
                        }
                        waitUntil(deadline);
                    })});
    // 10 000 connections opened and left without a login, while a new workstation logs in now
    // and then: attack_idle10k_new_client_ms is the slowest of those logins (connection and
    // answer), attack_idle10k_opened how many the attacker held.
    list.push_back({"idle10k", plain([](quint16 port, Clock::time_point window) {
                        const auto deadline = window + std::chrono::seconds(5);
                        std::atomic<bool> done{false};
                        std::atomic<int> opened{0};
                        std::atomic<int> refused{0};
                        std::thread opener([&] {
                            std::vector<std::unique_ptr<TAttackSocket>> sockets;
                            sockets.reserve(10000);
                            // From another machine of the network (127.0.0.3): the bound per address is his.
                            constexpr quint32 outsider = (127u << 24) | 3u;
                            while (opened.load() < 10000 && Clock::now() < deadline) {
                                auto socket = std::make_unique<TAttackSocket>(port, 0, outsider);
                                if (!socket->ok()) {
                                    ++refused;
                                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                    continue;
                                }
                                sockets.push_back(std::move(socket));
                                ++opened;
                            }
                            while (!done.load())
                                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        });
                        double worst = 0;
                        int failed = 0;
                        while (Clock::now() < deadline) {
                            const auto t = Clock::now();
                            if (!adminLogsIn(port, kPassword))
                                ++failed;
                            worst = std::max(worst, msSince(t));
                            std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        }
                        done = true;
                        opener.join();
                        std::printf("attack_idle10k_opened %d\n", opened.load());
                        std::printf("attack_idle10k_connects_failed %d\n", refused.load());
                        std::printf("attack_idle10k_new_client_failed %d\n", failed);
                        std::printf("attack_idle10k_new_client_ms %.1f\n", worst);
                    })});
    // Connections opened without end from the address of a station's NAT (127.0.0.4), each
    // left silent, while a workstation behind the same address logs in now and then:
    // attack_nat_flood_new_client_failed is how many of those logins were lost (goal 0),
    // attack_nat_flood_new_client_ms the slowest.
    list.push_back({"nat_flood", plain([](quint16 port, Clock::time_point window) {
                        constexpr quint32 nat = (127u << 24) | 4u;
                        std::atomic<bool> done{false};
                        std::atomic<int> opened{0};
                        std::thread opener([&] {
                            std::deque<std::unique_ptr<TAttackSocket>> sockets;
                            while (!done.load()) {
                                auto socket = std::make_unique<TAttackSocket>(port, 0, nat);
                                if (socket->ok()) {
                                    sockets.push_back(std::move(socket));
                                    ++opened;
                                }
                                if (sockets.size() > 2000)
                                    sockets.pop_front(); // the oldest, closed by the server long ago
                            }
                        });
                        double worst = 0;
                        int failed = 0;
                        while (Clock::now() < window) {
                            const auto t = Clock::now();
                            if (!adminLogsIn(port, kPassword, nat))
                                ++failed;
                            worst = std::max(worst, msSince(t));
                            std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        }
                        done = true;
                        opener.join();
                        std::printf("attack_nat_flood_opened %d\n", opened.load());
                        std::printf("attack_nat_flood_new_client_failed %d\n", failed);
                        std::printf("attack_nat_flood_new_client_ms %.1f\n", worst);
                    })});
    // Two wrong administrator passwords a second for 60 s from one address, while the real
    // administrator logs in once a second from another workstation (127.0.0.2):
    // attack_lockout_admin_wait_s is how long he was kept out.
    list.push_back({"lockout_admin", plain([](quint16 port, Clock::time_point) {
                        const auto start = Clock::now();
                        const auto end = start + std::chrono::seconds(60);
                        std::thread guesser([&] {
                            for (int i = 0; Clock::now() < end; ++i) {
                                const auto next = start + std::chrono::milliseconds(500 * (i + 1));
                                adminLogsIn(port, QStringLiteral("palpite %1").arg(i));
                                std::this_thread::sleep_until(next);
                            }
                        });
                        constexpr quint32 otherWorkstation = (127u << 24) | 2u;
                        int keptOut = 0;
                        for (int i = 0; Clock::now() < end; ++i) {
                            const auto next = start + std::chrono::seconds(i + 1);
                            if (!adminLogsIn(port, kPassword, otherWorkstation))
                                ++keptOut;
                            std::this_thread::sleep_until(next);
                        }
                        guesser.join();
                        std::printf("attack_lockout_admin_wait_s %d\n", keptOut);
                    })});
    // Wrong passwords against admin, one after the other as fast as they are answered.
    // Wrong passwords against admin from four connections, each as fast as it is answered; the
    // right one at the end must be refused as well (attack_password_guessing_right_password_refused).
    list.push_back(
        {"password_guessing", plain([](quint16 port, Clock::time_point window) {
             // Guessing goes on past the window, so that the free failures are used up (each costs a
             // password check of the server).
             const auto deadline = window + std::chrono::seconds(6);
             const auto start = Clock::now();
             std::atomic<int> answered{0};
             std::vector<std::thread> guessers;
             for (int g = 0; g < 4; ++g) {
                 guessers.emplace_back([&, g] {
                     TAttackSocket s(port);
                     for (quint64 id = 1; Clock::now() < deadline; ++id) {
                         s.write(frameOf(id, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                                         QUuid::createUuid().toString(),
                                         loginParams(QStringLiteral("palpite %1 %2").arg(g).arg(id))),
                                 deadline);
                         if (!s.readPacket(int(std::max<qint64>(
                                 1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                                        .count()))))
                             break;
                         ++answered;
                     }
                 });
             }
             for (auto &t : guessers)
                 t.join();
             TAttackSocket s(port);
             s.write(frameOf(1, kNevra, QStringLiteral("NevraLoginService"), QStringLiteral("Login2"),
                             QUuid::createUuid().toString(), loginParams(kPassword)),
                     Clock::now() + std::chrono::seconds(5));
             const auto last = s.readPacket(30'000);
             std::printf("attack_password_guessing_answered_per_s %.1f\n",
                         answered.load() * 1000.0 / std::max(1.0, msSince(start)));
             std::printf("attack_password_guessing_right_password_refused %d\n",
                         last && last->kind == TRpcPacketKind::pkFault ? 1 : 0);
         })});
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 3.0;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // The idle attack opens 10 000 sockets, the partial-frames attack 2 000; the server inherits it.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORBENTA_BENCH_KEEP"));
    TServerChild server;
    if (!dir.isValid() || !server.start(dir.path())) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    TWorkstation workstation(server.port());
    workstation.callFor(0.5); // warm
    const std::vector<double> quiet = workstation.callFor(seconds);
    const double quietP95 = percentile(quiet, 0.95);
    std::printf("trivial_call_p95_ms %.3f\n", quietP95);
    std::printf("trivial_call_median_ms %.3f\n", percentile(quiet, 0.5));
    double worstRatio = 0;
    double peakRss = server.peakRssMb();

    std::atomic<int> orChainFaultHasSql{-1};
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const TAttack &attack : attacks(orChainFaultHasSql)) {
        if (!only.isEmpty() && only != QLatin1String(attack.name))
            continue;
        server.resetPeak();
        const TAttack::Body body = attack.prepare(server.port());
        const auto deadline = Clock::now() + std::chrono::milliseconds(qint64(seconds * 1000));
        std::thread attacker([&] { body(deadline); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the attack under way
        const std::vector<double> latencies = workstation.callFor(seconds - 0.1);
        attacker.join();
        const double ratio = percentile(latencies, 0.95) / quietP95;
        const double rss = server.peakRssMb();
        std::printf("attack_%s_latency_ratio %.2f\n", attack.name, ratio);
        std::printf("attack_%s_max_ms %.1f\n", attack.name, percentile(latencies, 1.0));
        std::printf("attack_%s_p99_ms %.1f\n", attack.name, percentile(latencies, 0.99));
        std::printf("attack_%s_calls %zu\n", attack.name, latencies.size());
        std::printf("attack_%s_rss_mb %.0f\n", attack.name, rss);
        std::fflush(stdout);
        worstRatio = std::max(worstRatio, ratio);
        peakRss = std::max(peakRss, rss);
        if (!server.running()) {
            std::printf("attack_%s_server_died 1\n", attack.name);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the server lets go of it
    }
    // What the server gives back once the attacks are over (its trim runs twice a second).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("attack_rss_after_mb %.0f\n", server.rssMb());
    std::printf("attack_or_chain_fault_has_sql %d\n", orChainFaultHasSql.load());
    std::printf("attack_worst_latency_ratio %.2f\n", worstRatio);
    std::printf("attack_peak_rss_mb %.0f\n", peakRss);
    return 0;
}
