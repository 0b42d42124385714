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

ColorResult shaded(const Rgb& color, float k, std::uint8_t channel) {
    ColorResult out;
    for (int i = 0; i < 3; ++i) out.color[i] = std::clamp(color[i] * k, 0.0f, 1.0f);
    out.channel = channel;
    return out;
}

ColorFn copy_color(Rgb color, std::uint8_t channel) { return fixed_shade(color, 1.0f, channel); }

ColorFn fixed_shade(Rgb color, float k, std::uint8_t channel) {
    return [color, k, channel](const SurfaceSample&) { return shaded(color, k, channel); };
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
    rings = std::max(rings, 3u);
    segments = std::max(segments, 4u);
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
    finish_part_normals(body, first, first_index, ctx.center);
}

void body_ellipsoid(BodyBuilder& body, const V3& centre, const V3& radii, const Quat& rotation, std::uint32_t rings,
                    std::uint32_t segments, ShapeFn shape, ColorFn color, SkinFn skin) {
    body_ellipsoid(body, EllipsoidContext{centre, radii, rotation, std::move(shape), std::move(color), std::move(skin)},
                   rings, segments);
}

V3 unit_or(const V3& v, const V3& fallback) {
    const V3 n = normalize_or_zero(v);
    return n == V3{} ? fallback : n;
}

V3 basis_tangent(const V3& n) {
    const float s = std::copysign(1.0f, n[2]);
    const float a = -1.0f / (s + n[2]);
    return {n[0] * n[1] * a, s + n[1] * n[1] * a, -n[1]};
}

Quat quat_from_axes(const V3& x, const V3& y, const V3& z) {
    // Largest-diagonal branch of the matrix (columns x, y, z) to quaternion.
    const float trace = x[0] + y[1] + z[2];
    Quat q{};
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(y[2] - z[1]) / s, (z[0] - x[2]) / s, (x[1] - y[0]) / s, 0.25f * s};
    } else if (x[0] > y[1] && x[0] > z[2]) {
        const float s = std::sqrt(1.0f + x[0] - y[1] - z[2]) * 2.0f;
        q = {0.25f * s, (y[0] + x[1]) / s, (z[0] + x[2]) / s, (y[2] - z[1]) / s};
    } else if (y[1] > z[2]) {
        const float s = std::sqrt(1.0f + y[1] - x[0] - z[2]) * 2.0f;
        q = {(y[0] + x[1]) / s, 0.25f * s, (z[1] + y[2]) / s, (z[0] - x[2]) / s};
    } else {
        const float s = std::sqrt(1.0f + z[2] - x[0] - y[1]) * 2.0f;
        q = {(z[0] + x[2]) / s, (z[1] + y[2]) / s, 0.25f * s, (x[1] - y[0]) / s};
    }
    return quat_normalize(q);
}

Quat quat_between(const V3& a, const V3& b) {
    const float d = dot(a, b);
    if (d < -0.9999998f) {
        const V3 axis = basis_tangent(a);
        return {axis[0], axis[1], axis[2], 0.0f};
    }
    const V3 c = cross(a, b);
    return quat_normalize({c[0], c[1], c[2], 1.0f + d});
}

namespace {

void append_vertex(BodyBuilder& body, const V3& position, const V3& normal, const ColorResult& colour,
                   const SkinBinding& skin) {
    SkinnedVertex vertex;
    vertex.pos = position;
    vertex.normal = normal;
    vertex.color = colour.color;
    vertex.joint_ids = skin.joints;
    vertex.weights = skin.weights;
    body.vertices.push_back(vertex);
    body.channels.push_back(colour.channel);
}

// Catmull-Rom through a, b, c, d between b and c.
float catmull(float a, float b, float c, float d, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f *
           (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 + (3.0f * b - a - 3.0f * c + d) * t3);
}

// The cross-section frame axis square to the tangent, from the reference,
// else from the previous frame, else from the tangent alone.
V3 frame_normal(const V3& tangent, const V3& reference, const std::optional<V3>& previous) {
    const V3 up = sub(reference, mul(tangent, dot(reference, tangent)));
    if (dot(up, up) >= 1e-6f) return mul(up, 1.0f / length(up));
    if (previous) {
        const V3 p = sub(*previous, mul(tangent, dot(*previous, tangent)));
        if (dot(p, p) >= 1e-6f) return mul(p, 1.0f / length(p));
    }
    return basis_tangent(tangent);
}

constexpr float CAP_TIP_REST = 0.0761205f;  // 1 - cos 22.5 degrees
constexpr float MIN_TUBE_RADIUS = 0.002f;

}  // namespace

