// The server's worker pool: every call of a burst gets a worker at once, also when fewer
// workers sleep than calls arrive, and waitForDone sees every call finished. With a source of
// calls, the worker that took a call from it has another one wait there before it runs the
// call, and a queued call reaches the waiting worker when no other is free. A call that arrives
// while the pool stops is run without starting another worker.

#include "rpc/RpcWorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Calls pushed by the test, as sockets would yield them.
class TTestSource : public IRpcCallSource
{
public:
    void push(std::function<void()> call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }
    std::function<void()> waitForCall() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_calls.empty() || m_interrupts > 0; });
        if (m_interrupts > 0) {
            --m_interrupts;
            return {};
        }
        std::function<void()> call = std::move(m_calls.front());
        m_calls.pop_front();
        return call;
    }
    void interrupt() override
    {
        std::lock_guard lock(m_mutex);
        ++m_interrupts; // each lets one waiter go
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_calls;
    int m_interrupts = 0;
};

// A flag to wait for, with a time limit.
class TSignal
{
public:
    void raise()
    {
        std::lock_guard lock(m_mutex);
        m_raised = true;
        m_changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [this] { return m_raised; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_raised = false;
};

// Starts `calls` jobs that each wait until all of them run: only a worker per call lets them
// all meet. Returns how many met the others.
int burstMeeting(TRpcWorkerPool &pool, int calls)
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int met = 0;
    for (int i = 0; i < calls; ++i) {
        pool.start([&] {
            std::unique_lock lock(mutex);
            ++running;
            changed.notify_all();
            if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == calls; }))
                ++met;
        });
    }
    pool.waitForDone();
    return met;
}

} // namespace

TEST(RpcWorkerPool, EveryCallOfABurstGetsAWorkerOfItsOwn)
{
    TRpcWorkerPool pool(8);
    EXPECT_EQ(burstMeeting(pool, 3), 3);
    // Three workers sleep now: five more calls than that must wake them all and start the rest.
    EXPECT_EQ(burstMeeting(pool, 8), 8);
    EXPECT_EQ(burstMeeting(pool, 8), 8);
}

TEST(RpcWorkerPool, ACallFromTheSourceLeavesAnotherWorkerWaitingThere)
{
    TTestSource source;
    TRpcWorkerPool pool(2, &source);
    pool.ensureLeader();
    TSignal secondRan, firstDone;
    bool met = false;
    source.push([&] {
        met = secondRan.wait(); // only a second worker at the source lets this one go on
        firstDone.raise();
    });
    source.push([&] { secondRan.raise(); });
    ASSERT_TRUE(firstDone.wait());
    EXPECT_TRUE(met);
}

TEST(RpcWorkerPool, AQueuedCallReachesTheWorkerAtTheSourceWhenNoOtherIsFree)
{
    TTestSource source;
    TRpcWorkerPool pool(1, &source);
    pool.ensureLeader();
    std::this_thread::sleep_for(50ms); // the only worker waits at the source
    TSignal ran;
    pool.start([&] { ran.raise(); });
    EXPECT_TRUE(ran.wait());
    // It waits at the source again afterwards.
    TSignal fromSource;
    source.push([&] { fromSource.raise(); });
    EXPECT_TRUE(fromSource.wait());
}

TEST(RpcWorkerPool, ACallArrivingWhileThePoolStopsRunsAndStartsNoWorker)
{
    // The request comes in just as the server closes: the worker at the source takes it instead
    // of the interrupt. It used to start a second worker then, which the pool never joined.
    class TSourceAtClose : public TTestSource
    {
    public:
        explicit TSourceAtClose(std::function<void()> last) : m_last(std::move(last)) {}
        void interrupt() override
        {
            if (m_last) {
                push(std::exchange(m_last, nullptr));
                return;
            }
            TTestSource::interrupt();
        }

    private:
        std::function<void()> m_last;
    };
    bool ran = false;
    TSourceAtClose source([&] { ran = true; });
    {
        TRpcWorkerPool pool(2, &source);
        pool.ensureLeader();
        std::this_thread::sleep_for(50ms); // the only worker waits at the source
    }
    EXPECT_TRUE(ran);
}
