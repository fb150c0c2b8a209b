#pragma once

// The server's workers: every call runs on one of them, so a slow call never holds up another.
// Threads start as calls need them, up to the maximum, and then stay; beyond the maximum calls
// wait their turn. A call wakes exactly one sleeping worker, and only when none is already on
// its way, so a burst of calls never leaves one waiting behind another.
//
// With a source of calls (the server's sockets), up to two idle workers wait on the source
// instead of sleeping. The one that gets a call runs it on its own thread, so a call read from a
// socket runs where it was read; the other goes on waiting, so the next call is read meanwhile.
// When no one would be left waiting, a sleeping worker is woken (or a new one started) to wait
// there before the call starts. Back from a call, a worker waits on the source again while
// fewer than two do.
//
//   TRpcWorkerPool pool(16);
//   pool.start([] { serve(); });

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// What the leader of a pool waits on.
class IRpcCallSource
{
public:
    virtual ~IRpcCallSource() = default;
    // Blocks until a call came in (returned) or interrupt() was called (nothing returned). Several
    // threads may wait at once; each call goes to one of them.
    virtual std::function<void()> waitForCall() = 0;
    // Makes one present or future waitForCall return soon, with nothing; thread-safe.
    virtual void interrupt() = 0;
};

class TRpcWorkerPool
{
public:
    // The source, when there is one, outlives the pool.
    explicit TRpcWorkerPool(int maxThreads, IRpcCallSource *source = nullptr);
    ~TRpcWorkerPool(); // runs what is queued, then ends the workers
    TRpcWorkerPool(const TRpcWorkerPool &) = delete;
    TRpcWorkerPool &operator=(const TRpcWorkerPool &) = delete;

    void setMaxThreads(int count);
    void start(std::function<void()> job);
    // Makes sure a worker waits on the source (the source has something to wait for now).
    void ensureLeader();
    // Returns once nothing is queued or running.
    void waitForDone();

private:
    void work();
    // Runs the job outside the lock, after waking a sleeping worker when notify is set.
    void run(std::unique_lock<std::mutex> &lock, std::function<void()> job, bool notify);
    // A worker for a job or for the lead: a sleeping one not yet woken (notify is set: wake it
    // once the lock is let go), or a new one; false when every worker is busy.
    bool claimWorkerLocked(bool &notify);

    IRpcCallSource *const m_source;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_maxThreads;
    int m_sleeping = 0;
    int m_wakesPending = 0; // sleeping workers already woken for a call
    int m_running = 0;
    static constexpr int SourceWaiters = 2;
    int m_atSource = 0; // workers waiting on the source
    bool m_stopping = false;
};
