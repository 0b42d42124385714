// Temple fixture, platform, gate and robot meshes: their reach and parts, and
// the robot's pose by state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "core/temple/fixture_meshes.h"
#include "core/temple/gate_meshes.h"
#include "core/temple/platform_meshes.h"
#include "core/temple/robot_parts.h"

namespace {

using namespace mirt::core::temple;
using mirt::core::MeshData;

struct Bounds {
    glm::vec3 lo{std::numeric_limits<float>::max()};
    glm::vec3 hi{-std::numeric_limits<float>::max()};
};

Bounds bounds(const MeshData& m, std::size_t first = 0, std::size_t count = std::numeric_limits<std::size_t>::max()) {
    Bounds b;
    const std::size_t end = std::min(m.vertices.size(), count == std::numeric_limits<std::size_t>::max()
                                                            ? m.vertices.size()
                                                            : first + count);
    for (std::size_t i = first; i < end; ++i) {
        const auto& p = m.vertices[i].pos;
        b.lo = glm::min(b.lo, glm::vec3(p[0], p[1], p[2]));
        b.hi = glm::max(b.hi, glm::vec3(p[0], p[1], p[2]));
    }
    return b;
}

constexpr std::size_t BOX = 24;  // vertices of one box

TEST(TemplePlatform, TiersAndGlowingParts) {
    EXPECT_EQ(platform_surface(0), TempleSurface::Platform);
    EXPECT_EQ(platform_surface(1), TempleSurface::Ice);
    const Vec3 half{2, 0.25, 1.5};
    const MasonryMesh body = platform_body_mesh(half, STYLE_SAND, TempleSurface::Platform);
    ASSERT_EQ(body.edges.size(), body.mesh.vertices.size());
    const Bounds all = bounds(body.mesh, 0, body.mesh.vertices.size());
    EXPECT_FLOAT_EQ(all.hi.y, 0.25f);
    EXPECT_NEAR(all.lo.y, -1.16f, 1e-5f);  // the tiers end 0.9 m (and 1 cm) below the slab
    // The lowest tier: 0.42 of the slab, from -1.16 to -0.88.
    float lowest_hx = 0.0f;
    for (const auto& v : body.mesh.vertices) {
        if (v.pos[1] < -0.9f) lowest_hx = std::max(lowest_hx, v.pos[0]);
    }
    EXPECT_NEAR(lowest_hx, 0.84f, 1e-5f);

    const MeshData energy = platform_energy_mesh(half);
    const Bounds plate = bounds(energy, 0, BOX);
    EXPECT_NEAR(plate.hi.x, 1.73f, 1e-5f);
    EXPECT_NEAR(plate.lo.y, -0.25f - 0.035f - 0.022f, 1e-6f);
    // The first rune on the +z side: its bar 4 mm proud at x = -1, its cross bar offset toward +x.
    const Bounds bar = bounds(energy, BOX, BOX);
    EXPECT_NEAR(0.5f * (bar.lo.x + bar.hi.x), -1.0f, 1e-6f);
    EXPECT_NEAR(0.5f * (bar.lo.z + bar.hi.z), 1.504f, 1e-6f);
    const Bounds cross = bounds(energy, 2 * BOX, BOX);
    EXPECT_NEAR(0.5f * (cross.lo.x + cross.hi.x), -0.97f, 1e-6f);
    EXPECT_NEAR(0.5f * (cross.lo.y + cross.hi.y), -0.03f, 1e-6f);
    // 1 plate, 24 rune boxes, then the crystal with its equator at -1.70.
    const std::size_t crystal = (1 + 24) * BOX;
    const Bounds c = bounds(energy, crystal, energy.vertices.size() - crystal);
    EXPECT_NEAR(0.5f * (c.lo.y + c.hi.y), -1.70f, 1e-5f);
    EXPECT_NEAR(c.hi.y - c.lo.y, 0.8f, 1e-5f);
}

TEST(TempleGate, GrateBars) {
    const MeshData m = grate_mesh({1.5f, 0.25f, 1.0f});
    ASSERT_EQ(m.vertices.size(), 16 * BOX);
    const Bounds first_bar = bounds(m, 0, BOX);
    const Bounds last_bar = bounds(m, 14 * BOX, BOX);
    EXPECT_NEAR(0.5f * (first_bar.lo.x + first_bar.hi.x), -1.45f, 1e-6f);
    EXPECT_NEAR(0.5f * (last_bar.lo.x + last_bar.hi.x), 1.45f, 1e-6f);
    EXPECT_NEAR(first_bar.hi.y - first_bar.lo.y, 0.16f, 1e-6f);  // whatever the box's height
    const Bounds first_cross = bounds(m, BOX, BOX);
    EXPECT_NEAR(0.5f * (first_cross.lo.z + first_cross.hi.z), -0.95f, 1e-6f);
    EXPECT_NEAR(0.5f * (first_cross.lo.y + first_cross.hi.y), 0.02f, 1e-6f);
}

TEST(TempleGate, WoodenGateRingsAndDrums) {
    const MeshData m = wooden_gate_mesh({1.5f, 2.0f, 0.2f});
    const std::size_t ring = 24 * 4, drum = 2 * 16;
    ASSERT_EQ(m.vertices.size(), BOX + 2 * (ring + drum));
    const Bounds back_ring = bounds(m, BOX, ring);
    EXPECT_NEAR(0.5f * (back_ring.lo.z + back_ring.hi.z), -0.22f, 1e-6f);
    EXPECT_NEAR(back_ring.hi.x, 0.77f, 1e-5f);  // standing in the xy plane
    EXPECT_NEAR(0.5f * (back_ring.lo.y + back_ring.hi.y), 0.3f, 1e-5f);
    const Bounds back_drum = bounds(m, BOX + ring, drum);
    EXPECT_NEAR(back_drum.lo.z, -0.22f, 1e-6f);
    EXPECT_NEAR(back_drum.hi.z, -0.17f, 1e-6f);
    const Bounds front_drum = bounds(m, BOX + 2 * ring + drum, drum);
    EXPECT_NEAR(front_drum.lo.z, 0.22f, 1e-6f);
    EXPECT_NEAR(front_drum.hi.z, 0.27f, 1e-6f);
}

TEST(TempleGate, LockDoors) {
    const glm::vec3 h{1.0f, 1.5f, 0.2f};
    const MeshData small = lock_door_mesh(h, false);
    const MeshData big = lock_door_mesh(h, true);
    ASSERT_EQ(small.vertices.size(), BOX + 2 * 5 * BOX);  // no ring
    ASSERT_EQ(big.vertices.size(), BOX + 2 * (5 * BOX + 24 * 4));
    const Bounds plate = bounds(big, BOX + 3 * BOX, BOX);
    EXPECT_NEAR(plate.hi.x - plate.lo.x, 0.9f, 1e-6f);
    EXPECT_NEAR(plate.hi.y - plate.lo.y, 1.0f, 1e-6f);
    EXPECT_NEAR(0.5f * (plate.lo.y + plate.hi.y), -0.15f, 1e-6f);
    const Bounds ring = bounds(big, BOX + 5 * BOX, 24 * 4);
    EXPECT_NEAR(ring.hi.x, 0.61f, 1e-5f);
    EXPECT_NEAR(0.5f * (ring.lo.y + ring.hi.y), 0.525f, 1e-5f);
    EXPECT_NE(small.vertices[0].color, big.vertices[0].color);  // the big lock's darker body
}

TEST(TempleFixtures, Reach) {
    struct Case {
        const char* name;
        MeshData mesh;
        float lo_y, hi_y;
    };
    const Case cases[] = {
        {"standing torch", standing_torch_mesh(), 0.0f, 1.8f},
        {"wall torch", wall_torch_mesh(), 2.19f, 2.61f},
        {"hilt", saber_hilt_mesh(), -0.241f, 0.13451f + 0.017f},  // the quillon tips stand highest
        {"blade", saber_blade_mesh(), 0.0f, 1.3f},
        {"robot", robot_body_mesh(), 0.76f, 2.27f},
        {"robot leg", robot_leg_mesh(), -0.87f, 0.0f},
        {"robot arm", robot_arm_mesh(), -1.0f, 0.0f},
        {"stick", temple_stick_mesh(), -0.23f, 1.056f},
        {"portal light", portal_light_mesh(), 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        const Bounds b = bounds(c.mesh);
        EXPECT_NEAR(b.lo.y, c.lo_y, 1e-4f) << c.name;
        EXPECT_NEAR(b.hi.y, c.hi_y, 1e-4f) << c.name;
    }
    // The wall torch's cup stands 0.45 m out along +z; the hilt's quillon tips 0.147 m off its axis.
    EXPECT_NEAR(bounds(wall_torch_mesh()).hi.z, 0.45f + 0.15f, 1e-5f);
    EXPECT_NEAR(bounds(saber_hilt_mesh()).hi.x, 0.14744f + 0.017f, 1e-4f);
    // The pot's body, flattened to 0.95, from 0.018 to 0.702.
    const Bounds body = bounds(pot_mesh(), 0, 25 * 17);
    EXPECT_NEAR(body.lo.y, 0.018f, 1e-5f);
    EXPECT_NEAR(body.hi.y, 0.702f, 1e-5f);
    // The heart's lobes and point.
    const MeshData heart = heart_mesh();
    const Bounds lobes = bounds(heart, 0, 2 * 21 * 15);
    EXPECT_NEAR(lobes.lo.x, -0.205f, 1e-5f);
    EXPECT_NEAR(lobes.lo.y, -0.05f, 1e-5f);
    EXPECT_NEAR(lobes.hi.y, 0.19f, 1e-5f);
    EXPECT_NEAR(bounds(heart, 2 * 21 * 15).lo.y, -0.26f, 1e-5f);
}

TEST(TempleFixtures, WebThreads) {
    // A 4 x 2 m web: R = 1.05; threads along the axes 1.05 long, the others 1.05 / cos 30.
    const MeshData web = web_mesh(2.0f, 1.0f);
    ASSERT_EQ(web.vertices.size(), (12u + 5u * 12u) * 8u);
    const auto reach = [&](std::size_t thread) {
        const Bounds b = bounds(web, 8 * thread, 8);
        const glm::vec3 far = glm::abs(b.lo) + glm::abs(b.hi);  // the thread's centre lies at 0
        return std::max(far.x, far.z);
    };
    EXPECT_NEAR(reach(0), 1.05f, 1e-4f);
    EXPECT_NEAR(reach(3), 1.05f, 1e-4f);
    const Bounds diagonal = bounds(web, 8 * 1, 8);
    EXPECT_NEAR(glm::length(glm::vec2(diagonal.hi.x, diagonal.hi.z)), 1.2124f, 0.02f);
    // The innermost ring hangs 4 cm down, the outermost not at all.
    EXPECT_NEAR(bounds(web, 8 * 12, 8).lo.y, -0.04f - 0.012f, 1e-3f);
    EXPECT_NEAR(bounds(web, 8 * (12 + 48), 8 * 12).lo.y, -0.012f, 1e-3f);
}

TEST(TempleFixtures, ShaftBeamFades) {
    const MeshData beam = shaft_beam_mesh({1.0f, 2.0f, 1.0f});
    for (const auto& v : beam.vertices) {
        const float f = v.pos[1] > 0.0f ? 1.0f : 0.35f;
        EXPECT_NEAR(v.color[0], f, 1e-6f);
        EXPECT_NEAR(v.color[1], 0.86f * f, 1e-6f);
    }
    EXPECT_NEAR(bounds(beam).hi.x, 0.92f, 1e-6f);
    EXPECT_NEAR(bounds(shaft_spot_mesh({1.0f, 2.0f, 1.0f})).hi.x, 1.15f, 1e-6f);
}

glm::vec3 origin(const glm::mat4& m) { return glm::vec3(m[3]); }

TEST(TempleRobots, PoseByState) {
    Creature robot;
    robot.facing = Vec3{0.0, 0.0, 1.0};
    const glm::vec3 at(10.0f, 600.0f, -70.0f);

    // Down: slid 0.4 m toward its -z and tipped 1.45 rad.
    robot.state = 8;
    RobotPose down = robot_pose(robot, at, 0.0f);
    const glm::vec3 up(down.parts[ROBOT_BODY][1]);
    EXPECT_NEAR(std::acos(up.y), 1.45f, 1e-5f);
    EXPECT_LT(up.z, 0.0f);
    const glm::vec3 pivot = at + glm::vec3(0.0f, -0.2f + 0.85f, -0.4f);
    EXPECT_NEAR(glm::length(glm::vec3(down.parts[ROBOT_BODY] * glm::vec4(0.0f, 0.85f, 0.0f, 1.0f)) - pivot), 0.0f,
                1e-4f);
    EXPECT_EQ(down.parts[ROBOT_EYE], down.parts[ROBOT_BODY]);

    // Winding up, fully at 0.65 s: the steady warning eye whatever the blink.
    robot.state = 3;
    robot.state_timer = 0.65;
    for (const float t : {0.0f, 0.2f, 0.3f}) {
        EXPECT_EQ(robot_pose(robot, at, t).eye_tint, (std::array<float, 4>{2.8f, 0.15f, 0.08f, 1.0f}));
    }
    // Half wound: warning only while the blink flag is on (sin 18t > -0.3).
    robot.state_timer = 0.325;
    EXPECT_FLOAT_EQ(robot_pose(robot, at, 0.0f).eye_tint[0], 2.8f);
    EXPECT_FLOAT_EQ(robot_pose(robot, at, 0.25f).eye_tint[0], 0.02f + 0.15f);

    // Dormant: crouched 0.32, legs folded, eye dark; a hit flashes the parts.
    robot.state = 0;
    robot.hit_flash = 0.18;
    const RobotPose dormant = robot_pose(robot, at, 0.0f);
    EXPECT_NEAR(origin(dormant.parts[ROBOT_LEG_LEFT]).y, at.y - 0.6f * 0.32f + 0.86f, 1e-4f);
    EXPECT_EQ(dormant.part_tint, (std::array<float, 4>{2.6f, 2.2f, 2.2f, 1.0f}));
    EXPECT_EQ(dormant.eye_tint, (std::array<float, 4>{0.02f, 0.02f, 0.03f, 1.0f}));

    // Facing +x turns its own +z onto +x: the right arm's shoulder lies toward -z.
    robot.state = 2;
    robot.facing = Vec3{1.0, 0.0, 0.0};
    const RobotPose walking = robot_pose(robot, at, 0.0f);
    EXPECT_NEAR(origin(walking.parts[ROBOT_ARM_RIGHT]).z, at.z - 0.52f * std::cos(0.06f), 1e-3f);
}

}  // namespace
