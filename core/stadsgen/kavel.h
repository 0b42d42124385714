#pragma once
// Lots (kavels) of a generated city: closed blocks cut into lots that each
// front a street, with corner lots and a courtyard behind them, and one row
// of rectangular lots along the streets on the outside of the network.
//
// Sizes in the parameters are metres on the planet; on a projected street
// graph they become plane lengths through a distortion factor of the place
// and the direction, otherwise through the block's scale. Lot widths vary by
// a hash of a fixed seed, the block, the side and the lot: the same input
// always gives the same lots.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/stadsgen/blok.h"
#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"

namespace mirt::core::stadsgen {

struct KavelParams {
    bool class_widths_on = false;  // lot width by the side's road class
    std::array<double, 6> class_widths{22.0, 22.0, 22.0, 44.0, 50.0, 50.0};
    bool class_depths_on = false;  // lot depth by the side's road class
    std::array<double, 6> class_depths{22.0, 22.0, 22.0, 40.0, 40.0, 40.0};
    bool wide_zone_on = false;     // ask the wide-lot predicate for every side
    double wide_width = 38.6;      // lot width where the predicate holds
    double width = 40.0;           // nominal lot width
    double depth = 40.0;           // nominal lot depth
    double width_jitter = 0.25;    // relative spread of lot widths
    double min_frontage = 10.0;    // shortest side that carries lots, per unit of block scale
    std::uint64_t seed = 49568;
};

// A plane point -> whether lots there are laid at the wide width.
using WideLotZone = std::function<bool(Vec2)>;

// A piece of street front, in the outline's direction.
struct FrontSegment {
    std::optional<std::uint32_t> edge;  // the street-graph edge it lies on
    Vec2 start;
    Vec2 end;
};

struct Kavel {
    Polygon outline;  // counter-clockwise
    std::vector<FrontSegment> frontage;  // never empty
    std::int64_t block = 0;  // closed blocks: the block index; outer: -1 - index
    Vec2 gevel_anchor;       // midpoint of the frontage the building faces
    Vec2 gevel_normal;       // unit, out of the block towards the street
    double area = 0.0;
    bool corner = false;     // fronts two streets
};

// What is left of a closed block behind its lots.
struct Courtyard {
    std::int64_t block = 0;
    Polygon outline;
};

struct BlockLots {
    std::vector<Kavel> lots;
    std::vector<Courtyard> courtyards;
};

// The outline with vertices removed while more than 3 remain and one turns
// by less than 2 degrees or ends a side shorter than 0.5 (the first such
// vertex each round); a merged side keeps the edge of its longer part.
void simplify_outline(Polygon& outline, std::vector<std::optional<std::uint32_t>>& side_edges);

// Side i lies on an edge that is no alley and is at least min_frontage x
// scale long.
bool side_has_frontage(const Graaf& graaf, std::span<const Vec2> outline,
                       std::span<const std::optional<std::uint32_t>> side_edges, std::size_t i,
                       double min_frontage, double scale);

// Plane length per planet metre of a run through m whose direction has the
// cosine c to the radial direction at m; the block scale when the graph is
// not projected.
double distortion_factor(const Graaf& graaf, double scale, Vec2 m, double c);

// Every side moved to its left by distance[i] x factor; vertex k where the
// moved sides k - 1 and k meet.
Polygon inset_outline(std::span<const Vec2> outline, std::span<const double> distances, double factor);

// Positive area, simple, and no side turned round.
bool inset_is_valid(std::span<const Vec2> outline, std::span<const Vec2> inset);

// The lots of the closed blocks and their courtyards, blocks in input order.
BlockLots lay_block_lots(const Graaf& graaf, std::span<const Blok> blocks, const KavelParams& params,
                         const WideLotZone& wide_lot_zone);

// One row of rectangular lots on the open side of every street side of the
// outer-mode blocks.
std::vector<Kavel> lay_outer_lots(const Graaf& graaf, std::span<const Blok> blocks, const KavelParams& params,
                                  const WideLotZone& wide_lot_zone);

// The relative width of lot k of side `side` in block `block` (before the
// widths are scaled to fill the run).
double lot_width_weight(std::uint64_t seed, std::int64_t block, std::size_t side, std::size_t k, double jitter);

}  // namespace mirt::core::stadsgen
