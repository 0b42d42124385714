#pragma once
// The moon's terrain (terrein): a cratered sphere with a few dark basins,
// and the graded building sites of the moon base laid over it.
//
// Directions are from the moon's centre in its own frame; heights and radii
// are metres.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/planet/planet_sites.h"

namespace mirt::core::maan {

struct Krater {
    glm::dvec3 centre{0.0};  // unit
    double size = 0.0;       // angular radius, radians
    double depth = 0.0;
    double variation = 0.0;  // 0..1: lower is deeper; below 0.35 rayed
};

struct Bekken {
    glm::dvec3 centre{0.0};
    double size = 0.0;  // angular radius, radians
};

// A loose boulder (kei) on the moon.
struct MaanKei {
    glm::dvec3 dir{0.0};  // unit
    double size = 0.0;
    double angle = 0.0;      // turn, radians 0..2 pi
    std::uint32_t seed = 0;  // 0..1000000, for the drawing code
};

inline constexpr std::size_t BUCKET_EDGE = 14;

struct MaanTerrein {
    std::vector<Krater> craters;
    std::vector<Bekken> basins;
    std::vector<std::vector<std::uint32_t>> buckets;  // 14 x 14 x 14 cells of crater indices
    SiteGrading sites;                                 // the graded building sites
    double radius = 0.0;

    // Craters and basins from the seed (0 counts as 1).
    static MaanTerrein generate(double radius, std::uint32_t seed);

    // Relief above the base radius, without the graded sites.
    double height_at(const glm::dvec3& dir) const;
    // The walkable surface radius: the relief, then the graded sites.
    double surface_height(const glm::dvec3& dir) const;
    // The outward normal from the surface 0.002 rad to either side.
    glm::dvec3 surface_normal_at(const glm::dvec3& dir) const;
    // The same over a chosen angular step: a mesh takes its vertex spacing,
    // so its normals follow the slopes its triangles show.
    glm::dvec3 surface_normal_at(const glm::dvec3& dir, double step) const;
    // The effective depth of the deepest crater whose centre lies within
    // 0.75 of its radius of the direction; 0 on open ground.
    double crater_depth_near(const glm::dvec3& dir) const;
    // How deep a unit direction lies in the basins: 1 within three quarters
    // of a basin's wobbly radius, falling to 0 at its edge; 0 without basins.
    double basin_weight(const glm::dvec3& d) const;
    // Surface brightness 0.4..1.45: darker basins, bright crater rims and the
    // rays of young craters.
    double albedo_at(const glm::dvec3& dir) const;
    // Ejecta rings round the craters wider than 0.015 rad, then a sprinkle
    // of 140 over the whole moon; none deep in a basin.
    std::vector<MaanKei> scatter_boulders(std::uint32_t seed) const;
    // The unit direction of the graded surface point a ray first meets.
    std::optional<glm::dvec3> ray_hit(const glm::dvec3& origin, const glm::dvec3& direction, double max_distance) const;
};

// The centre of the cube-grid cell holding the direction, for cells of about
// `cell_size` metres on a sphere of that radius.
glm::dvec3 snap_to_cube_grid(const glm::dvec3& dir, double sphere_radius, double cell_size);

// The direction made unit length; the zero vector stays zero.
glm::dvec3 unit_or_zero(const glm::dvec3& d);
// Tangents t1, t2 at a unit direction c: t1 = normalise(ref x c), t2 = c x t1,
// with ref the y axis, or the x axis where |c.y| >= 0.99.
std::pair<glm::dvec3, glm::dvec3> tangent_basis(const glm::dvec3& c);

// The terrain of the star system's first moon, seed 7.
MaanTerrein demo_moon_terrain();

}  // namespace mirt::core::maan
