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
