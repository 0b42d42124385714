#include "app/renderer/frustum.h"

// Plane extraction from a view-projection and the plane test.

#include <cmath>

namespace mirt::app::renderer {

namespace {

glm::vec4 row(const glm::mat4& m, int r) { return {m[0][r], m[1][r], m[2][r], m[3][r]}; }

glm::vec4 normalised(glm::vec4 p) {
    const float len = std::fmax(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1e-8f);
    return p / len;
}

}  // namespace

Frustum frustum_planes(const glm::mat4& view_proj) {
    const glm::vec4 r0 = row(view_proj, 0);
    const glm::vec4 r1 = row(view_proj, 1);
    const glm::vec4 r2 = row(view_proj, 2);
    const glm::vec4 r3 = row(view_proj, 3);
    return {normalised(r3 + r0), normalised(r3 - r0), normalised(r3 + r1),
            normalised(r3 - r1), normalised(r2),      normalised(r3 - r2)};
}

}  // namespace mirt::app::renderer
