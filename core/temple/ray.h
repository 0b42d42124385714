#pragma once
// Where a ray first enters an axis-aligned box (the slab method).

#include "core/temple/levels/level.h"

namespace mirt::core::temple {

struct RayEntry {
    bool hit = false;
    double t = 0.0;  // in multiples of the direction
    bool operator==(const RayEntry&) const = default;
};

// The ray from `origin` along `dir` (any length) enters `box` at t within
// (0, max_t]. A ray that starts inside the box reports t 0 and no hit; an axis
// the ray runs parallel to (component below 1e-12) needs the origin between
// the box's faces on it, faces included.
RayEntry ray_box_entry(const Box& box, const Vec3& origin, const Vec3& dir, double max_t);

}  // namespace mirt::core::temple
