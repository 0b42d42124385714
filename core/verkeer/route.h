#pragma once
// Lane route search: the lanes a road vehicle follows from its lane to a
// destination lane, by A* over successor links and lane changes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mirt::core::verkeer {

struct Rijstrook;

// A search gives up after this many expansions.
constexpr std::uint32_t MAX_ROUTE_EXPANSIONS = 6000;
// Cost of changing to a neighbouring lane, metres; offered only from lanes
// at least LANE_CHANGE_MIN_LENGTH long.
constexpr double LANE_CHANGE_COST = 25.0;
constexpr double LANE_CHANGE_MIN_LENGTH = 20.0;

// The lanes from `start` to `goal`, both included; following a lane costs its
// length (times `factor` for industrial lanes). `avoid` is never entered.
// None when the goal cannot be reached within the expansion limit.
std::optional<std::vector<std::uint32_t>> lane_route(std::span<const Rijstrook> lanes,
                                                     std::uint32_t start, std::uint32_t goal,
                                                     std::optional<std::uint32_t> avoid,
                                                     double factor);

}  // namespace mirt::core::verkeer
