// Temple prop meshes: grips on climbing walls, keys, and the loot glow; the
// hook crystals, their rings, the hook's chain and the props' lights as the
// run has them.
#include "app/temple/temple_props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/temple/levels/level.h"
#include "core/temple/run.h"

namespace {

namespace ct = mirt::core::temple;
namespace at = mirt::app::temple;

// The grips' centres: the mean of each 24-vertex box.
std::vector<std::array<float, 3>> centres(const mirt::core::MeshData& m) {
    std::vector<std::array<float, 3>> out;
    for (std::size_t b = 0; b + 24 <= m.vertices.size(); b += 24) {
        std::array<float, 3> c{};
        for (std::size_t v = b; v < b + 24; ++v) {
            for (int k = 0; k < 3; ++k) c[k] += m.vertices[v].pos[k] / 24.0f;
        }
        out.push_back(c);
    }
    return out;
}

TEST(TempleProps, GripsRunAlongTheWallFace) {
    ct::TempleLevel l;
    // A wall facing -z: grips on its maximum z face, along x, two rows.
    l.handholds.push_back(ct::Handhold{ct::Box{ct::Vec3{0, 0, 4}, ct::Vec3{2, 1.2, 5}}, ct::Vec3{0, 0, -1}});
    const auto c = centres(at::temple_grips_mesh(l));
    // Row 0 at y 0.35: x 0.3, 0.85, 1.4; row 1 at y 0.85: x 0.57, 1.12, 1.67 (all below 2 - 0.2).
    ASSERT_EQ(c.size(), 6u);
    EXPECT_NEAR(c[0][0], 0.3f, 1e-4f);
    EXPECT_NEAR(c[1][0], 0.85f, 1e-4f);
    EXPECT_NEAR(c[2][0], 1.4f, 1e-4f);
    EXPECT_NEAR(c[3][0], 0.57f, 1e-4f);
    EXPECT_NEAR(c[3][1], 600.85f, 1e-3f);
    EXPECT_NEAR(c[0][2], 5.0f - 78.0f - 0.03f, 1e-4f);

    // Facing +x: on the minimum x face, along z.
    l.handholds = {ct::Handhold{ct::Box{ct::Vec3{3, 0, 0}, ct::Vec3{4, 0.8, 1}}, ct::Vec3{1, 0, 0}}};
    const auto side = centres(at::temple_grips_mesh(l));
    ASSERT_EQ(side.size(), 1u);
    EXPECT_NEAR(side[0][0], 3.03f, 1e-4f);
    EXPECT_NEAR(side[0][2], 0.3f - 78.0f, 1e-4f);

    // Too low for a row.
    l.handholds = {ct::Handhold{ct::Box{ct::Vec3{0, 0, 0}, ct::Vec3{4, 0.45, 1}}, ct::Vec3{0, 0, 1}}};
    EXPECT_TRUE(at::temple_grips_mesh(l).vertices.empty());
}

TEST(TempleProps, BigKeyIsTheSmallOneLarger) {
    const auto small = at::temple_key_mesh(false);
    const auto big = at::temple_key_mesh(true);
    ASSERT_EQ(small.vertices.size(), big.vertices.size());
    for (std::size_t i = 0; i < small.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(big.vertices[i].pos[k], 1.6f * small.vertices[i].pos[k], 1e-5f);
    }
    EXPECT_FALSE(at::mirror_shield_mesh().vertices.empty());
}

TEST(TempleProps, LootGlow) {
    EXPECT_EQ(at::loot_tint(3), (std::array<float, 4>{0.6f, 1.4f, 2.6f, 1.0f}));
    EXPECT_NE(at::loot_tint(3), at::loot_tint(0));
    EXPECT_EQ(at::loot_tint(5), (std::array<float, 4>{2.4f, 0.2f, 0.25f, 1.0f}));
}

// [SECTION] Hook crystals, rings and chain

using Instance = mirt::core::InstanceData;

// Four hook points: 0 plain at (1, 2, 3); 1 on a platform behind a standing
// barricade; 2 blinking, off at clock 0; 3 behind the barricade, fixed. A
// wyvern and one shard.
ct::TempleLevel hook_level() {
    ct::TempleLevel l;
    l.barricades.push_back(ct::Barricade{});
    ct::Platform p;
    p.base = ct::Vec3{0, 3, 6};
    p.half = ct::Vec3{1, 0.25, 1};
    l.platforms.push_back(p);
    ct::HookPoint plain;
    plain.point = ct::Vec3{1, 2, 3};
    ct::HookPoint riding;
    riding.platform = 0;
    riding.barricade = 0;
    ct::HookPoint blink;
    blink.point = ct::Vec3{5, 2, 3};
    blink.cycle = ct::HookCycle{1.0, 1.0, 1.5};
    ct::HookPoint shut;
    shut.point = ct::Vec3{7, 2, 3};
    shut.barricade = 0;
    l.hook_points = {plain, riding, blink, shut};
    ct::Boss wyvern;
    wyvern.data = ct::WyvernArena{};
    l.bosses.push_back(wyvern);
    l.shards = {ct::Vec3{0, 0, 0}};
    return l;
}

glm::vec3 where(const Instance& i) { return {i.m3[0], i.m3[1], i.m3[2]}; }
float column_length(const std::array<float, 4>& c) { return std::hypot(c[0], c[1], c[2]); }
glm::vec3 render(ct::Vec3 p) { return glm::vec3(p) + glm::vec3(0.0f, 600.0f, -78.0f); }

void expect_near(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tolerance) << "component " << k;
}

