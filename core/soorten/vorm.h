#pragma once
// Body parts of the species figures (vorm = shape): the surface sample,
// colour and skin function contracts, the shared function members, the
// growing skinned body, and the ellipsoid, tube-cap and normal pieces the
// part generators are made of.
//
// [SECTION] Function contracts
// [SECTION] Shared members
// [SECTION] Body builder and pieces
//
// Model space: metres, +y up, the figure faces +z, its left at -x.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/mesh_data.h"
#include "core/skeleton.h"

namespace mirt::core::soorten {

using V3 = std::array<float, 3>;

// ---------------------------------------------------------------------------
// [SECTION] Function contracts
// ---------------------------------------------------------------------------

// What a colour function sees of one vertex. For an ellipsoid d is the unit
// direction before scaling (d1 = -1 at the bottom pole), u the fraction
// around the vertical axis and v the ring fraction from the bottom.
struct SurfaceSample {
    V3 position{};
    V3 d{};
    float u = 0.0f;
    float v = 0.0f;
};

struct ColorResult {
    Rgb color{};
    // 0 keeps the baked colour (eyes, glass); 1 to 4 are re-tintable groups,
    // 4 the accent and glow group.
    std::uint8_t channel = 0;
};

// Four joints and weights; unused slots carry joint 0 with weight 0, the used
// weights sum to 1.
struct SkinBinding {
    std::array<std::uint32_t, 4> joints{};
    std::array<float, 4> weights{};

    bool operator==(const SkinBinding&) const = default;
};

using ShapeFn = std::function<V3(const V3& direction)>;
using ProfileFn = std::function<float(float u, float v)>;
using ColorFn = std::function<ColorResult(const SurfaceSample&)>;
using SkinFn = std::function<SkinBinding(const V3& position)>;

// ---------------------------------------------------------------------------
// [SECTION] Shared members
// ---------------------------------------------------------------------------

// Members capture their values by copy: a function may outlive the builder's
// locals it was made from.

// (3 - 2x) x^2 on x clamped to [0, 1].
float smoothstep01(float x);

// Joint a alone, b alone or the pair, from the weight w of b: equal joints or
// w <= 0.001 give a, w >= 0.999 give b.
SkinBinding blend_joints(std::uint32_t a, std::uint32_t b, float w);

SkinFn single_joint_skin(std::uint32_t joint);
ShapeFn identity_shape();
ProfileFn unit_profile();
// clamp(c, 0, 1) with a fixed channel (the shared members use 4 and 2).
ColorFn copy_color(Rgb color, std::uint8_t channel);

// The three height bands of the vertical blend, relative to the threshold t.
enum class VerticalBand : std::uint8_t {
    Wide,    // [t, t + 0.35]
    Middle,  // [t + 0.05, t + 0.25]
    Narrow,  // [t - 0.05, t + 0.05]
};

// Joint a below the band, b above it, a smooth ramp across it.
SkinFn vertical_blend_skin(std::uint32_t a, std::uint32_t b, float threshold, VerticalBand band);

struct PathNode {
    std::uint32_t joint = 0;
    V3 position{};
};

// Binds along a chain of nodes: every interior node gets a weight ramp of
// width 2 * blend centred on it; beyond the ends the end joints hold.
SkinBinding path_skin(const std::vector<PathNode>& nodes, float blend, const V3& p);
SkinFn path_skin_fn(std::vector<PathNode> nodes, float blend);

// ---------------------------------------------------------------------------
// [SECTION] Body builder and pieces
// ---------------------------------------------------------------------------

// The growing body of a figure; one channel byte per vertex.
struct BodyBuilder {
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> channels;
};

struct EllipsoidContext {
    V3 center{};
    V3 radii{1.0f, 1.0f, 1.0f};
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    ShapeFn shape;
    ColorFn color;
    SkinFn skin;
};

// One vertex of an ellipsoid at a unit direction (its normal is the rotated
// direction, not the shaped point); returns its index.
std::uint32_t body_ellipsoid_pole(BodyBuilder& body, const EllipsoidContext& ctx, const V3& direction, float u,
                                  float v);

// An ellipsoid part: bottom pole, rings - 1 rings of `segments` vertices,
// top pole; then smooth normals over the part.
void body_ellipsoid(BodyBuilder& body, const EllipsoidContext& ctx, std::uint32_t rings, std::uint32_t segments);

struct TubePathPoint {
    V3 center{};
    float ra = 0.0f;
    float rb = 0.0f;  // NaN: same as ra
    V3 tangent{};     // unit
    std::array<V3, 2> frame{};
};

struct TubeRingSample {
    V3 center{};
    std::array<V3, 2> frame{};
    float ra = 0.0f;
    float rb = 0.0f;
};

// The three dome rings of a tube end at path point `point`, `sign` -1 for
// the start (along -tangent) and +1 for the end; reversed when asked so a
// start cap runs from near its tip towards the body.
void tube_cap_samples(std::vector<TubeRingSample>& samples, const std::vector<TubePathPoint>& path, std::size_t point,
                      float sign, float length_factor, bool reverse);

// Unnormalised area-weighted normal sums of vertices first..end over the
// complete triangles of the index list from index `first_index` on.
std::vector<V3> face_normal_sums(const BodyBuilder& body, std::uint32_t first, std::size_t first_index);

// Smooth normals for the part that starts at vertex `first` and index
// `first_index`; a vertex of no triangle keeps its normal.
void finish_part_normals(BodyBuilder& body, std::uint32_t first, std::size_t first_index);

}  // namespace mirt::core::soorten
