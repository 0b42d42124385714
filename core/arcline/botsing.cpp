// Arcline collision shapes: triangles binned by their edge samples into
// 10 m cells, each cell's triangles built into a column shape in a local
// frame on the ground.
#include "core/arcline/botsing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/mesh_data.h"

namespace mirt::core::arcline {

namespace {

using glm::dvec3;
using CellKey = std::array<std::int32_t, 3>;

constexpr double EDGE_SAMPLE = 5.0;  // metres between samples on an edge, half a cell

CellKey cell_of(const dvec3& p) {
    auto axis = [](double x) { return num::sat_cast<std::int32_t>(std::floor(x / COLLISION_CELL)); };
    return {axis(p.x), axis(p.y), axis(p.z)};
}

dvec3 position(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

}  // namespace

std::vector<sim::BuildingObstacle> track_collision_shapes(const MeshData& mesh, const Ground& ground) {
    // Cells in ascending key order, each with its triangles in the order met.
    std::map<CellKey, std::vector<std::uint32_t>> cells;
    const std::size_t nv = mesh.vertices.size();
    const std::size_t ntri = mesh.indices.size() / 3;
    std::vector<CellKey> own;
    for (std::size_t t = 0; t < ntri; ++t) {
        const std::uint32_t* idx = &mesh.indices[3 * t];
        if (idx[0] >= nv || idx[1] >= nv || idx[2] >= nv) continue;
        own.clear();
        for (int e = 0; e < 3; ++e) {
            const dvec3 a = position(mesh.vertices[idx[e]]);
            const dvec3 b = position(mesh.vertices[idx[(e + 1) % 3]]);
            const double steps = std::fmax(std::ceil(vec::length(b - a) / EDGE_SAMPLE), 1.0);
            const auto m = num::sat_cast<std::uint32_t>(steps);
            for (std::uint32_t u = 0; u < m; ++u) {
                const CellKey k = cell_of(a + (b - a) * (static_cast<double>(u) / static_cast<double>(m)));
                if (std::find(own.begin(), own.end(), k) == own.end()) own.push_back(k);
            }
        }
        for (const CellKey& k : own) cells[k].push_back(static_cast<std::uint32_t>(t));
    }

    std::vector<sim::BuildingObstacle> out;
    std::vector<glm::vec3> local;
    std::vector<std::uint32_t> indices;
    const sim::ShapeRect clip{-COLLISION_CLIP, -COLLISION_CLIP, COLLISION_CLIP, COLLISION_CLIP};
    for (const auto& [key, triangles] : cells) {
        const dvec3 c = (dvec3(key[0], key[1], key[2]) + 0.5) * COLLISION_CELL;
        const dvec3 n = vec::normalise(c);
        const dvec3 origin = n * ground(n);
        // The same tangent frame as every planet-standing model: x across
        // from the world y axis (the x axis near the poles), z = up x x.
        const auto [e, f] = vec::dvec3_tangent_basis(n);
        local.clear();
        indices.clear();
        for (const std::uint32_t t : triangles) {
            for (int k = 0; k < 3; ++k) {
                const dvec3 d = position(mesh.vertices[mesh.indices[3 * t + k]]) - origin;
                local.emplace_back(static_cast<float>(vec::dot(e, d)), static_cast<float>(vec::dot(n, d)),
                                   static_cast<float>(vec::dot(f, d)));
                indices.push_back(static_cast<std::uint32_t>(indices.size()));
            }
        }
        std::optional<sim::BuildingShape> shape = sim::BuildingObstacles::build(local, indices, clip);
        if (!shape) continue;
        sim::BuildingObstacle b;
        b.shape = std::make_shared<const sim::BuildingShape>(std::move(*shape));
        b.origin = origin;
        b.axes = {vec::normalise(e), vec::normalise(n), vec::normalise(f)};
        b.scale = {vec::length(e), vec::length(n), vec::length(f)};
        b.radius = vec::length(origin);
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace mirt::core::arcline
