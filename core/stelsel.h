#pragma once
// The star system (stelsel): the sun, the planets on circular orbits and
// their moons, and where each of them stands and faces at a game time.
//
// Game time t is in days from noon of day 1: t = (day - 1) + (hour - 12) / 24.
// The system frame has the sun at the origin and every orbit in its x-z
// plane (+y the common orbit normal); the home frame is the home planet's own
// rotating frame, in which every pose and sky direction is given. Lengths are
// metres, angles radians, periods days.
//
// Sections: [SECTION] Records, [SECTION] Places in the system, [SECTION] Game time

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace mirt::core::stelsel {

// [SECTION] Records

// A place's pose in the home frame: its position relative to the home
// body's centre and the rotation that carries its own frame's vectors into
// the home frame (the columns are its axes).
struct StelselPose {
    glm::dvec3 position{0.0};
    glm::dmat3 orientation{1.0};
};

// One body (planet) on a circular orbit about the sun.
struct Hemellichaam {
    std::string name;  // fixed lower-case id
    double radius = 0.0;
    double orbit_radius = 0.0;  // R
    double period = 0.0;        // P, days
    double phase = 0.0;         // orbit angle at t = 0
    glm::dvec3 spin_axis{0.0};       // north axis in the body's local frame, any length
    glm::dvec3 noon_reference{0.0};  // local direction facing the sun at t = 0, any length
    double tilt = 0.0;               // axial tilt against the orbit normal

    // The rotation that carries the body's local vectors into the system
    // frame at t. The spin takes back the orbital motion, so the sun circles
    // the spin axis once per game day.
    glm::dmat3 spin_frame(double t) const;
};

// One moon on a circular orbit about a body.
struct StelselMaan {
    std::string name;
    std::size_t parent = 0;  // index into `bodies`
    double radius = 0.0;
    double distance = 0.0;  // orbit radius about the parent
    double period = 0.0;    // days
    double phase = 0.0;     // orbit angle at t = 0
};

// One moon or planet as the sky draws it.
struct SkyBody {
    std::size_t index = 0;      // into `moons` or `bodies`
    glm::dvec3 direction{0.0};  // unit, home centre towards the object, home frame
    double distance = 0.0;      // between the two centres
    double angular_radius = 0.0;
    glm::dvec3 sun_direction{0.0};  // unit, object towards the sun, home frame
};

// A place in the system that something rides on (a belt field's anchor).
struct SpaceAnchor {
    enum class Kind : std::uint8_t { Home, Orbit, Body, Moon };
    Kind kind = Kind::Home;
    double radius = 0.0;     // Orbit: radius of a circle about the sun
    std::string_view name;   // Body: the planet's name (constant text)
    std::uint64_t index = 0; // Moon: index into `moons`

    static constexpr SpaceAnchor home() { return {}; }
    static constexpr SpaceAnchor orbit(double r) { return {Kind::Orbit, r, {}, 0}; }
    static constexpr SpaceAnchor body(std::string_view n) { return {Kind::Body, 0.0, n, 0}; }
    static constexpr SpaceAnchor moon(std::uint64_t i) { return {Kind::Moon, 0.0, {}, i}; }
};

// The star system. Read-only after construction: every query is a pure
// function of the system and t. Indices out of range stop the program.
struct Stelsel {
    std::vector<Hemellichaam> bodies;
    std::vector<StelselMaan> moons;
    double spare_length = 0.0;  // carried with the system; no query reads it
    std::size_t home = 0;       // index of the home body

    // The built-in system: the home planet, Duzizoze and the home moon.
    static Stelsel default_system();

    // Unit vector towards the sun in the home frame.
    glm::dvec3 sun_direction(double t) const;
    // The sun's pose; its own frame is the system frame.
    StelselPose sun_pose(double t) const;
    // Moon i's position in the system frame.
    glm::dvec3 moon_position(std::size_t i, double t) const;
    // Moon i's pose: its local +x faces its planet, local +y the orbit normal.
    StelselPose moon_pose(std::size_t i, double t) const;
    // Body i's pose; the home body is the origin with the identity rotation.
    StelselPose body_pose(std::size_t i, double t) const;
    // One entry per moon, in `moons` order.
    std::vector<SkyBody> moons_in_sky(double t) const;
    // One entry per body other than the home body, in `bodies` order.
    std::vector<SkyBody> planets_in_sky(double t) const;
    // The first body whose name equals `name` byte for byte.
    std::optional<std::size_t> body_index(std::string_view name) const;

    // [SECTION] Places in the system

    // The pose of a place at t. Home: the identity. Orbit r: a frame at the
    // sun turned by its Kepler angle (period scaled from the home orbit).
    // Body: a frame at the sun turned so that the body stands on its +x axis
    // (the sun's frame when no body has the name). Moon i: the moon's pose,
    // or the identity for an index beyond the moons.
    StelselPose pose_of(const SpaceAnchor& anchor, double t) const;
    // The system frame at the sun turned by `angle` about its y axis, so that
    // a body at that orbit angle stands on the frame's +x axis.
    StelselPose orbit_frame(double t, double angle) const;
};

// [SECTION] Game time

// The game time of the runtime clock: `clock` seconds into the day count,
// `day_length` seconds per game day, `day` 1 on the first day.
double game_time(std::int64_t day, double clock, double day_length);

// The sun direction at the world's current game time.
glm::dvec3 sun_direction_now(const Stelsel& stelsel, std::int64_t day, double clock, double day_length);

}  // namespace mirt::core::stelsel
