#pragma once
// Road areas (wegvlakken) of a street graph: one junction area per node
// group and one road strip (carriageway, sidewalks, crossing bands) per edge
// between two junctions, with the junctions fitted to the streets between
// them; and the flat list of "asfalt" (asphalt) and "stoep" (sidewalk)
// polygons.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"

namespace mirt::core::stadsgen {

// One street edge between two junctions; left and right as seen from the
// edge's `from` node looking toward its `to` node.
struct RoadStrip {
    Polygon carriageway;     // 4 points or empty
    Polygon left_sidewalk;   // 4 points or empty
    Polygon right_sidewalk;  // 4 points or empty
    std::vector<Polygon> crossings;  // 0 to 2 bands, the from end's first
    double setback_from = 0.0;  // from the `from` node to the carriageway's start
    double setback_to = 0.0;    // from the `to` node to the carriageway's end
    std::uint32_t edge = 0;
};

struct WegvlakProblem {
    enum class Tag : std::uint32_t {
        StripTooShort = 0,     // no strip: the edge cannot hold its carriageway
        SidewalkTooShort = 1,  // the strip exists; a sidewalk did not fit
    };
    Tag tag = Tag::StripTooShort;
    std::uint32_t edge = 0;
    double length = 0.0;  // StripTooShort: the edge's length
    double needed = 0.0;  // StripTooShort: setback_from + setback_to
};

// One flattened road-area polygon; borrows from the set it came from.
struct Wegvlak {
    std::string_view kind;  // "asfalt" or "stoep"
    std::span<const Vec2> outline;
    std::span<const JunctionIsland> holes;  // junction asphalt only: its islands
    std::optional<std::span<const Vec2>> inner_ring;  // an island's non-empty inner ring
};

struct Wegvlakken {
    std::vector<Kruispunt> kruispunten;  // by key_node ascending
    std::vector<RoadStrip> strips;       // in edge-list order
    std::vector<WegvlakProblem> problems;

    // Junction asphalt, corner sidewalks and islands per junction, then
    // carriageway and sidewalks per strip; crossing bands are left out.
    std::vector<Wegvlak> flatten() const;
};

// Cuts the graph's paved ground into road areas. Never fails.
Wegvlakken build_wegvlakken(const Graaf& graaf);

// The (group index, arm index) of the arm for (node, edge) in the junction of
// the node's group; `junctions` is indexed by group, absent once merged.
std::optional<std::pair<std::size_t, std::size_t>> find_junction_arm(
    std::span<const std::optional<Kruispunt>> junctions,
    const std::unordered_map<std::uint32_t, std::size_t>& node_group, std::uint32_t node,
    std::uint32_t edge);

}  // namespace mirt::core::stadsgen
