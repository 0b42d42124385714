#pragma once
// The world city's layout model: the site, the city plane, the seeded angles
// and hashes, the boundary radius, the block grid and the zone classes that
// every phase of the city layout shares.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/stadsgen/geo.h"

namespace mirt::core::wereldgen {

using stadsgen::Vec2;

// Where the city stands: the landing basin of a generated planet.
struct CitySite {
    double radius = 0.0;                  // R, metres; also the plane's scale
    glm::dvec3 landing_dir{0.0, 0.0, 1.0};  // the city centre
    double landing_radius = 0.0;          // radians
    std::uint32_t seed = 0;
};

// The ground height at a unit direction, metres above the base sphere.
using GroundHeight = std::function<double(const glm::dvec3&)>;

// Ground from this height to MAX_BUILD_HEIGHT (metres) can be built on.
inline constexpr double MIN_BUILD_HEIGHT = 7.0;
inline constexpr double MAX_BUILD_HEIGHT = 24.0;

bool buildable_height(double h);

// The city plane: touching the planet at the landing direction, scale R.
stadsgen::SurfaceFrame city_frame(const CitySite& site);

// x ^= x >> 31, x *= 0x7FB5D329728EA185, x ^= x >> 27, then the top 53 bits
// as a fraction in [0, 1).
double unit_from_bits(std::uint64_t x);

// 64-bit FNV-1a of the bytes times 0x9E3779B97F4A7C15.
std::uint64_t text_hash(std::string_view bytes);

// A unit value per text and salt.
double hash_unit(std::string_view text, std::uint32_t salt);

// The draw of a seed with a salt.
double seeded_unit(std::uint32_t seed, std::uint64_t salt);

inline constexpr std::uint64_t FIRST_LANDMARK_SALT = 0x54B3F70DB4EC1748ull;

// The city's angles in the plane, radians from the plane's x axis toward y.
struct CityAngles {
    double grid = 0.0;        // [0, pi/2)
    double industry_a = 0.0;  // [0, 2 pi)
    double industry_b = 0.0;  // industry_a + 0.8 pi .. 1.2 pi, not wrapped
    double boulevard = 0.0;   // grid + 0.55 .. 0.8
};

CityAngles city_angles(std::uint32_t seed);

// The city boundary: point k on the ray at angle 2 pi k / 96.
inline constexpr std::size_t BOUNDARY_POINTS = 96;
using Boundary = std::array<Vec2, BOUNDARY_POINTS>;

// The ray angle of boundary point k.
double boundary_ray_angle(std::size_t k);

// The boundary radius at plane angle theta, between the two rays around it.
double boundary_radius(const Boundary& boundary, double theta);

// theta lies within s of phi, the difference wrapped into a half turn.
bool within_sector(double theta, double phi, double s);

// The block grid: blocks of 96 m along grid x and 80 m along grid y, the
// grid turned by the grid angle into the plane.
inline constexpr double BLOCK_X = 96.0;
inline constexpr double BLOCK_Y = 80.0;
inline constexpr std::int64_t FIRST_BLOCK_ROW = -7;
inline constexpr std::int64_t LAST_BLOCK_ROW = 6;
inline constexpr std::int64_t FIRST_BLOCK_COLUMN = -8;
inline constexpr std::int64_t LAST_BLOCK_COLUMN = 7;

struct BlockId {
    std::int64_t row = 0;
    std::int64_t column = 0;
    friend auto operator<=>(const BlockId&, const BlockId&) = default;
};

// The plane point of a grid point.
Vec2 grid_to_plane(Vec2 g, double grid_angle);

// The block holding a plane point.
BlockId block_of(Vec2 p, double grid_angle);

// The plane point of a block's centre.
Vec2 block_centre(BlockId b, double grid_angle);

enum class ZoneClass : std::uint8_t {
    Core = 0,
    InnerRing = 1,
    OuterRing = 2,
    Edge = 3,
    IndustryA = 4,
    IndustryB = 5,
};

// The ring road's radius, metres from the centre.
inline constexpr double RING_ROAD_RADIUS = 178.0;

// theta lies in the sector of the first industry area (within 0.575) or of
// the second (within 0.475).
bool in_industry_sector(double theta, const CityAngles& angles);

// The class of the plane point p.
ZoneClass zone_class(Vec2 p, const Boundary& boundary, const CityAngles& angles);

// Both industry classes.
bool is_industry(ZoneClass c);

// A named place of the city that streets and lots keep clear of.
struct Landmark {
    const char* name = "";
    Vec2 position;
    glm::dvec3 dir{};
    double radius = 0.0;  // metres
    double ground_height = 0.0;
};

// A block left open.
struct FreeBlock {
    Vec2 position;
    glm::dvec3 dir{};
    double radius = 0.0;
};

// Nothing may be built within `clearance` plane metres of the road piece a-b.
struct RoadClearanceSegment {
    Vec2 a;
    Vec2 b;
    double clearance = 0.0;
};

}  // namespace mirt::core::wereldgen
