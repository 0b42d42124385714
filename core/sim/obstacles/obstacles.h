#pragma once
// The obstacle map of one world: circle obstacles hashed in 6 m cells and
// placed buildings hashed in 8 m cells, with the blocked-point queries and
// the actor movers that slide along circles and push out of buildings.
//
// Points are unit directions from the planet centre; a world point is a
// direction scaled by its distance from the centre, in metres. Cells are
// cubes of the planet-centred frame, not patches of the surface.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/obstacles/buildings.h"

namespace mirt::core::sim {

inline constexpr double CIRCLE_CELL = 6.0;    // metres
inline constexpr double BUILDING_CELL = 8.0;  // metres

struct CircleObstacle {
    glm::dvec3 dir{};     // unit centre direction
    double radius = 0.0;  // metres
    double top = 0.0;     // distance of the top from the planet centre; 0 = no top
};

struct ObstacleCellKey {
    std::int32_t x = 0, y = 0, z = 0;
    friend bool operator==(const ObstacleCellKey&, const ObstacleCellKey&) = default;
};

struct ObstacleCellHash {
    std::size_t operator()(const ObstacleCellKey& k) const;
};

// The cell of a direction for cells of `size` metres on a planet of
// `radius` metres (saturating per axis; NaN gives 0).
ObstacleCellKey obstacle_cell_key(const glm::dvec3& dir, double radius, double size);

struct BuildingHit {
    bool found = false;
    std::uint32_t index = 0;  // meaningful only when found
};

struct WalkResult {
    glm::dvec3 dir{};
    double height = 0.0;
    bool on_surface = false;  // lifted onto a building surface
    bool bumped = false;      // lowered under a ceiling
};

struct Obstacles {
    std::vector<BuildingObstacle> buildings;   // structures then formations, as of the last rebuild_index
    std::vector<BuildingObstacle> structures;  // the scene's buildings
    std::vector<BuildingObstacle> formations;  // further building-form obstacles (rock formations)
    std::unordered_map<ObstacleCellKey, std::vector<CircleObstacle>, ObstacleCellHash> circle_cells;
    std::unordered_map<ObstacleCellKey, std::vector<std::uint32_t>, ObstacleCellHash> building_cells;
    double radius = 0.0;  // planet radius, metres
    std::uint64_t circle_count = 0;

    Obstacles() = default;
    explicit Obstacles(double planet_radius) : radius(planet_radius) {}

    // [SECTION] Map
    void add_circle(const glm::dvec3& dir, double r);
    void add_circle_with_top(const glm::dvec3& dir, double r, double top);
    // Removes the nearest circle whose centre lies within `distance` metres.
    bool remove_circles_near(const glm::dvec3& dir, double distance);
    void rebuild_index();

    bool is_blocked(const glm::dvec3& dir, double clearance) const;
    bool is_blocked_except(const glm::dvec3& dir, double clearance, bool skip, std::uint32_t skip_index) const;
    BuildingHit building_at(const glm::dvec3& dir) const;
    const std::vector<std::uint32_t>* buildings_in_cell(const glm::dvec3& dir) const;
    bool overlaps(const glm::dvec3& point, double r) const;
    FoundHeight walk_surface_height(const glm::dvec3& point, double r) const;
    FoundHeight headroom(const glm::dvec3& point) const;
    bool ball_touches_building(const glm::dvec3& point, double r) const;
    bool ball_touches_formation(const glm::dvec3& point, double r) const;

    // [SECTION] Movement
    // Which circles count; an empty filter accepts every circle. Refers to
    // the caller's callable, which must outlive it (no allocation).
    struct CircleFilter {
        const void* ctx = nullptr;
        bool (*fn)(const void*, const CircleObstacle&) = nullptr;

        template <class F>
        static CircleFilter of(const F& f) {
            return {&f, [](const void* c, const CircleObstacle& o) { return (*static_cast<const F*>(c))(o); }};
        }
        bool operator()(const CircleObstacle& c) const { return fn == nullptr || fn(ctx, c); }
    };
    // Projects the target onto the widened rim of every circle it enters.
    glm::dvec3 slide(const glm::dvec3& target, double clearance, const CircleFilter& filter) const;
    // Pushes a direction out of buildings; `world`, when given, is the
    // tested point and is updated in place.
    glm::dvec3 push_out(const glm::dvec3& dir, double clearance, glm::dvec3* world, bool side_step) const;
    glm::dvec3 move_actor(const glm::dvec3& target, double clearance, const glm::dvec3& actor,
                          bool block_untopped) const;
    glm::dvec3 move_point(const glm::dvec3& target, double clearance) const;
    // `surface_point` (direction, height above the walkable surface) gives a
    // world point; `pre_adjust` (direction, height) the direction moved
    // toward at each sub-step.
    WalkResult walk_path(const glm::dvec3& start, double start_height, const glm::dvec3& end, double end_height,
                         double clearance,
                         const std::function<glm::dvec3(const glm::dvec3&, double)>& surface_point,
                         double untopped_limit,
                         const std::function<glm::dvec3(const glm::dvec3&, double)>& pre_adjust) const;
    glm::dvec3 free_heading(const glm::dvec3& pos, const glm::dvec3& heading, double clearance,
                            double look_ahead) const;

  private:
    template <class Fn>
    bool each_building_in_cell(const glm::dvec3& point, Fn&& fn) const;
    bool circle_blocks(const glm::dvec3& dir, double clearance) const;
};

}  // namespace mirt::core::sim
