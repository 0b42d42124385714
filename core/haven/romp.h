#pragma once
// The Haven's hull (romp) and rooms: the decks of the core tower, walking
// routes between any two points of the station, the work post of each job,
// the solid zones that walkers collide with, clipping a camera boom at them,
// and contact with the outside of the hull.
//
// Station frame: metres, y up, the core axis at x = z = 0, the outer deck's
// walking surface at y = 0. Angles are degrees from +z towards +x: the point
// at angle a and radius r is (r sin a, y, r cos a).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/haven/crew.h"

namespace mirt::core::haven {

using Vec3 = std::array<double, 3>;

struct HavenDeck {
    std::string_view id;
    std::string_view name;
    double floor = 0.0;
};

inline constexpr std::array<HavenDeck, 4> HAVEN_DECKS{{
    {"core", "Core Room", -6.0},
    {"mess", "Mess", 0.0},
    {"quarters", "Quarters", 6.0},
    {"command", "Command Deck", 12.0},
}};

inline constexpr double CORE_RADIUS = 9.6;
inline constexpr double OUTER_WALK_RADIUS = 15.0;

struct HavenDoor {
    double angle = 0.0;
    double width = 0.0;
    double height = 0.0;
};
inline constexpr std::array<HavenDoor, 2> HAVEN_DOORS{{{0.0, 2.4, 3.0}, {180.0, 2.4, 3.0}}};

// The deck of a height.
std::size_t deck_of(double y);

// One step of a route: walk straight to a point, or ride the lift to a deck.
struct RouteStep {
    enum class Kind : std::uint8_t { Walk, Lift };
    Kind kind = Kind::Walk;
    Vec3 point{};          // Walk
    std::size_t deck = 0;  // Lift

    static RouteStep walk(const Vec3& p) { return {Kind::Walk, p, 0}; }
    static RouteStep lift(std::size_t d) { return {Kind::Lift, {}, d}; }
    bool operator==(const RouteStep&) const = default;
};
using Route = std::vector<RouteStep>;

// Appends a walk point; it replaces the last step when that is a walk point
// less than 0.25 away horizontally and 0.5 in height.
void push_walk(Route& route, const Vec3& p);

// The route of a walker from `start` to `target`; `lane` is the walker's
// offset added to every ring radius.
Route plan_haven_route(const Vec3& start, const Vec3& target, double lane);
void route_within_deck(std::size_t deck, double from_x, double from_z, double to_x, double to_z, double lane,
                       Route& route);
void route_ring(double from_x, double from_z, const Vec3& target, double lane, Route& route);
void route_arc(double radius, double height, double from_angle, double to_angle, Route& route);

// Where a worker stands at a job, and which way it faces.
struct Pose {
    Vec3 position{};
    Vec3 facing{};
};
Pose work_post_pose(const Baan& job);

// A vertical prism (bottom < y < top) over a ring with gaps, a disc or a
// turned box.
struct SolidZone {
    enum class Kind : std::uint8_t { Ring, Disc, Box };
    struct Gap {
        double angle = 0.0;  // centre, degrees
        double width = 0.0;  // arc length at the outer radius
    };
    Kind kind = Kind::Ring;
    double bottom = 0.0, top = 0.0;
    double inner = 0.0, outer = 0.0;  // Ring
    std::vector<Gap> gaps;            // Ring
    double radius = 0.0;              // Disc
    double x = 0.0, z = 0.0;          // Disc and Box centre
    double heading = 0.0;             // Box, degrees
    double a = 0.0, b = 0.0;          // Box half-extents

    // Inside: between the heights and within the footprint.
    bool contains(double px, double py, double pz) const;
};

// What the walking scene passes in: lift, doors, pads, turrets, parked craft.
struct HavenInterior {
    struct Spot {
        bool present = false;
        double x = 0.0, z = 0.0;
        double heading = 0.0;  // parked craft
        double size = 0.0;     // parked craft
    };
    bool lift_moving = false;
    double lift_floor = -6.0;
    std::array<double, 2> door_open{};  // 0 closed .. 1 open, door-table order
    std::array<Spot, 6> pads{};
    std::array<Spot, 6> turrets{};
    std::array<Spot, 6> craft{};
};

// The interior's solid zones, built fresh.
std::vector<SolidZone> haven_zudadi(const HavenInterior& interior);
// The point where a segment from `from` towards `to` is stopped by a zone.
Vec3 clip_segment_to_zudadi(const std::vector<SolidZone>& zones, const Vec3& from, const Vec3& to);

struct HullContact {
    Vec3 point{};
    Vec3 normal{};
};
// Contact of a body floating outside with the deck or the tower.
std::optional<HullContact> hull_contact(const Vec3& p);

}  // namespace mirt::core::haven
