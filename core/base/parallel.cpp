// The single-threaded parallel loop.
#include "core/base/parallel.h"

#include <algorithm>

namespace mirt::core {

namespace {

class SerialFor final : public ParallelFor {
public:
    void run(std::size_t count, std::size_t grain, const Body& body) const override {
        const std::size_t step = std::max<std::size_t>(grain, 1);
        for (std::size_t begin = 0; begin < count; begin += std::min(step, count - begin)) {
            body(begin, begin + std::min(step, count - begin));
        }
    }
};

}  // namespace

const ParallelFor& serial_for() {
    static const SerialFor serial;
    return serial;
}

}  // namespace mirt::core
