#pragma once
// The colony city's utility lines (water, power, sewer): links between
// neighbouring grid cells, their length, neighbour lists and connected parts.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/planet/planet.h"

namespace mirt::core::sim {

// A line between two different cells, the smaller cell first.
using UtilityLink = std::pair<CubeCell, CubeCell>;
using LinkSet = std::set<UtilityLink>;
using Adjacency = std::map<CubeCell, std::vector<CubeCell>>;

enum class UtilityKind : std::uint8_t { Water = 0, Power = 1, Sewer = 2 };
inline constexpr std::size_t UTILITY_KINDS = 3;

// The three networks, their emergency hookups and active flags, by kind.
struct Nutsnet {
    std::array<LinkSet, UTILITY_KINDS> links;
    std::array<std::set<std::string>, UTILITY_KINDS> nood;
    std::array<bool, UTILITY_KINDS> actief{};

    friend bool operator==(const Nutsnet&, const Nutsnet&) = default;

    // The links of each step of the path between different cells, in path
    // order.
    static std::vector<UtilityLink> add_path_links(std::span<const CubeCell> path);
    // Adds the path's links; returns how many were new.
    static std::size_t add_path(LinkSet& set, std::span<const CubeCell> path);
    static bool remove_link(LinkSet& set, const UtilityLink& link);
    // The path's links that the set lacks, adjacent repeats merged.
    static std::vector<UtilityLink> new_links_along(const LinkSet& set, std::span<const CubeCell> path);
    static double total_length_m(const LinkSet& set, std::int64_t cells_per_face, double radius);
    static Adjacency adjacency(const LinkSet& set);
    // Component number per endpoint cell, numbered by smallest cell.
    static std::map<CubeCell, std::uint32_t> components(const LinkSet& set);
};

// The great-circle length of a link between two grid points.
double cube_edge_length_m(const UtilityLink& link, std::int64_t cells_per_face, double radius);

}  // namespace mirt::core::sim
