#pragma once
// The wildlife world: one group of wild animals per wildlife file entry,
// built once, stepped every frame (near set, roam relocation, behaviour in
// fixed substeps, spacing, dry land and exclusion zones).
//
// Points are unit directions from the planet centre; distances are
// great-circle metres on a sphere of radius R. Random draws come from the
// caller's source; the world keeps no random state.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

class UniformSource;

// [SECTION] Services

// The ground and water surface heights at a point (water +infinity, or any
// non-finite value, where there is none).
struct GroundProbe {
    std::function<double(const glm::dvec3&)> ground_height;
    std::function<double(const glm::dvec3&)> water_height;

    bool is_dry_land(double radius, const glm::dvec3& p, double body_radius) const;
};

// Areas the animals keep out of: polygons (directions, in order) and
// points with a common radius in metres.
struct ExclusionZones {
    std::vector<std::vector<glm::dvec3>> polygons;
    std::vector<glm::dvec3> points;
    double zone_radius = 0.0;
    double radius = 0.0;  // planet radius

    bool empty() const { return polygons.empty() && points.empty(); }
    bool contains(const glm::dvec3& p) const;
    std::optional<glm::dvec3> nearest_free(const glm::dvec3& p) const;
};

struct SphereDisc {
    glm::dvec3 dir{};
    double radius = 0.0;  // metres along the surface
    bool pinned = false;
};

// Pushes overlapping discs apart along great circles, up to 28 passes.
void relax_overlaps_on_sphere(std::span<SphereDisc> discs, double radius);

// Herd sizes between the minimum (default 4) and maximum (default 5) that
// add up to at least the count.
std::vector<std::int64_t> herd_sizes(double count, std::optional<double> min, std::optional<double> max);

// A point between the two distances behind the facing, out of view.
glm::dvec3 roam_target_behind(const glm::dvec3& origin, const glm::dvec3& facing, double radius, double shortest,
                              double longest, UniformSource& rng);

// [SECTION] Records

struct WildAnimal {
    std::uint64_t scene_flag = 0;
    std::optional<glm::dvec3> target;
    std::uint64_t grounded = 0;
    glm::dvec3 last_land{};
    glm::dvec3 pos{};
    glm::dvec3 heading{};
    glm::dvec3 goal{};
    double pause = 0.0;
    double clock = 0.0;
    std::int64_t leader = -1;
    std::int64_t herd_key = -1;
    glm::dvec3 prev_pos{};
    double ground_speed = 0.0;
    double hover = 0.0;
    double flee_timer = 0.0;
    double alert = 0.0;
    double provoked = 0.0;
    double calm = 0.0;
    double strike_cooldown = 0.0;
    std::array<std::uint64_t, 4> scene_state{};
    bool standing = false;
    bool near = false;
    bool removed = false;
    bool controlled = false;
    std::uint8_t hostile = 2;  // 0 peaceful, 1 hostile, 2 undecided

    bool active() const { return !removed && !controlled; }
};

struct WildGroup {
    std::string proto;
    std::vector<WildAnimal> animals;
    double speed = 1.5;
    double run_speed = 1.5 * 1.45;
    double size = 1.0;
    double wander = 0.12;  // radians
    double pause_min = 1.5;
    double pause_max = 4.5;
    double body_radius = 0.0;
    glm::dvec3 home{0.0, 1.0, 0.0};
    double home_radius = 0.0;
    double herd_range = 16.0;
    bool airborne = false;
    bool roams = false;
    bool animatable = true;
};

struct FoodLure {
    glm::dvec3 pos{};
    double age = 0.0;
    std::uint8_t kind = 0;  // 0 plant food, 1 meat
};

// One wildlife file entry as the world reads it.
struct WildlifeEntrySpec {
    std::string proto;
    double count = 0.0;
    std::optional<double> speed, size, wander, spawn_radius, pause_min, pause_max;
    std::optional<glm::dvec3> home;
    std::optional<double> home_radius, herd_min, herd_max;
    std::optional<bool> roam;
};

struct WildlifeFileSpec {
    std::uint64_t animated = 0;
    double anim_range = 0.0;
    double roam_hide_range = 0.0;
    double roam_near_min = 0.0;
    double roam_near_max = 0.0;
    double flee_range = 0.0;
    std::vector<WildlifeEntrySpec> wildlife;
};

struct WildlifeStepContext {
    glm::dvec3 player_pos{};
    glm::dvec3 player_facing{};
    double player_height = 0.0;
    glm::dvec3 observer_pos{};
    double player_speed = 0.0;
    double player_cover = 0.0;
    bool player_sneaking = false;
};

using BodyRadiusFn = std::function<double(const std::string& proto, double size)>;

struct Wildlife {
    std::vector<WildGroup> groups;
    std::vector<FoodLure> food_lures;
    std::optional<ExclusionZones> exclusion;
    double radius = 0.0;
    std::uint64_t animated = 0;
    double anim_range = 0.0;
    double roam_hide_range = 0.0;
    double roam_near_min = 0.0;
    double roam_near_max = 0.0;
    double flee_range = 0.0;
    double near_timer = 0.0;
    double roam_timer = 0.0;

    static Wildlife from_file(const WildlifeFileSpec& file, double radius, const BodyRadiusFn& body_radius,
                              const GroundProbe& ground, UniformSource& rng);
    std::optional<std::size_t> spawn_animal(std::size_t group, const glm::dvec3& dir);
    void refresh_near_set(const WildlifeStepContext& ctx);
    void step(double dt, const WildlifeStepContext& ctx, const GroundProbe& ground, UniformSource& rng);
};

// Places an animal on dry land (see the step); returns whether it moved
// more than 1 mm.
bool settle_on_land(WildAnimal& a, const GroundProbe& ground, double radius, double body_radius,
                    const glm::dvec3& target);

}  // namespace mirt::core::sim
