#pragma once

// What the rectangle's and the disc's renderers share around their pixels:
// how many threads a render takes, and one ordered work queue that hands
// numbered items to the threads and reports progress on the calling thread.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

// Renders below this many pixels stay on the calling thread.
inline constexpr std::int64_t MinThreadedPixels = 32768;

// The threads, the calling thread included, for a render of pixels pixels
// when the caller asks for threads: as asked when threads >= 1; otherwise
// one for a render below MinThreadedPixels, else one per processor, at
// most 16.
inline int RenderThreadCount(int threads, std::int64_t pixels) noexcept {
    if (threads > 0) return threads;
    if (pixels < MinThreadedPixels) return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

// Runs render(0 … items-1), each item once, on threads threads (at most one
// an item), the calling thread included; the items are taken in order.
// prefixDone(k) is called on the calling thread alone whenever k, the number
// of items 0 … k-1 all done, grows: after each of its own items, and while
// it waits for the last ones. If prefixDone throws, the other threads stop
// after their current item and are joined before the exception leaves.
template <typename Render, typename PrefixDone>
void RunInOrder(std::int32_t items, int threads, Render render, PrefixDone prefixDone) {
    threads = std::max(1, std::min(threads, items));
    if (threads == 1) {
        for (std::int32_t t = 0; t < items; ++t) {
            render(t);
            prefixDone(t + 1);
        }
        return;
    }

    std::atomic<std::int32_t> next{0};
    const auto done = std::make_unique<std::atomic<bool>[]>(items);
    std::mutex mutex;
    std::condition_variable finished;
    std::int32_t prefix = 0;  // items 0 … prefix-1 are done
    const auto report = [&] {
        const std::int32_t before = prefix;
        while (prefix < items && done[prefix].load(std::memory_order_acquire)) ++prefix;
        if (prefix > before) prefixDone(prefix);
    };
    // Declared last, so destroyed first: if prefixDone throws, the workers
    // are stopped (after their current item) and joined before the state
    // they use goes away.
    std::vector<std::jthread> workers;
    workers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) {
        workers.emplace_back([&](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
                if (c >= items) break;
                render(c);
                done[c].store(true, std::memory_order_release);
                { const std::lock_guard<std::mutex> lock(mutex); }  // no lost wake-up
                finished.notify_one();
            }
        });
    }
    for (;;) {
        const std::int32_t c = next.fetch_add(1, std::memory_order_relaxed);
        if (c >= items) break;
        render(c);
        done[c].store(true, std::memory_order_release);
        report();
    }
    while (prefix < items) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return done[prefix].load(std::memory_order_acquire); });
        }
        report();
    }
}

}  // namespace quillon
