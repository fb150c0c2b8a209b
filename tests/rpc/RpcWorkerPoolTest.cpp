// The server's worker pool: every call of a burst gets a worker at once, also when fewer
// workers sleep than calls arrive, and waitForDone sees every call finished.

#include "rpc/RpcWorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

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
