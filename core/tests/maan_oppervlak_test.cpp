// The moon's surface mesh, its regrading in place around a new building
// site, the outward winding fix and the rock shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/vec.h"
#include "core/maan/basis.h"
#include "core/maan/oppervlak.h"

namespace mirt::core::maan {
namespace {

using glm::dvec3;

float radius_of(const MeshVertex& v) { return std::hypot(v.pos[0], v.pos[1], v.pos[2]); }

// A stand-in influence: full inside a site's flat radius.
double inside_influence(const SiteGrading& g, const dvec3& d) {
    for (const GradedSite& s : g.sites) {
        if (s.footprint_distance(d, g.radius) <= s.radius) return 1.0;
    }
    return 0.0;
}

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

    const SiteInfluence influence = inside_influence;
    MeshData mesh = moon_surface_mesh(terrain, influence);
    ASSERT_EQ(mesh.vertices.size(), 99846u);
    ASSERT_EQ(mesh.indices.size(), 589824u);
    const MeshData before = mesh;

    // A habitat on the vertex 20 rows above face 4's centre.
    const dvec3 centre = dirs[4 * 16641 + 84 * 129 + 64];
    const Gebouw habitat{1, MaanGebouwSoort::Habitat, {centre.x, centre.y, centre.z}, 0.0, 5.0, 1.0, 0.0};
    regrade(terrain, {habitat});
    const GradedSite& site = terrain.sites.sites.at(0);
    const std::vector<VertexRun> runs = regrade_surface(mesh.vertices, dirs, terrain, terrain.sites.sites, influence);
    ASSERT_FALSE(runs.empty());

    const std::size_t at = 4 * 16641 + 84 * 129 + 64;
    EXPECT_NEAR(radius_of(before.vertices[at]), terrain.radius + terrain.height_at(centre), 1e-3);
    EXPECT_NEAR(radius_of(mesh.vertices[at]), site.level, 1e-3);
    EXPECT_LT(mesh.vertices[at].color[0], before.vertices[at].color[0]);  // graded ground is darker
    // Far away nothing moved.
    EXPECT_EQ(mesh.vertices[8320].pos, before.vertices[8320].pos);

    // The refreshed mesh is the mesh built afresh, and every vertex that
    // changed lies in an uploaded run.
    const MeshData fresh = moon_surface_mesh(terrain, influence);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < fresh.vertices.size(); ++i) {
        ASSERT_EQ(mesh.vertices[i].pos, fresh.vertices[i].pos) << i;
        ASSERT_EQ(mesh.vertices[i].color, fresh.vertices[i].color) << i;
        if (mesh.vertices[i].pos == before.vertices[i].pos && mesh.vertices[i].color == before.vertices[i].color) continue;
        ++changed;
        bool covered = false;
        for (const VertexRun& r : runs) covered = covered || (i >= r.first && i <= r.last);
        ASSERT_TRUE(covered) << i;
    }
    EXPECT_GT(changed, 0u);

    // No sites: nothing is touched.
    EXPECT_TRUE(regrade_surface(mesh.vertices, dirs, terrain, {}, influence).empty());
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
