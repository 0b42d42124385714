#pragma once
// The ground record of a world and its queries: natural terrain height, the
// desert sand and sandstone strata, the ground kinds, and the walkable ground
// height that every scene stands on.
//
// Sections: [SECTION] Records, [SECTION] Ground, [SECTION] Ground kinds
//
// Directions are unit vectors from the planet's centre. height_at and
// terrain_height_at are metres above the ground's base radius;
// surface_height_at, graded-site levels and cliff tops are radii (metres
// from the centre).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "core/planet/planet.h"
#include "core/planet/planet_fields.h"
#include "core/planet/planet_sites.h"

namespace mirt::core {

// Shared parts owned by other subsystems; the ground only holds them.
namespace sim {
struct RoadNetwork;
struct Obstacles;
struct ReservedAreas;
struct PlanetPark;
}
struct CliffFaces;

// [SECTION] Records

// The crash site: the wreck's direction and the local frame of its furrow.
struct CrashSite {
    glm::dvec3 dir{};     // unit direction of the wreck, origin of the frame
    glm::dvec3 across{};  // unit tangent, local x (across the furrow)
    glm::dvec3 along{};   // unit tangent, local z (along the furrow)
    double radius = 0.0;  // turns the local frame into metres
    double furrow_front = 0.0;  // local z dug so far; +inf = the whole furrow

    // True on the crash scar (the furrow strip or disturbed ground near it).
    bool on_scar(const glm::dvec3& p) const;
    // True on disturbed furrow ground or within `margin` metres of it.
    bool near_furrow(const glm::dvec3& p, double margin) const;
};

// A cleared site: centre direction and radius in metres.
struct Clearing {
    glm::dvec3 centre{};
    double radius = 0.0;
};

// [SECTION] Ground

// The ground query context of a world. Shared parts are read-only through
// the ground; their owners change them by swapping the reference. All
// queries are pure, allocate nothing and may run on any thread.
struct PlanetGround {
    double radius = 0.0;     // R, base radius in metres
    double amplitude = 0.0;  // noise relief amplitude (only without a planet)
    std::shared_ptr<const Planet> planet;
    // The road network; once it holds segments it lifts the ground to the
    // road decks and raises carriageways, sidewalks and verges.
    std::shared_ptr<const sim::RoadNetwork> roads;
    std::shared_ptr<const sim::Obstacles> obstacles;  // for placement tests elsewhere
    std::shared_ptr<const sim::ReservedAreas> reserved;  // nothing may be placed there
    std::shared_ptr<const CliffFaces> cliffs;
    std::shared_ptr<const SiteGrading> grading;
    std::shared_ptr<const CrashSite> crash_site;
    std::shared_ptr<const std::vector<Clearing>> clearings;
    std::shared_ptr<const std::vector<sim::PlanetPark>> parks;
    std::uint32_t seed = 0;  // of the noise relief

    // Natural height, metres above R: the planet plus its sandstone strata,
    // or the four-octave noise relief without a planet.
    double height_at(const glm::dvec3& p) const;
    // The relief of the sandstone strata, metres; 0 without sand.
    double formation_height(const glm::dvec3& p) const;
    // Desert sand density, 0..1.
    double sand_at(const glm::dvec3& p) const;
    // The strata stripe pattern on sand, 0..1.
    double stripe_mask_at(const glm::dvec3& p) const;
    // 0 none, 1 sandstone ground, 2 strata ledge.
    std::uint8_t formation_class_at(const glm::dvec3& p) const;
    // The desert cover fed with the planet's desert channel; (0, 0, 0, 1)
    // without a planet.
    std::array<double, 4> desert_cover_base_at(const glm::dvec3& p) const;

    // The bare ground, metres above R: natural height, crash furrow and
    // graded sites (and road decks), without cliffs and surface offsets.
    double terrain_height_at(const glm::dvec3& p) const;
    // The walkable surface as a radius (metres from the planet's centre):
    // the bare ground raised onto cliff tops and road surfaces.
    double surface_height_at(const glm::dvec3& p) const;

    // On a park's path or pond (within `margin`), or on a road (within its
    // paved half width + 1 m + max(margin, 0) of a segment's chord).
    bool on_road_or_park_path(const glm::dvec3& p, double margin) const;
    // Unfit for placing anything: on a road or park path, in a reserved
    // area, on a graded site (within 0.85 of its falloff band), on the crash
    // scar, or in a park's planted inner part (planting weight above 0.25).
    bool is_unbuildable(const glm::dvec3& p) const;
    // On the crash site's disturbed furrow (within 70.4 m of its centre).
    bool on_crash_scar(const glm::dvec3& p) const;
    // The largest planting weight of the parks whose centre lies within
    // 19.11 m; 0 without parks.
    double park_planting_weight(const glm::dvec3& p) const;

    // How far p lies inside a cleared site, 0..1: 1 well inside, 0 more
    // than about 2.5 m outside; the clearings reach 2.6 times as far along
    // the strata stripe and their rim is noisy. 0 without clearings.
    double clearing_factor(const glm::dvec3& p) const;
    // The desert cover of desert_cover_base_at with the sand weight
    // adjusted by the local relief (less sand in hollows, a little more on
    // rises) while it lies strictly between 0.1 and 0.95; (0, 0, 0, 1)
    // without a planet.
    std::array<double, 4> ground_cover_at(const glm::dvec3& p) const;
};

// The sand weight s moved by the local relief c (-1..1, ground_slope_probe):
// by -0.24 c in hollows and -0.06 c on rises, faded in from s = 0.1 to 0.3
// and out from 0.85 to 0.95; clamped to 0..1.
double relief_adjusted_sand(double s, double c);

// The terrain sampler of the home world is the ground record itself.
using WorldTerrain = PlanetGround;

// [SECTION] Ground kinds

enum class GroundKind : std::uint8_t { Vlakte = 0, Bos = 1, Sneeuw = 2, Oever = 3 };

struct GroundKindWeights {
    std::array<double, 4> weights{};  // in GroundKind order
    GroundKind dominant = GroundKind::Vlakte;
};

// The weights of plain, forest, snow and shore at p (used unnormalised
// except for the angle to the desert centre), and the dominant kind.
GroundKindWeights ground_kind_weights(const glm::dvec3& p);

}  // namespace mirt::core
