// Clustered lights: light records and their kind sign, the cluster boxes of
// lights in front of, around and behind the camera, the per-cluster cap and
// its list order, spot spheres, point-shadow slots, and the glare lamps.

#include "app/renderer/clusters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/prepare.h"

namespace r = mirt::app::renderer;

namespace {

// A camera at the origin looking down -z.
r::ClusterCamera camera() {
    const glm::mat4 view = glm::lookAtRH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 proj = glm::perspectiveRH_ZO(1.0f, 16.0f / 9.0f, 0.1f, 1000.0f);
    return r::cluster_camera(proj * view, view, glm::vec3(0.0f));
}

r::PointLight lamp(glm::vec3 pos, float range) {
    r::PointLight l;
    l.position = pos;
    l.range = range;
    l.colour = {1.0f, 0.8f, 0.6f};
    l.intensity = 2.0f;
    return l;
}

// The clusters whose list holds the light.
std::vector<std::uint32_t> clusters_of(const r::ClusterBuild& b, std::uint32_t light) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t k = 0; k < r::CL_COUNT; ++k) {
        const std::uint32_t off = b.index[k] >> 8, n = b.index[k] & 255u;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (b.index[r::CL_COUNT + off + i] == light) out.push_back(k);
        }
    }
    return out;
}

TEST(Clusters, CameraAxesAndSlices) {
    const r::ClusterCamera cam = camera();
    EXPECT_NEAR(cam.forward.z, -1.0f, 1e-6f);
    EXPECT_NEAR(cam.right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(cam.up.y, 1.0f, 1e-6f);
    EXPECT_EQ(r::cluster_slice(0.2f), 0u);
    EXPECT_EQ(r::cluster_slice(0.5f), 0u);
    EXPECT_EQ(r::cluster_slice(89.9f), 23u);
    EXPECT_EQ(r::cluster_slice(500.0f), 23u);
    EXPECT_EQ(r::cluster_slice(std::nanf("")), 0u);
}

TEST(Clusters, RecordsAndBoxes) {
    std::vector<r::PointLight> lights = {
        lamp({0.0f, 0.0f, -10.0f}, 2.0f),   // 0: ahead, centre of the screen
        lamp({0.0f, 0.0f, 10.0f}, 2.0f),    // 1: behind the camera
        lamp({0.0f, 0.0f, -95.0f}, 2.0f),   // 2: beyond the far slice
        lamp({0.0f, 0.0f, 0.0f}, 3.0f),     // 3: around the camera
        lamp({200.0f, 0.0f, -10.0f}, 2.0f), // 4: far off to the right
    };
    lights[1].kind = 1;
    lights[1].spot_dir = {0.0f, 0.0f, 1.0f};
    lights[1].cos_outer = 0.9f;
    lights[1].cos_inner = 0.95f;
    const r::ClusterBuild b = r::build_clusters(camera(), lights, false);
    ASSERT_EQ(b.records.size(), lights.size() * r::CL_STRIDE);
    EXPECT_EQ(b.records[0], (r::GpuVec4{0.0f, 0.0f, -10.0f, 2.0f}));
    EXPECT_EQ(b.records[1], (r::GpuVec4{2.0f, 1.6f, 1.2f, 1.0f}));
    EXPECT_EQ(b.records[3][3], -2.0f) << "a spot's range is negative";
    EXPECT_NEAR(b.records[5][2], 0.9f, 1e-6f) << "direction × cos_out";
    EXPECT_EQ(b.records[5][3], 0.95f);

    const std::vector<std::uint32_t> ahead = clusters_of(b, 0);
    ASSERT_FALSE(ahead.empty());
    for (const std::uint32_t k : ahead) {
        const std::uint32_t x = k % r::CL_X, y = (k / r::CL_X) % r::CL_Y, z = k / (r::CL_X * r::CL_Y);
        // The sphere's near corners (8 m, fov 1 rad, 16:9) span tiles 5..10 by 2..6.
        EXPECT_TRUE(x >= 5 && x <= 10 && y >= 2 && y <= 6) << k;
        EXPECT_TRUE(z >= r::cluster_slice(8.0f) && z <= r::cluster_slice(12.0f)) << k;
    }
    EXPECT_EQ(ahead.size(), 6u * 5u * (r::cluster_slice(12.0f) - r::cluster_slice(8.0f) + 1));
    EXPECT_TRUE(clusters_of(b, 1).empty());
    EXPECT_TRUE(clusters_of(b, 2).empty());
    EXPECT_TRUE(clusters_of(b, 4).empty());
    // Around the camera: every tile of its slices.
    EXPECT_EQ(clusters_of(b, 3).size(), r::CL_X * r::CL_Y * (r::cluster_slice(3.0f) + 1));
}

TEST(Clusters, CapKeepsTheFirstLightsAndSpotsShrink) {
    std::vector<r::PointLight> lights(300, lamp({0.0f, 0.0f, -10.0f}, 1.0f));
    const r::ClusterBuild b = r::build_clusters(camera(), lights, false);
    EXPECT_EQ(b.records.size(), 256u * r::CL_STRIDE) << "only the first 256 lights";
    std::uint32_t busiest = 0;
    for (std::uint32_t k = 0; k < r::CL_COUNT; ++k) {
        if ((b.index[k] & 255u) > (b.index[busiest] & 255u)) busiest = k;
    }
    ASSERT_EQ(b.index[busiest] & 255u, 32u);
    const std::uint32_t off = b.index[busiest] >> 8;
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(b.index[r::CL_COUNT + off + i], i);
    EXPECT_LE(b.index.size(), r::CL_COUNT + r::CL_MAX_REFS);

    // A narrow spot pointing away from the camera only reaches the slices
    // of its tightened sphere (radius 20·√0.35 centred 10 m along it).
    r::PointLight spot = lamp({0.0f, 0.0f, -5.0f}, 20.0f);
    spot.kind = 1;
    spot.spot_dir = {0.0f, 0.0f, -1.0f};
    spot.cos_outer = 0.9f;
    const r::ClusterBuild s = r::build_clusters(camera(), std::vector<r::PointLight>{spot}, false);
    const float rc = 20.0f * std::sqrt(0.35f);
    std::uint32_t z_min = 99;
    for (const std::uint32_t k : clusters_of(s, 0)) z_min = std::min(z_min, k / (r::CL_X * r::CL_Y));
    EXPECT_EQ(z_min, r::cluster_slice(15.0f - rc));
}

TEST(Clusters, ShadowSlotsOnlyWhilePointShadowsRun) {
    std::vector<r::PointLight> lights(6, lamp({0.0f, 0.0f, -10.0f}, 1.0f));
    for (std::size_t i = 0; i < lights.size(); ++i) lights[i].casts_shadow = i != 1;
    const r::ClusterBuild on = r::build_clusters(camera(), lights, true);
    const std::vector<float> codes = {2.0f, 1.0f, 3.0f, 4.0f, 5.0f, 1.0f};
    for (std::size_t i = 0; i < lights.size(); ++i) EXPECT_EQ(on.records[i * 3 + 1][3], codes[i]) << i;
    const r::ClusterBuild off = r::build_clusters(camera(), lights, false);
    for (std::size_t i = 0; i < lights.size(); ++i) EXPECT_EQ(off.records[i * 3 + 1][3], 1.0f) << i;
}

TEST(Clusters, GlareLampsBrightNearAndInFront) {
    std::vector<r::PointLight> lights = {
        lamp({0.0f, 0.0f, -100.0f}, 5.0f),  // far
        lamp({0.0f, 0.0f, -5.0f}, 5.0f),    // near: best
        lamp({0.0f, 0.0f, 5.0f}, 5.0f),     // behind
        lamp({0.0f, 0.0f, -170.0f}, 5.0f),  // beyond 160 m
        lamp({0.0f, 0.0f, -20.0f}, 5.0f),
    };
    lights[4].intensity = 0.0f;  // dark
    const r::GlareLamps g = r::select_glare_lamps(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), lights);
    EXPECT_EQ(g.count, 2u);
    EXPECT_EQ(g.lights[0], 1u);
    EXPECT_EQ(g.lights[1], 0u);
    EXPECT_EQ(g.lights[2], 0u);
    const std::vector<r::PointLight> many(40, lamp({0.0f, 0.0f, -5.0f}, 5.0f));
    EXPECT_EQ(r::select_glare_lamps(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f), many).count, 16u);
}

