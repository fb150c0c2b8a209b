#include "RpcWorkerPool.h"

#include <algorithm>

TRpcWorkerPool::TRpcWorkerPool(int maxThreads)
    : m_maxThreads(std::max(1, maxThreads))
{
}

TRpcWorkerPool::~TRpcWorkerPool()
{
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void TRpcWorkerPool::setMaxThreads(int count)
{
    std::lock_guard lock(m_mutex);
    m_maxThreads = std::max(1, count);
}

void TRpcWorkerPool::start(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // Every call gets a worker of its own: a sleeping one not yet woken for another call, or a
    // new one.
    if (m_sleeping > m_wakesPending) {
        ++m_wakesPending;
        lock.unlock();
        m_wake.notify_one();
        return;
    }
    if (int(m_threads.size()) < m_maxThreads)
        m_threads.emplace_back([this] { work(); });
    // Otherwise every worker is busy: the first to finish takes the call.
}

void TRpcWorkerPool::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void TRpcWorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_running;
            lock.unlock();
            job();
            job = nullptr; // what the call holds goes before the pool counts it done
            lock.lock();
            --m_running;
            if (m_jobs.empty() && m_running == 0)
                m_done.notify_all();
            continue;
        }
        if (m_stopping)
            return;
        ++m_sleeping;
        m_wake.wait(lock);
        --m_sleeping;
        if (m_wakesPending > 0)
            --m_wakesPending;
    }
}
