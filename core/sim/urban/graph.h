#pragma once
// A city's street graph for the urban analysis: nodes on the planet, edges
// with their lengths, adjacency lists, and what the analysis adds (street
// traffic, reach, closeness and the centres).

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

struct UrbanEdge {
    std::size_t a = 0;
    std::size_t b = 0;
    double length = 0.0;  // metres
};

// Street traffic and walking figures of a street graph.
struct FootfallResult {
    std::vector<double> traffic;      // per edge, 0..1
    std::vector<double> betweenness;  // per edge
    std::vector<double> reach;        // per node, metres of street in range
    std::vector<double> closeness;    // per node
    double radius = 0.0;
};

// A centre: street distance of every node to it and its weight 0..1.
struct UrbanCentre {
    std::vector<double> distance;
    double weight = 0.0;
};

// The nearest edge to a point: index, position along it 0..1 from its first
// node and the distance in metres.
struct NearestEdge {
    std::size_t edge = 0;
    double t = 0.0;
    double distance = 0.0;
};

struct UrbanGraph {
    std::vector<glm::dvec3> nodes;  // unit directions
    std::vector<UrbanEdge> edges;
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> adjacency;  // (edge, neighbour)
    double radius = 1.0;  // planet radius, metres
    FootfallResult footfall;
    std::vector<std::size_t> centre_nodes;
    std::vector<UrbanCentre> centres;

    // Appends an edge between two nodes and its adjacency entries.
    void add_edge(std::size_t a, std::size_t b, double length);

    // Shortest street distance per node from the sources (node, start
    // distance), +infinity where unreached or beyond the cut-off.
    std::vector<double> distances_from(std::span<const std::pair<std::size_t, double>> sources,
                                       double cutoff) const;

    std::optional<NearestEdge> nearest_edge(const glm::dvec3& point) const;
};

// Footfall within `radius` metres of every node, and the picked centres.
FootfallResult footfall(const UrbanGraph& g, double radius);
std::vector<std::size_t> pick_centres(const UrbanGraph& g, const FootfallResult& f, std::size_t max_centres,
                                      double spacing);

// Footfall over 800 m, up to 4 centres 300 m apart, and their fields.
void urban_analyse(UrbanGraph& g);

}  // namespace mirt::core::sim
