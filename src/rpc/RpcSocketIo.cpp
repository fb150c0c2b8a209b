#include "RpcSocketIo.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool rpcWriteAll(qintptr descriptor, const char *data, qsizetype size, int timeoutMs)
{
    while (size > 0) {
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
            const int ready = ::poll(&p, 1, timeoutMs);
            if (ready > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
            if (ready < 0 && errno == EINTR)
                continue;
        }
        return false;
    }
    return true;
}

qint64 rpcReadSome(qintptr descriptor, char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::recv(int(descriptor), data, size_t(size), MSG_DONTWAIT);
        if (n > 0)
            return qint64(n);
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
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true; // the read that follows reports the trouble
    }
}

void rpcShutdownDescriptor(qintptr descriptor)
{
    if (descriptor >= 0)
        ::shutdown(int(descriptor), SHUT_RDWR);
}

qintptr rpcDuplicateDescriptor(qintptr descriptor)
{
    return descriptor < 0 ? -1 : qintptr(::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0));
}

void rpcCloseDescriptor(qintptr &descriptor)
{
    if (descriptor >= 0)
        ::close(int(descriptor));
    descriptor = -1;
}
