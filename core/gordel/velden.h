#pragma once
// The six asteroid belt fields (velden = fields): where each lies, the shape
// of its volume, its rock parameters and id range, and the geometry queries
// over that volume.
//
// Coordinate spaces, inner to outer: generation coordinates (ellipsoids: the
// local ones; rings and arcs: (s, u, v) = arc length along the centre circle
// from local +x towards +z, radial offset, height), local coordinates (the
// field's own frame), anchor coordinates (the frame of the place the field
// rides on; rocks are stored in them) and home coordinates (the star
// system's poses). Lengths are metres.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include <glm/vec3.hpp>

#include "core/stelsel.h"

namespace mirt::core::gordel {

// The volume of a field, in its local frame.
struct VeldVorm {
    enum class Kind : std::uint8_t { Ellipsoid, Ring, Arc };
    Kind kind = Kind::Ellipsoid;
    // Ellipsoid: semi-axes along local x, y, z.
    double a = 0.0, b = 0.0, c = 0.0;
    // Ring and arc: centre circle radius in the local x-z plane, full radial
    // width and full height along local y.
    double radius = 0.0, width = 0.0, height = 0.0;
    // Arc: the part within half_angle of local +x, less a ball of radius
    // `hole` where the centre circle crosses +x.
    double half_angle = 0.0, hole = 0.0;
};

// A field's local frame in anchor coordinates: local (x, y, z) lies at
// p + x X + y Y + z Z.
struct VeldFrame {
    glm::dvec3 p{0.0};
    glm::dvec3 x{1.0, 0.0, 0.0};
    glm::dvec3 y{0.0, 1.0, 0.0};
    glm::dvec3 z{0.0, 0.0, 1.0};
};

// Whether a straight course enters a field, and where along it.
struct Entry {
    bool entered = false;
    double fraction = 0.0;
};

struct Veld {
    // Generator layout: sheets' normal fixed to `axis` (0 x, 1 y, 2 z) or random.
    bool fixed_axis = false;
    std::uint64_t axis = 0;
    std::array<double, 2> clump_radius{};
    glm::dvec3 stretch{1.0};
    std::array<double, 2> lane_length{};
    std::array<double, 2> lane_radius{};
    std::array<double, 2> sheet_size{};
    std::array<double, 2> swarm_size{};
    double loose_share = 0.0;
    // Clumps, giant rocks, lanes, sheets, swarms.
    std::array<std::uint16_t, 5> counts{};
    VeldVorm vorm;
    stelsel::SpaceAnchor anker;
    std::string_view name;
    VeldFrame frame;
    std::uint64_t rock_count = 0;
    double min_radius = 0.0, max_radius = 0.0;
    std::array<double, 3> kind_share{};  // stone, ore, ice
    std::uint64_t seed = 0;
    double cell_size = 0.0;       // edge of a rock grid cell
    double reach = 0.0;           // still "near" within this of the volume
    double carry_distance = 0.0;  // ships within this are carried along; 0 for fields that stay put
    std::uint32_t uid_base = 0;
    bool warn_on_approach = false;

    // The anchor's pose in home coordinates; a rock at anchor point q is at
    // position + orientation q.
    stelsel::StelselPose anchor_pose(const stelsel::Stelsel& stelsel, double t) const;
    // Generation point into local coordinates.
    glm::dvec3 bend(const glm::dvec3& g) const;
    // Local point into anchor coordinates, and back.
    glm::dvec3 to_anchor(const glm::dvec3& local) const;
    glm::dvec3 to_local(const glm::dvec3& q) const;
    // Whether a ball of radius r at generation point g lies inside the volume.
    bool contains(const glm::dvec3& g, double r) const;
    // Estimated distance of anchor point q from the volume, 0 inside.
    double distance_outside(const glm::dvec3& q) const;
    // A sharper estimate for ellipsoids; the same as distance_outside otherwise.
    double distance(const glm::dvec3& q) const;
    // The anchor point a ship at q is steered towards.
    glm::dvec3 approach_point(const glm::dvec3& q) const;
    // Whether the segment from `from` to `to` enters the volume, and at
    // which fraction of its length (a march of at most 400 points).
    Entry entry_along(const glm::dvec3& from, const glm::dvec3& to) const;
};

constexpr std::size_t FIELD_COUNT = 6;
// Rock ids of a field: generated ones from uid_base, later ones from
// uid_base + FRAGMENT_UID_OFFSET up to uid_base + FIELD_UID_SPAN.
constexpr std::uint32_t FRAGMENT_UID_OFFSET = 500000;
constexpr std::uint32_t FIELD_UID_SPAN = 1000000;

extern const std::array<Veld, FIELD_COUNT> VELDEN;

// The field of an index; an index above 5 stops the program.
const Veld& veld(std::size_t index);

// For the demo worlds: a field index to its anchor's pose at t = 0 (an
// index above 5 stops the program).
std::function<stelsel::StelselPose(std::uint8_t)> start_anchor_poses(stelsel::Stelsel stelsel);

}  // namespace mirt::core::gordel
