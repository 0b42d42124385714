// The moon's surface mesh, its regrading in place around a new building
// site, the outward winding fix and the rock shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/base/vec.h"
#include "core/maan/basis.h"
#include "core/maan/oppervlak.h"

namespace mirt::core::maan {
namespace {

using glm::dvec3;

float radius_of(const MeshVertex& v) { return std::hypot(v.pos[0], v.pos[1], v.pos[2]); }

TEST(MoonSurface, SizeGridAndRegradeInPlace) {
    MaanTerrein terrain = demo_moon_terrain();
    const std::vector<dvec3> dirs = moon_surface_dirs();
    ASSERT_EQ(dirs.size(), 99846u);
    EXPECT_EQ(dirs[8320], dvec3(1.0, 0.0, 0.0));  // face 0, row 64, column 64
    const dvec3 row1 = vec::normalise(dvec3(1.0, -1.0 + 2.0 / 128.0, 1.0));
    EXPECT_NEAR(vec::length(dirs[129] - row1), 0.0, 1e-12);  // face 0, row 1, column 0

    for (std::size_t i = 0; i < dirs.size(); i += 97) {
        const double a = terrain.albedo_at(dirs[i]);
        ASSERT_GE(a, 0.4);
        ASSERT_LE(a, 1.45);
    }

    MeshData mesh = moon_surface_mesh(terrain);
    ASSERT_EQ(mesh.vertices.size(), 99846u);
    ASSERT_EQ(mesh.indices.size(), 589824u);
    const MeshData before = mesh;

    // A habitat on the vertex 20 rows above face 4's centre.
    const dvec3 centre = dirs[4 * 16641 + 84 * 129 + 64];
    const Gebouw habitat{1, MaanGebouwSoort::Habitat, {centre.x, centre.y, centre.z}, 0.0, 5.0, 1.0, 0.0};
    regrade(terrain, {habitat});
    const GradedSite& site = terrain.sites.sites.at(0);
    const std::vector<VertexRun> runs = regrade_surface(mesh.vertices, dirs, terrain, terrain.sites.sites);
    ASSERT_FALSE(runs.empty());

    const std::size_t at = 4 * 16641 + 84 * 129 + 64;
    EXPECT_NEAR(radius_of(before.vertices[at]), terrain.radius + terrain.height_at(centre), 1e-3);
    EXPECT_NEAR(radius_of(mesh.vertices[at]), site.level, 1e-3);
    EXPECT_LT(mesh.vertices[at].color[0], before.vertices[at].color[0]);  // graded ground is darker
    // Far away nothing moved.
    EXPECT_EQ(mesh.vertices[8320].pos, before.vertices[8320].pos);

    // The refreshed mesh is the mesh built afresh, and every vertex that
    // changed lies in an uploaded run.
    const MeshData fresh = moon_surface_mesh(terrain);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < fresh.vertices.size(); ++i) {
        ASSERT_EQ(mesh.vertices[i].pos, fresh.vertices[i].pos) << i;
        ASSERT_EQ(mesh.vertices[i].color, fresh.vertices[i].color) << i;
        ASSERT_EQ(mesh.vertices[i].normal, fresh.vertices[i].normal) << i;
        if (mesh.vertices[i].pos == before.vertices[i].pos && mesh.vertices[i].color == before.vertices[i].color) continue;
        ++changed;
        bool covered = false;
        for (const VertexRun& r : runs) covered = covered || (i >= r.first && i <= r.last);
        ASSERT_TRUE(covered) << i;
    }
    EXPECT_GT(changed, 0u);

    // No sites: nothing is touched.
    EXPECT_TRUE(regrade_surface(mesh.vertices, dirs, terrain, {}).empty());
}

// Shading follows the triangles: every vertex normal lies close to the
// normal its surrounding triangles show. Normals taken from relief finer
// than the grid tilt up to 30 degrees away at crater rims, and the rims
// then shade as blocks and pillars.
TEST(MoonSurface, VertexNormalsFollowTheTriangles) {
    const MaanTerrein terrain = demo_moon_terrain();
    const MeshData mesh = moon_surface_mesh(terrain);
    const auto at = [&](std::uint32_t k) {
        const auto& p = mesh.vertices[k].pos;
        return dvec3(p[0], p[1], p[2]);
    };
    std::vector<dvec3> shown(mesh.vertices.size(), dvec3(0.0));
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const dvec3 n = vec::cross(at(b) - at(a), at(c) - at(a));
        for (const std::uint32_t k : {a, b, c}) shown[k] += n;
    }
    const double cos_limit = std::cos(15.0 * std::numbers::pi / 180.0);
    std::size_t off = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t row = (i % (SURFACE_GRID * SURFACE_GRID)) / SURFACE_GRID, col = i % SURFACE_GRID;
        if (row == 0 || col == 0 || row == SURFACE_GRID - 1 || col == SURFACE_GRID - 1) continue;  // face border
        const auto& n = mesh.vertices[i].normal;
        if (vec::dot(vec::normalise(shown[i]), dvec3(n[0], n[1], n[2])) < cos_limit) ++off;
    }
    EXPECT_EQ(off, 0u);
}

