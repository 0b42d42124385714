#pragma once
// View frustums as six normalised planes, and the sphere test every culling
// step of the renderer shares.

#include <array>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace mirt::app::renderer {

// Left, right, bottom, top, near, far: (normal xyz, distance w), each divided
// by the length of its normal (floored at 1e-8).
using Frustum = std::array<glm::vec4, 6>;

// The frustum of a column-major view-projection with depth 0..1: rows
// r3 + r0, r3 - r0, r3 + r1, r3 - r1, r2, r3 - r2.
Frustum frustum_planes(const glm::mat4& view_proj);

// dot(plane.xyz, c) + plane.w >= limit for all six planes, tested in order;
// a comparison with NaN fails.
inline bool inside_planes(const Frustum& f, const glm::vec3& c, float limit) {
    for (const glm::vec4& p : f) {
        const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        if (!(d >= limit)) return false;
    }
    return true;
}

// A sphere (c, r) is inside when no plane puts it wholly outside.
inline bool sphere_inside(const Frustum& f, const glm::vec3& c, float r) {
    return inside_planes(f, c, -r);
}

}  // namespace mirt::app::renderer
