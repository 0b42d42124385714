#include "app/renderer/grass_cull.h"

// Grass draw codes from chunk spheres and the fade bands.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace mirt::app::renderer {

void grass_codes(std::vector<std::uint8_t>& codes, const MeshSlots& table,
                 const Frustum& camera, const glm::vec3& camera_position, const Globals& g) {
    codes.assign(table.meshes.size(), GRASS_DITHER);
    const std::uint8_t solid = g.ondergrond[3] > 0.0f ? GRASS_DITHER : GRASS_SOLID;
    glm::vec3 focus_dir(g.focus[0], g.focus[1], g.focus[2]);
    const float focus_len = glm::length(focus_dir);
    focus_dir = focus_len > 0.0f ? focus_dir / focus_len : glm::vec3(0.0f, 1.0f, 0.0f);
    const float outer = g.grass[0];
    const float inner = g.grass[1];
    const float detail_outer = g.grass[2];
    const float detail_inner = g.grass[3];
    const float band45 = outer + (inner - outer) * 0.45f;
    const float detail45 = detail_outer + (detail_inner - detail_outer) * 0.45f;
    const float tall_fade = g.mist2[2];

    for (std::size_t i = 0; i < table.meshes.size(); ++i) {
        const MeshSlot& slot = table.meshes[i];
        if (slot.kind.tag != MeshKindTag::Grass || !slot.grass_bounds) continue;
        const glm::vec3 c(slot.grass_bounds->centre[0], slot.grass_bounds->centre[1],
                          slot.grass_bounds->centre[2]);
        const float r = slot.grass_bounds->radius;
        const float mode = slot.tint[3];
        std::uint8_t& code = codes[i];

        if (!sphere_inside(camera, c, r)) {
            code = GRASS_SKIP;
            continue;
        }
        if (mode >= 1.5f) {  // tall grass: near layer below 2.5, far layer above
            const float d = glm::length(camera_position - c);
            const float gap = std::fmax(d - r, 0.0f);
            if (gap >= tall_fade || (mode < 2.5f && gap >= 18.0f) || (mode >= 2.5f && d + r <= 12.0f)) {
                code = GRASS_SKIP;
            } else {
                code = GRASS_DITHER;
            }
            continue;
        }
        // Carpet (mode <= 0.5) and detail layer: angles seen from the centre.
        const float len = glm::length(c);
        const float cos_theta = std::clamp(glm::dot(focus_dir, c) / std::fmax(len, 0.001f), -1.0f, 1.0f);
        const float theta = std::acos(cos_theta);
        const float alpha = std::asin(std::fmin(r / len, 1.0f));
        const float near_cos = std::cos(std::fmax(theta - alpha, 0.0f));
        const float far_cos = std::cos(std::fmin(theta + alpha, std::numbers::pi_v<float>));
        if (near_cos <= outer) {
            code = GRASS_SKIP;
        } else if (mode > 0.5f) {
            if (detail_outer >= near_cos) {
                code = GRASS_SKIP;
            } else {
                code = (far_cos >= band45 && far_cos >= detail45) ? solid : GRASS_DITHER;
            }
        } else {
            code = far_cos >= band45 ? solid : GRASS_DITHER;
        }
    }
}

}  // namespace mirt::app::renderer
