// Relief grid and near relief cells.
#include "core/temple/relief.h"

#include <cstring>

#include <glm/geometric.hpp>

namespace mirt::core::temple {

namespace {
constexpr std::uint32_t RELIEF_STEPS = 20;
static_assert(sizeof(InstanceData) == 21 * sizeof(float));
}  // namespace

MeshData relief_grid_mesh() {
    MeshData m;
    constexpr float STEP = 1.0f / static_cast<float>(RELIEF_STEPS);
    for (std::uint32_t j = 0; j <= RELIEF_STEPS; ++j) {
        for (std::uint32_t k = 0; k <= RELIEF_STEPS; ++k) {
            const float u = static_cast<float>(k) * STEP, v = static_cast<float>(j) * STEP;
            m.vertices.push_back(MeshVertex{{u, v, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {u, v}});
        }
    }
    constexpr std::uint32_t ROW = RELIEF_STEPS + 1;
    for (std::uint32_t j = 0; j < RELIEF_STEPS; ++j) {
        for (std::uint32_t k = 0; k < RELIEF_STEPS; ++k) {
            const std::uint32_t a = ROW * j + k;
            m.indices.insert(m.indices.end(), {a, a + 1, a + ROW + 1, a, a + ROW + 1, a + ROW});
        }
    }
    return m;
}

void near_relief(std::span<const MasonryCell> cells, const glm::vec3& position, std::vector<InstanceData>& out) {
    out.clear();
    for (const MasonryCell& c : cells) {
        const glm::vec3 centre(c.v[21], c.v[22], c.v[23]);
        if (glm::distance(position, centre) - c.v[24] < RELIEF_REACH) {
            InstanceData d;
            std::memcpy(&d, c.v.data(), sizeof(InstanceData));
            out.push_back(d);
        }
    }
}

}  // namespace mirt::core::temple
