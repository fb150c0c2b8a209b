#pragma once

// The shortest of a few timed runs of `f`, in seconds: what the ratio lines of the benchmarks
// compare, so that one slow run on a busy machine does not decide a figure.

#include <algorithm>
#include <chrono>

template <typename F> double bestOf(int runs, F &&f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