TubeOptions tube_options(float start_cap, float end_cap, std::uint32_t ring_vertices, std::uint32_t subdivisions,
                         float power, const V3& reference) {
    return TubeOptions{start_cap, end_cap, ring_vertices, subdivisions, reference, power};
}

void body_path_tube(BodyBuilder& body, const std::vector<TubePoint>& path, const TubeOptions& options,
                    const ColorFn& color, const SkinFn& skin) {
    if (path.size() < 2) panic("assertion failed: pad.len() >= 2");
    const auto first = static_cast<std::uint32_t>(body.vertices.size());
    const std::size_t first_index = body.indices.size();
    const std::uint32_t per_span = std::max(options.subdivisions, 1u);
    const std::uint32_t m = std::max(options.ring_vertices, 3u);

    // Curve samples.
    std::vector<TubePathPoint> samples;
    const std::size_t n = path.size();
    const auto at = [&](std::ptrdiff_t i) -> const TubePoint& {
        return path[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const auto i = static_cast<std::ptrdiff_t>(k);
        const TubePoint &a = at(i - 1), &b = at(i), &c = at(i + 1), &d = at(i + 2);
        const std::uint32_t count = k + 2 == n ? per_span + 1 : per_span;
        for (std::uint32_t j = 0; j < count; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(per_span);
            TubePathPoint s;
            for (int e = 0; e < 3; ++e)
                s.center[e] = catmull(a.position[e], b.position[e], c.position[e], d.position[e], t);
            s.ra = std::max(catmull(a.ra, b.ra, c.ra, d.ra, t), MIN_TUBE_RADIUS);
            s.rb = std::max(catmull(a.rb, b.rb, c.rb, d.rb, t), MIN_TUBE_RADIUS);
            samples.push_back(s);
        }
    }
    std::optional<V3> previous;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const V3 next = samples[std::min(i + 1, samples.size() - 1)].center;
        const V3 prev = samples[i == 0 ? 0 : i - 1].center;
        TubePathPoint& s = samples[i];
        s.tangent = unit_or(sub(next, prev), {0.0f, 1.0f, 0.0f});
        const V3 normal = frame_normal(s.tangent, options.reference, previous);
        s.frame = {normal, cross(s.tangent, normal)};
        previous = normal;
    }

    // Rings with their place along the path.
    std::vector<TubeRingSample> rings;
    std::vector<float> ring_v;
    if (options.start_cap > 0.0f) {
        tube_cap_samples(rings, samples, 0, -1.0f, options.start_cap, true);
        ring_v.resize(rings.size(), 0.0f);
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        rings.push_back({samples[i].center, samples[i].frame, samples[i].ra, samples[i].rb});
        ring_v.push_back(static_cast<float>(i) / static_cast<float>(samples.size() - 1));
    }
    if (options.end_cap > 0.0f) {
        tube_cap_samples(rings, samples, samples.size() - 1, 1.0f, options.end_cap, false);
        ring_v.resize(rings.size(), 1.0f);
    }

    // Cross-section directions, warped to a superellipse unless squared.
    std::vector<std::array<float, 2>> section(m);
    const bool ellipse = std::fabs(options.power - 2.0f) < 0.001f;
    for (std::uint32_t j = 0; j < m; ++j) {
        const float theta = static_cast<float>(j) / static_cast<float>(m) * TWO_PI;
        float a = std::cos(theta);
        float b = std::sin(theta);
        if (!ellipse) {
            a = std::copysign(std::pow(std::fabs(a), 2.0f / options.power), a);
            b = std::copysign(std::pow(std::fabs(b), 2.0f / options.power), b);
        }
        section[j] = {a, b};
    }
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const TubeRingSample& ring = rings[r];
        const SkinBinding binding = skin(ring.center);
        for (std::uint32_t j = 0; j < m; ++j) {
            const auto [a, b] = section[j];
            const V3 position = add(ring.center, add(mul(ring.frame[0], ring.ra * a), mul(ring.frame[1], ring.rb * b)));
            const ColorResult colour =
                color(SurfaceSample{position, {a, b, 0.0f}, static_cast<float>(j) / static_cast<float>(m), ring_v[r]});
            append_vertex(body, position, add(mul(ring.frame[0], a), mul(ring.frame[1], b)), colour, binding);
        }
    }
    const auto vertex = [&](std::size_t ring, std::uint32_t j) {
        return first + static_cast<std::uint32_t>(ring) * m + j % m;
    };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        for (std::uint32_t j = 0; j < m; ++j) {
            body.indices.insert(body.indices.end(), {vertex(r, j), vertex(r, j + 1), vertex(r + 1, j + 1)});
            body.indices.insert(body.indices.end(), {vertex(r, j), vertex(r + 1, j + 1), vertex(r + 1, j)});
        }
    }

    // End centres; a cap's tip lies its depth beyond the end sample.
    const TubePathPoint& head = samples.front();
    const TubePathPoint& tail = samples.back();
    V3 start = rings.front().center;
    if (options.start_cap > 0.0f) {
        start = sub(start, mul(head.tangent, std::max(head.ra, head.rb) * options.start_cap * CAP_TIP_REST));
    }
    V3 end = rings.back().center;
    if (options.end_cap > 0.0f) {
        end = add(end, mul(tail.tangent, std::max(tail.ra, tail.rb) * options.end_cap * CAP_TIP_REST));
    }
    const auto centre_vertex = [&](const V3& p, const V3& normal, float v) {
        append_vertex(body, p, normal, color(SurfaceSample{p, {}, 0.0f, v}), skin(p));
        return static_cast<std::uint32_t>(body.vertices.size() - 1);
    };
    const std::uint32_t start_centre = centre_vertex(start, mul(head.tangent, -1.0f), 0.0f);
    const std::uint32_t end_centre = centre_vertex(end, tail.tangent, 1.0f);
    const std::size_t last = rings.size() - 1;
    for (std::uint32_t j = 0; j < m; ++j) {
        body.indices.insert(body.indices.end(), {start_centre, vertex(0, j + 1), vertex(0, j)});
        body.indices.insert(body.indices.end(), {end_centre, vertex(last, j), vertex(last, j + 1)});
    }
    finish_part_normals(body, first, first_index, samples[samples.size() / 2].center);
}

