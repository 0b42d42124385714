#pragma once
// The parallel loop the simulation library takes from its caller: the library
// keeps no threads of its own, so whoever owns threads hands it a ParallelFor.

#include <cstddef>
#include <functional>

namespace mirt::core {

// Runs a loop body over ranges of an index space, possibly at the same time.
class ParallelFor {
public:
    // Called with [begin, end) ranges.
    using Body = std::function<void(std::size_t begin, std::size_t end)>;

    virtual ~ParallelFor() = default;

    // Calls `body` on disjoint ranges of at most `grain` indices (a grain of 0
    // counts as 1) that together cover [0, count), and returns once every call
    // has returned. Calls may run on other threads and in any order, so the
    // body writes only to what its own range owns.
    virtual void run(std::size_t count, std::size_t grain, const Body& body) const = 0;
};

// Runs every range on the calling thread, in ascending order.
const ParallelFor& serial_for();

}  // namespace mirt::core
