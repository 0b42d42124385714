// Belt damage: hit points, breaking into fragments and debris, the fragment
// cap, impulses, drift and spin nudges.
#include "core/gordel/gordel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
using namespace mirt::core;
using namespace mirt::core::gordel;

constexpr std::uint32_t BASE = 11000000;  // field 0

// A belt of field 0 with one generated rock of the given kind, radius and mass.
Gordel belt_with(std::uint8_t kind, double radius, double mass, const dvec3& pos = dvec3(0.0)) {
    Gordel g = Gordel::empty(0);
    Rots r;
    r.pos = pos;
    r.straal = radius;
    r.mass = mass;
    r.kind = kind;
    r.uid = BASE;
    g.rocks.push_back(r);
    g.grid.insert(0, pos);
    g.live_count = 1;
    return g;
}

double total_mass(const Gordel& g, const BreakResult& b) {
    double m = 0.0;
    for (std::uint32_t s : b.fragments) m += g.rock(s).mass;
    for (const DebrisPiece& d : b.debris) m += d.mass;
    return m;
}

TEST(GordelSchade, HitPointsAndBreaking) {
    Gordel g = belt_with(STONE, 5.0, 1000.0);
    EXPECT_DOUBLE_EQ(g.rock_health(0).second, 220.0);
    const DamageOutcome first = g.damage_rock(0, 100.0, dvec3(0.0), 1);
    EXPECT_EQ(first.kind, DamageOutcome::Kind::Damaged);
    EXPECT_DOUBLE_EQ(first.fraction, 120.0 / 220.0);
    // Negative and non-finite amounts count as nothing.
    EXPECT_EQ(g.damage_rock(0, -50.0, dvec3(0.0), 2).fraction, 120.0 / 220.0);
    EXPECT_EQ(g.damage_rock(0, std::numeric_limits<double>::quiet_NaN(), dvec3(0.0), 3).fraction, 120.0 / 220.0);
    const DamageOutcome second = g.damage_rock(0, 150.0, dvec3(0.0), 4);
    ASSERT_EQ(second.kind, DamageOutcome::Kind::Broken);
    EXPECT_EQ(second.broken.kind, STONE);
    EXPECT_EQ(second.broken.radius, 5.0);
    EXPECT_TRUE(g.rock(0).removed);
    EXPECT_FALSE(g.damage.contains(0));
    // A removed rock ignores further hits and is not pushed.
    EXPECT_EQ(g.damage_rock(0, 10.0, {5.0, 0.0, 0.0}, 5).kind, DamageOutcome::Kind::Ignored);
    EXPECT_FALSE(g.drift.contains(0));
    EXPECT_EQ(g.damage_rock(77, 10.0, dvec3(0.0), 5).kind, DamageOutcome::Kind::Ignored);
    // Breaking a removed rock gives the empty result.
    EXPECT_EQ(g.break_rock(0, dvec3(0.0), 9).kind, 255);
}

TEST(GordelSchade, HitPointsByKindAndTinyRocks) {
    const struct {
        std::uint8_t kind;
        double mass, max;
    } cases[] = {{STONE, 0.2, 22.0}, {ORE, 0.2, 35.2}, {ICE, 0.5, 11.0}, {ORE, 8000.0, 1.6 * 20.0 * 22.0}};
    for (const auto& c : cases) {
        const Gordel g = belt_with(c.kind, 1.0, c.mass);
        EXPECT_DOUBLE_EQ(g.rock_health(0).second, c.max) << int(c.kind) << " " << c.mass;
    }
}

