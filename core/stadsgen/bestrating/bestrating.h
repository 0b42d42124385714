#pragma once
// Paving (bestrating) of a generated city: the paving areas, curb arcs, curb
// chains and result records, the area normalisation, and the build that links
// the areas into chains and paves them.
//
// Sections: [SECTION] Records, [SECTION] Normalisation, [SECTION] Build

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/kruispunt.h"

namespace mirt::core::stadsgen {

// [SECTION] Records

// One paving area (bestratingsvlak): a sidewalk strip or junction corner
// (open) or a plaza (closed).
struct Bestratingsvlak {
    // Open: the curb-side polyline. Closed: the outer ring, not repeated.
    std::vector<Vec2> rand;
    // Open: the back (building-side) line from near the end of `rand` back
    // towards its start. Closed: the hole ring, or empty.
    std::vector<Vec2> buiten;
    // 0 "laan", 1 any other road kind, 2 "industrie", 3 "woonstraat", 4 "pad".
    std::uint32_t kind = 1;
    bool closed = false;
};

// A curb arc round a junction corner (hoekboog): the junction's corner arc;
// sweep > 0 runs counter-clockwise.
using Hoekboog = CornerArc;

// A part (ketendeel) of a chain's polyline: one straight segment (line part)
// or a run of segments on one curb arc (arc part).
struct Ketendeel {
    enum class Soort : std::uint8_t { Recht, Boog };
    Soort soort = Soort::Recht;
    std::size_t i0 = 0;  // first segment (= its first point)
    std::size_t i1 = 0;  // arc: last point; line: i0 + 1
    Vec2 c;              // arc centre
    double r = 0.0;      // arc radius
    double a0 = 0.0;     // arc angle of the first point
    double sweep = 0.0;  // signed angle from the first to the last point

    bool is_arc() const { return soort == Soort::Boog; }
    // The last vertex of the part.
    std::size_t last() const { return is_arc() ? i1 : i0 + 1; }
};

// One curb chain (keten): the joined curb polylines of its areas.
struct Keten {
    std::vector<std::size_t> areas;   // indices into the normalised areas
    std::vector<Vec2> points;
    std::vector<std::size_t> source;  // per segment: the area it came from
    std::vector<Ketendeel> parts;
    bool closed = false;
};

// One laid curb segment (bandstuk) between two stations.
struct Bandstuk {
    Vec2 p0;
    Vec2 p1;
    Vec2 normal;  // unit, from the 0.3 m line out to the curb
    double u0 = 0.0;  // positions in stone units along the curb run
    double u1 = 0.0;
    double stone_length = 0.0;
    std::uint32_t kind = 1;  // the paving kind of its leg
};

// One seam cut (naadlijn) between paving legs.
struct Naadlijn {
    Vec2 start;  // the seam's point on the 0.6 m line
    Vec2 end;    // where the cut leaves the field
    double angle = 0.0;  // degrees; 90 when square to the cross-sections
    std::uint64_t zero = 0;
};

// One textured triangle: per vertex (U, V, R, fourth, x, y).
struct Bestratingsdriehoek {
    std::array<std::array<double, 6>, 3> v{};
    std::uint32_t value = 0;  // the paving kind of its area
    std::uint8_t kind = 0;    // 0 tiles .. 6 crossing landing
};

// The paving result of one city.
struct Bestrating {
    std::vector<Bestratingsdriehoek> triangles;
    std::vector<Bandstuk> curb_segments;
    std::vector<Naadlijn> seam_lines;
    std::vector<double> straight_stones;
    std::vector<double> arc_stones;
    std::vector<std::uint32_t> leg_numbers;
    std::uint64_t leg_count = 0;
    std::uint64_t ring_legs = 0;
    std::uint64_t narrow_legs = 0;
    std::uint64_t area_count = 0;
    std::uint64_t failed_areas = 0;
    double max_turn_deg = 0.0;
    double build_ms = 0.0;
    std::uint64_t cut_lines = 0;
    std::uint64_t rows = 0;
    std::uint64_t centre_panels = 0;
    std::array<std::uint64_t, 4> panel_skips{};
    std::uint64_t crossing_count = 0;
};

// The road deck's side classifier: (point, normal) -> class (1 when the
// ground beside the point is open, else 0).
using Classify = std::function<std::uint8_t(Vec2, Vec2)>;
// The road deck's lift: a plane point -> its 3-D position on the ground.
using Lift = std::function<DVec3(Vec2)>;

// [SECTION] Normalisation

// A copy without every point within 1e-7 m of the last point kept.
std::vector<Vec2> dedup_points(std::span<const Vec2> points);

// Removes the overlap where the end of `a` runs back along the start of `b`.
void trim_foldback(std::vector<Vec2>& a, std::vector<Vec2>& b);

// Every input area deduplicated, trimmed, counter-clockwise and split into
// simple pieces: zero, one or several areas each, in input order. Areas with
// a coordinate that is not finite yield nothing.
std::vector<Bestratingsvlak> normalized_areas(std::span<const Bestratingsvlak> areas);

// [SECTION] Build

// Joins the `rand` lines of the chain's areas into one polyline and appends
// the chain, unless fewer than 2 points remain.
void build_keten(std::span<const Bestratingsvlak> areas, std::vector<std::size_t> chain,
                 bool closed, std::vector<Keten>& chains);

// The areas normalised and linked into curb chains with their parts, in
// chain order: what the build paves.
struct GekoppeldeKetens {
    std::vector<Bestratingsvlak> areas;
    std::vector<Keten> ketens;
};
GekoppeldeKetens link_ketens(std::span<const Bestratingsvlak> areas,
                             std::span<const Hoekboog> arcs);

// Paves a city: normalises and links the areas, splits the chains into parts
// and hands each to the chain builder.
Bestrating build_bestrating(std::span<const Bestratingsvlak> areas,
                            std::span<const Hoekboog> arcs, const Classify& classify,
                            const Lift& lift);

}  // namespace mirt::core::stadsgen
