// Round trips of the remote-call layer over loopback TCP against a raw TCP echo of the same
// bytes: an empty call, and a call whose 1 MiB binary parameter comes back as its result. The
// last two lines are the ratios of the medians (ours / raw echo).

#include "rpc/RpcCodec.h"
#include "rpc/RpcServer.h"
#include "rpc/RpcTcpChannel.h"
#include "rpc/RpcTcpListener.h"

#include <QCoreApplication>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sends the same request bytes down two roads over loopback: through the remote-call channel to a
// server in this process, and through a plain socket to a thread that echoes them. One shared rig
// owns both roads and keeps their connections open across all measurements. The registered
// benchmarks run first and print their own figures; the final ratios come from a separate pass
// that alternates the two roads and takes medians. The raw side gets its frame from the codec, so
// both sides carry the same encoding.
const QString Library = QStringLiteral("Bench");
const QString Interface = QStringLiteral("BenchService");

// send may take just part of the data, so the loop continues from where it stopped. MSG_NOSIGNAL
// turns a closed peer into a false result instead of a SIGPIPE that would end the process. A size
// of 0 succeeds at once.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// TCP keeps no message boundaries, so reading goes on until size bytes have arrived. A recv of 0
// means the peer has closed; it returns false like an error, and that is how the echo thread
// learns to stop.
bool recvAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A blocking echo of whole frames: the baseline a remote-call layer can at best approach.
class TRawEcho
{
public:
    TRawEcho()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind picks a free one.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 1);
        // Writes the chosen port back into addr, which the connect below uses as its target.
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The socket is already listening, so the connect below succeeds even if the thread has
        // not yet reached accept.
        m_thread = std::thread([this] { serve(); });
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        // TCP_NODELAY is set on both ends. The echo answers with two sends, header and payload,
        // and without it the second could wait for an acknowledgement and distort the baseline.
        int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::connect(m_client, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    }
    ~TRawEcho()
    {
        ::shutdown(m_client, SHUT_RDWR);
        ::close(m_client);
        // The client end has to be shut down before the join: that ends the thread's blocking
        // recv. The other way round, join would wait forever.
        m_thread.join();
        ::close(m_listen);
    }

    // The frame must start with its 4-byte length, because the echo thread uses it to know how
    // much to read. The whole frame is sent before the reply is read, which cannot deadlock since
    // the thread takes in a full frame before it answers.
    void roundTrip(const QByteArray &frame)
    {
        sendAll(m_client, frame.constData(), size_t(frame.size()));
        m_buffer.resize(size_t(frame.size()));
        recvAll(m_client, m_buffer.data(), m_buffer.size());
    }

private:
    void serve()
    {
        // Accepts a single connection and serves it until a read or write fails.
        const int fd = ::accept(m_listen, nullptr, nullptr);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<char> payload;
        for (;;) {
            char header[4];
            if (!recvAll(fd, header, 4))
                break;
            // The length is big-endian and does not count its own 4 bytes: a frame of 104 bytes
            // starts with 100.
            const quint32 size = qFromBigEndian<quint32>(header);
            // The buffer lives outside the loop and keeps its capacity, so repeated frames of one
            // size do not allocate again.
            payload.resize(size);
            if (!recvAll(fd, payload.data(), size) || !sendAll(fd, header, 4) || !sendAll(fd, payload.data(), size))
                break;
        }
        ::close(fd);
    }

    int m_listen = -1;
    int m_client = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::vector<char> m_buffer;
};

// The member order matters: listener holds a reference to server, so server is built before it and
// destroyed after it. The channel and the echo are torn down before either of them.
struct TBenchRig
{
    TRpcServer server;
    TRpcTcpListener listener{server};
    std::unique_ptr<TRpcTcpChannel> channel;
    TRpcMessage message;
    TRawEcho echo;

    TBenchRig()
    {
        auto service = std::make_shared<TRpcService>();
        service->addOperation(QStringLiteral("Empty"), [](TRpcCall &) {});
        // Returns the Data parameter as the result, so the payload crosses the connection twice,
        // as it does in the raw echo.
        service->addOperation(QStringLiteral("Echo"),
                              [](TRpcCall &call) { call.setBinaryResult(call.in().asBinary(QStringLiteral("Data"))); });
        server.registerService(Library, Interface, service);
        listener.listen(QHostAddress::LocalHost, 0);
        TRpcTcpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        // The port is known only after listen, so the channel is created last.
        s.port = listener.serverPort();
        channel = std::make_unique<TRpcTcpChannel>(s);
    }

    void call(const QString &op, const TRpcParams &in) { channel->call(message, Library, Interface, op, in); }
};

TBenchRig &rig()
{
    // Created on first use and shared from then on, so connection setup happens once and not in
    // each benchmark.
    static TBenchRig instance;
    return instance;
}