TEST(GordelSchade, BreakSplitsTheMassIntoFragmentsAndDebris) {
    // Over many seeds: two to four pieces of 0.45..0.72 of the radius, whose
    // volumes take 0.9 of the rock's share by share, less what the clamp cuts.
    int exact = 0;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        const double radius = 30.0;
        Gordel g = belt_with(ORE, radius, rock_mass(radius, ORE));
        const BreakResult b = g.break_rock(0, {100.0, 0.0, 0.0}, seed);
        const std::size_t pieces = b.fragments.size() + b.debris.size() / 3;
        EXPECT_GE(pieces, 2u);
        EXPECT_LE(pieces, 4u);
        EXPECT_TRUE(b.debris.empty());  // 0.45 x 30 is well above 2
        for (std::uint32_t s : b.fragments) {
            const Rots& f = g.rock(s);
            EXPECT_GE(f.straal, 0.45 * radius - 1e-9);
            EXPECT_LE(f.straal, 0.72 * radius + 1e-9);
            EXPECT_EQ(f.kind, ORE);
            EXPECT_DOUBLE_EQ(f.mass, rock_mass(f.straal, ORE));
            EXPECT_GE(f.uid, BASE + 500000);
            EXPECT_EQ(g.find_rock(f.uid), std::optional<std::uint32_t>(s));
        }
        const double m = total_mass(g, b);
        const double whole = rock_mass(radius, ORE);
        EXPECT_LE(m, 0.9 * whole * (1.0 + 1e-12));
        if (std::abs(m - 0.9 * whole) < 1e-9 * whole) ++exact;
        EXPECT_EQ(g.live_count, b.fragments.size());
    }
    EXPECT_GT(exact, 20);  // most breaks hit no clamp and keep exactly 0.9
}

TEST(GordelSchade, SmallRocksBreakIntoDebrisOnly) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        Gordel g = belt_with(ICE, 2.5, rock_mass(2.5, ICE), {10.0, 20.0, 30.0});
        const BreakResult b = g.break_rock(0, dvec3(0.0), seed);
        EXPECT_TRUE(b.fragments.empty());
        EXPECT_GE(b.debris.size(), 6u);
        EXPECT_LE(b.debris.size(), 12u);
        EXPECT_EQ(b.debris.size() % 3, 0u);
        EXPECT_EQ(g.rocks.size(), 1u);
        EXPECT_LE(total_mass(g, b), 0.9 * rock_mass(2.5, ICE) * (1.0 + 1e-12));
        for (const DebrisPiece& d : b.debris) {
            EXPECT_EQ(d.kind, ICE);
            EXPECT_LT(vec::length(d.position - dvec3(10.0, 20.0, 30.0)), 2.5 * 2.0);
        }
    }
}

TEST(GordelSchade, BreaksAreReproducible) {
    Gordel a = belt_with(STONE, 25.0, rock_mass(25.0, STONE));
    Gordel b = a;
    const BreakResult ra = a.break_rock(0, {3.0, 1.0, 0.0}, 42);
    const BreakResult rb = b.break_rock(0, {3.0, 1.0, 0.0}, 42);
    ASSERT_EQ(ra.fragments, rb.fragments);
    for (std::uint32_t s : ra.fragments) {
        EXPECT_EQ(a.rock(s).uid, b.rock(s).uid);
        EXPECT_EQ(a.rock(s).pos, b.rock(s).pos);
        EXPECT_EQ(a.rock(s).orientation, b.rock(s).orientation);
        EXPECT_EQ(a.drift_velocity(s), b.drift_velocity(s));
    }
    // Another seed breaks it differently.
    Gordel c = belt_with(STONE, 25.0, rock_mass(25.0, STONE));
    const BreakResult rc = c.break_rock(0, {3.0, 1.0, 0.0}, 43);
    EXPECT_NE(c.rock(rc.fragments[0]).pos, a.rock(ra.fragments[0]).pos);
}

TEST(GordelSchade, SpawnRockByUid) {
    Gordel g = Gordel::empty(0);
    const std::uint32_t s = g.spawn_rock(BASE + 500007, ORE, {1.0, 2.0, 3.0}, {1.0, 0.0, 0.0}, 70.0, 13);
    EXPECT_EQ(g.rock(s).vorm, 5);  // 13 & 7
    EXPECT_EQ(g.max_radius, 70.0);  // raised above the field's 40
    EXPECT_EQ(g.drift_velocity(s), dvec3(1.0, 0.0, 0.0));
    // The same uid again only moves it.
    EXPECT_EQ(g.spawn_rock(BASE + 500007, STONE, {5.0, 5.0, 5.0}, dvec3(0.0), 1.0, 0), s);
    EXPECT_EQ(g.rocks.size(), 1u);
    EXPECT_EQ(g.rock(s).pos, dvec3(5.0, 5.0, 5.0));
    EXPECT_EQ(g.rock(s).kind, ORE);
    // The uid alone decides the look: the same on any belt.
    Gordel other = Gordel::empty(0);
    other.spawn_rock(7, STONE, dvec3(0.0), dvec3(0.0), 9.0, 0);
    const std::uint32_t t = other.spawn_rock(BASE + 500007, ORE, {1.0, 2.0, 3.0}, dvec3(0.0), 70.0, 13);
    EXPECT_EQ(other.rock(t).orientation, g.rock(s).orientation);
    EXPECT_EQ(other.rock(t).spin_axis, g.rock(s).spin_axis);
    EXPECT_EQ(other.rock(t).spin_rate, g.rock(s).spin_rate);
    EXPECT_LE(g.rock(s).spin_rate, 1.2);
}

