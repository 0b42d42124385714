// Cylinder sides, position spheres and ground decal frames.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/planet/planet_ground.h"
#include "core/procmesh/placement.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh;

TEST(Placement, CylinderSideWindsOutwardWithoutSeam) {
    const MeshData m = cylinder_side_mesh(2.0f, 3.0f, 8, {0.1f, 0.2f, 0.3f});
    ASSERT_EQ(m.vertices.size(), 16u);
    ASSERT_EQ(m.indices.size(), 48u);
    EXPECT_EQ(m.vertices[3].pos[1], 3.0f);
    EXPECT_EQ(m.vertices[14].uv[0], 7.0f / 8.0f);
    // The last segment closes on the first pair.
    EXPECT_EQ(m.indices[42], 14u);
    EXPECT_EQ(m.indices[44], 0u);
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]].pos;
        const auto& b = m.vertices[m.indices[i + 1]].pos;
        const auto& c = m.vertices[m.indices[i + 2]].pos;
        const glm::vec3 n = glm::cross(glm::vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]),
                                       glm::vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
        const glm::vec3 mid((a[0] + b[0] + c[0]) / 3, 0.0f, (a[2] + b[2] + c[2]) / 3);
        EXPECT_GT(glm::dot(n, mid), 0.0f) << i;  // counter-clockwise from outside
    }
}

TEST(Placement, SphereCoversPlacedMeshes) {
    MeshData unit;
    unit.vertices.resize(2);
    unit.vertices[0].pos = {-1.0f, 0.0f, 0.0f};
    unit.vertices[1].pos = {1.0f, 0.0f, 0.0f};
    Mat4 moved;
    moved.at(3, 1) = 10.0f;  // translate y by 10
    PositionBox box;
    box.add(unit, moved);
    const Sphere s = box.sphere();
    EXPECT_FLOAT_EQ(s.centre[1], 10.0f);
    EXPECT_FLOAT_EQ(s.radius, 1.12f);
    EXPECT_EQ(PositionBox{}.sphere().radius, 0.0f);
}

// A ground whose walkable radius is R, or a steep ramp along x.
PlanetGround flat_ground() {
    PlanetGround g;
    g.radius = 500.0;
    return g;
}

TEST(Placement, DecalOnFlatGroundSitsLiftOverTheCentre) {
    const PlanetGround g = flat_ground();
    for (const glm::dvec3 d : {glm::normalize(glm::dvec3(0.3, 0.5, 0.8)), glm::dvec3(0.0, 1.0, 0.0)}) {
        const auto m = ground_decal_matrix(g, d, 0.05, 2.0);
        const glm::dvec3 x(m[0], m[1], m[2]), n(m[4], m[5], m[6]), z(m[8], m[9], m[10]);
        const glm::dvec3 pos(m[12], m[13], m[14]);
        const double h = g.surface_height_at(d);
        EXPECT_NEAR(glm::length(n), 2.0, 1e-5);
        EXPECT_NEAR(glm::dot(n / 2.0, d), 1.0, 1e-3);
        EXPECT_NEAR(glm::dot(x, n), 0.0, 1e-3);
        EXPECT_NEAR(glm::dot(z, n), 0.0, 1e-3);
        EXPECT_NEAR(glm::length(pos - d * h), 0.05, 1e-3);
        EXPECT_GE(glm::dot(pos - d * h, d), 0.05 - 1e-4);
    }
}

}  // namespace
