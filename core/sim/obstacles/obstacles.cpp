// The obstacle map: adding and removing circles, the building index and the
// blocked, contained, surface, headroom and contact queries.
#include "core/sim/obstacles/obstacles.h"

#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

std::size_t ObstacleCellHash::operator()(const ObstacleCellKey& k) const {
    std::uint64_t h = static_cast<std::uint32_t>(k.x);
    h = h * 0x9e3779b97f4a7c15ull ^ static_cast<std::uint32_t>(k.y);
    h = h * 0x9e3779b97f4a7c15ull ^ static_cast<std::uint32_t>(k.z);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

ObstacleCellKey obstacle_cell_key(const glm::dvec3& dir, double radius, double size) {
    const auto k = [&](double c) { return num::sat_cast<std::int32_t>(std::floor(c * radius / size)); };
    return {k(dir.x), k(dir.y), k(dir.z)};
}

namespace {

ObstacleCellKey offset(const ObstacleCellKey& k, std::int32_t dx, std::int32_t dy, std::int32_t dz) {
    return {num::wrapping_add(k.x, dx), num::wrapping_add(k.y, dy), num::wrapping_add(k.z, dz)};
}

double surface_distance(const glm::dvec3& a, const glm::dvec3& b, double radius) {
    return vec::angle_between(a, b) * radius;
}

}  // namespace

// [SECTION] Circles

void Obstacles::add_circle(const glm::dvec3& dir, double r) { add_circle_with_top(dir, r, 0.0); }

void Obstacles::add_circle_with_top(const glm::dvec3& dir, double r, double top) {
    const glm::dvec3 d = vec::normalise(dir);
    circle_cells[obstacle_cell_key(d, radius, CIRCLE_CELL)].push_back({d, r, top});
    ++circle_count;
}

bool Obstacles::remove_circles_near(const glm::dvec3& dir, double distance) {
    const glm::dvec3 d = vec::normalise(dir);
    const ObstacleCellKey k = obstacle_cell_key(d, radius, CIRCLE_CELL);
    std::vector<CircleObstacle>* best_list = nullptr;
    std::size_t best_at = 0;
    double best = 0.0;
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dz = -1; dz <= 1; ++dz) {
                const auto it = circle_cells.find(offset(k, dx, dy, dz));
                if (it == circle_cells.end()) continue;
                for (std::size_t i = 0; i < it->second.size(); ++i) {
                    const double m = surface_distance(d, it->second[i].dir, radius);
                    if (!(distance >= m)) continue;
                    if (best_list == nullptr || m < best) {
                        best_list = &it->second;
                        best_at = i;
                        best = m;
                    }
                }
            }
        }
    }
    if (best_list == nullptr) return false;
    (*best_list)[best_at] = best_list->back();
    best_list->pop_back();
    --circle_count;
    return true;
}

bool Obstacles::circle_blocks(const glm::dvec3& dir, double clearance) const {
    if (circle_count == 0) return false;
    const ObstacleCellKey k = obstacle_cell_key(dir, radius, CIRCLE_CELL);
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dz = -1; dz <= 1; ++dz) {
                const auto it = circle_cells.find(offset(k, dx, dy, dz));
                if (it == circle_cells.end()) continue;
                for (const CircleObstacle& c : it->second) {
                    if (c.radius + clearance > surface_distance(dir, c.dir, radius)) return true;
                }
            }
        }
    }
    return false;
}

// [SECTION] Buildings

void Obstacles::rebuild_index() {
    building_cells.clear();
    std::vector<BuildingObstacle> all;
    all.reserve(structures.size() + formations.size());
    all.insert(all.end(), structures.begin(), structures.end());
    all.insert(all.end(), formations.begin(), formations.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const FootprintCap cap = building_footprint_cap(all[i]);
        const auto n = num::sat_cast<std::int32_t>(std::ceil((cap.radius + 5.0) / BUILDING_CELL));
        const ObstacleCellKey k = obstacle_cell_key(cap.centre, radius, BUILDING_CELL);
        for (std::int32_t dx = -n; dx <= n; ++dx) {
            for (std::int32_t dy = -n; dy <= n; ++dy) {
                for (std::int32_t dz = -n; dz <= n; ++dz) {
                    building_cells[offset(k, dx, dy, dz)].push_back(static_cast<std::uint32_t>(i));
                }
            }
        }
    }
    buildings = std::move(all);
}

const std::vector<std::uint32_t>* Obstacles::buildings_in_cell(const glm::dvec3& dir) const {
    const auto it = building_cells.find(obstacle_cell_key(dir, radius, BUILDING_CELL));
    return it == building_cells.end() ? nullptr : &it->second;
}

template <class Fn>
bool Obstacles::each_building_in_cell(const glm::dvec3& point, Fn&& fn) const {
    const std::vector<std::uint32_t>* list = buildings_in_cell(vec::normalise(point));
    if (list == nullptr) return false;
    for (std::uint32_t i : *list) {
        if (fn(i, buildings[i])) return true;
    }
    return false;
}

bool Obstacles::is_blocked(const glm::dvec3& dir, double clearance) const {
    return is_blocked_except(dir, clearance, false, 0);
}

bool Obstacles::is_blocked_except(const glm::dvec3& dir, double clearance, bool skip, std::uint32_t skip_index) const {
    if (circle_blocks(dir, clearance)) return true;
    const std::vector<std::uint32_t>* list = buildings_in_cell(dir);
    if (list == nullptr) return false;
    for (std::uint32_t i : *list) {
        if (skip && i == skip_index) continue;
        const BuildingObstacle& b = buildings[i];
        if (b.test_point(dir * b.radius, clearance, false)) return true;
    }
    return false;
}

BuildingHit Obstacles::building_at(const glm::dvec3& dir) const {
    const std::vector<std::uint32_t>* list = buildings_in_cell(dir);
    if (list == nullptr) return {};
    for (std::uint32_t i : *list) {
        const BuildingObstacle& b = buildings[i];
        if (b.test_point(dir * b.radius, 0.05, false)) return {true, i};
    }
    return {};
}

bool Obstacles::overlaps(const glm::dvec3& point, double r) const {
    return each_building_in_cell(point, [&](std::uint32_t, const BuildingObstacle& b) {
        return b.test_point(point, r, false).has_value();
    });
}

FoundHeight Obstacles::walk_surface_height(const glm::dvec3& point, double r) const {
    FoundHeight out;
    each_building_in_cell(point, [&](std::uint32_t, const BuildingObstacle& b) {
        const FoundHeight s = b.support_height(point, r);
        if (s.found && !std::isnan(s.value) && (!out.found || s.value > out.value)) out = s;
        return false;
    });
    return out;
}

FoundHeight Obstacles::headroom(const glm::dvec3& point) const {
    FoundHeight out;
    each_building_in_cell(point, [&](std::uint32_t, const BuildingObstacle& b) {
        const FoundHeight s = b.ceiling_above(point);
        if (s.found && !std::isnan(s.value) && (!out.found || s.value < out.value)) out = s;
        return false;
    });
    return out;
}

bool Obstacles::ball_touches_building(const glm::dvec3& point, double r) const {
    return each_building_in_cell(point,
                                 [&](std::uint32_t, const BuildingObstacle& b) { return b.overlaps_ball(point, r); });
}

bool Obstacles::ball_touches_formation(const glm::dvec3& point, double r) const {
    if (formations.empty()) return false;
    const std::size_t first = structures.size();
    return each_building_in_cell(point, [&](std::uint32_t i, const BuildingObstacle& b) {
        return i >= first && b.overlaps_ball(point, r);
    });
}

}  // namespace mirt::core::sim
