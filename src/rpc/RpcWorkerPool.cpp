#include "RpcWorkerPool.h"

#include <algorithm>

TRpcWorkerPool::TRpcWorkerPool(int maxThreads, IRpcCallSource *source)
    : m_source(source), m_maxThreads(std::max(1, maxThreads))
{}

TRpcWorkerPool::~TRpcWorkerPool()
{
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
        m_stopping = true;
    }
    m_wake.notify_all();
    // The list is taken under the lock: a worker that meets a last call while the pool stops
    // still reads it, and joining from the list itself raced with that.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    if (m_source) {
        for (size_t i = 0; i < threads.size(); ++i) // one for every worker that may wait there
            m_source->interrupt();
    }
    for (std::thread &t : threads)
        t.join();
}

void TRpcWorkerPool::setMaxThreads(int count)
{
    std::lock_guard lock(m_mutex);
    m_maxThreads = std::max(1, count);
}

bool TRpcWorkerPool::claimWorkerLocked(bool &notify)
{
    notify = false;
    if (m_sleeping > m_wakesPending) {
        ++m_wakesPending;
        notify = true;
        return true;
    }
    // A stopping pool starts no worker: the destructor joins the ones it has.
    if (!m_stopping && int(m_threads.size()) < m_maxThreads) {
        m_threads.emplace_back([this] { work(); });
        return true;
    }
    return false;
}

void TRpcWorkerPool::start(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // Every call gets a worker of its own: a sleeping one not yet woken for another call, or a
    // new one, or else the leader.
    bool notify = false;
    const bool claimed = claimWorkerLocked(notify);
    const bool interrupt = !claimed && m_atSource > 0;
    lock.unlock();
    if (notify)
        m_wake.notify_one();
    else if (interrupt)
        m_source->interrupt();
    // Otherwise every worker is busy: the first to finish takes the call.
}

void TRpcWorkerPool::ensureLeader()
{
    std::unique_lock lock(m_mutex);
    if (!m_source || m_atSource > 0 || m_stopping)
        return;
    bool notify = false;
    claimWorkerLocked(notify);
    lock.unlock();
    if (notify)
        m_wake.notify_one();
}

void TRpcWorkerPool::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void TRpcWorkerPool::run(std::unique_lock<std::mutex> &lock, std::function<void()> job, bool notify)
{
    ++m_running;
    lock.unlock();
    if (notify)
        m_wake.notify_one();
    job();
    job = nullptr; // what the call holds goes before the pool counts it done
    lock.lock();
    --m_running;
    if (m_jobs.empty() && m_running == 0)
        m_done.notify_all();
}

void TRpcWorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            run(lock, std::move(job), false);
            continue;
        }
        if (m_stopping)
            return;
        if (m_source && m_atSource < SourceWaiters) {
            ++m_atSource;
            lock.unlock();
            std::function<void()> call = m_source->waitForCall();
            lock.lock();
            --m_atSource;
            if (call) {
                // Someone must wait on the source while this call runs, so that a slow call
                // keeps no other unread: mostly the second worker waiting there already does,
                // and otherwise one is woken (or started) before the call starts.
                bool notify = false;
                if (m_atSource == 0)
                    claimWorkerLocked(notify);
                run(lock, std::move(call), notify);
            }
            continue;
        }
        // Workers never wait awake: on a busy machine a spinning worker cost more than the
        // wake-up it saved.
        ++m_sleeping;
        m_wake.wait(lock);
        --m_sleeping;
        if (m_wakesPending > 0)
            --m_wakesPending;
    }
}
