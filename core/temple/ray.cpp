// Slab-method ray entry into an axis-aligned box.
#include "core/temple/ray.h"

#include <cmath>

namespace mirt::core::temple {

namespace {

constexpr double PARALLEL = 1e-12;

}  // namespace

RayEntry ray_box_entry(const Box& box, const Vec3& origin, const Vec3& dir, double max_t) {
    double enter = 0.0;
    double exit = max_t;
    for (int axis = 0; axis < 3; ++axis) {
        const double o = origin[axis];
        const double d = dir[axis];
        if (std::abs(d) < PARALLEL) {
            if (o < box.min[axis] || o > box.max[axis]) return RayEntry{false, enter};
            continue;
        }
        const double t1 = (box.min[axis] - o) / d;
        const double t2 = (box.max[axis] - o) / d;
        // fmin and fmax keep the other value when one side is NaN.
        enter = std::fmax(enter, std::fmin(t1, t2));
        exit = std::fmin(exit, std::fmax(t1, t2));
        if (enter > exit) return RayEntry{false, enter};
    }
    return RayEntry{enter > 0.0, enter};
}

}  // namespace mirt::core::temple