TEST(GordelSchade, FragmentCapCullsTheSmallestOlderOnes) {
    // 120 live fragments; breaking the big one into four rocks must remove
    // the three smallest older fragments and none of the four new ones.
    // Radii are compared rounded to whole numbers (halves away from zero),
    // ties by the smaller uid.
    const auto radius_of = [](std::uint32_t i) {
        switch (i) {
        case 5: return 4.6;   // 5
        case 10: return 3.4;  // 3
        case 20: return 3.5;  // 4
        case 50: return 4.4;  // 4
        case 80: return 2.6;  // 3
        default: return 10.0;
        }
    };
    const auto make = [&] {
        Gordel g = Gordel::empty(0);
        for (std::uint32_t i = 0; i < 119; ++i) {
            g.spawn_rock(BASE + 500000 + i, STONE, {i * 100.0, 0.0, 0.0}, dvec3(0.0), radius_of(i), 0);
        }
        g.spawn_rock(BASE + 600000, STONE, {0.0, 5000.0, 0.0}, dvec3(0.0), 40.0, 0);
        return g;
    };
    std::uint64_t seed = 0;
    for (;; ++seed) {
        Gordel probe = make();
        if (probe.break_rock(119, dvec3(0.0), seed).fragments.size() == 4) break;
        ASSERT_LT(seed, 100u);
    }
    Gordel g = make();
    EXPECT_EQ(g.live_count, 120u);
    const BreakResult b = g.break_rock(119, dvec3(0.0), seed);
    ASSERT_EQ(b.fragments.size(), 4u);
    EXPECT_EQ(g.live_count, 120u);
    for (std::uint32_t s : b.fragments) {
        EXPECT_FALSE(g.rock(s).removed);
        EXPECT_GT(g.rock(s).uid, BASE + 600000);  // above the largest id so far
    }
    ASSERT_EQ(b.culled.size(), 3u);
    EXPECT_EQ(b.culled[0], g.rock(10).pos);
    EXPECT_EQ(b.culled[1], g.rock(80).pos);
    EXPECT_EQ(b.culled[2], g.rock(20).pos);
    EXPECT_FALSE(g.rock(50).removed);
    EXPECT_FALSE(g.rock(5).removed);
    // Culled fragments keep their ids: a new id never repeats one.
    EXPECT_EQ(g.find_rock(BASE + 500010), std::optional<std::uint32_t>(10));
}

TEST(GordelSchade, FragmentIdsNeverLeaveTheFieldRange) {
    Gordel g = belt_with(STONE, 30.0, rock_mass(30.0, STONE));
    g.spawn_rock(BASE + 999999, STONE, {0.0, 900.0, 0.0}, dvec3(0.0), 3.0, 0);
    const BreakResult b = g.break_rock(0, dvec3(0.0), 5);
    EXPECT_TRUE(b.fragments.empty());
    EXPECT_GE(b.debris.size(), 6u);
    EXPECT_LE(total_mass(g, b), 0.9 * rock_mass(30.0, STONE) * (1.0 + 1e-12));
}

