#pragma once
// Shape primitives: cone, crystal double cone, chamfered box, grass tuft,
// cap disc, closed post and the reservoir's water disc.

#include <cstdint>

#include "core/mesh_data.h"

namespace mirt::core::procmesh {

// Blade layout of one grass tuft.
struct TuftParams {
    std::uint32_t blades = 1;    // 0 is taken as 1
    std::uint32_t segments = 1;  // rows of quads per blade; 0 is taken as 1
    float radius = 0.1f;         // metres; at least 0.005 is used
};
static_assert(sizeof(TuftParams) == 12);

// Apex at (0, height, 0) over an open rim of `segments` vertices at y = 0.
MeshData cone_mesh(float radius, float height, std::uint32_t segments, Rgb color);

// A white six-sided double cone with apexes at (0, ±height, 0).
MeshData crystal_bicone_mesh(float radius, float height);

// A box centred on the origin with chamfered edges, flat shaded: 192
// vertices. `packed` is a 24-bit sRGB 0xRRGGBB value.
MeshData rounded_box_mesh(std::array<float, 3> half_extents, float corner_radius, std::uint32_t packed);

// Appends the triangle (a, b, c) as three new vertices, wound so that it
// faces away from the origin; its flat normal is (0, 0, 0) without area.
void push_facing_triangle(MeshData& mesh, std::array<float, 3> a, std::array<float, 3> b,
                          std::array<float, 3> c, Rgb color);

// The blades of one tuft standing on y = 0 round the origin; uv.x is the
// height fraction along the blade. Colours are packed sRGB 0xRRGGBB.
MeshData grass_tuft_mesh(std::uint32_t root_packed, std::uint32_t tip_packed, TuftParams params);

// A flat disc in the plane y = height facing up or down; centre first.
MeshData cap_disc_mesh(float radius, float height, std::uint32_t segments, Rgb color, bool facing_up);

// A closed seven-sided post of radius 0.06 from y = 0 to y = 0.85.
MeshData closed_post_mesh(Rgb side_color, Rgb end_color);

// A flat disc of radius 1.875 at y = 0, facing up, in water colour.
MeshData reservoir_water_disc_mesh();

}  // namespace mirt::core::procmesh