void body_torus_ring(BodyBuilder& body, const V3& centre, const V3& axis, float ring_radius, float tube_radius,
                     std::uint32_t around, std::uint32_t tube_segments, const ProfileFn& profile, const ColorFn& color,
                     const SkinFn& skin) {
    if (around == 0 || tube_segments == 0) return;
    const auto first = static_cast<std::uint32_t>(body.vertices.size());
    const std::size_t first_index = body.indices.size();
    const V3 n = unit_or(axis, {1.0f, 0.0f, 0.0f});
    const V3 t = basis_tangent(n);
    const V3 w = cross(n, t);
    for (std::uint32_t j = 0; j < around; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(around);
        const V3 d = add(mul(t, std::cos(TWO_PI * u)), mul(w, std::sin(TWO_PI * u)));
        for (std::uint32_t k = 0; k < tube_segments; ++k) {
            const float v = static_cast<float>(k) / static_cast<float>(tube_segments);
            const float phi = TWO_PI * v;
            const float f = profile(u, v);
            const V3 position = add(centre, add(mul(d, ring_radius + f * tube_radius * std::cos(phi)),
                                                mul(n, f * tube_radius * std::sin(phi))));
            const ColorResult colour = color(SurfaceSample{position, {std::cos(phi), std::sin(phi), 0.0f}, u, v});
            append_vertex(body, position, add(mul(d, std::cos(phi)), mul(n, std::sin(phi))), colour, skin(position));
        }
    }
    const auto vertex = [&](std::uint32_t j, std::uint32_t k) {
        return first + (j % around) * tube_segments + k % tube_segments;
    };
    for (std::uint32_t j = 0; j < around; ++j) {
        for (std::uint32_t k = 0; k < tube_segments; ++k) {
            body.indices.insert(body.indices.end(), {vertex(j, k), vertex(j + 1, k), vertex(j + 1, k + 1)});
            body.indices.insert(body.indices.end(), {vertex(j, k), vertex(j + 1, k + 1), vertex(j, k + 1)});
        }
    }
    finish_part_normals(body, first, first_index);
    const V3 core0 = add(centre, mul(t, ring_radius));
    if (dot(body.vertices[first].normal, sub(body.vertices[first].pos, core0)) < 0.0f) {
        for (std::size_t k = first_index; k + 2 < body.indices.size(); k += 3) {
            std::swap(body.indices[k + 1], body.indices[k + 2]);
        }
        finish_part_normals(body, first, first_index);
    }
}

