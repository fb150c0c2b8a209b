#include "RpcPoller.h"

#include "RpcErrors.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// The event of m_turnFd; ids count up from 1 and never reach it.
constexpr quint64 TurnEvent = ~quint64(0);
} // namespace

TRpcPoller::TRpcPoller()
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // Each interrupt() lets one waiter go.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    // Each write lets one waiter take a bulk read that waits.
    m_turnFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (m_epoll < 0 || m_wakeFd < 0 || m_turnFd < 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        for (int fd : {m_epoll, m_wakeFd, m_turnFd})
            if (fd >= 0)
                ::close(fd);
        throw ERpcError(QStringLiteral("Cannot watch connections: %1").arg(reason));
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &ev);
    ev.data.u64 = TurnEvent;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_turnFd, &ev);
}

TRpcPoller::~TRpcPoller()
{
    ::close(m_turnFd);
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
        throw ERpcError(
            QStringLiteral("Cannot watch the connection: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_targets.insert(id, TWatch{std::move(target), descriptor, true, false});
    return id;
}

void TRpcPoller::armLocked(quint64 id, const TWatch &watch)
{
    epoll_event ev{};
    ev.events = (watch.read ? EPOLLIN | EPOLLRDHUP : 0u) | (watch.write ? EPOLLOUT : 0u);
    if (ev.events == 0)
        return;
    ev.events |= EPOLLONESHOT;
    ev.data.u64 = id;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, int(watch.descriptor), &ev);
}

void TRpcPoller::rearm(quint64 id, qintptr)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_targets.find(id);
    if (it == m_targets.end())
        return;
    it->read = true;
    armLocked(id, *it);
}

void TRpcPoller::watchWritable(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_targets.find(id);
    if (it == m_targets.end())
        return;
    it->write = true;
    armLocked(id, *it);
}

void TRpcPoller::remove(quint64 id, qintptr descriptor)
{
    std::shared_ptr<IRpcReadTarget> target; // released outside the lock
    QMutexLocker lock(&m_mutex);
    const auto it = m_targets.find(id);
    if (it == m_targets.end())
        return;
    target = std::move(it->target);
    m_targets.erase(it);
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
        if (ev.data.u64 == TurnEvent) {
            quint64 count = 0;
            if (::read(m_turnFd, &count, sizeof count) != sizeof count)
                continue;
            QMutexLocker lock(&m_mutex);
            if (m_bulkWaiting.empty() || m_bulkReaders >= MaxBulkReaders)
                continue;
            std::shared_ptr<IRpcReadTarget> next = std::move(m_bulkWaiting.front());
            m_bulkWaiting.pop_front();
            ++m_bulkReaders;
            lock.unlock();
            return readJob(std::move(next), true);
        }
        // The one-shot event disarmed the descriptor for both directions: what fired and was
        // wanted is taken (once: an event of a stale arming finds it taken), what is still
        // wanted is armed again.
        std::shared_ptr<IRpcReadTarget> target;
        bool readable = false;
        bool writable = false;
        {
            QMutexLocker lock(&m_mutex);
            const auto it = m_targets.find(ev.data.u64);
            if (it == m_targets.end())
                continue;
            readable = it->read && (ev.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
            writable = it->write && (ev.events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0;
            if (readable)
                it->read = false;
            if (writable)
                it->write = false;
            armLocked(it.key(), *it);
            target = it->target;
        }
        if (writable)
            target->writeReady();
        if (!readable)
            continue;
        const bool bulk = target->readsInBulk();
        if (bulk) {
            QMutexLocker lock(&m_mutex);
            if (m_bulkReaders >= MaxBulkReaders) {
                m_bulkWaiting.push_back(std::move(target)); // not rearmed: it waits here only
                continue;
            }
            ++m_bulkReaders;
        }
        return readJob(std::move(target), bulk);
    }
}

std::function<void()> TRpcPoller::readJob(std::shared_ptr<IRpcReadTarget> target, bool bulk)
{
    // The reading itself runs as the pool's job: the waiter leaves the poller first, so another
    // one stands here meanwhile (a large request may take its reader a while). A bulk read
    // hands its turn on before the call it completed runs, which may take long.
    return [this, target = std::move(target), bulk] {
        std::function<void()> call;
        {
            struct TTurn
            {
                TRpcPoller *poller;
                bool bulk;
                ~TTurn()
                {
                    if (bulk)
                        poller->bulkReadEnded();
                }
            } turn{this, bulk};
            call = target->readReady();
        }
        if (call)
            call();
    };
}

void TRpcPoller::bulkReadEnded()
{
    QMutexLocker lock(&m_mutex);
    --m_bulkReaders;
    if (m_bulkWaiting.empty())
        return;
    lock.unlock();
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t r = ::write(m_turnFd, &one, sizeof one);
}

void TRpcPoller::interrupt()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t r = ::write(m_wakeFd, &one, sizeof one);
}
