#pragma once
// Junctions of the lane network (kruispunt = junction): approaches and stop
// positions, junction lanes shaped along the street graph, and their conflict
// tables. Also the grouping of a junction's graph nodes into clusters and the
// guide path through them that junction lanes follow.
//
// Sections: [SECTION] Node clusters, [SECTION] Junction build

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/stadsgen/graaf.h"
#include "core/stadsgen/kruispunt.h"
#include "core/stadsgen/wegvlak.h"
#include "core/verkeer/net.h"

namespace mirt::core::verkeer {

// [SECTION] Node clusters

// Clusters of a junction's graph nodes: nodes joined by an internal edge
// shorter than the merge distance share one.
struct NodeClusters {
    struct Link {
        std::uint64_t a = 0;
        std::uint32_t edge = 0;
        std::uint64_t b = 0;
    };
    std::vector<Link> links;  // one per internal edge between two clusters
    std::map<std::uint32_t, std::uint64_t> cluster_of;
    std::uint64_t count = 0;
};

// Steps over a junction's internal edges and yields, for each edge at least
// `merge` long whose two nodes lie in different clusters, (cluster of its
// from-node, edge, cluster of its to-node).
class ClusterLinkIter {
public:
    ClusterLinkIter(const stadsgen::Graaf& graph, std::span<const std::uint32_t> edges,
                    const std::map<std::uint32_t, std::uint64_t>& cluster_of, double merge)
        : graph_(graph), edges_(edges), cluster_of_(cluster_of), merge_(merge) {}
    std::optional<NodeClusters::Link> next();

private:
    const stadsgen::Graaf& graph_;
    std::span<const std::uint32_t> edges_;
    const std::map<std::uint32_t, std::uint64_t>& cluster_of_;
    double merge_;
    std::size_t at_ = 0;
};

std::optional<NodeClusters::Link> next_cluster_link(ClusterLinkIter& it);

NodeClusters cluster_junction_nodes(const stadsgen::Graaf& graph,
                                    std::span<const std::uint32_t> nodes,
                                    std::span<const std::uint32_t> edges, double merge);

// A straight guide segment (start, end).
using GuideSegment = std::pair<Vec2, Vec2>;

// The segments along the right-hand lane next to the centre line of the
// street edges on the shortest cluster path from node a to node b; empty
// when both lie in one cluster or no path exists.
std::vector<GuideSegment> guide_path(const NodeClusters& clusters, const stadsgen::Graaf& graph,
                                     std::uint32_t a, std::uint32_t b);

// A polyline from (p0, d0) to (p3, d3) that follows the guide segments, with
// a Bezier bend into each.
std::vector<Vec2> follow_guide(Vec2 p0, Vec2 d0, Vec2 p3, Vec2 d3,
                               std::span<const GuideSegment> guide);

// [SECTION] Junction build

// The lookup tables of one network build.
struct NetBuildMaps {
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::vector<std::uint32_t>>
        lanes_by;  // (edge, forward)
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> crossing_at;  // (edge, node)
    std::unordered_map<std::uint32_t, std::size_t> strip_of_edge;
};

// Appends the junction made of one junction area, with its junction lanes
// and conflict tables; `index` is its position in the network's junctions.
void build_junction(VerkeersNet& net, const stadsgen::Graaf& graph,
                    const stadsgen::Wegvlakken& areas, const NetBuildMaps& maps,
                    const stadsgen::Kruispunt& area, std::uint32_t index);

}  // namespace mirt::core::verkeer
