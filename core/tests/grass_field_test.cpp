// Grass chunk grid, streaming field and chunk sampler.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string_view>

#include <glm/geometric.hpp>

#include "core/grass/grass_field.h"

namespace {

using namespace mirt::core::grass;

constexpr double R = 1000.0;

std::set<std::uint64_t> brute_cone(const glm::dvec3& view, double limit, std::uint64_t n) {
    std::set<std::uint64_t> out;
    for (std::uint64_t k = 0; k < 6 * n * n; ++k) {
        if (glm::dot(grass_chunk_centre(k, n), view) >= limit) out.insert(k);
    }
    return out;
}

TEST(GrassField, ChunkCentresFollowFaceLayout) {
    EXPECT_EQ(chunks_per_edge(R), 112u);  // 1570.8 / 14 = 112.2
    EXPECT_EQ(chunks_per_edge(10.0), 8u);
    // n = 2: chunk 0 of face 0 sits at (1, -0.5, -0.5); face 2 row 1 column 0 at (-0.5, 1, 0.5).
    const glm::dvec3 a = grass_chunk_centre(0, 2);
    EXPECT_NEAR(a.x, 1.0 / std::sqrt(1.5), 1e-12);
    EXPECT_NEAR(a.y, -0.5 / std::sqrt(1.5), 1e-12);
    const glm::dvec3 b = grass_chunk_centre(2 * 4 + 2, 2);
    EXPECT_NEAR(b.x, -0.5 / std::sqrt(1.5), 1e-12);
    EXPECT_NEAR(b.y, 1.0 / std::sqrt(1.5), 1e-12);
    EXPECT_NEAR(b.z, 0.5 / std::sqrt(1.5), 1e-12);
}

TEST(GrassField, ConeMatchesBruteForceOnEdgesAndCorners) {
    const std::uint64_t n = 24;
    const glm::dvec3 views[] = {glm::normalize(glm::dvec3(1, 1, 1)), {0, 0, -1},
                                glm::normalize(glm::dvec3(1, 0.999, 0)), glm::normalize(glm::dvec3(-0.3, 0.2, 0.9))};
    for (const glm::dvec3& v : views) {
        for (double limit : {0.999, 0.98, 0.8}) {
            std::set<std::uint64_t> got;
            std::uint64_t prev = 0;
            bool first = true;
            for (const ConeChunk& c : grass_chunks_in_cone(v, limit, n)) {
                EXPECT_TRUE(first || c.index > prev);
                prev = c.index;
                first = false;
                got.insert(c.index);
            }
            EXPECT_EQ(got, brute_cone(v, limit, n)) << limit;
        }
    }
}

TEST(GrassField, RadiiShrinkWithHeightAndSpeed) {
    GrassField g = GrassField::create(R, 1);
    EXPECT_DOUBLE_EQ(g.near_radius, 88.0);
    EXPECT_DOUBLE_EQ(g.detail_radius, 25.2);
    g.set_view(0.0, 0.0, 22.0);
    EXPECT_NEAR(g.near_radius, 88.0, 1e-9);
    g.set_view(40.0, 0.0, 22.0);
    EXPECT_NEAR(g.near_radius, 0.78 * 88.0, 1e-9);
    EXPECT_NEAR(g.detail_radius, 0.45 * 25.2, 1e-9);
    g.set_view(0.0, 1.0, 22.0);
    EXPECT_NEAR(g.near_radius, 0.7 * 88.0, 1e-9);
    // A tiny planet has no detail grass.
    const GrassField tiny = GrassField::create(R, 0);
    EXPECT_DOUBLE_EQ(tiny.detail_radius, 10.08);
    GrassField off = GrassField::create(R, 0);
    off.detail_base = 0.0;
    off.set_view(0.0, 0.0, 22.0);
    EXPECT_EQ(off.detail_radius, 0.0);
    EXPECT_EQ(off.detail_cos, 2.0);
}

// Walks the viewer round a quarter of the planet, across a cube edge, and
// checks every step: the live set is exactly the keep cone, the plan turns the
// previous live set into it, builds come nearest first, and the detail set
// lies within the near cone.
TEST(GrassField, StreamsRoundAMovingViewer) {
    GrassField g = GrassField::create(R, 1);
    const std::uint64_t n = chunks_per_edge(R);
    std::set<std::uint64_t> live;
    std::set<std::uint64_t> live_detail;
    for (int step = 0; step <= 60; ++step) {
        const double a = 0.9 * step / 60.0;
        const glm::dvec3 view = glm::normalize(glm::dvec3(std::cos(a), 0.2, std::sin(a)));
        g.set_view(step % 20 < 10 ? 1.0 : 30.0, 0.0, 22.0);
        const GrassChunkPlan plan = g.plan_chunks(view, n);
        for (std::uint64_t k : plan.drop) EXPECT_EQ(live.erase(k), 1u);
        for (std::uint64_t k : plan.build) EXPECT_TRUE(live.insert(k).second);
        for (std::uint64_t k : plan.detail_drop) EXPECT_EQ(live_detail.erase(k), 1u);
        for (std::uint64_t k : plan.detail_build) EXPECT_TRUE(live_detail.insert(k).second);
        const double limit = std::min(g.near_cos, g.keep_cos);
        ASSERT_EQ(live, brute_cone(view, limit, n)) << step;
        EXPECT_EQ(live, g.loaded);
        EXPECT_EQ(live_detail, g.detail);
        for (std::uint64_t k : live_detail) {
            EXPECT_GE(glm::dot(grass_chunk_centre(k, n), view), std::max(g.near_cos, g.detail_cos));
        }
        for (std::size_t i = 1; i < plan.build.size(); ++i) {
            EXPECT_GE(glm::dot(grass_chunk_centre(plan.build[i - 1], n), view),
                      glm::dot(grass_chunk_centre(plan.build[i], n), view));
        }
        // About 14 m chunks in a 1.4 x (88 m + margin) cone: a couple of hundred.
        EXPECT_GT(live.size(), 50u);
        EXPECT_LT(live.size(), 600u);
    }
}

// At 5 m/s the planning direction leads by 12.5 m, at 60 m/s by 0.4 of the
// field's reach; standing still it is the viewer; the first frame only
// records the position, and a long frame counts as 0.25 s.
TEST(GrassField, LookAheadLeadsAlongTheMotion) {
    struct Case {
        const char* name;
        double speed;  // m/s
        double dt;
        double lead;   // m
    };
    GrassField probe = GrassField::create(R, 1);
    const double reach = 0.4 * (probe.margin * R + probe.near_radius);
    const Case cases[] = {
        {"walking", 5.0, 1.0 / 60.0, 12.5},
        {"flying", 60.0, 1.0 / 60.0, reach},
        {"standing", 0.0, 1.0 / 60.0, 0.0},
        {"slow frames", 5.0, 0.5, 12.5},
    };
    for (const Case& c : cases) {
        GrassField g = GrassField::create(R, 1);
        glm::dvec3 ahead{};
        double a = 0.0;
        for (int i = 0; i < 400; ++i) {
            const glm::dvec3 dir{std::cos(a), 0.0, std::sin(a)};
            ahead = g.look_ahead(dir, c.dt);
            if (i == 0) {
                EXPECT_EQ(ahead, dir) << c.name;
            }
            a += c.speed * std::min(c.dt, 0.25) / R;  // a long frame moves the viewer as far as 0.25 s
        }
        const double behind = a - c.speed * std::min(c.dt, 0.25) / R;  // the last position passed in
        EXPECT_NEAR((std::atan2(ahead.z, ahead.x) - behind) * R, c.lead, 0.01 * c.lead + 1e-9) << c.name;
        EXPECT_NEAR(glm::length(ahead), 1.0, 1e-12);
    }
}

GrassCallbacks flat_callbacks(std::function<bool(const glm::dvec3&)> blocked) {
    GrassCallbacks cb;
    cb.surface = [](const glm::dvec3&) { return R + 2.0; };
    cb.biome = [](const glm::dvec3&) { return std::array<double, 3>{1.0, 0.0, 0.0}; };
    cb.blocked = std::move(blocked);
    cb.accept = [](const glm::dvec3&) { return 1.0; };
    cb.wear = [](const glm::dvec3&) { return 0.0; };
    cb.cover = [](const glm::dvec3&) { return std::array<double, 4>{0.0, 0.0, 0.0, 1.0}; };
    return cb;
}

TEST(GrassField, ChunkTuftsStayInTheirChunkAndAvoidBlockedGround) {
    const std::uint64_t n = chunks_per_edge(R);
    GrassParams p;
    p.radius = R;
    p.density = 18.0;
    p.quality = 1;  // dense: 22.5 tufts per square metre
    const std::uint64_t k = 3 * n * n + 40 * n + 77;
    const glm::dvec3 c = grass_chunk_centre(k, n);
    const GrassChunkTufts open = grass_generate_chunk(k, n, 0, p, flat_callbacks([](const glm::dvec3&) { return false; }));
    const std::size_t total = open.carpet.size() + open.detail.size();
    // On flat open meadow every candidate is kept: a tuft, or now and then a flower.
    const double edge = R * 1.5707963267948966 / static_cast<double>(n);
    EXPECT_EQ(total + open.flowers.size(), static_cast<std::size_t>(std::round(22.5 * edge * edge)));
    EXPECT_GT(open.flowers.size(), 0u);
    EXPECT_LT(open.flowers.size(), total / 50);
    EXPECT_EQ(open.carpet.size(), static_cast<std::size_t>(std::floor(0.7 * static_cast<double>(total))));
    for (const GrassInstance& g : open.carpet) {
        // The nearest chunk centre is this chunk's.
        EXPECT_GT(glm::dot(g.dir, c), std::cos(std::atan(std::sqrt(2.0) / n)));
        EXPECT_DOUBLE_EQ(g.level, R + 2.0);
    }
    // Half the chunk blocked: no tuft on that half.
    const glm::dvec3 east = grass_chunk_centre(k + 1, n) - c;
    auto half = [&](const glm::dvec3& d) { return glm::dot(d - c, east) > 0.0; };
    const GrassChunkTufts cut = grass_generate_chunk(k, n, 0, p, flat_callbacks(half));
    EXPECT_LT(cut.carpet.size(), open.carpet.size() * 0.6);
    for (const GrassInstance& g : cut.carpet) EXPECT_FALSE(half(g.dir));
    // Same chunk and seed, same tufts; another seed differs.
    const GrassChunkTufts again = grass_generate_chunk(k, n, 0, p, flat_callbacks([](const glm::dvec3&) { return false; }));
    ASSERT_EQ(again.carpet.size(), open.carpet.size());
    EXPECT_EQ(again.carpet[5].dir, open.carpet[5].dir);
    const GrassChunkTufts other = grass_generate_chunk(k, n, 7, p, flat_callbacks([](const glm::dvec3&) { return false; }));
    EXPECT_NE(other.carpet[5].dir, open.carpet[5].dir);
    // No density, no tufts and no questions asked.
    p.density = 0.0;
    GrassCallbacks silent;
    const GrassChunkTufts none = grass_generate_chunk(k, n, 0, p, silent);
    EXPECT_TRUE(none.carpet.empty() && none.detail.empty() && none.flowers.empty());
}

// The desert thins the grass out and dries it, snow lies in patches over it,
// and the carpet share is clamped to 0.05..1.
TEST(GrassField, CoverThinsAndTintsTheTufts) {
    const std::uint64_t n = chunks_per_edge(R);
    GrassParams p;
    p.radius = R;
    p.quality = 1;
    const std::uint64_t k = 3 * n * n + 40 * n + 77;
    struct Case {
        const char* name;
        std::array<double, 4> cover;
        double kept_min, kept_max;  // share of the meadow's tufts
    };
    const Case cases[] = {
        {"meadow", {0.0, 0.0, 0.0, 1.0}, 0.98, 1.0},
        {"dry savanna", {0.8, 0.0, 0.0, 1.0}, 0.0, 0.95},
        {"dune", {0.99, 0.0, 0.0, 1.0}, 0.0, 0.0},
        {"deep snow", {0.0, 0.0, 1.0, 1.0}, 0.0, 0.0},
    };
    const GrassChunkTufts meadow = grass_generate_chunk(k, n, 0, p, flat_callbacks([](const glm::dvec3&) { return false; }));
    const double all = static_cast<double>(meadow.carpet.size() + meadow.detail.size());
    for (const Case& c : cases) {
        GrassCallbacks cb = flat_callbacks([](const glm::dvec3&) { return false; });
        cb.cover = [&](const glm::dvec3&) { return c.cover; };
        const GrassChunkTufts t = grass_generate_chunk(k, n, 0, p, cb);
        const double share = static_cast<double>(t.carpet.size() + t.detail.size()) / all;
        EXPECT_GE(share, c.kept_min) << c.name;
        EXPECT_LE(share, c.kept_max) << c.name;
        if (std::string_view(c.name) == "dry savanna") {
            // Dry grass: more red than blue in its colour factors.
            for (const GrassInstance& g : t.carpet) EXPECT_GT(g.colour.x, 1.5 * g.colour.z);
        }
    }
    const glm::dvec3 dry = grass_tint(0.9, 0.0), frosted = grass_tint(0.0, 0.8), plain = grass_tint(0.0, 0.0);
    EXPECT_EQ(plain, glm::dvec3(1.0, 1.0, 1.0));
    EXPECT_NEAR(dry.x, 1.12, 1e-3);
    EXPECT_NEAR(dry.z, 0.5, 1e-3);
    EXPECT_LT(frosted.y, plain.y);
    for (const double share : {0.0, 2.0}) {
        p.carpet_share = share;
        const GrassChunkTufts t = grass_generate_chunk(k, n, 0, p, flat_callbacks([](const glm::dvec3&) { return false; }));
        const std::size_t total = t.carpet.size() + t.detail.size();
        EXPECT_EQ(t.carpet.size(), share > 1.0 ? total : static_cast<std::size_t>(std::floor(0.05 * total)));
    }
}

TEST(GrassField, SteepGroundGrowsNoGrass) {
    const std::uint64_t n = chunks_per_edge(R);
    GrassParams p;
    p.radius = R;
    GrassCallbacks cb = flat_callbacks([](const glm::dvec3&) { return false; });
    // A 1:1 ramp along x.
    cb.surface = [](const glm::dvec3& d) { return R + d.x * R; };
    const std::uint64_t k = 4 * n * n + 20 * n + 20;  // face +z, so x varies across it
    const GrassChunkTufts t = grass_generate_chunk(k, n, 0, p, cb);
    EXPECT_TRUE(t.carpet.empty());
    EXPECT_TRUE(t.detail.empty());
}

}  // namespace
