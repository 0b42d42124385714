#pragma once
// The overlay's vertex record, its clip runs and the screen uniform, as the
// overlay shader sees them (byte layouts checked below).

#include <cstddef>
#include <cstdint>

namespace mirt::app::hud {

// Shading modes, the fourth component of `params`.
enum HudMode : std::uint32_t {
    MODE_SHAPE = 0,    // rounded rectangle from a signed distance
    MODE_GLYPH = 1,    // coverage from the glyph atlas
    MODE_FLAT = 2,     // solid
    MODE_RING = 3,     // ring segment
    MODE_PREVIEW = 4,  // preview picture (or the loading photograph)
    MODE_SHEEN = 5,    // diagonal sheen band
    MODE_STRIPES = 6,  // diagonal stripes
};

// One overlay vertex, 64 bytes. Positions are logical pixels, origin
// top-left, y down; colours linear RGBA with straight alpha.
struct HudVertex {
    float pos[2];     // screen position
    float local[2];   // position relative to the shape centre
    float uv[2];      // atlas/preview coordinate, (-1, -1) when unused; band or stripe data
    float half[2];    // half size of the shape; ring: outer, inner radius
    float params[4];  // corner radius, feather, border, mode; ring: angle, feather, half width, 3
    float color[4];
};
static_assert(sizeof(HudVertex) == 64);
static_assert(offsetof(HudVertex, pos) == 0);
static_assert(offsetof(HudVertex, local) == 8);
static_assert(offsetof(HudVertex, uv) == 16);
static_assert(offsetof(HudVertex, half) == 24);
static_assert(offsetof(HudVertex, params) == 32);
static_assert(offsetof(HudVertex, color) == 48);

// A run of vertices drawn with or without a scissor rectangle. The run ends
// where the next segment begins, or at the end of the vertex list.
struct ClipSegment {
    std::uint32_t kind = 0;  // 0 unclipped, 1 clipped to the rectangle
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;  // logical pixels
    std::uint64_t first_vertex = 0;

    friend bool operator==(const ClipSegment&, const ClipSegment&) = default;
};

// The uniform at group 0 binding 0: the logical screen size.
struct HudScreen {
    float size[2];
    float pad[2];
};
static_assert(sizeof(HudScreen) == 16);

// Vertices the first vertex buffer holds.
inline constexpr std::uint64_t INITIAL_VERTEX_CAPACITY = 4096;

}  // namespace mirt::app::hud