TRpcParams blobParams()
{
    TRpcParams in;
    in.addBinary(QStringLiteral("Data"), QByteArray(1024 * 1024, 'x'));
    return in;
}

// Encodes the request with the rig's own library, interface and client id, so the baseline moves
// what a real call would send.
QByteArray requestFrame(const QString &op, const TRpcParams &in)
{
    return TRpcCodec::encodeFrame(TRpcPacket::request(1, Library, Interface, op, rig().message.clientId(), in));
}

void BM_RpcEmptyCall(benchmark::State &state)
{
    for (auto _ : state)
        rig().call(QStringLiteral("Empty"), {});
}
// Part of the work runs outside the calling thread, so its CPU time would understate the cost;
// wall time covers the whole round trip.
BENCHMARK(BM_RpcEmptyCall)->UseRealTime();

void BM_RawEchoEmpty(benchmark::State &state)
{
    // Encoded before the loop, so the baseline pays for transport alone while the call above also
    // pays for encoding and decoding.
    const QByteArray frame = requestFrame(QStringLiteral("Empty"), {});
    for (auto _ : state)
        rig().echo.roundTrip(frame);
}
BENCHMARK(BM_RawEchoEmpty)->UseRealTime();

void BM_RpcEcho1MiB(benchmark::State &state)
{
    const TRpcParams in = blobParams();
    for (auto _ : state)
        rig().call(QStringLiteral("Echo"), in);
    // Each iteration moves the 1 MiB payload out and back, hence the factor 2; headers are not
    // counted.
    state.SetBytesProcessed(state.iterations() * 2 * 1024 * 1024);
}
BENCHMARK(BM_RpcEcho1MiB)->UseRealTime();

void BM_RawEcho1MiB(benchmark::State &state)
{
    const QByteArray frame = requestFrame(QStringLiteral("Echo"), blobParams());
    for (auto _ : state)
        rig().echo.roundTrip(frame);
    state.SetBytesProcessed(state.iterations() * 2 * 1024 * 1024);
}
BENCHMARK(BM_RawEcho1MiB)->UseRealTime();

// The time of one run of f, in microseconds.
template <class F> double micros(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy because nth_element reorders it. With an even count it returns the upper of
// the two middle values: for 3000 times, index 1500. The list must not be empty.
double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Both roads take turns call by call, so that a moment when the machine is busy slows both
// alike instead of deciding one figure.
template <class Ours, class Raw> std::pair<double, double> medianMicros(int calls, Ours ours, Raw raw)
{
    std::vector<double> a, b;
    // Room for all results is reserved up front, so the vectors do not reallocate between calls.
    a.reserve(size_t(calls));
    b.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        a.push_back(micros(ours));
        b.push_back(micros(raw));
    }
    return {median(std::move(a)), median(std::move(b))};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TBenchRig &r = rig();
    const TRpcParams blob = blobParams();
    // Parameters and frames are prepared once here, so building the 1 MiB blob stays out of the
    // measured calls.
    const QByteArray emptyFrame = requestFrame(QStringLiteral("Empty"), {});
    const QByteArray blobFrame = requestFrame(QStringLiteral("Echo"), blob);
    for (int i = 0; i < 200; ++i) { // warm up both roads
        r.call(QStringLiteral("Empty"), {});
        r.echo.roundTrip(emptyFrame);
    }
    // Fewer rounds than for the empty call, since each one carries 1 MiB in both directions.
    for (int i = 0; i < 20; ++i) {
        r.call(QStringLiteral("Echo"), blob);
        r.echo.roundTrip(blobFrame);
    }
    // The lambdas wrap exactly one round trip each; 3000 pairs here and 400 for the large payload.
    const auto [rpcEmpty, rawEmpty] = medianMicros(
        3000, [&] { r.call(QStringLiteral("Empty"), {}); }, [&] { r.echo.roundTrip(emptyFrame); });
    const auto [rpcBlob, rawBlob] = medianMicros(
        400, [&] { r.call(QStringLiteral("Echo"), blob); }, [&] { r.echo.roundTrip(blobFrame); });
    std::printf("median empty call %.1f us, raw echo %.1f us\n", rpcEmpty, rawEmpty);
    std::printf("median 1 MiB call %.1f us, raw echo %.1f us\n", rpcBlob, rawBlob);
    // 1.000 would mean the layer costs no more than the bare echo; 60 us against 40 us prints
    // 1.500.
    std::printf("rpc_empty_ratio %.3f\n", rpcEmpty / rawEmpty);
    std::printf("rpc_1mib_ratio %.3f\n", rpcBlob / rawBlob);
    benchmark::Shutdown();
    return 0;
}
