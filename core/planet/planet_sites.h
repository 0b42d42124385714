#pragma once
// Graded building sites: levelled patches of ground that the walkable ground
// height pulls to a common level, bucketed by cube cell.
//
// Only the records and the footprint test live here; adding, advancing and
// outlining sites belong to the site-grading owner.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core {

enum class SiteFootprint : std::uint8_t { Round, Rect };

struct GradedSite {
    SiteFootprint footprint = SiteFootprint::Round;
    // Rectangular footprints only: the axis at the centre (made tangent
    // there) and the half extents along it and across it (metres).
    glm::dvec3 axis{};
    double half_x = 0.0;
    double half_z = 0.0;

    std::string id;
    glm::dvec3 centre{};        // unit planet direction
    double radius = 0.0;        // metres; inside it the ground is pulled to the level
    double falloff = 0.0;       // metres of blend band beyond the radius
    double level = 0.0;         // target ground, metres from the planet's centre
    double elapsed = 0.0;       // seconds
    double settle_time = 0.0;   // seconds; 0 = in full at once

    // Metres: R x the angle to the centre for a round site; for a
    // rectangular site the distance outside the rectangle plus the radius
    // (+inf on the far hemisphere). d <= radius means on the pad for both
    // kinds.
    double footprint_distance(const glm::dvec3& dir, double R) const;

    // A rectangular site's coordinates of dir, metres: across = R asin(s.dir)
    // and along = R asin(f.dir), with f the axis made tangent at the centre
    // and s = f x centre. half_z bounds |across|, half_x bounds |along|.
    struct RectCoords {
        double across = 0.0;
        double along = 0.0;
    };
    RectCoords rect_coords(const glm::dvec3& dir, double R) const;
};

// The graded sites of a ground, bucketed by cube_cell_index(dir, n).
struct SiteGrading {
    std::vector<GradedSite> sites;
    std::uint64_t n = 1;  // cells per face edge of the buckets
    std::map<std::uint64_t, std::vector<std::uint32_t>> buckets;
    double radius = 0.0;  // R used for distances
};

}  // namespace mirt::core
