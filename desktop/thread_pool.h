#pragma once
// A fixed set of worker threads that runs the simulation library's parallel
// loops on the machine's cores.

#include <cstddef>
#include <memory>

#include "core/base/parallel.h"

namespace mirt::desktop {

// Loops run on the calling thread and `workers` helper threads. One loop runs
// at a time: a loop started while another is running (from a body, or from
// another thread) runs on its caller alone. A panic in a body ends the program
// as it would on one thread.
class ThreadPool final : public core::ParallelFor {
public:
    explicit ThreadPool(std::size_t workers);
    ~ThreadPool() override;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void run(std::size_t count, std::size_t grain, const Body& body) const override;

    std::size_t workers() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The process's pool: one helper thread per hardware thread beyond the
// caller's, made on first use.
const ThreadPool& thread_pool();

}  // namespace mirt::desktop