void body_spike(BodyBuilder& body, const V3& base, const V3& direction, float length, float radius, std::uint32_t sides,
                float turn, const ColorFn& color, const SkinBinding& skin) {
    const V3 n = unit_or(direction, {0.0f, 0.0f, 1.0f});
    sides = std::max(sides, 3u);
    const V3 t = basis_tangent(n);
    const V3 w = cross(n, t);
    const auto around = [&](float theta) { return add(mul(t, std::cos(theta)), mul(w, std::sin(theta))); };
    const V3 base_centre = sub(base, mul(n, 0.5f * radius));
    const V3 shoulder_centre = add(base, mul(n, 0.7f * length));
    const V3 tip = add(base, mul(n, length));
    const V3 inside = add(base, mul(n, 0.35f * length));
    for (std::uint32_t k = 0; k < sides; ++k) {
        const float theta0 = static_cast<float>(k) / static_cast<float>(sides) * TWO_PI + turn;
        const float theta1 = static_cast<float>(k + 1) / static_cast<float>(sides) * TWO_PI + turn;
        const V3 b0 = add(base_centre, mul(around(theta0), radius));
        const V3 b1 = add(base_centre, mul(around(theta1), radius));
        const V3 s0 = add(shoulder_centre, mul(around(theta0), 0.85f * radius));
        const V3 s1 = add(shoulder_centre, mul(around(theta1), 0.85f * radius));
        const float u = (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
        const std::array<std::array<V3, 3>, 3> facets{{{b0, b1, s1}, {b0, s1, s0}, {s0, s1, tip}}};
        const std::array<float, 3> brightness{1.0f, 1.0f, 1.18f};
        for (std::size_t f = 0; f < facets.size(); ++f) {
            std::array<V3, 3> c = facets[f];
            V3 normal = unit_or(cross(sub(c[1], c[0]), sub(c[2], c[0])), n);
            const V3 mid = mul(add(add(c[0], c[1]), c[2]), 1.0f / 3.0f);
            if (dot(normal, sub(inside, mid)) > 0.0f) {
                normal = mul(normal, -1.0f);
                std::swap(c[1], c[2]);
            }
            for (const V3& p : c) {
                const float v = length > 0.0f ? dot(sub(p, base), n) / length : 0.0f;
                ColorResult colour = color(SurfaceSample{p, normal, u, v});
                for (float& x : colour.color) x = std::clamp(x * brightness[f], 0.0f, 1.0f);
                append_vertex(body, p, normal, colour, skin);
                body.indices.push_back(static_cast<std::uint32_t>(body.vertices.size() - 1));
            }
        }
    }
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

void finish_part_normals(BodyBuilder& body, std::uint32_t first, std::size_t first_index,
                         const std::optional<V3>& outward) {
    std::vector<V3> sums = face_normal_sums(body, first, first_index);
    if (outward) {
        float facing = 0.0f;
        for (std::size_t i = 0; i < sums.size(); ++i) {
            facing += dot(sub(body.vertices[first + i].pos, *outward), sums[i]);
        }
        if (facing < 0.0f) {
            for (std::size_t k = first_index; k + 2 < body.indices.size(); k += 3) {
                std::swap(body.indices[k + 1], body.indices[k + 2]);
            }
            sums = face_normal_sums(body, first, first_index);
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        body.vertices[first + i].normal = unit_or(sums[i], {0.0f, 1.0f, 0.0f});
    }
}

}  // namespace mirt::core::soorten
