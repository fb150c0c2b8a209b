#include "RpcPoller.h"

#include "RpcErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// Marks the events of a writing duplicate; ids count up from 1 and never reach it.
constexpr quint64 WritableBit = quint64(1) << 63;
} // namespace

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

void TRpcPoller::watchWritable(quint64 id, qintptr writeDescriptor)
{
    epoll_event ev{};
    ev.events = EPOLLOUT | EPOLLONESHOT;
    ev.data.u64 = id | WritableBit;
    QMutexLocker lock(&m_mutex);
    if (!m_targets.contains(id))
        return;
    const bool added = m_writeDescriptors.contains(id);
    if (!added)
        m_writeDescriptors.insert(id, writeDescriptor);
    ::epoll_ctl(m_epoll, added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, int(writeDescriptor), &ev);
}

void TRpcPoller::remove(quint64 id, qintptr descriptor)
{
    std::shared_ptr<IRpcReadTarget> target; // released outside the lock
    QMutexLocker lock(&m_mutex);
    target = m_targets.take(id);
    if (target)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, int(descriptor), nullptr);
    if (const auto it = m_writeDescriptors.constFind(id); it != m_writeDescriptors.cend()) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, int(it.value()), nullptr);
        m_writeDescriptors.erase(it);
    }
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
        const bool writable = (ev.data.u64 & WritableBit) != 0;
        std::shared_ptr<IRpcReadTarget> target;
        {
            QMutexLocker lock(&m_mutex);
            target = m_targets.value(ev.data.u64 & ~WritableBit);
        }
        if (!target)
            continue;
        if (writable) {
            target->writeReady();
            continue;
        }
        // The reading itself runs as the pool's job: the waiter leaves the poller first, so
        // another one stands here meanwhile (a large request may take its reader a while).
        return [target = std::move(target)] {
            if (std::function<void()> call = target->readReady())
                call();
        };
    }
}

void TRpcPoller::interrupt()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t r = ::write(m_wakeFd, &one, sizeof one);
}
