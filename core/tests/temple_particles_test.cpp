// Temple shards and dust motes: spawning, the cap, bouncing, fading and the mote looks.
#include <gtest/gtest.h>

#include <cmath>

#include "core/temple/particles.h"

namespace {

using namespace mirt::core::temple;

TEST(TempleShards, SpawnCapAndRandomState) {
    std::vector<ShardParticle> shards;
    std::uint32_t rng = SHARD_SEED;
    shatter_burst(shards, rng, Vec3{1, 2, 3}, false);
    ASSERT_EQ(shards.size(), 34u);
    EXPECT_EQ(shards[0].position, glm::vec3(1.0f, 603.2f, -75.0f));
    EXPECT_EQ(shards[20].colour, (mirt::core::Rgb{3.0f, 1.6f, 0.3f}));  // the bright chips
    for (const ShardParticle& s : shards) {
        EXPECT_GE(s.life, 0.7f);
        EXPECT_LE(s.life, 1.5f);
        EXPECT_GT(s.velocity.y, 0.0f);
    }
    // A full list takes nothing, but the random state still moves on.
    std::vector<ShardParticle> full(MAX_SHARDS);
    std::uint32_t a = SHARD_SEED, b = SHARD_SEED;
    spawn_shards(full, a, glm::vec3(0.0f), {5, {1, 1, 1}, 1.0f, 0.1f});
    EXPECT_EQ(full.size(), MAX_SHARDS);
    std::vector<ShardParticle> room;
    spawn_shards(room, b, glm::vec3(0.0f), {5, {1, 1, 1}, 1.0f, 0.1f});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, SHARD_SEED);
    // The same start gives the same burst.
    std::vector<ShardParticle> again;
    std::uint32_t c = SHARD_SEED;
    shatter_burst(again, c, Vec3{1, 2, 3}, false);
    EXPECT_EQ(again[7].velocity, shards[7].velocity);
}

TEST(TempleShards, BounceFadeAndRemoval) {
    ShardParticle s;
    s.position = glm::vec3(0.0f, 600.05f, -78.0f);
    s.velocity = glm::vec3(1.0f, -2.0f, 0.0f);
    s.spin = glm::vec3(4.0f);
    s.size = 0.2f;
    s.colour = {1, 1, 1};
    s.life = 1.0f;
    ShardParticle lost = s;
    lost.position.x = 50.0f;  // over no floor
    std::vector<ShardParticle> shards = {s, lost};
    const std::vector<Box> floors = {Box{Vec3{-1, -1, -1}, Vec3{1, 0, 1}}, Box{Vec3{-1, -3, -1}, Vec3{1, 2, 1}}};
    // The higher box's top lies above the shard's reach (0.3 m above it): the floor is at 0.
    const auto drawn = step_shards(shards, floors, 0.1f);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(shards[0].position.y, 600.1f);  // set onto the floor plus half its size
    EXPECT_NEAR(shards[0].velocity.y, 0.3f * 3.4f, 1e-5f);
    EXPECT_FLOAT_EQ(shards[0].velocity.x, 0.6f);
    EXPECT_EQ(shards[0].spin, glm::vec3(2.0f));
    EXPECT_LT(shards[1].position.y, 600.0f);  // falls on
    // Scale: size x sqrt(1 - age / life).
    EXPECT_NEAR(std::hypot(drawn[0].m0[0], drawn[0].m0[1], drawn[0].m0[2]), 0.2f * std::sqrt(0.9f), 1e-5f);
    // At its life a shard is drawn once at scale 0, then removed.
    shards[1].age = 0.95f;
    const auto last = step_shards(shards, floors, 0.05f);
    EXPECT_NEAR(last[1].m0[0], 0.0f, 1e-6f);
    EXPECT_EQ(shards.size(), 1u);
}

TEST(TempleMotes, Looks) {
    const glm::vec3 eye(0.0f, 601.5f, -70.0f);
    const std::vector<std::array<float, 6>> none;
    const auto dust = dust_motes(eye, 3.0f, false, false, none);
    ASSERT_FALSE(dust.empty());
    EXPECT_LE(dust.size(), 260u);
    for (const auto& m : dust) {
        const glm::vec3 p(m.m3[0], m.m3[1], m.m3[2]);
        EXPECT_GE(glm::distance(p, eye), 1.2f);
        EXPECT_LE(std::abs(p.x - eye.x), 9.0f);
        EXPECT_FLOAT_EQ(m.tint[0], 1.6f);
    }
    // Fast motes win over snow.
    EXPECT_FLOAT_EQ(dust_motes(eye, 3.0f, true, true, none)[0].tint[1], 1.3f);
    EXPECT_FLOAT_EQ(dust_motes(eye, 3.0f, true, false, none)[0].tint[2], 2.0f);
    // A near shaft adds seventy rising motes; one far above adds none and lights nothing.
    const std::vector<std::array<float, 6>> near = {{-2, 590, -72, 2, 620, -68}};
    const auto lit = dust_motes(eye, 3.0f, false, false, near);
    EXPECT_EQ(lit.size(), dust.size() + 70u);
    EXPECT_FLOAT_EQ(lit.back().tint[0], 3.2f);
    const std::vector<std::array<float, 6>> high = {{-2, 611, -72, 2, 630, -68}};
    EXPECT_EQ(dust_motes(eye, 3.0f, false, false, high).size(), dust.size());
}

}  // namespace
