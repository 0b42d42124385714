// Road deck profiles: junctions, deck heights per resampled point, grade
// limiting and the levelling of crossings.
//
// Sections: [SECTION] Grade limit, [SECTION] Junctions, [SECTION] Profiles,
// [SECTION] Crossings
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"
#include "core/sim/road_network/road_network.h"
#include "core/sim/roads.h"

namespace mirt::core::sim {

using glm::dvec3;

namespace {

constexpr double GRADE = 0.18;
constexpr double PI = std::numbers::pi;

// The point at arc distance s (metres) and bearing theta from d.
dvec3 at_bearing(const dvec3& d, double s, double theta, double R) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(d);
    return vec::normalise(std::sin(s / R) * (std::cos(theta) * e1 + std::sin(theta) * e2) + std::cos(s / R) * d);
}

}  // namespace

// [SECTION] Grade limit

void road_profile_limit_grade(std::span<const dvec3> points, std::span<double> heights, double radius) {
    const std::size_t n = heights.size();
    if (n > points.size()) mirt::panic("road_profile_limit_grade: more heights than points");
    if (n < 2) return;
    const auto d = [&](std::size_t i) { return vec::angle_between(points[i], points[i + 1]) * radius; };
    double c = heights[0];
    for (std::size_t i = 0; i + 1 < n; ++i) {
        c = c - GRADE * d(i);
        if (c > heights[i + 1]) heights[i + 1] = c;  // a NaN on either side keeps the height
        c = heights[i + 1];
    }
    for (std::size_t j = n - 1; j >= 1; --j) {
        const double cand = heights[j] - GRADE * d(j - 1);
        if (cand > heights[j - 1]) heights[j - 1] = cand;
    }
    if (n == 2) return;
    std::vector<double> copy(n);
    for (int pass = 0; pass < 3; ++pass) {
        std::copy(heights.begin(), heights.end(), copy.begin());
        for (std::size_t k = 1; k + 1 < n; ++k) {
            const double s = (copy[k - 1] + 2.0 * copy[k] + copy[k + 1]) / 4.0;
            if (s > heights[k]) heights[k] = s;
        }
    }
}

// [SECTION] Junctions

std::vector<RoadJunction> road_junctions(const NavGraph& graph, std::span<const Road> roads, double R) {
    std::vector<RoadJunction> out;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const std::uint64_t degree = graph.adjacency[i].size();
        if (degree <= 2) continue;
        RoadJunction j{graph.nodes[i], 0.0, degree};
        for (const Road& r : roads) {
            for (std::size_t k = 0; k + 1 < r.points.size(); ++k) {
                const dvec3 q = arc_closest_point(j.dir, r.points[k], r.points[k + 1]);
                if (vec::angle_between(j.dir, q) * R < 0.15) j.radius = std::fmax(j.radius, r.half_width() + 1.5);
            }
        }
        out.push_back(j);
    }
    return out;
}

// [SECTION] Profiles

std::vector<RoadProfile> road_profiles(std::span<const Road> roads, std::span<const RoadJunction> junctions,
                                       const GroundFn& ground, double R) {
    // Junction heights: the highest ground at the centre and on a ring of
    // 24 points 4 m beyond the junction's radius.
    std::vector<double> level(junctions.size());
    for (std::size_t j = 0; j < junctions.size(); ++j) {
        const RoadJunction& jn = junctions[j];
        double best = -std::numeric_limits<double>::infinity();
        const auto take = [&](double v) {
            if (!std::isnan(v)) best = std::fmax(best, v);
        };
        take(ground(jn.dir));
        for (int k = 0; k < 24; ++k) take(ground(at_bearing(jn.dir, jn.radius + 4.0, k * PI / 12.0, R)));
        level[j] = best + 0.12;
    }

    std::vector<RoadProfile> out;
    out.reserve(roads.size());
    for (const Road& road : roads) {
        RoadProfile prof;
        prof.points = roads::resample_arc_polyline(road.points, 1.25 / R);
        const std::size_t n = prof.points.size();
        prof.heights.resize(n);
        const double P = road.paved_half_width();
        const std::int64_t m = std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::ceil(P / 0.7)), 2);
        for (std::size_t k = 0; k < n; ++k) {
            const dvec3& p = prof.points[k];
            const std::size_t j = std::min(k + 1, n - 1);
            dvec3 t = prof.points[j] - vec::dot(p, prof.points[j]) * p;
            if (vec::length(t) < 1e-9) {
                const dvec3& q = prof.points[k == 0 ? 0 : k - 1];
                t = p - vec::dot(p, q) * q;
                if (vec::length(t) < 1e-9) t = vec::dvec3_tangent_basis(p).first;
            }
            t = vec::normalise(t);
            const dvec3 L = vec::normalise(vec::cross(p, t));
            double h = ground(p);
            for (std::int64_t i = -m; i <= m; ++i) {
                const double a = (static_cast<double>(i) * P / static_cast<double>(m)) / R;
                h = num::max(h, ground(vec::normalise(std::sin(a) * L + std::cos(a) * p)));
            }
            for (std::size_t jn = 0; jn < junctions.size(); ++jn) {
                const double d = vec::angle_between(p, junctions[jn].dir) * R;
                h = num::max(h, level[jn] - GRADE * std::fmax(d - junctions[jn].radius - 3.0, 0.0));
            }
            prof.heights[k] = h + 0.1;
        }
        road_profile_limit_grade(prof.points, prof.heights, R);
        out.push_back(std::move(prof));
    }
    return out;
}

