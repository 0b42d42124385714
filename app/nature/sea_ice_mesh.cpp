// The sea-ice plate and floe meshes.
#include "app/nature/sea_ice_mesh.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/mesh_data.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/sea_ice.h"

namespace mirt::app::nature {

namespace {

using Vec3f = std::array<float, 3>;

Vec3f to_f(const glm::dvec3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

glm::dvec3 to_d(const Vec3f& v) {
    return {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
}

glm::dvec3 unit_or_floor(const glm::dvec3& v) {
    const double len = std::max(core::vec::length(v), 1e-9);
    return {v.x / len, v.y / len, v.z / len};
}

// The field, the shore measure and the heights of the plate.
struct Plate {
    const core::OceanShore& shore;

    double measure(const glm::dvec2& p, const core::ShoreSample& s) const {
        return core::ice_effective_distance(p, s.snow_coast, s.shore_distance);
    }
    double measure(const glm::dvec2& p) const { return measure(p, core::ocean_shore_sample(shore, p)); }

    double field(const glm::dvec2& p) const {
        const core::ShoreSample s = core::ocean_shore_sample(shore, p);
        if (s.snow_coast < 0.05 || s.depth < -1.5) return -1.0;
        const double m = measure(p, s);
        if (m >= 18.0) return std::max(18.0 - m, -1.0);
        const double shore_term = std::isnan(s.shore_distance) ? 18.0 - m : s.shore_distance + 2.5;
        return std::min({18.0 - m, shore_term, 1.0});
    }

    static double thickness(double m) { return 0.25 + 0.3 * (1.0 - core::num::clamp(m - 1.5, 0.0, 1.0)); }

    double top(const glm::dvec2& p) const {
        const double m = measure(p);
        return thickness(m) + core::ice_ridge_height(p, m).height;
    }
};

struct Builder {
    core::MeshData mesh;

    std::uint32_t add(const glm::dvec3& pos, const glm::dvec3& normal, const Vec3f& colour, float kind, float tag) {
        core::MeshVertex v;
        v.pos = to_f(pos);
        v.normal = to_f(normal);
        v.color = colour;
        v.uv = {kind, tag};
        mesh.vertices.push_back(v);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
};

void build_plate(const core::OceanShore& shore, Builder& out) {
    const Plate plate{shore};
    const core::ShoreFrame& frame = shore.frame;
    const double R = frame.radius;
    const std::optional<core::ShoreBox> box = core::snowy_band_box(shore, -4.0, 26.0);
    if (!box || !(box->max.x > box->min.x)) return;
    const double xmin = box->min.x;
    const double xmax = box->max.x;
    const double zmin = box->min.y;
    const double zmax = box->max.y;
    const auto W = static_cast<std::size_t>(std::ceil(xmax - xmin));
    const auto H = static_cast<std::size_t>(std::ceil(zmax - zmin));
    const std::size_t row = W + 2;
    const auto point = [&](std::size_t i, std::size_t j) {
        return glm::dvec2{xmin - 1.0 + static_cast<double>(i), zmin - 1.0 + static_cast<double>(j)};
    };
    std::vector<double> F(row * (H + 2));
    for (std::size_t j = 0; j < H + 2; ++j) {
        for (std::size_t i = 0; i < row; ++i) F[i + row * j] = plate.field(point(i, j));
    }
    const Vec3f none{0.0f, 0.0f, 0.0f};
    std::vector<glm::dvec2> poly;
    std::vector<glm::dvec2> crossings;
    for (std::size_t j = 0; j <= H; ++j) {
        for (std::size_t i = 0; i <= W; ++i) {
            const std::array<std::pair<std::size_t, std::size_t>, 4> corners{
                {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
            std::array<double, 4> v{};
            bool any = false;
            for (int k = 0; k < 4; ++k) {
                v[k] = F[corners[k].first + row * corners[k].second];
                any = any || v[k] > 0.0;
            }
            if (!any) continue;
            poly.clear();
            crossings.clear();
            for (int k = 0; k < 4; ++k) {
                const int next = (k + 1) % 4;
                const glm::dvec2 pk = point(corners[k].first, corners[k].second);
                const glm::dvec2 pn = point(corners[next].first, corners[next].second);
                if (v[k] > 0.0) poly.push_back(pk);
                if ((v[k] > 0.0) != (v[next] > 0.0)) {
                    const glm::dvec2 x = pk + (v[k] / (v[k] - v[next])) * (pn - pk);
                    poly.push_back(x);
                    crossings.push_back(x);
                }
            }
            if (poly.size() <= 2) continue;
            const auto first = static_cast<std::uint32_t>(out.mesh.vertices.size());
            for (const glm::dvec2& p : poly) {
                const glm::dvec3 d = frame.to_dir(p);
                const double h = plate.top(p);
                const double hx = (plate.top(p + glm::dvec2{0.3, 0.0}) - h) / 0.3;
                const double hz = (plate.top(p + glm::dvec2{0.0, 0.3}) - h) / 0.3;
                const glm::dvec3 tx = to_d(shore_frame_tangent(frame, p, {1.0, 0.0}));
                const glm::dvec3 tz = to_d(shore_frame_tangent(frame, p, {0.0, 1.0}));
                out.add(d * (R + h), unit_or_floor(d - hx * tx - hz * tz), none, ICE_PLATE_TOP,
                        static_cast<float>(plate.measure(p)));
            }
            const auto q = static_cast<std::uint32_t>(poly.size());
            for (std::uint32_t k = 1; k + 1 < q; ++k) out.tri(first, first + k, first + k + 1);
            const auto under = static_cast<std::uint32_t>(out.mesh.vertices.size());
            for (const glm::dvec2& p : poly) {
                const glm::dvec3 d = frame.to_dir(p);
                out.add(d * (R - ICE_UNDERSIDE_DEPTH), -d, none, ICE_UNDERSIDE, 0.0f);
            }
            for (std::uint32_t k = 1; k + 1 < q; ++k) out.tri(under, under + k + 1, under + k);
            if (crossings.size() != 2) continue;
            const glm::dvec2 A = crossings[0];
            const glm::dvec2 B = crossings[1];
            const glm::dvec2 M = 0.5 * (A + B);
            const glm::dvec2 G{plate.field(M + glm::dvec2{0.25, 0.0}) - plate.field(M - glm::dvec2{0.25, 0.0}),
                               plate.field(M + glm::dvec2{0.0, 0.25}) - plate.field(M - glm::dvec2{0.0, 0.25})};
            const glm::dvec2 o = -G / std::max(std::hypot(G.x, G.y), 1e-9);
            const glm::dvec3 nw = to_d(shore_frame_tangent(frame, M, o));
            const float tag = static_cast<float>(plate.measure(A));
            const auto wall_top = [&](const glm::dvec2& p) {
                const double m = plate.measure(p);
                return frame.to_dir(p) * (R + Plate::thickness(m) + core::ice_ridge_height(p, m).height);
            };
            const std::uint32_t ta = out.add(wall_top(A), nw, none, ICE_PLATE_WALL, tag);
            const std::uint32_t tb = out.add(wall_top(B), nw, none, ICE_PLATE_WALL, tag);
            const std::uint32_t bb = out.add(frame.to_dir(B) * (R - ICE_UNDERSIDE_DEPTH), nw, none, ICE_PLATE_WALL, tag);
            const std::uint32_t ba = out.add(frame.to_dir(A) * (R - ICE_UNDERSIDE_DEPTH), nw, none, ICE_PLATE_WALL, tag);
            out.tri(ta, tb, bb);
            out.tri(ta, bb, ba);
        }
    }
}

void build_floe(const core::Floe& floe, const core::ShoreFrame& frame, Builder& out) {
    const double R = frame.radius;
    const std::vector<glm::dvec2>& p = floe.outline;
    const auto k = static_cast<std::uint32_t>(p.size());
    const glm::dvec2 c = floe.centroid;
    const double bevel = std::min(0.06 + 0.01 * floe.size, 0.18);
    const auto tag = static_cast<float>(std::floor(4.0 * floe.size) + 0.999 * floe.shade);
    const glm::dvec3 dc = frame.to_dir(c);
    const glm::dvec3 pivot = dc * R;
    const double f = floe.top;
    const double g = floe.keel_depth;
    const auto add = [&](const glm::dvec3& pos, const glm::dvec3& normal, float kind) {
        return out.add(pos, normal, to_f(pos - pivot), kind, tag);
    };
    std::vector<glm::dvec3> side(k);
    for (std::uint32_t i = 0; i < k; ++i) {
        const glm::dvec2 d = p[(i + 1) % k] - p[(i + k - 1) % k];
        const glm::dvec2 n = glm::dvec2{d.y, -d.x} / std::max(std::hypot(d.x, d.y), 1e-9);
        side[i] = to_d(shore_frame_tangent(frame, p[i], n));
    }
    const std::uint32_t top = add(dc * (R + f), dc, ICE_FLOE_TOP);
    const std::uint32_t ring_a = top + 1;
    for (std::uint32_t i = 0; i < k; ++i) {
        const glm::dvec2 v = p[i] - c;
        const double l = std::max(std::hypot(v.x, v.y), 1e-6);
        const glm::dvec3 d = frame.to_dir(c + std::max((l - bevel) / l, 0.2) * v);
        add(d * (R + f), d, ICE_FLOE_TOP);
    }
    const std::uint32_t ring_b = ring_a + k;
    for (std::uint32_t i = 0; i < k; ++i) {
        const glm::dvec3 d = frame.to_dir(p[i]);
        add(d * (R + f - bevel / 2.0), unit_or_floor(d + side[i]), ICE_FLOE_TOP);
    }
    const std::uint32_t ring_c = ring_b + k;
    for (std::uint32_t i = 0; i < k; ++i) add(frame.to_dir(p[i]) * (R + f - bevel / 2.0), side[i], ICE_FLOE_WALL);
    const std::uint32_t ring_d = ring_c + k;
    for (std::uint32_t i = 0; i < k; ++i) add(frame.to_dir(p[i]) * (R - g), side[i], ICE_FLOE_WALL);
    const std::uint32_t bottom = add(dc * (R - g), -dc, ICE_UNDERSIDE);
    const std::uint32_t ring_e = bottom + 1;
    for (std::uint32_t i = 0; i < k; ++i) add(frame.to_dir(p[i]) * (R - g), -dc, ICE_UNDERSIDE);
    for (std::uint32_t i = 0; i < k; ++i) {
        const std::uint32_t j = (i + 1) % k;
        out.tri(top, ring_a + i, ring_a + j);
        out.tri(ring_a + i, ring_b + i, ring_b + j);
        out.tri(ring_a + i, ring_b + j, ring_a + j);
        out.tri(ring_c + i, ring_d + i, ring_d + j);
        out.tri(ring_c + i, ring_d + j, ring_c + j);
        out.tri(bottom, ring_e + j, ring_e + i);
    }
}

}  // namespace

std::array<float, 3> shore_frame_tangent(const core::ShoreFrame& frame, const glm::dvec2& p, const glm::dvec2& dir) {
    const glm::dvec3 a = frame.to_dir(p);
    const glm::dvec3 b = frame.to_dir(p + 0.01 * dir);
    const glm::dvec3 d = b - a;
    const double len = std::max(core::vec::length(d), 1e-12);
    return to_f(glm::dvec3{d.x / len, d.y / len, d.z / len});
}

core::MeshData build_sea_ice_mesh(const core::SeaIce& ice) {
    Builder out;
    if (!ice.shore) return out.mesh;
    build_plate(*ice.shore, out);
    for (const core::Floe& floe : ice.floes) build_floe(floe, ice.shore->frame, out);
    return std::move(out.mesh);
}

}  // namespace mirt::app::nature
