// Arc polylines: resampling, corner rounding, ribbon meshes, nearest arc point.
//
// Sections: [SECTION] Nearest point, [SECTION] Resampling and smoothing,
// [SECTION] Ribbon mesh
#include "core/sim/roads.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

using glm::dvec3;

// [SECTION] Nearest point

dvec3 arc_closest_point(const dvec3& p, const dvec3& a, const dvec3& b) {
    const dvec3 n = vec::cross(a, b);
    const double nn = vec::dot(n, n);
    if (nn < 1e-16) return a;
    const dvec3 q = vec::normalise(p - (vec::dot(p, n) / nn) * n);
    if (std::fabs(vec::angle_between(q, a) + vec::angle_between(q, b) - vec::angle_between(a, b)) < 1e-8) return q;
    return vec::dot(a, p) > vec::dot(b, p) ? a : b;
}

// [SECTION] Resampling and smoothing

namespace {

std::vector<dvec3> normalised(std::span<const dvec3> points) {
    std::vector<dvec3> out;
    out.reserve(points.size());
    for (const dvec3& p : points) out.push_back(vec::normalise(p));
    return out;
}

// One corner-cutting pass: first point, the quarter and three-quarter points
// of every pair, last point.
std::vector<dvec3> cut_corners(const std::vector<dvec3>& in) {
    if (in.size() <= 2) return in;
    std::vector<dvec3> out;
    out.reserve(2 * in.size());
    out.push_back(in.front());
    for (std::size_t k = 0; k + 1 < in.size(); ++k) {
        const dvec3 d = in[k + 1] - in[k];
        out.push_back(vec::normalise(in[k] + 0.25 * d));
        out.push_back(vec::normalise(in[k] + 0.75 * d));
    }
    out.push_back(in.back());
    return out;
}

}  // namespace

std::vector<dvec3> smooth_arc_polyline(std::span<const dvec3> points) {
    return cut_corners(cut_corners(normalised(points)));
}

namespace roads {

std::vector<dvec3> resample_arc_polyline(std::span<const dvec3> points, double step) {
    std::vector<dvec3> out;
    if (points.empty()) return out;
    if (points.size() == 1) return {vec::normalise(points[0])};
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
        const dvec3 a = vec::normalise(points[j]);
        const dvec3 b = vec::normalise(points[j + 1]);
        const double c = vec::dot(a, b);
        dvec3 t = b - c * a;
        const double tl = vec::length(t);
        if (tl < 1e-9) {
            if (j == 0 && out.empty()) out.push_back(a);
            continue;
        }
        const double theta = std::acos(num::clamp(c, -1.0, 1.0));
        const std::int64_t m = std::max<std::int64_t>(1, num::sat_cast<std::int64_t>(std::ceil(theta / step)));
        t = t / tl;
        const double md = static_cast<double>(m);
        for (std::int64_t k = out.empty() ? 0 : 1; k <= m; ++k) {
            const double s = static_cast<double>(k) * theta / md;
            out.push_back(vec::normalise(std::sin(s) * t + std::cos(s) * a));
        }
    }
    if (out.empty()) out.push_back(vec::normalise(points[0]));
    return out;
}

// [SECTION] Ribbon mesh

ArcRibbonMesh arc_ribbon_mesh(std::span<const dvec3> points, double radius, double width, double lift, double step,
                              const SurfaceFn& surface, double across) {
    ArcRibbonMesh mesh;
    const std::vector<dvec3> s = resample_arc_polyline(points, step);
    const std::size_t n = s.size();
    if (n < 2) return mesh;

    // Forward tangents; a degenerate one repeats its predecessor.
    std::vector<dvec3> T(n);
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const dvec3& o = last ? s[i - 1] : s[i + 1];
        const dvec3 perp = o - vec::dot(s[i], o) * s[i];
        if (vec::length(perp) < 1e-9) {
            T[i] = i == 0 ? dvec3{1.0, 0.0, 0.0} : T[i - 1];
        } else {
            T[i] = last ? -vec::normalise(perp) : vec::normalise(perp);
        }
    }

    const std::int64_t K = std::max<std::int64_t>(1, num::sat_cast<std::int64_t>(std::ceil(across)));
    const auto row = static_cast<std::uint32_t>(K + 1);
    mesh.positions.reserve(3 * n * row);
    mesh.uvs.reserve(2 * n * row);
    double d = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) d += vec::angle_between(s[i - 1], s[i]) * radius;
        const dvec3 side = vec::normalise(vec::cross(s[i], T[i]));
        for (std::int64_t k = 0; k <= K; ++k) {
            const double f = static_cast<double>(k) / static_cast<double>(K);
            const double alpha = (width * 0.5 / radius) * (2.0 * f - 1.0);
            const dvec3 q = vec::normalise(std::sin(alpha) * side + std::cos(alpha) * s[i]);
            const double h = (surface ? surface(q) : radius) + lift;
            const dvec3 pos = q * h;
            mesh.positions.insert(mesh.positions.end(),
                                  {static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.z)});
            mesh.uvs.insert(mesh.uvs.end(), {static_cast<float>(d), static_cast<float>(f)});
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::uint32_t k = 0; k + 1 < row; ++k) {
            const auto a = static_cast<std::uint32_t>(i) * row + k;
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
        }
    }
    return mesh;
}

}  // namespace roads

}  // namespace mirt::core::sim
