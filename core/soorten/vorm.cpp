// Body parts of the species figures: skin and colour members, the ellipsoid
// part, tube caps and smooth part normals.
#include "core/soorten/vorm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/panic.h"
#include "core/procmesh/mesh_math.h"

namespace mirt::core::soorten {

using procmesh::add;
using procmesh::cross;
using procmesh::dot;
using procmesh::length;
using procmesh::mul;
using procmesh::sub;

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float PI = 3.1415927f;
// How far the path skin reaches past its ends, metres.
constexpr float PATH_REACH = 10.0f;
constexpr float MIN_SEGMENT = 0.000001f;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Shared members
// ---------------------------------------------------------------------------

float smoothstep01(float x) {
    const float t = std::clamp(x, 0.0f, 1.0f);
    return (3.0f - 2.0f * t) * t * t;
}

SkinBinding blend_joints(std::uint32_t a, std::uint32_t b, float w) {
    SkinBinding out;
    if (a == b || w <= 0.001f) {
        out.joints[0] = a;
        out.weights[0] = 1.0f;
    } else if (w >= 0.999f) {
        out.joints[0] = b;
        out.weights[0] = 1.0f;
    } else {
        out.joints = {a, b, 0u, 0u};
        out.weights = {1.0f - w, w, 0.0f, 0.0f};
    }
    return out;
}

SkinFn single_joint_skin(std::uint32_t joint) {
    return [joint](const V3&) { return blend_joints(joint, joint, 0.0f); };
}

ShapeFn identity_shape() {
    return [](const V3& d) { return d; };
}

ProfileFn unit_profile() {
    return [](float, float) { return 1.0f; };
}

ColorFn copy_color(Rgb color, std::uint8_t channel) {
    return [color, channel](const SurfaceSample&) {
        ColorResult out;
        for (int i = 0; i < 3; ++i) out.color[i] = std::clamp(color[i], 0.0f, 1.0f);
        out.channel = channel;
        return out;
    };
}

SkinFn vertical_blend_skin(std::uint32_t a, std::uint32_t b, float threshold, VerticalBand band) {
    float start = threshold;
    float width = 0.35f;
    if (band == VerticalBand::Middle) {
        start = threshold + 0.05f;
        width = 0.2f;
    } else if (band == VerticalBand::Narrow) {
        start = threshold - 0.05f;
        width = 0.1f;
    }
    return [a, b, start, width](const V3& p) { return blend_joints(a, b, smoothstep01((p[1] - start) / width)); };
}

SkinBinding path_skin(const std::vector<PathNode>& nodes, float blend, const V3& p) {
    if (nodes.empty()) panic("padhuid zonder knopen");
    const std::size_t n = nodes.size();
    if (n == 1) return blend_joints(nodes[0].joint, nodes[0].joint, 0.0f);

    std::vector<float> arc(n, 0.0f);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        arc[k + 1] = arc[k] + std::max(length(sub(nodes[k + 1].position, nodes[k].position)), MIN_SEGMENT);
    }

    // Closest point over the segments and the virtual one past the last node.
    float best_distance = INFINITY;
    float e = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        V3 a = nodes[k].position;
        V3 dir{};
        float len = 0.0f;
        if (k + 1 < n) {
            const V3 seg = sub(nodes[k + 1].position, a);
            len = std::max(length(seg), MIN_SEGMENT);
            dir = mul(seg, 1.0f / len);
        } else {
            const V3 last = sub(nodes[n - 1].position, nodes[n - 2].position);
            const float last_len = length(last);
            dir = last_len > 0.0f ? mul(last, 1.0f / last_len) : V3{0.0f, -1.0f, 0.0f};
            len = PATH_REACH;
        }
        const float lo = k == 0 ? -PATH_REACH : 0.0f;
        const float t = std::clamp(dot(sub(p, a), dir) / len, lo, 1.0f);
        const float distance = length(sub(p, add(a, mul(dir, t * len))));
        if (k == 0 || distance < best_distance - 0.000001f) {
            best_distance = distance;
            e = arc[k] + t * len;
        }
    }

    const auto ramp = [&](std::size_t lower, std::size_t upper) {
        return blend_joints(nodes[lower].joint, nodes[upper].joint,
                            smoothstep01((e - arc[upper] + blend) / (2.0f * blend)));
    };
    std::size_t next = 1;
    while (next < n && !(e < arc[next])) ++next;
    if (next < n) {
        if (blend > arc[next] - e) return ramp(next - 1, next);
        if (next - 1 >= 1 && blend > e - arc[next - 1]) return ramp(next - 2, next - 1);
        return blend_joints(nodes[next - 1].joint, nodes[next - 1].joint, 0.0f);
    }
    // Past the last node, which holds the place of next - 1.
    if (blend > e - arc[n - 1]) return ramp(n - 2, n - 1);
    return blend_joints(nodes[n - 1].joint, nodes[n - 1].joint, 0.0f);
}

SkinFn path_skin_fn(std::vector<PathNode> nodes, float blend) {
    return [nodes = std::move(nodes), blend](const V3& p) { return path_skin(nodes, blend, p); };
}

// ---------------------------------------------------------------------------
// [SECTION] Body builder and pieces
// ---------------------------------------------------------------------------