// The crystal's brightness: its tint over the base glow (0.35, 1.6, 2.6).
float brightness(const Instance& i) { return i.tint[1] / 1.6f; }

TEST(TempleProps, HookCrystalsAndRings) {
    ct::TempleRun run(hook_level());
    const float t = 0.25f;
    struct Case {
        const char* name;
        std::optional<ct::Anchor> aimed;
        float b0;      // brightness of crystal 0
        float scale0;  // its size
        float ring0;
    };
    const Case cases[] = {
        {"nothing aimed", std::nullopt, 0.85f + 0.15f * std::sin(2.0f * t), 1.0f, 1.0f},
        {"boss aimed", ct::Anchor{ct::ANCHOR_BOSS, 0}, 0.85f + 0.15f * std::sin(2.0f * t), 1.0f, 1.0f},
        {"another aimed", ct::Anchor{ct::ANCHOR_HOOK_POINT, 3}, 0.85f + 0.15f * std::sin(2.0f * t), 1.0f, 1.0f},
        {"aimed", ct::Anchor{ct::ANCHOR_HOOK_POINT, 0}, 1.6f, 1.25f, 1.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const at::HookInstances h = at::hook_instances(run, c.aimed, t);
        // The platform's crystal is not drawn while it cannot be used; the
        // blinking one and the shut one are dim at their points.
        ASSERT_EQ(h.crystals.size(), 3u);
        ASSERT_EQ(h.rings.size(), 1u);
        expect_near(where(h.crystals[0]), render(ct::Vec3{1, 2, 3}), 1e-4f);
        EXPECT_NEAR(brightness(h.crystals[0]), c.b0, 1e-5f);
        EXPECT_NEAR(h.crystals[0].tint[2], 2.6f * c.b0, 1e-5f);
        EXPECT_EQ(h.crystals[0].tint[3], 0.0f);
        EXPECT_NEAR(column_length(h.crystals[0].m1), c.scale0, 1e-5f);
        EXPECT_NEAR(h.crystals[0].m0[0], c.scale0 * std::cos(0.8f * t), 1e-5f);  // spinning about y
        expect_near(where(h.rings[0]), render(ct::Vec3{1, 2, 3}), 1e-4f);
        EXPECT_NEAR(h.rings[0].tint[1], 0.8f * 1.6f * c.b0, 1e-5f);
        EXPECT_NEAR(column_length(h.rings[0].m0), c.ring0, 1e-5f);

        expect_near(where(h.crystals[1]), render(ct::Vec3{5, 2, 3}), 1e-4f);
        EXPECT_NEAR(brightness(h.crystals[1]), std::abs(std::sin(20.0f * t)) * 0.1f + 0.25f, 1e-5f);
        expect_near(where(h.crystals[2]), render(ct::Vec3{7, 2, 3}), 1e-4f);
        EXPECT_NEAR(brightness(h.crystals[2]), 0.35f, 1e-6f);
        EXPECT_NEAR(h.crystals[2].m0[0], std::cos(3.0f), 1e-6f);  // turned by its index
    }

    // The barricade burnt and the cycle on: all four glow with a ring each,
    // the platform's one above the platform.
    run.barricade_states[0].state = ct::BARRICADE_GONE;
    run.clock = 0.5;
    const at::HookInstances all = at::hook_instances(run, std::nullopt, t);
    ASSERT_EQ(all.crystals.size(), 4u);
    ASSERT_EQ(all.rings.size(), 4u);
    expect_near(where(all.crystals[1]), render(ct::Vec3{0, 3, 6}), 1e-4f);
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(brightness(all.crystals[j]), 0.85f + 0.15f * std::sin(2.0f * t + static_cast<float>(j)), 1e-5f);
    }
}

