#pragma once
// Sea ice off snowy coasts: a landfast sheet with pressure ridges along the
// shore and two bands of convex floes further out, laid out in the shore
// grid's plane and indexed in 8 m cells; the process-wide active field and
// the ice query at a planet direction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mirt::core {

struct OceanShore;
struct PlanetGround;

struct Floe {
    std::vector<glm::dvec2> outline;  // convex, counter-clockwise
    glm::dvec2 centroid{};
    double top = 0.0;         // above the sea surface
    double keel_depth = 0.0;  // 6 top
    double shade = 0.0;       // 0..1
    double size = 0.0;        // sqrt of the area
    std::uint8_t large = 0;   // 1 for the near band
};

struct IceTop {
    bool found = false;
    double height = 0.0;  // above the sea surface
};

struct IceSurface {
    bool on_ice = false;
    double height = 0.0;  // ice top above the walkable ground
};

struct IceRidge {
    double height = 0.0;
    double strength = 0.0;
};

// The pressure ridge of the landfast ice at plane point p and effective
// distance e.
IceRidge ice_ridge_height(const glm::dvec2& p, double e);

// How far a plane point lies from icy coast: the shore distance roughened
// by noise, plus 75 m where no snowy coast is near.
double ice_effective_distance(const glm::dvec2& p, double snow_coast, double shore_distance);

struct CellKeyHash {
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const;
};

struct SeaIce {
    std::vector<Floe> floes;
    std::shared_ptr<const OceanShore> shore;
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>, CellKeyHash> cells;

    static constexpr double CELL = 8.0;

    // Deterministic: the same grid always gives the same floes.
    static SeaIce build(std::shared_ptr<const OceanShore> shore);

    IceTop ice_top_at(const glm::dvec2& p) const;

    // The ice under a planet direction, through the active field; no ice
    // without one.
    static IceSurface surface_at(const PlanetGround& ground, const glm::dvec3& dir);
};

// The 8 m cell of a plane point (NaN gives 0; saturating).
std::pair<std::int64_t, std::int64_t> ice_cell_of(const glm::dvec2& p);

// The process-wide active field; none clears it.
void set_active_sea_ice(std::shared_ptr<const SeaIce> field);
std::shared_ptr<const SeaIce> active_sea_ice();

}  // namespace mirt::core