std::uint32_t body_ellipsoid_pole(BodyBuilder& body, const EllipsoidContext& ctx, const V3& direction, float u,
                                  float v) {
    const V3 p = ctx.shape(direction);
    const V3 scaled{p[0] * ctx.radii[0], p[1] * ctx.radii[1], p[2] * ctx.radii[2]};
    const V3 position = add(ctx.center, quat_rotate(ctx.rotation, scaled));
    const ColorResult colour = ctx.color(SurfaceSample{position, direction, u, v});
    const SkinBinding skin = ctx.skin(position);
    SkinnedVertex vertex;
    vertex.pos = position;
    vertex.normal = quat_rotate(ctx.rotation, direction);
    vertex.color = colour.color;
    vertex.joint_ids = skin.joints;
    vertex.weights = skin.weights;
    body.vertices.push_back(vertex);
    body.channels.push_back(colour.channel);
    return static_cast<std::uint32_t>(body.vertices.size() - 1);
}

void body_ellipsoid(BodyBuilder& body, const EllipsoidContext& ctx, std::uint32_t rings, std::uint32_t segments) {
    rings = std::max(rings, 2u);
    segments = std::max(segments, 3u);
    const auto first = static_cast<std::uint32_t>(body.vertices.size());
    const std::size_t first_index = body.indices.size();

    const std::uint32_t bottom = body_ellipsoid_pole(body, ctx, {0.0f, -1.0f, 0.0f}, 0.0f, 0.0f);
    for (std::uint32_t r = 1; r < rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float d1 = -std::cos(PI * v);
        const float ring = std::sin(PI * v);
        for (std::uint32_t j = 0; j < segments; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(segments);
            const float a = u * TWO_PI;
            body_ellipsoid_pole(body, ctx, {ring * std::cos(a), d1, ring * std::sin(a)}, u, v);
        }
    }
    const std::uint32_t top = body_ellipsoid_pole(body, ctx, {0.0f, 1.0f, 0.0f}, 0.0f, 1.0f);

    // Ring r (1-based) vertex j; counter-clockwise seen from outside.
    const auto at = [&](std::uint32_t r, std::uint32_t j) { return bottom + 1 + (r - 1) * segments + j % segments; };
    for (std::uint32_t j = 0; j < segments; ++j) {
        body.indices.insert(body.indices.end(), {bottom, at(1, j), at(1, j + 1)});
        for (std::uint32_t r = 1; r + 1 < rings; ++r) {
            body.indices.insert(body.indices.end(), {at(r, j), at(r + 1, j), at(r, j + 1)});
            body.indices.insert(body.indices.end(), {at(r, j + 1), at(r + 1, j), at(r + 1, j + 1)});
        }
        body.indices.insert(body.indices.end(), {at(rings - 1, j), top, at(rings - 1, j + 1)});
    }
    finish_part_normals(body, first, first_index);
}

void tube_cap_samples(std::vector<TubeRingSample>& samples, const std::vector<TubePathPoint>& path, std::size_t point,
                      float sign, float length_factor, bool reverse) {
    if (point >= path.size()) panic("buisdop voorbij het pad: punt " + std::to_string(point));
    const TubePathPoint& at = path[point];
    const float rb = std::isnan(at.rb) ? at.ra : at.rb;
    const float cap = length_factor * (std::isnan(at.rb) ? at.ra : std::max(at.ra, at.rb));
    std::array<TubeRingSample, 3> ring{};
    for (int j = 1; j <= 3; ++j) {
        const float phi = (static_cast<float>(j) / 4.0f) * (PI / 2.0f);
        TubeRingSample& s = ring[static_cast<std::size_t>(j - 1)];
        s.center = add(at.center, mul(at.tangent, sign * cap * std::sin(phi)));
        s.frame = at.frame;
        s.ra = at.ra * std::cos(phi);
        s.rb = rb * std::cos(phi);
    }
    if (reverse) std::reverse(ring.begin(), ring.end());
    samples.insert(samples.end(), ring.begin(), ring.end());
}

std::vector<V3> face_normal_sums(const BodyBuilder& body, std::uint32_t first, std::size_t first_index) {
    const std::size_t count = body.vertices.size();
    if (first > count) panic("normaalsom voorbij de hoekpunten");
    std::vector<V3> sums(count - first, V3{});
    for (std::size_t k = first_index; k + 2 < body.indices.size(); k += 3) {
        const std::array<std::uint32_t, 3> tri{body.indices[k], body.indices[k + 1], body.indices[k + 2]};
        for (std::uint32_t i : tri) {
            if (i < first || i >= count) panic("driehoek buiten het lichaamsdeel: hoekpunt " + std::to_string(i));
        }
        const V3 p0 = body.vertices[tri[0]].pos;
        const V3 n = cross(sub(body.vertices[tri[1]].pos, p0), sub(body.vertices[tri[2]].pos, p0));
        for (std::uint32_t i : tri) sums[i - first] = add(sums[i - first], n);
    }
    return sums;
}

void finish_part_normals(BodyBuilder& body, std::uint32_t first, std::size_t first_index) {
    const std::vector<V3> sums = face_normal_sums(body, first, first_index);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const V3 n = normalize_or_zero(sums[i]);
        if (n != V3{}) body.vertices[first + i].normal = n;
    }
}

}  // namespace mirt::core::soorten