TEST(MoonSurface, RunsBridgeShortGaps) {
    const std::uint32_t changed[] = {10, 140, 300};
    EXPECT_EQ(vertex_runs(changed), (std::vector<VertexRun>{{10, 140}, {300, 300}}));
    EXPECT_TRUE(vertex_runs({}).empty());
}

TEST(MoonSurface, OrientOutwardFlipsAnInwardMesh) {
    MeshData m;
    for (const auto& p : {std::array<float, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) m.vertices.push_back({p, {}, {}, {}});
    m.indices = {0, 2, 1};  // faces the origin
    orient_outward(m);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    orient_outward(m);  // already outward
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    m.indices = {0, 2};
    orient_outward(m);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 2}));
}

TEST(MoonRocks, ShapeBoundsAndSeeds) {
    const MeshData a = moon_rock_mesh(13);
    ASSERT_EQ(a.vertices.size(), 42u);
    ASSERT_EQ(a.indices.size(), 240u);
    for (const MeshVertex& v : a.vertices) {
        EXPECT_GE(radius_of(v), 0.75f * 0.62f - 1e-4f);
        EXPECT_LE(radius_of(v), 1.2f + 1e-4f);
    }
    const MeshData again = moon_rock_mesh(13);
    EXPECT_EQ(again.indices, a.indices);
    for (std::size_t i = 0; i < a.vertices.size(); ++i) EXPECT_EQ(again.vertices[i].pos, a.vertices[i].pos);
    EXPECT_NE(moon_rock_mesh(7932).vertices[0].pos, a.vertices[0].pos);
    // Vertex 0 of seed 0 is scaled by 0.75 + 0.45 H(0).
    const MeshData zero = moon_rock_mesh(0);
    EXPECT_NEAR(std::hypot(zero.vertices[0].pos[0], zero.vertices[0].pos[2]), 0.5257f * 0.8028f, 1e-3f);
}

}  // namespace
}  // namespace mirt::core::maan

namespace mirt::core::maan {
namespace {

TEST(MoonBoulders, ScatterRingsAndSprinkle) {
    MaanTerrein terrain = demo_moon_terrain();
    const std::vector<MaanKei> a = terrain.scatter_boulders(0);
    const std::vector<MaanKei> b = terrain.scatter_boulders(1);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].dir, b[i].dir);

    // Without basins every boulder stays; crater boulders lie on and beyond the rim.
    terrain.basins.clear();
    const std::vector<MaanKei> all = terrain.scatter_boulders(11);
    std::size_t expected = 140;
    for (const Krater& k : terrain.craters) {
        if (k.size > 0.015) expected += static_cast<std::size_t>(std::floor(260.0 * k.size));
    }
    ASSERT_EQ(all.size(), expected);
    const Krater* first = nullptr;
    for (const Krater& k : terrain.craters) {
        if (k.size > 0.015) {
            first = &k;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::floor(260.0 * first->size)); ++i) {
        const double reach = std::acos(std::clamp(vec::dot(all[i].dir, first->centre), -1.0, 1.0)) / first->size;
        EXPECT_GE(reach, 0.95 - 1e-9);
        EXPECT_LE(reach, 1.85 + 1e-9);
        EXPECT_GE(all[i].size, 0.25);
    }
    for (std::size_t i = all.size() - 140; i < all.size(); ++i) {
        EXPECT_GE(all[i].size, 0.2);
        EXPECT_LE(all[i].size, 0.8);
    }
}

TEST(MoonBoulders, InstancesSitOnTheGroundAndClearGradedSites) {
    MaanTerrein terrain = demo_moon_terrain();
    const dvec3 east = vec::normalise(dvec3(1.0, 0.2, 0.1));
    const std::vector<MaanKei> rocks{{east, 2.0, 0.0, 0}, {east, 1.0, 0.5, 4}, {{0.0, 1.0, 0.0}, 1.0, 0.0, 1}};
    auto placed = moon_rock_instances(terrain, rocks);
    ASSERT_EQ(placed[0].size(), 2u);  // seeds 0 and 4 share a shape
    ASSERT_EQ(placed[1].size(), 1u);
    const double r = terrain.radius + terrain.height_at(east);
    const InstanceData& big = placed[0][0];
    EXPECT_NEAR(std::hypot(big.m3[0], big.m3[1], big.m3[2]), r + 0.5, 1e-3);
    EXPECT_NEAR(std::hypot(big.m1[0], big.m1[1], big.m1[2]), 2.0, 1e-5);  // up axis scaled by the size
    const double up = static_cast<double>(big.m1[0]) * east.x + static_cast<double>(big.m1[1]) * east.y +
                      static_cast<double>(big.m1[2]) * east.z;
    EXPECT_NEAR(up / 2.0, 1.0, 1e-5);
    const InstanceData& pole = placed[1][0];
    EXPECT_EQ(pole.m0[0], 1.0f);  // at the pole the rock stands unturned
    EXPECT_EQ(pole.m1[1], 1.0f);

    // On a graded site the rocks there are left out.
    const Gebouw habitat{1, MaanGebouwSoort::Habitat, {east.x, east.y, east.z}, 0.0, 5.0, 1.0, 0.0};
    regrade(terrain, {habitat});
    placed = moon_rock_instances(terrain, rocks);
    EXPECT_TRUE(placed[0].empty());
    EXPECT_EQ(placed[1].size(), 1u);
}

}  // namespace
}  // namespace mirt::core::maan
