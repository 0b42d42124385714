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
#include <optional>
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
// clamp(c * k, 0, 1) per component with the channel: the rule of every
// colour function.
ColorResult shaded(const Rgb& color, float k, std::uint8_t channel);
// clamp(c, 0, 1) with a fixed channel (the shared members use 4 and 2).
ColorFn copy_color(Rgb color, std::uint8_t channel);
// clamp(c * k, 0, 1) with a fixed factor and channel everywhere.
ColorFn fixed_shade(Rgb color, float k, std::uint8_t channel);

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

// v / |v|, or the fallback when v has no length.
V3 unit_or(const V3& v, const V3& fallback);

// A unit vector square to the unit n: the branch-free orthonormal basis's
// second axis (x y a, s + y^2 a, -y) with s the sign of z, a = -1 / (s + z).
V3 basis_tangent(const V3& n);

// The rotation matrix with columns x, y, z as a unit quaternion.
Quat quat_from_axes(const V3& x, const V3& y, const V3& z);
// The shortest turn that takes unit a onto unit b (a half turn about an axis
// square to a when they are opposite).
Quat quat_between(const V3& a, const V3& b);

// One vertex of an ellipsoid at a unit direction (its normal is the rotated
// direction, not the shaped point); returns its index.
std::uint32_t body_ellipsoid_pole(BodyBuilder& body, const EllipsoidContext& ctx, const V3& direction, float u,
                                  float v);

// An ellipsoid part: bottom pole, rings - 1 rings of `segments` vertices,
// top pole (at least 3 rings and 4 segments); then smooth normals facing
// away from the centre.
void body_ellipsoid(BodyBuilder& body, const EllipsoidContext& ctx, std::uint32_t rings, std::uint32_t segments);

// A point of a tube's path with the two radii of its cross-section.
// The same with the context's fields as arguments.
void body_ellipsoid(BodyBuilder& body, const V3& centre, const V3& radii, const Quat& rotation, std::uint32_t rings,
                    std::uint32_t segments, ShapeFn shape, ColorFn color, SkinFn skin);

// A point of a tube's path with the two radii of its cross-section.
struct TubePoint {
    V3 position{};
    float ra = 0.0f;
    float rb = 0.0f;
};

struct TubeOptions {
    float start_cap = 1.0f;  // dome depth in largest radii; 0 or less: flat end
    float end_cap = 1.0f;
    std::uint32_t ring_vertices = 8;  // at least 3
    std::uint32_t subdivisions = 3;   // samples per span
    V3 reference{1.0f, 0.0f, 0.0f};   // fixes the cross-section frame
    float power = 2.0f;               // 2 an ellipse, larger squarer
};

TubeOptions tube_options(float start_cap, float end_cap, std::uint32_t ring_vertices, std::uint32_t subdivisions,
                         float power = 2.0f, const V3& reference = {1.0f, 0.0f, 0.0f});

// A tube along the Catmull-Rom curve through at least two points, with
// domed or flat ends closed by a centre vertex each. Each ring takes one skin
// binding, from its centre.
void body_path_tube(BodyBuilder& body, const std::vector<TubePoint>& path, const TubeOptions& options,
                    const ColorFn& color, const SkinFn& skin);

// A closed torus about `axis`; the profile scales the tube radius per vertex.
void body_torus_ring(BodyBuilder& body, const V3& centre, const V3& axis, float ring_radius, float tube_radius,
                     std::uint32_t around, std::uint32_t tube_segments, const ProfileFn& profile, const ColorFn& color,
                     const SkinFn& skin);

// A closed, flat-shaded faceted spike of `sides` sides (at least 3) from the
// base along the direction, turned by `turn` radians about its axis; the tip
// facets are brighter. Every vertex takes the fixed binding.
void body_spike(BodyBuilder& body, const V3& base, const V3& direction, float length, float radius, std::uint32_t sides,
                float turn, const ColorFn& color, const SkinBinding& skin);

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
// `first_index`; a vertex of no triangle gets +y. With an outward reference
// point a part wound inwards on the whole is turned around first.
void finish_part_normals(BodyBuilder& body, std::uint32_t first, std::size_t first_index,
                         const std::optional<V3>& outward = std::nullopt);

}  // namespace mirt::core::soorten
