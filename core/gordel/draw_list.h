#pragma once
// What the belt scene draws each frame: a bounded list of the rocks worth
// drawing with their world transforms, level of detail and tints, glow
// instances for ore rocks close by, the vein crystal cluster mesh, and the
// world positions of points fixed on rocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "core/gordel/gordel.h"
#include "core/mesh_data.h"

namespace mirt::core::gordel {

// A field the scene considers, with its pose now (world = position + rotation q).
struct BeltFieldEntry {
    const Gordel* belt = nullptr;
    glm::dvec3 position{0.0};
    glm::dmat3 rotation{1.0};
};

struct BeltCamera {
    glm::dvec3 position{0.0};
    glm::dvec3 view{0.0, 0.0, -1.0};  // unit
    double half_angle = 0.0;          // of the view cone, radians
};

struct BeltRockDraw {
    std::uint64_t kind = 0;
    std::uint64_t shape = 0;
    std::uint8_t lod = 0;
    Mat4 transform;  // rotation columns scaled by the radius, then the world position
    Rgb tint{};
    float glow = 0.0f;
    float extra = 0.0f;
};

struct BeltDrawList {
    std::vector<BeltRockDraw> rocks;
    std::vector<InstanceData> glow;  // ore rocks close by
    std::size_t fields = 0;          // fields considered
    std::size_t candidates = 0;      // rocks that passed the range and cone tests
    std::size_t kept = 0;
    std::size_t kept_odd_lod = 0;
    std::size_t glow_count = 0;
};

struct BeltDrawParams {
    double clock = 0.0;                     // belt clock, seconds
    const std::set<std::uint32_t>* hidden = nullptr;  // uids not to draw
    std::span<const std::uint8_t> lod_table;          // level of detail per shape index
    std::optional<std::uint32_t> highlighted;         // always kept, glowing
    std::size_t budget = 4000;
};

// The rocks worth drawing; past the budget the ones that look largest
// (radius over distance) are kept, the highlighted one always. The order of
// the kept rocks is not defined.
BeltDrawList belt_draw_list(std::span<const BeltFieldEntry> fields, const BeltCamera& camera,
                            const BeltDrawParams& params);

// Six grey ore crystals round the origin; the instance tint colours them.
MeshData belt_vein_mesh();

// A point fixed on a rock: its offset in the rock's frame.
struct RockFixedPoint {
    glm::dvec3 offset{0.0};
    std::uint32_t uid = 0;
    float a = 0.0f;
    float b = 0.0f;
    std::uint8_t field = 0;
};

struct RockFixedPosition {
    std::array<float, 3> pos{};
    float a = 0.0f;  // the point's a / 1.6
    float b = 0.0f;
};

// The world positions of the points whose rock is found and not removed, in
// list order; belt clock `clock` seconds, star-system time `t` days.
std::vector<RockFixedPosition> rock_fixed_points(std::span<const RockFixedPoint> points, std::span<const Gordel> belts,
                                                 double clock, const stelsel::Stelsel& stelsel, double t);

}  // namespace mirt::core::gordel
