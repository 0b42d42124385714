// The world city's site, seeded angles, hashes, block grid and zone classes.
#include "core/wereldgen/stad.h"

#include <cmath>
#include <numbers>

#include "core/base/hash.h"
#include "core/base/num.h"

namespace mirt::core::wereldgen {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr std::uint64_t SEED_MUL = 0x2545F4914F6CDD1Dull;
constexpr std::uint64_t GRID_SALT = 0x42B58DA8AB0105A8ull;
constexpr std::uint64_t INDUSTRY_A_SALT = 0x85F50A53E3CE5014ull;
constexpr std::uint64_t INDUSTRY_B_SALT = 0xC936B6DA3CABBCF0ull;
constexpr std::uint64_t BOULEVARD_SALT = 0xB7415B171ACFB94ull;
constexpr std::uint64_t HASH_UNIT_SALT = 0x5F9AD8F219598D16ull;

double wrap_turn(double a) {
    double w = std::fmod(a, TAU);
    if (w < 0.0) w += TAU;
    return w;
}

}  // namespace

bool buildable_height(double h) { return h >= MIN_BUILD_HEIGHT && h <= MAX_BUILD_HEIGHT; }

stadsgen::SurfaceFrame city_frame(const CitySite& site) {
    return stadsgen::SurfaceFrame::make({site.landing_dir.x, site.landing_dir.y, site.landing_dir.z}, site.radius);
}

double unit_from_bits(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ull;
    x ^= x >> 27;
    return static_cast<double>(x >> 11) * 0x1.0p-53;
}

std::uint64_t text_hash(std::string_view bytes) { return hash::fnv1a64(bytes) * hash::SPLITMIX64_GAMMA; }

double hash_unit(std::string_view text, std::uint32_t salt) {
    return unit_from_bits(text_hash(text) ^ HASH_UNIT_SALT ^ (static_cast<std::uint64_t>(salt) * SEED_MUL));
}

double seeded_unit(std::uint32_t seed, std::uint64_t salt) {
    return unit_from_bits((static_cast<std::uint64_t>(seed) * SEED_MUL) ^ salt);
}

CityAngles city_angles(std::uint32_t seed) {
    CityAngles a;
    a.grid = seeded_unit(seed, GRID_SALT) * (std::numbers::pi / 2.0);
    a.industry_a = seeded_unit(seed, INDUSTRY_A_SALT) * TAU;
    a.industry_b = a.industry_a + (0.8 + 0.4 * seeded_unit(seed, INDUSTRY_B_SALT)) * std::numbers::pi;
    a.boulevard = a.grid + 0.55 + 0.25 * seeded_unit(seed, BOULEVARD_SALT);
    return a;
}

double boundary_ray_angle(std::size_t k) {
    return static_cast<double>(k) / static_cast<double>(BOUNDARY_POINTS) * TAU;
}

double boundary_radius(const Boundary& b, double theta) {
    const double t = wrap_turn(theta) / TAU * static_cast<double>(BOUNDARY_POINTS);
    const double fl = std::floor(t);
    const std::size_t k = num::sat_cast<std::uint64_t>(fl) % BOUNDARY_POINTS;
    const double f = t - fl;
    return f * stadsgen::length(b[(k + 1) % BOUNDARY_POINTS]) + (1.0 - f) * stadsgen::length(b[k]);
}

bool within_sector(double theta, double phi, double s) {
    return std::fabs(wrap_turn(theta - phi + std::numbers::pi) - std::numbers::pi) < s;
}

Vec2 grid_to_plane(Vec2 g, double grid_angle) {
    const double c = std::cos(grid_angle);
    const double s = std::sin(grid_angle);
    return {g.x * c - g.y * s, g.x * s + g.y * c};
}

BlockId block_of(Vec2 p, double grid_angle) {
    const double c = std::cos(grid_angle);
    const double s = std::sin(grid_angle);
    return {num::sat_cast<std::int64_t>(std::floor((p.x * c + p.y * s) / BLOCK_X)),
            num::sat_cast<std::int64_t>(std::floor((p.y * c - p.x * s) / BLOCK_Y))};
}

Vec2 block_centre(BlockId b, double grid_angle) {
    return grid_to_plane({(static_cast<double>(b.row) + 0.5) * BLOCK_X, (static_cast<double>(b.column) + 0.5) * BLOCK_Y},
                         grid_angle);
}

bool in_industry_sector(double theta, const CityAngles& angles) {
    return within_sector(theta, angles.industry_a, 0.575) || within_sector(theta, angles.industry_b, 0.475);
}

ZoneClass zone_class(Vec2 p, const Boundary& boundary, const CityAngles& angles) {
    const double d = stadsgen::length(p);
    const double theta = stadsgen::angle_of(p);
    if (d < 170.0) return ZoneClass::Core;
    if (d > 215.0 && within_sector(theta, angles.industry_a, 0.575)) return ZoneClass::IndustryA;
    if (d > 215.0 && within_sector(theta, angles.industry_b, 0.475)) return ZoneClass::IndustryB;
    if (d < 285.0) return ZoneClass::InnerRing;
    if (d > boundary_radius(boundary, theta) - 75.0) return ZoneClass::Edge;
    return ZoneClass::OuterRing;
}

bool is_industry(ZoneClass c) { return c == ZoneClass::IndustryA || c == ZoneClass::IndustryB; }

}  // namespace mirt::core::wereldgen
