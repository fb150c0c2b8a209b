#pragma once

// The server's workers: every call runs on one of them, so a slow call never holds up another.
// Threads start as calls need them, up to the maximum, and then stay; beyond the maximum calls
// wait their turn. A call wakes exactly one sleeping worker, and only when none is already on
// its way, so a burst of calls never leaves one waiting behind another.
//
//   TRpcWorkerPool pool(16);
//   pool.start([] { serve(); });

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TRpcWorkerPool
{
public:
    explicit TRpcWorkerPool(int maxThreads);
    ~TRpcWorkerPool(); // runs what is queued, then ends the workers
    TRpcWorkerPool(const TRpcWorkerPool &) = delete;
    TRpcWorkerPool &operator=(const TRpcWorkerPool &) = delete;

    void setMaxThreads(int count);
    void start(std::function<void()> job);
    // Returns once nothing is queued or running.
    void waitForDone();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_maxThreads;
    int m_sleeping = 0;
    int m_wakesPending = 0; // sleeping workers already woken for a call
    int m_running = 0;
    bool m_stopping = false;
};
