#include "RpcPoller.h"

#include "RpcErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

TRpcPoller::TRpcPoller()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // Each interrupt() lets one waiter go.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (m_epoll < 0 || m_wakeFd < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (m_epoll >= 0)
            ::close(m_epoll);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
        throw ERpcError(QStringLiteral("Cannot watch connections: %1").arg(reason));
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &ev);
}

TRpcPoller::~TRpcPoller()
{
    ::close(m_wakeFd);
    ::close(m_epoll);
}

quint64 TRpcPoller::add(qintptr descriptor, std::shared_ptr<IRpcReadTarget> target)
{
    QMutexLocker lock(&m_mutex);
    const quint64 id = m_nextId++;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.u64 = id;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, int(descriptor), &ev) != 0)
        throw ERpcError(QStringLiteral("Cannot watch the connection: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_targets.insert(id, std::move(target));
    return id;
}

void TRpcPoller::rearm(quint64 id, qintptr descriptor)
{
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    ev.data.u64 = id;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, int(descriptor), &ev);
}

void TRpcPoller::remove(quint64 id, qintptr descriptor)
{
    std::shared_ptr<IRpcReadTarget> target; // released outside the lock
    QMutexLocker lock(&m_mutex);
    target = m_targets.take(id);
    if (target)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, int(descriptor), nullptr);
}

std::function<void()> TRpcPoller::waitForCall()
{
    for (;;) {
        epoll_event ev{};
        const int n = ::epoll_wait(m_epoll, &ev, 1, -1);
        if (n < 0 && errno != EINTR)
            qFatal("the server's poller failed: %s", std::strerror(errno));
        if (n <= 0)
            continue;
        if (ev.data.u64 == 0) {
            quint64 count = 0;
            if (::read(m_wakeFd, &count, sizeof count) != sizeof count)
                continue; // another waiter took that one
            return {};
        }
        std::shared_ptr<IRpcReadTarget> target;
        {
            QMutexLocker lock(&m_mutex);
            target = m_targets.value(ev.data.u64);
        }
        if (!target)
            continue;
        if (std::function<void()> call = target->readReady())
            return call;
    }
}

void TRpcPoller::interrupt()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t r = ::write(m_wakeFd, &one, sizeof one);
}
