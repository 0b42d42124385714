// Worker threads for parallel loops: the caller and the workers take chunks
// of the index space from one shared counter.
#include "desktop/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace mirt::desktop {

struct ThreadPool::State {
    // One loop at a time; a caller that finds it taken runs alone.
    std::mutex running;

    std::mutex m;
    std::condition_variable wake;
    std::condition_variable done;
    std::uint64_t generation = 0;  // counts loops handed to the workers
    bool stopping = false;

    // The current loop, valid while `busy` workers may still read it.
    const Body* body = nullptr;
    std::size_t count = 0;
    std::size_t grain = 1;
    std::atomic<std::size_t> next{0};
    std::size_t busy = 0;

    std::vector<std::thread> threads;

    // Takes chunks until none is left.
    void work() {
        for (;;) {
            const std::size_t begin = next.fetch_add(grain, std::memory_order_relaxed);
            if (begin >= count) return;
            (*body)(begin, std::min(count, begin + grain));
        }
    }

    void worker_loop() {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m);
                wake.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping) return;
                seen = generation;
            }
            work();
            std::lock_guard lock(m);
            if (--busy == 0) done.notify_one();
        }
    }
};

ThreadPool::ThreadPool(std::size_t workers) : state_(std::make_unique<State>()) {
    state_->threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        state_->threads.emplace_back([s = state_.get()] { s->worker_loop(); });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(state_->m);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    for (std::thread& t : state_->threads) t.join();
}

std::size_t ThreadPool::workers() const noexcept { return state_->threads.size(); }

void ThreadPool::run(std::size_t count, std::size_t grain, const Body& body) const {
    grain = std::max<std::size_t>(grain, 1);
    State& s = *state_;
    std::unique_lock running(s.running, std::try_to_lock);
    if (!running.owns_lock() || s.threads.empty() || count <= grain) {
        core::serial_for().run(count, grain, body);
        return;
    }
    {
        std::lock_guard lock(s.m);
        s.body = &body;
        s.count = count;
        s.grain = grain;
        s.next.store(0, std::memory_order_relaxed);
        s.busy = s.threads.size();
        ++s.generation;
    }
    s.wake.notify_all();
    s.work();
    std::unique_lock lock(s.m);
    s.done.wait(lock, [&] { return s.busy == 0; });
    s.body = nullptr;
}

const ThreadPool& thread_pool() {
    static const ThreadPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

}  // namespace mirt::desktop
