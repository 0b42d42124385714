// Actor movement among obstacles: sliding along circles, pushing out of
// buildings, walking a path over floors and under ceilings, and turning a
// heading away from a blocked look-ahead point.
#include "core/sim/obstacles/obstacles.h"

#include <cmath>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::sim {

namespace {

constexpr double WALK_JUMP = 25.0;      // metres; farther walks jump to the end
constexpr std::uint64_t MAX_SUBSTEPS = 400;
constexpr double HEAD_CLEARANCE = 1.85;  // metres above the feet

}  // namespace

glm::dvec3 Obstacles::slide(const glm::dvec3& target, double clearance, const CircleFilter& filter) const {
    glm::dvec3 d = vec::normalise(target);
    for (int sweep = 0; sweep < 2; ++sweep) {
        bool moved = false;
        const ObstacleCellKey k = obstacle_cell_key(d, radius, CIRCLE_CELL);
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                for (std::int32_t dz = -1; dz <= 1; ++dz) {
                    const auto it = circle_cells.find(
                        {num::wrapping_add(k.x, dx), num::wrapping_add(k.y, dy), num::wrapping_add(k.z, dz)});
                    if (it == circle_cells.end()) continue;
                    for (const CircleObstacle& c : it->second) {
                        if (!filter(c)) continue;
                        const double u = vec::dot(d, c.dir);
                        const double dist = std::acos(num::clamp(u, -1.0, 1.0)) * radius;
                        const double w = c.radius + clearance;
                        if (!(w > dist)) continue;
                        glm::dvec3 t = d - u * c.dir;
                        const double tl = vec::length(t);
                        if (tl < 1e-9) {
                            const glm::dvec3 h =
                                std::fabs(c.dir.y) < 0.99 ? glm::dvec3{0.0, 1.0, 0.0} : glm::dvec3{1.0, 0.0, 0.0};
                            t = vec::normalise(vec::cross(h, c.dir));
                        } else {
                            t = t / tl;
                        }
                        d = vec::normalise(c.dir * std::cos(w / radius) + t * std::sin(w / radius));
                        moved = true;
                    }
                }
            }
        }
        if (!moved) break;
    }
    return d;
}

glm::dvec3 Obstacles::push_out(const glm::dvec3& dir, double clearance, glm::dvec3* world, bool side_step) const {
    glm::dvec3 d = dir;
    for (int pass = 0; pass < 4; ++pass) {
        const std::vector<std::uint32_t>* list = buildings_in_cell(d);
        if (list == nullptr) break;
        bool moved = false;
        for (std::uint32_t i : *list) {
            const BuildingObstacle& b = buildings[i];
            const glm::dvec3 at = world != nullptr ? *world : d * b.radius;
            const auto v = b.test_point(at, clearance, side_step);
            if (!v) continue;
            const glm::dvec3 point = at + *v;
            d = vec::normalise(point);
            if (world != nullptr) *world = point;
            moved = true;
        }
        if (!moved) break;
    }
    return d;
}

glm::dvec3 Obstacles::move_actor(const glm::dvec3& target, double clearance, const glm::dvec3& actor,
                                 bool block_untopped) const {
    glm::dvec3 d = target;
    const double height = vec::length(actor);
    if (circle_count > 0) {
        // A topped rock counts only while the actor is below its top; one
        // without a top only when untopped circles block.
        const auto counts = [&](const CircleObstacle& c) { return c.top > 0.0 ? c.top > height : block_untopped; };
        d = slide(target, clearance, CircleFilter::of(counts));
    }
    if (!buildings.empty()) {
        const glm::dvec3 n = vec::normalise(d);
        glm::dvec3 world = n * height;
        d = push_out(n, clearance, &world, false);
    }
    return d;
}

glm::dvec3 Obstacles::move_point(const glm::dvec3& target, double clearance) const {
    glm::dvec3 d = target;
    if (circle_count > 0) d = slide(target, clearance, {});
    if (!buildings.empty()) d = push_out(vec::normalise(d), clearance, nullptr, true);
    return d;
}

WalkResult Obstacles::walk_path(const glm::dvec3& start, double start_height, const glm::dvec3& end,
                                double end_height, double clearance,
                                const std::function<glm::dvec3(const glm::dvec3&, double)>& surface_point,
                                double untopped_limit,
                                const std::function<glm::dvec3(const glm::dvec3&, double)>& pre_adjust) const {
    const double dist = vec::angle_between(start, end) * radius;
    WalkResult out;
    glm::dvec3 from = vec::normalise(start);
    double dh = end_height - start_height;
    double step_dist = dist;
    out.height = start_height;
    if (dist > WALK_JUMP) {
        from = end;
        out.height = end_height;
        dh = 0.0;
        step_dist = 0.0;
    }
    const double by_dist = std::ceil(step_dist / std::max(0.5 * clearance, 0.05));
    const double by_rise = std::ceil(std::fabs(dh) * 4.0);
    const std::uint64_t n =
        std::min(num::sat_cast<std::uint64_t>(std::max({by_dist, by_rise, 1.0})), MAX_SUBSTEPS);
    const glm::dvec3 advance = (end - from) / static_cast<double>(n);
    const double rise = dh / static_cast<double>(n);
    glm::dvec3 d = from;
    double e = out.height;
    for (std::uint64_t k = 0; k < n; ++k) {
        if (step_dist > 0.0) d = vec::normalise(d + advance);
        if (dh > 0.0) {
            const FoundHeight head = headroom(surface_point(d, e + rise));
            if (head.found && head.value < HEAD_CLEARANCE) {
                out.bumped = true;
                e = e + rise - (HEAD_CLEARANCE - head.value + 0.01);
            } else {
                e += rise;
            }
        } else {
            e += rise;
        }
        const glm::dvec3 t = pre_adjust(d, e);
        d = move_actor(t, clearance, surface_point(d, e), untopped_limit > e);
        const FoundHeight floor = walk_surface_height(surface_point(d, e), clearance);
        if (floor.found && floor.value > 0.0) {
            e += floor.value;
            out.on_surface = true;
        }
    }
    out.dir = d;
    out.height = e;
    return out;
}

glm::dvec3 Obstacles::free_heading(const glm::dvec3& pos, const glm::dvec3& heading, double clearance,
                                   double look_ahead) const {
    if (circle_count == 0 && buildings.empty()) return heading;
    const glm::dvec3 f = vec::normalise(heading);
    const double a = look_ahead / radius;
    const auto probe_free = [&](const glm::dvec3& h) {
        return !is_blocked(vec::normalise(pos * std::cos(a) + h * std::sin(a)), clearance);
    };
    if (probe_free(f)) return f;
    glm::dvec3 side = vec::cross(pos, f);
    const double sl = vec::length(side);
    if (sl < 1e-9) return f;
    side = side / sl;
    for (int i = 1; i <= 8; ++i) {
        const double b = 0.3 * i;
        const glm::dvec3 f1 = vec::normalise(f * std::cos(b) + side * std::sin(b));
        if (probe_free(f1)) return f1;
        const glm::dvec3 f2 = vec::normalise(f * std::cos(b) - side * std::sin(b));
        if (probe_free(f2)) return f2;
    }
    return f;
}

}  // namespace mirt::core::sim
