#pragma once

// The sockets a server's workers read themselves (plain TCP connections): idle workers of the
// pool wait here until one of them is readable; the one woken gets a job that lets its target
// read what came and runs the call the target read (see TRpcWorkerPool), so the pool puts
// another worker here before the reading starts when none would be left waiting. A readable
// descriptor is reported to one waiter only and then not again until its target rearms it, so
// a target is never read by two threads at once; a target that keeps a lock while it reads may
// be closed from any other thread meanwhile.
//
// Reading the rest of a large request (readsInBulk) is bounded: at most MaxBulkReaders workers
// do it at once; the other such targets wait in arrival order without a thread, and the worker
// that ends a bulk read hands the turn on. Small requests never wait behind them: on a machine
// whose cores are busy, a few dozen clients streaming large frames had every worker of the pool
// copying bytes, and a trivial call of another client waited for the scheduler among them.

#include "RpcWorkerPool.h"

#include <QHash>
#include <QMutex>

#include <deque>

#include <memory>

class IRpcReadTarget
{
public:
    virtual ~IRpcReadTarget() = default;
    // The descriptor is readable (or closed): reads what is there, queues any further calls,
    // rearms the descriptor (TRpcPoller::rearm) unless it closed it, and returns the first call
    // read, or nothing.
    virtual std::function<void()> readReady() = 0;
    // The descriptor given to TRpcPoller::watchWritable takes bytes again (or the peer is gone):
    // writes what waits, without blocking, and asks again while something is left.
    virtual void writeReady() {}
    // A large request is streaming in: its next read may wait its turn behind the other such
    // reads (TRpcPoller::MaxBulkReaders), so that they never take every core from small calls.
    virtual bool readsInBulk() const { return false; }
};

class TRpcPoller : public IRpcCallSource
{
public:
    TRpcPoller(); // ERpcError when the system gives no epoll or eventfd
    ~TRpcPoller() override;
    TRpcPoller(const TRpcPoller &) = delete;
    TRpcPoller &operator=(const TRpcPoller &) = delete;

    // Watches the descriptor until remove(); the id it returns names it. Raises ERpcError
    // when the descriptor cannot be watched.
    quint64 add(qintptr descriptor, std::shared_ptr<IRpcReadTarget> target);
    // Reports the descriptor again once it is readable; by its target, while it still is open.
    void rearm(quint64 id, qintptr descriptor);
    // Reports once, to the target's writeReady(), that the descriptor takes bytes again. Reading
    // and writing are watched on the one descriptor (a connection holds one, not a duplicate
    // for writing as before): the poller keeps which of the two is wanted and arms the
    // descriptor for what still is after each event.
    void watchWritable(quint64 id);
    // Before the descriptor is closed. A target whose readiness was just seen may still be read
    // once: it finds itself closed.
    void remove(quint64 id, qintptr descriptor);

    std::function<void()> waitForCall() override;
    void interrupt() override;

    static constexpr int MaxBulkReaders = 2;

private:
    // The job that reads the target (a bulk read holds one of the turns until its read ends).
    std::function<void()> readJob(std::shared_ptr<IRpcReadTarget> target, bool bulk);
    void bulkReadEnded();

    int m_epoll = -1;
    int m_wakeFd = -1;
    int m_turnFd = -1; // a bulk read's turn is free and a target waits for it
    int m_bulkReaders = 0; // under m_mutex
    std::deque<std::shared_ptr<IRpcReadTarget>> m_bulkWaiting; // under m_mutex
    QMutex m_mutex;
    struct TWatch
    {
        std::shared_ptr<IRpcReadTarget> target;
        qintptr descriptor = -1;
        bool read = false; // armed for reading: no read of it runs or waits
        bool write = false; // armed for writing
    };
    // Arms the descriptor for what is wanted of it (nothing: it stays disarmed).
    void armLocked(quint64 id, const TWatch &watch);

    QHash<quint64, TWatch> m_targets;
    quint64 m_nextId = 1; // 0 names the wake-up descriptor
};