TEST(Clusters, GlobalsFollowTheLightList) {
    r::FrameInput f;
    f.planet_radius = 1000.0f;
    const r::LookParams look;
    const r::TempleLighting temple;
    const mirt::app::GfxSettings gfx;
    const r::PrepareScene scene{&look, &temple, nullptr, &gfx, 0.0f, false};
    r::PreparedFrame out;
    r::prepare_globals(f, scene, out);
    EXPECT_EQ(out.globals.cluster[3], 0.0f) << "no lights: the shaders skip the buffers";
    EXPECT_EQ(out.globals.cluster2, (r::GpuVec4{0.5f, 4.6216445f, 90.0f, 0.0f}));
    EXPECT_EQ(out.globals.nat[3], 0.0f);

    f.lights = {lamp({0.0f, 0.0f, -5.0f}, 5.0f)};
    f.wetness = 0.5f;
    r::prepare_globals(f, scene, out);
    EXPECT_EQ(out.globals.cluster[3], 1.0f);
    EXPECT_EQ(out.globals.nat[3], 1.0f) << "one glare lamp while wet";
    f.wetness = 0.0f;
    r::prepare_globals(f, scene, out);
    EXPECT_EQ(out.globals.nat[3], 0.0f) << "dry: no streaks";
}

}  // namespace
