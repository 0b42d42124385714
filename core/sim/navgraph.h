#pragma once
// The navigation graph of road polylines on the planet: nodes where roads
// cross, meet or end, great-circle edges between them, and shortest routes.
//
// Angles are radians on the unit sphere; multiply by the planet radius for
// metres. A built graph is immutable; queries keep their own working arrays.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

struct NavEdge {
    std::uint64_t a = 0;  // node ids
    std::uint64_t b = 0;
    double length = 0.0;  // arc angle between the two nodes
};

// The point where the minor arc a-b meets the minor arc c-d, if they meet.
std::optional<glm::dvec3> arc_intersection(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c,
                                           const glm::dvec3& d);

struct NavGraph {
    std::vector<glm::dvec3> nodes;  // unit directions; index = node id
    std::vector<NavEdge> edges;     // index = edge id
    // Per node, (edge id, neighbour node id) in ascending edge id order.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> adjacency;

    // Joins the polylines at crossings and at ends lying on other lines;
    // points within `snap` radians share a node; edges longer than `max_edge`
    // radians are split into equal pieces.
    static NavGraph build(std::span<const std::vector<glm::dvec3>> polylines, double snap, double max_edge);

    // The node ids from start to goal (both included) along the shortest
    // path; none for an unknown id or an unreachable goal.
    std::optional<std::vector<std::uint64_t>> shortest_path(std::uint64_t start, std::uint64_t goal) const;

    // At least two unit directions from `from` to `to`, through the nodes of
    // the shortest path between the nodes nearest to them; [from, to] when
    // there is no such path.
    std::vector<glm::dvec3> route(const glm::dvec3& from, const glm::dvec3& to) const;

    // A build step: the edge a-b (split by max_edge), unless a = b or the
    // pair was joined before.
    void add_edge(std::uint64_t a, std::uint64_t b, double max_edge,
                  std::set<std::pair<std::uint64_t, std::uint64_t>>& pairs);
};

}  // namespace mirt::core::sim