TEST(TempleProps, ChainFollowsTheHook) {
    ct::TempleLevel l = hook_level();
    l.hook_points[0].point = ct::Vec3{0, 1.35, 1};  // 1 m ahead of the hand of a player at the origin
    ct::TempleRun run(l);
    const glm::vec3 hand = render(ct::Vec3{0, 1.35, 0});
    auto hooked = [&](ct::Traverse mode, std::uint64_t index, double rope) {
        run.traverse = ct::TraverseMode{};
        run.traverse.mode = mode;
        run.traverse.anchor_kind = ct::ANCHOR_HOOK_POINT;
        run.traverse.anchor_index = index;
        run.traverse.rope = rope;
        return at::chain_instances(run);
    };
    struct Case {
        const char* name;
        ct::Traverse mode;
        std::uint64_t anchor;
        double rope;
        std::size_t links;
        float first_length;
        float last_end;  // where the last link ends along +z
    };
    const Case cases[] = {
        {"free", ct::Traverse::Free, 0, 0.0, 0, 0.0f, 0.0f},
        {"climbing", ct::Traverse::Climbing, 0, 0.0, 0, 0.0f, 0.0f},
        {"hanging", ct::Traverse::HookHanging, 0, 0.0, 3, 0.8f / 3.0f, 1.0f * 2.8f / 3.0f},
        {"pulling", ct::Traverse::HookPulling, 0, 0.0, 3, 0.8f / 3.0f, 1.0f * 2.8f / 3.0f},
        {"pulling, hook gone", ct::Traverse::HookPulling, 3, 0.0, 0, 0.0f, 0.0f},
        {"flying, short rope", ct::Traverse::HookFlying, 0, 0.2, 1, 0.16f, 0.16f},
        {"flying, rope at 0.7 m", ct::Traverse::HookFlying, 0, 0.7, 2, 0.28f, 0.63f},
        {"flying past the hook", ct::Traverse::HookFlying, 0, 100.0, 3, 0.8f / 3.0f, 1.0f * 2.8f / 3.0f},
        {"flying, hook gone", ct::Traverse::HookFlying, 3, 100.0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Instance> links = hooked(c.mode, c.anchor, c.rope);
        ASSERT_EQ(links.size(), c.links);
        if (links.empty()) continue;
        expect_near(where(links[0]), hand, 1e-4f);
        // Each link a thin tube turned from +y onto +z.
        EXPECT_NEAR(links[0].m1[2], c.first_length, 1e-5f);
        EXPECT_NEAR(column_length(links[0].m0), 0.025f, 1e-6f);
        EXPECT_NEAR(column_length(links[0].m2), 0.025f, 1e-6f);
        const Instance& last = links.back();
        EXPECT_NEAR(last.m3[2] + last.m1[2], hand.z + c.last_end, 1e-4f);
        for (const Instance& i : links) EXPECT_EQ(i.tint, (std::array<float, 4>{0.35f, 1.6f, 2.6f, 0.0f}));
    }

    // Closer than one share: one link of 80 % of the distance.
    run.level.hook_points[0].point = ct::Vec3{0, 1.35, 0.3};
    const std::vector<Instance> one = hooked(ct::Traverse::HookHanging, 0, 0.0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].m1[2], 0.24f, 1e-5f);
    // Straight up: no turn; straight down: half a turn about z.
    run.level.hook_points[0].point = ct::Vec3{0, 2.35, 0};
    const std::vector<Instance> up = hooked(ct::Traverse::HookHanging, 0, 0.0);
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[0].m0, (std::array<float, 4>{0.025f, 0.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(up[0].m1[1], 0.8f / 3.0f, 1e-5f);
    run.level.hook_points[0].point = ct::Vec3{0, 0.35, 0};
    const std::vector<Instance> down = hooked(ct::Traverse::HookHanging, 0, 0.0);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_NEAR(down[0].m0[0], -0.025f, 1e-6f);
    EXPECT_NEAR(down[0].m1[1], -0.8f / 3.0f, 1e-5f);
    // The hand at the hook: one degenerate link at the origin.
    run.level.hook_points[0].point = ct::Vec3{0, 1.35, 0};
    const std::vector<Instance> none = hooked(ct::Traverse::HookHanging, 0, 0.0);
    ASSERT_EQ(none.size(), 1u);
    Instance degenerate;
    degenerate.m3 = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(none[0].m0, degenerate.m0);
    EXPECT_EQ(none[0].m1, degenerate.m1);
    EXPECT_EQ(none[0].m2, degenerate.m2);
    EXPECT_EQ(none[0].m3, degenerate.m3);
}

TEST(TempleProps, PropLights) {
    ct::TempleRun run(hook_level());
    run.barricade_states[0].state = ct::BARRICADE_GONE;  // 0, 1 and 3 usable, 2 blinking off
    run.bosses[0].state = 9;                             // the wyvern offers its hook point
    std::get<ct::WyvernPart>(run.bosses[0].part).pos = ct::Vec3{2, 0, 8};
    const auto lights = at::temple_prop_lights(run, 0.0f, ct::Anchor{ct::ANCHOR_HOOK_POINT, 3});
    struct Expect {
        glm::vec3 at;
        float range, intensity;
    };
    const Expect expected[] = {
        {render(ct::Vec3{1, 2, 3}), 7.0f, 2.2f},   {render(ct::Vec3{0, 3, 6}), 7.0f, 2.2f},
        {render(ct::Vec3{7, 2, 3}), 7.0f, 3.6f},   {render(ct::Vec3{0, 0.8, 0}), 4.0f, 1.6f * 0.8f},
        {render(ct::Vec3{2, 0.9, 8}), 12.0f, 5.0f},
    };
    ASSERT_EQ(lights.size(), std::size(expected));
    for (std::size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        expect_near(lights[i].position, expected[i].at, 1e-4f);
        EXPECT_EQ(lights[i].range, expected[i].range);
        EXPECT_NEAR(lights[i].intensity, expected[i].intensity, 1e-6f);
        EXPECT_EQ(lights[i].kind, 0u);
        EXPECT_FALSE(lights[i].casts_shadow);
    }
    EXPECT_EQ(lights[4].colour, glm::vec3(0.25f, 0.75f, 1.0f));
}

}  // namespace
