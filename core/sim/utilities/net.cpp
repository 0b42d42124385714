// Utility line sets: adding paths, removing links, lengths and components.
#include "core/sim/utilities/net.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/base/num.h"
#include "core/sim/cube_cells.h"

namespace mirt::core::sim {

std::vector<UtilityLink> Nutsnet::add_path_links(std::span<const CubeCell> path) {
    std::vector<UtilityLink> out;
    for (std::size_t k = 1; k < path.size(); ++k) {
        const CubeCell& a = path[k - 1];
        const CubeCell& b = path[k];
        if (a == b) continue;
        out.push_back(a < b ? UtilityLink{a, b} : UtilityLink{b, a});
    }
    return out;
}

std::size_t Nutsnet::add_path(LinkSet& set, std::span<const CubeCell> path) {
    std::size_t added = 0;
    for (const UtilityLink& l : add_path_links(path)) added += set.insert(l).second ? 1 : 0;
    return added;
}

bool Nutsnet::remove_link(LinkSet& set, const UtilityLink& link) { return set.erase(link) > 0; }

std::vector<UtilityLink> Nutsnet::new_links_along(const LinkSet& set, std::span<const CubeCell> path) {
    std::vector<UtilityLink> out;
    for (const UtilityLink& l : add_path_links(path)) {
        if (set.contains(l)) continue;
        if (!out.empty() && out.back() == l) continue;
        out.push_back(l);
    }
    return out;
}

double cube_edge_length_m(const UtilityLink& link, std::int64_t n, double radius) {
    const auto dir = [n](const CubeCell& c) {
        return cube_grid_direction(c.face, static_cast<double>(c.i), static_cast<double>(c.j), n);
    };
    const double d = num::clamp(glm::dot(dir(link.first), dir(link.second)), -1.0, 1.0);
    return std::acos(d) * radius;
}

double Nutsnet::total_length_m(const LinkSet& set, std::int64_t cells_per_face, double radius) {
    double sum = 0.0;
    for (const UtilityLink& l : set) sum += cube_edge_length_m(l, cells_per_face, radius);
    return sum;
}

Adjacency Nutsnet::adjacency(const LinkSet& set) {
    Adjacency adj;
    for (const auto& [a, b] : set) {
        adj[a].push_back(b);
        adj[b].push_back(a);
    }
    return adj;
}

std::map<CubeCell, std::uint32_t> Nutsnet::components(const LinkSet& set) {
    const Adjacency adj = adjacency(set);
    std::map<CubeCell, std::size_t> pos;
    std::vector<CubeCell> nodes;
    for (const auto& [cell, partners] : adj) {
        pos.emplace(cell, nodes.size());
        nodes.push_back(cell);
    }
    std::vector<std::size_t> parent(nodes.size());
    for (std::size_t k = 0; k < parent.size(); ++k) parent[k] = k;
    const auto root = [&parent](std::size_t x) {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    };
    for (const auto& [a, b] : set) {
        const std::size_t ra = root(pos.at(a));
        const std::size_t rb = root(pos.at(b));
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    std::map<CubeCell, std::uint32_t> out;
    std::map<std::size_t, std::uint32_t> numbers;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const auto [it, fresh] = numbers.emplace(root(k), static_cast<std::uint32_t>(numbers.size()));
        out.emplace(nodes[k], it->second);
    }
    return out;
}

}  // namespace mirt::core::sim