TEST(GordelSchade, PushAndDrift) {
    Gordel g = belt_with(STONE, 1.0, 1.0);
    g.push(0, {1000.0, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(g.drift_velocity(0).x, 60.0);
    g.push(0, {std::numeric_limits<double>::infinity(), 0.0, 0.0});
    EXPECT_DOUBLE_EQ(g.drift_velocity(0).x, 60.0);

    // dt is clamped to 0.1; the speed decays by exp(-0.12 dt).
    EXPECT_TRUE(g.step_drift(0.5));
    EXPECT_NEAR(g.rock(0).pos.x, 6.0, 1e-12);
    EXPECT_NEAR(g.drift_velocity(0).x, 60.0 * std::exp(-0.012), 1e-12);
    EXPECT_EQ(g.nearest_rock({6.0, 0.0, 0.0}, 0.0), std::optional<std::uint32_t>(0));
    EXPECT_TRUE(g.moved.contains(0));
    const std::uint64_t revision = g.revision;
    EXPECT_FALSE(g.step_drift(0.0));
    EXPECT_FALSE(g.step_drift(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(g.step_drift(-1.0));
    EXPECT_EQ(g.revision, revision);

    // Pushing back by the drift times mass^(2/3) stops it; the entry goes on the next step.
    g.push(0, -g.drift_velocity(0));
    EXPECT_EQ(g.drift_velocity(0), dvec3(0.0));
    EXPECT_TRUE(g.step_drift(0.05));
    EXPECT_FALSE(g.drift.contains(0));

    // A held rock loses its drift and stays put.
    g.push(0, {0.0, 5.0, 0.0});
    const dvec3 before = g.rock(0).pos;
    EXPECT_TRUE(g.step_drift(0.1, 0u));
    EXPECT_EQ(g.rock(0).pos, before);
    EXPECT_FALSE(g.drift.contains(0));
}

TEST(GordelSchade, HeavierRocksTakeLessOfAnImpulse) {
    Gordel g = belt_with(STONE, 4.0, 8000.0);
    g.push(0, {0.0, 0.0, 40.0});
    EXPECT_NEAR(g.drift_velocity(0).z, 40.0 / 400.0, 1e-12);  // 8000^(2/3) = 400
}

TEST(GordelSchade, RotationNudge) {
    Gordel g = belt_with(STONE, 4.0, 100.0);
    g.rocks[0].spin_rate = 0.0;
    const Quat q0 = g.rock(0).orientation;
    g.rotate_rock(0, {0.0, 0.0, 3.0}, 2.0, 0.0);
    // Turned by 0.5 about z, not by 2.
    const Quat q = g.rock(0).orientation;
    EXPECT_NEAR(q[2], std::sin(0.25), 1e-12);
    EXPECT_NEAR(q[3], std::cos(0.25), 1e-12);
    // Bad input changes nothing.
    g.rotate_rock(0, {0.0, 0.0, 0.0}, 0.1, 0.0);
    g.rotate_rock(0, {1.0, 0.0, 0.0}, std::numeric_limits<double>::infinity(), 0.0);
    g.rotate_rock(5, {1.0, 0.0, 0.0}, 0.1, 0.0);
    EXPECT_EQ(g.rock(0).orientation, q);
    EXPECT_NE(q, q0);
    // While spinning, the nudge turns the drawn orientation S(t) q about the
    // world axis: S(t) q' = R S(t) q.
    Gordel s = belt_with(STONE, 4.0, 100.0);
    s.rocks[0].spin_axis = {0.0, 1.0, 0.0};
    s.rocks[0].spin_rate = 0.3;
    const double t = 2.0;
    const auto drawn = [&] {
        const double h = t * 0.3 / 2.0;
        const Quat& o = s.rock(0).orientation;
        // (0, sin h, 0, cos h) * o
        return Quat{std::cos(h) * o[0] + std::sin(h) * o[2], std::cos(h) * o[1] + std::sin(h) * o[3],
                    std::cos(h) * o[2] - std::sin(h) * o[0], std::cos(h) * o[3] - std::sin(h) * o[1]};
    };
    const Quat before = drawn();
    s.rotate_rock(0, {1.0, 0.0, 0.0}, 0.2, t);
    const Quat after = drawn();
    const double c = std::cos(0.1), n = std::sin(0.1);
    // (n, 0, 0, c) * before
    const Quat expected{c * before[0] + n * before[3], c * before[1] - n * before[2], c * before[2] + n * before[1],
                        c * before[3] - n * before[0]};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i], expected[i], 1e-12);
}

TEST(GordelSchade, KindLabels) {
    EXPECT_EQ(kind_label(STONE), "Stone");
    EXPECT_EQ(kind_label(ORE), "Ore");
    EXPECT_EQ(kind_label(ICE), "Ice");
}

}  // namespace
