// Rock and tree scatter round a point of the planet.
#include "core/procmesh/scatter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"
#include "core/procmesh/shapes.h"

namespace mirt::core::procmesh {

namespace {

// The 64-bit linear congruential draw: advance, then the top 53 bits.
struct Lcg {
    std::uint64_t x;
    double next() {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(x >> 11) * 0x1.0p-53;
    }
};

// The frame (x, y, z axes scaled) at `at` as a column-major matrix.
Mat4 frame(const glm::dvec3& x, const glm::dvec3& y, const glm::dvec3& z, const glm::dvec3& at) {
    Mat4 m;
    const glm::dvec3 cols[4] = {x, y, z, at};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) m.at(c, r) = static_cast<float>(cols[c][r]);
        m.at(c, 3) = c == 3 ? 1.0f : 0.0f;
    }
    return m;
}

}  // namespace

MeshData scatter_rocks_trees_mesh(const PlanetGround& ground, const glm::dvec3& centre,
                                  std::uint64_t attempts, std::uint64_t seed) {
    const MeshData rock = uv_sphere_mesh(1.0f, 10, 7, {0.55f, 0.52f, 0.48f});
    const MeshData trunk = tube_mesh(0.18f, 1.4f, 8, {0.42f, 0.3f, 0.2f});
    const MeshData crown_a = cone_mesh(1.6f, 3.4f, 10, {0.55f, 0.72f, 0.52f});
    const MeshData crown_b = cone_mesh(1.9f, 3.0f, 10, {0.78f, 0.62f, 0.72f});

    // The tangent basis of the centre.
    const glm::dvec3 c = vec::normalise(centre);
    const auto [t1, t2] = vec::dvec3_tangent_basis(c);
    const double r = ground.radius;

    MeshData out;
    Lcg rng{seed};
    for (std::uint64_t i = 0; i < attempts; ++i) {
        const double u1 = rng.next();
        const double u2 = rng.next();
        const double phi = std::sqrt(u1) * SCATTER_RADIUS / r;
        const double az = 2.0 * std::numbers::pi * u2;
        const glm::dvec3 d = vec::normalise(
            vec::normalise(t1 * std::cos(az) + t2 * std::sin(az)) * std::sin(phi) + c * std::cos(phi));
        if (std::acos(std::clamp(glm::dot(c, d), -1.0, 1.0)) * r < SCATTER_CLEAR) continue;
        const glm::dvec3 p = d * ground.surface_height_at(d);

        const glm::dvec3& up = d;
        const glm::dvec3 tt = vec::normalise(vec::normalise(t1 - glm::dot(t1, up) * up));
        const glm::dvec3 bb = vec::normalise(glm::cross(up, tt));
        const float psi = static_cast<float>(2.0 * std::numbers::pi * rng.next());
        const double cp = std::cos(psi);
        const double sp = std::sin(psi);
        const glm::dvec3 t_turned = tt * cp + bb * sp;
        const glm::dvec3 b_turned = bb * cp - tt * sp;
        const double u4 = rng.next();

        if (i % 3 == 0) {
            const double s = 0.6 + 1.6 * u4;
            const double u5 = rng.next();
            Mesh::append_transformed(out, rock,
                                     frame(t_turned * ((0.8 + 0.5 * u5) * s), up * (0.7 * s),
                                           b_turned * s, p - 0.25 * s * up));
        } else {
            const double s = 0.8 + 0.7 * u4;
            Mesh::append_transformed(out, trunk, frame(t_turned * s, up * s, b_turned * s, p));
            const double u5 = rng.next();
            Mesh::append_transformed(out, u5 < 0.75 ? crown_a : crown_b,
                                     frame(t_turned * s, up * s, b_turned * s, p + 1.2 * s * up));
        }
    }
    return out;
}

}  // namespace mirt::core::procmesh
