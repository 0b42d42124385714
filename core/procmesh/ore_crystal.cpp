// The ore crystal's rings, tip and outward-facing facets.
#include "core/procmesh/ore_crystal.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/procmesh/mesh_math.h"

namespace mirt::core::procmesh {

namespace {

// One flat facet facing away from the crystal's axis; red runs 0 at the
// foot to 1 at the tip.
void push_crystal_facet(MeshData& m, float height, float g, float b, V3 a, V3 bb, V3 c) {
    V3 n = cross(sub(bb, a), sub(c, a));
    const V3 centroid = mul(add(add(a, bb), c), 1.0f / 3.0f);
    const V3 o{centroid[0], 0.0f, centroid[2]};
    if (dot(o, n) < 0.0f) {
        std::swap(bb, c);
        n = mul(n, -1.0f);
    }
    const V3 normal = normalize_or_zero(n);
    const std::uint32_t k = vcount(m);
    for (const V3& p : {a, bb, c}) m.vertices.push_back(vertex(p, normal, {std::clamp(p[1] / height, 0.0f, 1.0f), g, b}));
    push_tri(m, k, k + 1, k + 2);
}

}  // namespace

MeshData ore_rock_mesh(float h, float r, float taper, float tip, float phase, float hero, float phi) {
    std::array<V3, 6> foot{}, shoulder{};
    for (int k = 0; k < 6; ++k) {
        const float theta = phi + static_cast<float>(k) * 1.0471976f;
        const float c = std::cos(theta), s = std::sin(theta);
        foot[static_cast<std::size_t>(k)] = {r * c, 0.0f, r * s};
        shoulder[static_cast<std::size_t>(k)] = {r * taper * c, (1.0f - tip) * h, r * taper * s};
    }
    const V3 apex{0.0f, h, 0.0f};
    MeshData m;
    m.vertices.reserve(54);
    for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t k1 = (k + 1) % 6;
        push_crystal_facet(m, h, phase, hero, foot[k], shoulder[k], shoulder[k1]);
        push_crystal_facet(m, h, phase, hero, foot[k], shoulder[k1], foot[k1]);
        push_crystal_facet(m, h, phase, hero, shoulder[k], apex, shoulder[k1]);
    }
    return m;
}

}  // namespace mirt::core::procmesh
