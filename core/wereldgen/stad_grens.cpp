// The world city's boundary rays, its candidate blocks and the choice of
// landmark and free blocks.
#include "core/wereldgen/stad_grens.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"

namespace mirt::core::wereldgen {

namespace {

constexpr double RAY_START = 120.0;
constexpr double RAY_END = 640.0;
constexpr double RAY_STEP = 4.0;
constexpr double MAX_RAY_STEP_RISE = 1.1;
constexpr double RAY_MARGIN = 14.0;
constexpr double MIN_BOUNDARY = 270.0;
constexpr double MAX_BOUNDARY = 600.0;
constexpr double CORNER_MARGIN = 18.0;
constexpr double BOULEVARD_CLEARANCE = 70.0;
constexpr double RING_CLEARANCE = 70.0;
constexpr double MIN_SITE_DISTANCE = 120.0;
constexpr double SITE_MARGIN = 40.0;
constexpr std::size_t MAX_CHOSEN = 10;
constexpr double PLAZA_RADIUS = 56.0;
constexpr double BLOCK_SITE_RADIUS = 28.0;

glm::dvec3 to_glm(stadsgen::DVec3 d) { return {d.x, d.y, d.z}; }

// The reach of one ray: the last accepted distance less the margin.
double ray_reach(const stadsgen::SurfaceFrame& frame, const GroundHeight& ground, Vec2 along) {
    const auto height = [&](double s) { return ground(to_glm(frame.plane_to_dir(s * along))); };
    double p = height(RAY_START);
    double s = RAY_START;
    while (s < RAY_END) {
        const double h = height(s + RAY_STEP);
        if (!buildable_height(h) || std::fabs(h - p) > MAX_RAY_STEP_RISE) break;
        p = h;
        s += RAY_STEP;
    }
    return s - RAY_MARGIN;
}

}  // namespace

bool CitySites::reserved(BlockId b) const {
    return std::find(landmark_blocks.begin(), landmark_blocks.end(), b) != landmark_blocks.end() ||
           std::find(free_block_ids.begin(), free_block_ids.end(), b) != free_block_ids.end();
}

Boundary cast_city_boundary(const stadsgen::SurfaceFrame& frame, const GroundHeight& ground) {
    constexpr std::size_t N = BOUNDARY_POINTS;
    std::array<double, N> rho{};
    for (std::size_t k = 0; k < N; ++k) {
        const double t = boundary_ray_angle(k);
        rho[k] = ray_reach(frame, ground, {std::cos(t), std::sin(t)});
    }
    Boundary b{};
    for (std::size_t k = 0; k < N; ++k) {
        double sum = 0.0;
        double low = std::numeric_limits<double>::infinity();
        for (std::size_t o = 0; o <= 6; ++o) {
            const double r = rho[(k + N + o - 3) % N];
            if (o >= 1 && o <= 5) sum += r;
            low = std::min(low, r);
        }
        const double r = num::clamp(0.5 * (sum / 5.0) + 0.5 * low, MIN_BOUNDARY, MAX_BOUNDARY);
        const double t = boundary_ray_angle(k);
        b[k] = {r * std::cos(t), r * std::sin(t)};
    }
    return b;
}

std::vector<BlockId> landmark_candidates(const Boundary& boundary, const CityAngles& angles) {
    const auto inside = [&](Vec2 g) {
        const Vec2 p = grid_to_plane(g, angles.grid);
        return stadsgen::length(p) < boundary_radius(boundary, stadsgen::angle_of(p)) - CORNER_MARGIN;
    };
    const double cb = std::cos(angles.boulevard);
    const double sb = std::sin(angles.boulevard);
    std::vector<BlockId> out;
    for (std::int64_t r = FIRST_BLOCK_ROW; r <= LAST_BLOCK_ROW; ++r) {
        for (std::int64_t c = FIRST_BLOCK_COLUMN; c <= LAST_BLOCK_COLUMN; ++c) {
            const double x0 = BLOCK_X * static_cast<double>(r);
            const double x1 = BLOCK_X * static_cast<double>(r + 1);
            const double y0 = BLOCK_Y * static_cast<double>(c);
            const double y1 = BLOCK_Y * static_cast<double>(c + 1);
            if (!inside({x0, y0}) || !inside({x1, y0}) || !inside({x1, y1}) || !inside({x0, y1})) continue;
            const Vec2 q = block_centre({r, c}, angles.grid);
            const double d = stadsgen::length(q);
            if (!(std::fabs(cb * q.y - sb * q.x) >= BOULEVARD_CLEARANCE)) continue;
            if (!(std::fabs(d - RING_ROAD_RADIUS) >= RING_CLEARANCE)) continue;
            if (!(d > MIN_SITE_DISTANCE && d < boundary_radius(boundary, stadsgen::angle_of(q)) - SITE_MARGIN)) continue;
            out.push_back({r, c});
        }
    }
    return out;
}

CitySites lay_city_sites(const CitySite& site, const GroundHeight& ground) {
    const stadsgen::SurfaceFrame frame = city_frame(site);
    const CityAngles angles = city_angles(site.seed);
    CitySites out;
    out.boundary = cast_city_boundary(frame, ground);

    const std::vector<BlockId> candidates = landmark_candidates(out.boundary, angles);
    const std::size_t n = candidates.size();
    const std::size_t m = std::min(n, MAX_CHOSEN);
    std::vector<BlockId> chosen;
    std::vector<bool> taken(n, false);
    if (n > 0) {
        const double u = seeded_unit(site.seed, FIRST_LANDMARK_SALT);
        const std::size_t first =
            std::min(num::sat_cast<std::uint64_t>(static_cast<double>(n) * u), static_cast<std::uint64_t>(n - 1));
        chosen.push_back(candidates[first]);
        taken[first] = true;
    }
    while (chosen.size() < m) {
        std::size_t best = n;
        double best_distance = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            const Vec2 q = block_centre(candidates[i], angles.grid);
            double nearest = std::numeric_limits<double>::infinity();
            for (const BlockId c : chosen) nearest = std::min(nearest, stadsgen::distance(q, block_centre(c, angles.grid)));
            if (best == n) {
                best = i;
                best_distance = nearest;
                continue;
            }
            const std::strong_ordering o = std::strong_order(nearest, best_distance);
            if (o > 0 || (o == 0 && candidates[i] < candidates[best])) {
                best = i;
                best_distance = nearest;
            }
        }
        chosen.push_back(candidates[best]);
        taken[best] = true;
    }

    const auto dir_of = [&](Vec2 q) { return to_glm(frame.plane_to_dir(q)); };
    out.landmarks.push_back({CENTRAL_PLAZA, {0.0, 0.0}, to_glm(frame.up), PLAZA_RADIUS, ground(to_glm(frame.up))});
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Vec2 q = block_centre(chosen[i], angles.grid);
        const glm::dvec3 dir = dir_of(q);
        if (i < LANDMARK_NAMES.size()) {
            out.landmarks.push_back({LANDMARK_NAMES[i], q, dir, BLOCK_SITE_RADIUS, ground(dir)});
            out.landmark_blocks.push_back(chosen[i]);
        } else {
            out.free_blocks.push_back({q, dir, BLOCK_SITE_RADIUS});
            out.free_block_ids.push_back(chosen[i]);
        }
    }
    return out;
}

}  // namespace mirt::core::wereldgen
