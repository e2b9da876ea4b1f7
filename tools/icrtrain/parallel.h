// Runs fn(i) for i in [0, n) on a few threads. Work is handed out one index at
// a time, so results that depend only on i do not depend on the thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace icrtrain {

template <class Fn>
void ParallelFor(std::size_t n, int threads, Fn&& fn)
{
    std::atomic<std::size_t> next{0};
    auto worker = [&](int t) {
        for (std::size_t i; (i = next.fetch_add(1)) < n;)
            fn(i, t);
    };
    const int count = std::max(1, std::min<int>(threads, static_cast<int>(n)));
    std::vector<std::thread> pool;
    for (int t = 1; t < count; ++t)
        pool.emplace_back(worker, t);
    worker(0);
    for (auto& th : pool)
        th.join();
}

} // namespace icrtrain