// [SECTION] Crossings

std::vector<CrossingGroup> crossing_height_groups(const stadsgen::Wegmodel& model,
                                                  std::span<const RoadProfile> profiles, double R) {
    std::vector<CrossingGroup> out;
    const auto road_of = [&](std::uint32_t edge) -> std::uint64_t {
        if (edge >= model.graph.edges.size()) mirt::panic("crossing names an edge beyond the street graph");
        return model.graph.edges[edge].road;
    };
    for (const stadsgen::Kruispunt& x : model.areas.kruispunten) {
        std::vector<std::uint64_t> roads;
        for (const stadsgen::KruispuntArm& arm : x.arms) roads.push_back(road_of(arm.edge));
        for (const std::uint32_t e : x.inner_edges) roads.push_back(road_of(e));
        std::erase_if(roads, [&](std::uint64_t r) { return r >= profiles.size(); });
        std::sort(roads.begin(), roads.end());
        roads.erase(std::unique(roads.begin(), roads.end()), roads.end());
        if (roads.empty()) continue;

        double D = 0.0;
        for (const double s : x.setbacks) D = num::max(D, s);
        for (const stadsgen::SidewalkSetback& s : x.sidewalk_setbacks) D = num::max(D, num::max(s.left, s.right));

        std::vector<dvec3> outline;
        outline.reserve(x.outline.size());
        for (const stadsgen::Vec2& o : x.outline) {
            const stadsgen::DVec3 d = model.frame.plane_to_dir(o);
            outline.emplace_back(d.x, d.y, d.z);
        }

        CrossingGroup group;
        std::uint64_t first_road = roads.front();
        bool two_roads = false;
        for (const std::uint64_t r : roads) {
            const RoadProfile& prof = profiles[r];
            for (std::size_t k = 0; k < prof.points.size(); ++k) {
                for (const dvec3& o : outline) {
                    if (vec::angle_between(prof.points[k], o) * R <= D + 1.0) {
                        if (!group.empty() && r != first_road) two_roads = true;
                        if (group.empty()) first_road = r;
                        group.emplace_back(r, k);
                        break;
                    }
                }
            }
        }
        if (two_roads) out.push_back(std::move(group));
    }
    return out;
}

void level_crossings(std::span<const CrossingGroup> groups, std::span<RoadProfile> profiles, double R) {
    if (groups.empty()) return;
    for (int pass = 0; pass < 6; ++pass) {
        bool changed = false;
        for (const CrossingGroup& g : groups) {
            double M = std::numeric_limits<double>::lowest();
            for (const auto& [r, k] : g) {
                const double h = profiles[r].heights[k];
                if (!std::isnan(h)) M = std::fmax(M, h);
            }
            for (const auto& [r, k] : g) {
                double& h = profiles[r].heights[k];
                if (h < M - 0.01) {
                    h = M;
                    changed = true;
                }
            }
        }
        if (!changed) return;
        for (RoadProfile& p : profiles) road_profile_limit_grade(p.points, p.heights, R);
    }
}

}  // namespace mirt::core::sim
