/*
 * Moves bytes between frames and connected sockets with plain system calls, hiding partial writes,
 * interrupted calls and full buffers from the callers. The blocking writers loop over send or
 * sendmsg and poll when the buffer is full, while the other transfers return at once with what was
 * possible. Nothing here locks or keeps state: callers must keep two writers off one socket, or
 * their frames would interleave.
 */
#include "RpcSocketIo.h"

#include "RpcCodec.h"

#include <algorithm>
#include <climits>
#include <sys/uio.h>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool rpcWriteAll(qintptr descriptor, const char *data, qsizetype size, int timeoutMs)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of raising
        // SIGPIPE, which would by default end the process.
        const ssize_t n = ::send(int(descriptor), data, size_t(size), MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= qsizetype(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{int(descriptor), POLLOUT, 0};
            // The timeout covers one wait, not the whole write: each time the socket takes bytes
            // again, the next wait starts afresh.
            const int ready = ::poll(&p, 1, timeoutMs);
            if (ready > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
            if (ready < 0 && errno == EINTR)
                continue;
        }
        // Part of the data may already be out, so after a false the connection cannot carry
        // another frame.
        return false;
    }
    return true;
}

namespace {

// Waits until the descriptor takes more bytes; false when the peer is gone or the time ran out.
bool waitWritable(qintptr descriptor, int timeoutMs)
{
    for (;;) {
        pollfd p{int(descriptor), POLLOUT, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready > 0)
            return !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
        if (ready < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

// Drops what went out from the front of the vectors: whole pieces, then the start of a piece
// written in part.
static void rpcSocketIoDropSent(std::vector<iovec> &vectors, size_t &first, size_t sent)
{
    // With pieces of 10, 200 and 50 bytes and 60 sent, the first is passed, and the second then
    // starts 50 bytes in with 150 left. When everything went out, sent ends at 0 and no vector
    // past the end is touched.
    while (first < vectors.size() && sent >= vectors[first].iov_len)
        sent -= vectors[first++].iov_len;
    if (sent > 0) {
        vectors[first].iov_base = static_cast<char *>(vectors[first].iov_base) + sent;
        vectors[first].iov_len -= sent;
    }
}

bool rpcWriteFrame(qintptr descriptor, const TRpcFrame &frame, int timeoutMs)
{
    const QList<TRpcFrame::Piece> pieces = frame.pieces();
    if (pieces.size() == 1)
        return rpcWriteAll(descriptor, pieces.constFirst().data, pieces.constFirst().size, timeoutMs);
    std::vector<iovec> vectors;
    vectors.reserve(size_t(pieces.size()));
    for (const TRpcFrame::Piece &piece : pieces) {
        // Empty pieces are left out: if only such remained, sendmsg would return 0, which counts
        // as a failure below.
        if (piece.size > 0)
            vectors.push_back({const_cast<char *>(piece.data), size_t(piece.size)});
    }
    size_t first = 0;
    while (first < vectors.size()) {
        msghdr message{};
        message.msg_iov = vectors.data() + first;
        // The kernel refuses more than IOV_MAX vectors in one call; the rest follows in the next
        // turns.
        message.msg_iovlen = std::min<size_t>(vectors.size() - first, IOV_MAX);
        const ssize_t n = ::sendmsg(int(descriptor), &message, MSG_NOSIGNAL);
        if (n > 0) {
            rpcSocketIoDropSent(vectors, first, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(descriptor, timeoutMs))
            continue;
        return false;
    }
    return true;
}

qint64 rpcWriteFrameSome(qintptr descriptor, const TRpcFrame &frame, qsizetype offset)
{
    std::vector<iovec> vectors;
    for (const TRpcFrame::Piece &piece : frame.pieces()) {
        // With pieces of 10 and 200 bytes, offset 60 passes the first and starts the second at
        // byte 50.
        if (offset >= piece.size) {
            offset -= piece.size;
            continue;
        }
        vectors.push_back({const_cast<char *>(piece.data + offset), size_t(piece.size - offset)});
        offset = 0;
    }
    qint64 total = 0;
    size_t first = 0;
    while (first < vectors.size()) {
        msghdr message{};
        message.msg_iov = vectors.data() + first;
        message.msg_iovlen = std::min<size_t>(vectors.size() - first, IOV_MAX);
        // MSG_DONTWAIT keeps this call from blocking even on a descriptor in blocking mode.
        const ssize_t n = ::sendmsg(int(descriptor), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            total += n;
            rpcSocketIoDropSent(vectors, first, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The caller adds this count to its offset to resume later.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return total;
        return -1;
    }
    return total;
}

qint64 rpcReadSome(qintptr descriptor, char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::recv(int(descriptor), data, size_t(size), MSG_DONTWAIT);
        if (n > 0)
            return qint64(n);
        // recv returns 0 when the peer closed, which becomes -1 here because 0 tells the caller
        // that nothing has arrived yet. A read of size 0 also returns 0 and is no close.
        if (n == 0)
            return size == 0 ? 0 : -1;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

bool rpcWaitReadable(qintptr descriptor, int timeoutMs)
{
    for (;;) {
        pollfd p{int(descriptor), POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        // Errors and hang-ups count as readable too, so the caller's read finds them.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true; // the read that follows reports the trouble
    }
}

bool rpcSetReceiveLowWater(qintptr descriptor, int bytes)
{
    return descriptor >= 0 && ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0;
}

void rpcShutdownDescriptor(qintptr descriptor)
{
    // This acts on the connection itself, so it reaches every duplicate of the descriptor, while
    // the number stays taken until it is closed.
    if (descriptor >= 0)
        ::shutdown(int(descriptor), SHUT_RDWR);
}

qintptr rpcDuplicateDescriptor(qintptr descriptor)
{
    // Close-on-exec is set in the same step, so a program started by another thread cannot inherit
    // the duplicate and hold the connection open.
    return descriptor < 0 ? -1 : qintptr(::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0));
}

void rpcCloseDescriptor(qintptr &descriptor)
{
    if (descriptor >= 0)
        ::close(int(descriptor));
    // Resetting the caller's variable makes a second close harmless, when the number may already
    // name another file.
    descriptor = -1;
}
