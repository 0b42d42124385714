// Belt fields and rocks: field volumes, ids, the grid and the spatial queries.
#include "core/gordel/gordel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/base/panic.h"
#include "core/base/vec.h"

namespace {

using glm::dvec3;
using namespace mirt::core;
using namespace mirt::core::gordel;

void expect_near(const dvec3& a, const dvec3& b, double eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// [SECTION] Fields

TEST(Velden, GenerationOriginAndTheWakeHole) {
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(VELDEN[i].contains(dvec3(0.0), 0.0)) << i;
    const Veld& wake = veld(5);
    EXPECT_FALSE(wake.contains(dvec3(0.0), 0.0));
    // (s, 0, 0) with margin r is inside exactly when r + 4000 <= |s| <= 16000 - r.
    const struct {
        double s, r;
        bool inside;
    } cases[] = {
        {3999.0, 0.0, false}, {4000.0, 0.0, true},   {-9000.0, 50.0, true}, {4049.0, 50.0, false},
        {4050.0, 50.0, true}, {15950.0, 50.0, true}, {15951.0, 50.0, false}, {-16000.0, 0.0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(wake.contains({c.s, 0.0, 0.0}, c.r), c.inside) << c.s << " " << c.r;
    // A margin beyond every semi-axis still divides by 1: only the centre stays inside.
    EXPECT_TRUE(veld(0).contains({0.5, 0.5, 0.5}, 1e6));
    EXPECT_FALSE(veld(0).contains({1.0, 0.5, 0.5}, 1e6));
}

TEST(Velden, DistancesFromTheVolume) {
    const Veld& drift = veld(0);
    // Along the local x axis (semi-axis 4000) the sharper distance is exact.
    const dvec3 out = drift.to_anchor({4100.0, 0.0, 0.0});
    EXPECT_NEAR(drift.distance_outside(out), 25.0, 1e-9);  // 1000 x (4100/4000 - 1)
    EXPECT_NEAR(drift.distance(out), 100.0, 1e-6);
    EXPECT_EQ(drift.distance(drift.to_anchor({3000.0, 500.0, 0.0})), 0.0);
    EXPECT_EQ(drift.distance_outside(drift.frame.p), 0.0);
    // Rings: 0 on the centre circle and inside, the plain offset outside.
    const Veld& halo = veld(3);
    EXPECT_EQ(halo.distance_outside(halo.to_anchor({0.0, 0.0, 450.0})), 0.0);
    EXPECT_EQ(halo.distance_outside(halo.to_anchor({-520.0, 10.0, 0.0})), 0.0);
    EXPECT_NEAR(halo.distance_outside(halo.to_anchor({600.0, 0.0, 0.0})), 50.0, 1e-9);
    EXPECT_NEAR(halo.distance_outside(halo.to_anchor({450.0, 23.0, 0.0})), 10.0, 1e-9);
    // Arcs: beyond the arc's end the angular distance counts; the hole does not.
    const Veld& wake = veld(5);
    EXPECT_EQ(wake.distance_outside({95000.0, 0.0, 0.0}), 0.0);
    const double beyond = 16000.0 / 95000.0 + 0.01;
    EXPECT_NEAR(wake.distance_outside({95000.0 * std::cos(beyond), 0.0, 95000.0 * std::sin(beyond)}),
                95000.0 * std::sin(0.01), 1e-6);
}

TEST(Velden, ApproachPoints) {
    expect_near(veld(1).approach_point({1e5, 3.0, 2.0}), veld(1).frame.p, 0.0);
    expect_near(veld(4).approach_point({0.0, 900.0, -200000.0}), {0.0, 0.0, -76000.0}, 1e-6);
    // Straight ahead of the wake's middle: off to +0.3 of the half angle, a
    // quarter width inside the centre circle.
    const double beta = 0.3 * (16000.0 / 95000.0);
    expect_near(veld(5).approach_point({200000.0, 0.0, 0.0}), 92750.0 * dvec3(std::cos(beta), 0.0, std::sin(beta)),
                1e-6);
    expect_near(veld(5).approach_point({200000.0, 0.0, -1.0}), 92750.0 * dvec3(std::cos(beta), 0.0, -std::sin(beta)),
                1e-6);
}

TEST(Velden, EntryAlongACourse) {
    const Veld& drift = veld(0);
    const dvec3 p = drift.frame.p;
    const dvec3 z = drift.frame.z;  // semi-axis 1000
    const Entry from_inside = drift.entry_along(p, p + 50000.0 * z);
    EXPECT_TRUE(from_inside.entered);
    EXPECT_EQ(from_inside.fraction, 0.0);
    // From 3000 out straight through: the surface is a third of the way.
    const Entry through = drift.entry_along(p + 3000.0 * z, p - 3000.0 * z);
    EXPECT_TRUE(through.entered);
    EXPECT_NEAR(through.fraction, 1.0 / 3.0, 1e-9);
    // Passing by, and a segment too short to march.
    EXPECT_FALSE(drift.entry_along(p + 3000.0 * z, p + 9000.0 * z).entered);
    const Entry dot = drift.entry_along(p, p + dvec3(1e-10, 0.0, 0.0));
    EXPECT_TRUE(dot.entered);
    EXPECT_EQ(dot.fraction, 0.0);
}

TEST(Velden, IndexBeyondTheTableStops) {
    EXPECT_EQ(veld(5).name, "Duzizoze Wake");
    EXPECT_THROW(veld(6), mirt::PanicUnwind);
    const auto poses = start_anchor_poses(stelsel::Stelsel::default_system());
    EXPECT_EQ(poses(3).position, stelsel::Stelsel::default_system().moon_pose(0, 0.0).position);
    EXPECT_THROW(poses(6), mirt::PanicUnwind);
}

// [SECTION] Rocks

// A belt of field 0 with rocks laid by hand at anchor points, as generation would.
struct Fixture {
    Gordel g = Gordel::empty(0);

    std::uint32_t add(const dvec3& pos, double r) {
        const auto slot = static_cast<std::uint32_t>(g.rocks.size());
        Rots rock;
        rock.pos = pos;
        rock.straal = r;
        rock.mass = rock_mass(r, STONE);
        rock.uid = g.veld().uid_base + slot;
        g.rocks.push_back(rock);
        g.grid.insert(slot, pos);
        ++g.live_count;
        return slot;
    }
};

TEST(Gordel, FindRockById) {
    Fixture f;
    f.add({0.0, 0.0, 0.0}, 5.0);
    f.add({50.0, 0.0, 0.0}, 5.0);
    const std::uint32_t base = 11000000;
    EXPECT_EQ(f.g.find_rock(base + 1), std::optional<std::uint32_t>(1));
    EXPECT_EQ(f.g.find_rock(base - 1), std::nullopt);
    EXPECT_EQ(f.g.find_rock(base + 2), std::nullopt);
    EXPECT_EQ(f.g.find_rock(12000000), std::nullopt);  // the next field's first rock
    f.g.remove_rock(1);
    EXPECT_EQ(f.g.find_rock(base + 1), std::optional<std::uint32_t>(1));
    // A later rock is found only through its entry.
    EXPECT_EQ(f.g.find_rock(base + 500000), std::nullopt);
    const std::uint32_t s = f.g.spawn_rock(base + 500000, ORE, {9.0, 9.0, 9.0}, dvec3(0.0), 3.0, 1);
    EXPECT_EQ(f.g.find_rock(base + 500000), std::optional<std::uint32_t>(s));
}

TEST(Gordel, RemoveAndMove) {
    Fixture f;
    f.add({0.0, 0.0, 0.0}, 5.0);
    f.add({250.0, 0.0, 0.0}, 5.0);
    f.g.remove_rock(0);
    f.g.remove_rock(0);
    EXPECT_EQ(f.g.revision, 1u);
    EXPECT_EQ(f.g.live_count, 1u);
    EXPECT_EQ(f.g.nearest_rock({0.0, 0.0, 0.0}, 1000.0), std::optional<std::uint32_t>(1));

    // Moving a live generated rock re-files it and marks it moved.
    f.g.set_rock_position(1, {-350.0, 0.0, 0.0});
    EXPECT_EQ(f.g.rocks_within({-350.0, 0.0, 0.0}, 0.0), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(f.g.rocks_within({250.0, 0.0, 0.0}, 0.0).empty());
    EXPECT_TRUE(f.g.moved.contains(1));
    EXPECT_EQ(f.g.revision, 2u);
    // A removed rock moves without entering the grid.
    f.g.set_rock_position(0, {-350.0, 0.0, 0.0});
    EXPECT_EQ(f.g.rock(0).pos, dvec3(-350.0, 0.0, 0.0));
    EXPECT_EQ(f.g.revision, 3u);
    EXPECT_EQ(f.g.rocks_within({-350.0, 0.0, 0.0}, 0.0), std::vector<std::uint32_t>{1});
    // A later rock is not counted as a moved generated one.
    const std::uint32_t s = f.g.spawn_rock(11500000, STONE, {0.0, 0.0, 0.0}, dvec3(0.0), 3.0, 0);
    f.g.set_rock_position(s, {10.0, 0.0, 0.0});
    EXPECT_FALSE(f.g.moved.contains(s));
    EXPECT_THROW(f.g.remove_rock(99), mirt::PanicUnwind);
}

TEST(Gordel, WithinAndNearest) {
    Fixture f;
    f.add({10.0, 0.0, 0.0}, 12.0);  // 0: contains the origin
    f.add({-5.0, 0.0, 0.0}, 8.0);   // 1: contains the origin
    f.add({40.0, 0.0, 0.0}, 5.0);   // 2: 35 from the origin
    f.add({0.0, 300.0, 0.0}, 30.0); // 3: 270 from the origin
    EXPECT_EQ(f.g.rocks_within(dvec3(0.0), 0.0), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(f.g.rocks_within(dvec3(0.0), 35.0), (std::vector<std::uint32_t>{0, 1, 2}));
    // Inside two rocks: both surfaces are at 0, the lower slot wins.
    EXPECT_EQ(f.g.nearest_rock(dvec3(0.0), 0.0), std::optional<std::uint32_t>(0));
    EXPECT_EQ(f.g.nearest_rock({40.0, 10.0, 0.0}, 6.0), std::optional<std::uint32_t>(2));
    EXPECT_EQ(f.g.nearest_rock({0.0, 200.0, 0.0}, 69.0), std::nullopt);
    EXPECT_EQ(f.g.nearest_rock({0.0, 200.0, 0.0}, 70.0), std::optional<std::uint32_t>(3));
}

TEST(Gordel, GridQueryBounds) {
    Fixture f;
    f.add({0.0, 0.0, 0.0}, 1.0);
    f.add({-1.0, 0.0, 0.0}, 1.0);
    std::vector<std::uint32_t> out;
    // Radius 0 on a cell boundary looks at the point's own cell only.
    EXPECT_TRUE(f.g.grid.query({0.0, 0.0, 0.0}, 0.0, out));
    EXPECT_EQ(out, std::vector<std::uint32_t>{0});
    // 16 x 16 x 16 cells is the most; one more row falls back.
    out.clear();
    EXPECT_TRUE(f.g.grid.query({50.0, 50.0, 50.0}, 750.0, out));  // cells -7..8
    EXPECT_EQ(out.size(), 2u);
    out.clear();
    EXPECT_FALSE(f.g.grid.query({50.0, 50.0, 50.0}, 800.0, out));
    EXPECT_TRUE(out.empty());
    // A box over the whole index range falls back too, rather than walking it.
    EXPECT_FALSE(f.g.grid.query(dvec3(0.0), std::numeric_limits<double>::infinity(), out));
    EXPECT_EQ(f.g.rocks_within(dvec3(0.0), std::numeric_limits<double>::infinity()),
              (std::vector<std::uint32_t>{0, 1}));
}

TEST(Gordel, SweepFirstContact) {
    Fixture f;
    f.add({100.0, 0.0, 0.0}, 10.0);  // shrunk to 8
    f.add({60.0, 0.0, 0.0}, 10.0);
    f.add({0.0, 50.0, 0.0}, 10.0);
    // A ball of radius 2 from the origin along +x meets rock 1 first, at x = 50.
    const auto hit = f.g.sweep(dvec3(0.0), {200.0, 0.0, 0.0}, 2.0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->slot, 1u);
    EXPECT_NEAR(hit->t, 50.0 / 200.0, 1e-12);
    expect_near(hit->normal, {-1.0, 0.0, 0.0}, 1e-12);
    expect_near(hit->point, {60.0 - 10.02, 0.0, 0.0}, 1e-9);
    // Ignoring it, the next one.
    const auto next = f.g.sweep(dvec3(0.0), {200.0, 0.0, 0.0}, 2.0, 1u);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->slot, 0u);
    // Starting inside a shrunk sphere hits at once; outside and not moving, nothing.
    const auto inside = f.g.sweep({0.0, 45.0, 0.0}, {0.0, -100.0, 0.0}, 0.0);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->t, 0.0);
    EXPECT_EQ(inside->slot, 2u);
    EXPECT_FALSE(f.g.sweep({0.0, 30.0, 0.0}, {0.0, 30.0, 0.0}, 1.0));
    // Moving away from a rock it is outside of: no hit.
    EXPECT_FALSE(f.g.sweep({0.0, 39.0, 0.0}, {0.0, -10.0, 0.0}, 0.5));
}

// The grid answers what a scan over every rock answers.
TEST(Gordel, QueriesMatchAScanOverEveryRock) {
    Fixture f;
    std::uint64_t rng = 7;
    for (int i = 0; i < 400; ++i) {
        const dvec3 p(uniform(rng) * 2000.0 - 1000.0, uniform(rng) * 600.0 - 300.0, uniform(rng) * 600.0 - 300.0);
        f.add(p, 2.0 + uniform(rng) * 38.0);
    }
    for (int i = 0; i < 300; i += 7) f.g.remove_rock(static_cast<std::uint32_t>(i));
    int hits = 0;
    for (int q = 0; q < 200; ++q) {
        const dvec3 p(uniform(rng) * 2400.0 - 1200.0, uniform(rng) * 800.0 - 400.0, uniform(rng) * 800.0 - 400.0);
        const double d = uniform(rng) * 80.0;
        std::optional<std::uint32_t> best;
        double best_dist = 0.0;
        std::vector<std::uint32_t> within;
        for (std::uint32_t s = 0; s < f.g.rocks.size(); ++s) {
            const Rots& r = f.g.rocks[s];
            if (r.removed) continue;
            const double dist = vec::length(r.pos - p);
            if (r.straal + d >= dist) within.push_back(s);
            const double surface = std::fmax(dist - r.straal, 0.0);
            if (surface <= d && (!best || surface < best_dist)) {
                best = s;
                best_dist = surface;
            }
        }
        EXPECT_EQ(f.g.rocks_within(p, d), within);
        EXPECT_EQ(f.g.nearest_rock(p, d), best);

        const dvec3 b = p + dvec3(uniform(rng) * 400.0 - 200.0, uniform(rng) * 400.0 - 200.0, 0.0);
        std::optional<std::pair<double, std::uint32_t>> first;
        for (std::uint32_t s = 0; s < f.g.rocks.size(); ++s) {
            const Rots& r = f.g.rocks[s];
            if (r.removed) continue;
            const double reach = r.straal * 0.8 + 3.0;
            const dvec3 seg = b - p;
            const double along = std::clamp(vec::dot(r.pos - p, seg) / vec::dot(seg, seg), 0.0, 1.0);
            if (vec::length(p + along * seg - r.pos) > reach) continue;
            // Sample the path finely: the first sample inside the shrunk sphere.
            for (int k = 0; k <= 2000; ++k) {
                const double t = k / 2000.0;
                if (vec::length(p + t * seg - r.pos) <= reach) {
                    if (!first || t < first->first) first = {t, s};
                    break;
                }
            }
        }
        const auto hit = f.g.sweep(p, b, 3.0);
        ASSERT_EQ(hit.has_value(), first.has_value());
        if (hit) {
            ++hits;
            EXPECT_NEAR(hit->t, first->first, 1.0 / 2000.0);
        }
    }
    EXPECT_GT(hits, 10);  // the paths do meet rocks
}

TEST(Gordel, PlaceRock) {
    Gordel g = Gordel::empty(0);
    const Veld& v = g.veld();
    g.lanes.push_back({{-1000.0, 0.0, 0.0}, {1000.0, 0.0, 0.0}, 90.0, 60.0});
    std::uint64_t rng = 99;
    // Refused: outside, in the lane, too near a rock. None of them draws.
    EXPECT_FALSE(g.place_rock(v, rng, {3990.0, 0.0, 0.0}, 20.0));
    EXPECT_FALSE(g.place_rock(v, rng, {0.0, 70.0, 0.0}, 20.0));
    EXPECT_EQ(rng, 99u);
    ASSERT_TRUE(g.place_rock(v, rng, {0.0, 200.0, 0.0}, 20.0));
    EXPECT_NE(rng, 99u);
    const std::uint64_t after = rng;
    EXPECT_FALSE(g.place_rock(v, rng, {0.0, 240.0, 0.0}, 20.0));  // needs (20 + 20) x 1.05 + 1 = 43
    EXPECT_EQ(rng, after);
    ASSERT_TRUE(g.place_rock(v, rng, {0.0, 244.0, 0.0}, 20.0));

    const Rots& r = g.rock(0);
    EXPECT_EQ(r.uid, 11000000u);
    EXPECT_EQ(g.rock(1).uid, 11000001u);
    expect_near(r.pos, v.to_anchor({0.0, 200.0, 0.0}), 1e-9);
    const double factor[3] = {10.8, 18.4, 3.68};
    EXPECT_DOUBLE_EQ(r.mass, factor[r.kind] / 3.0 * std::numbers::pi * 20.0 * 20.0 * 20.0);
    EXPECT_NEAR(vec::length(r.spin_axis), 1.0, 1e-12);
    EXPECT_LE(r.spin_rate, 0.5);
    EXPECT_LT(r.vorm, 8);
    EXPECT_EQ(g.live_count, 2u);
    EXPECT_EQ(g.revision, 0u);  // generation does not count
    EXPECT_EQ(g.nearest_rock(r.pos, 0.0), std::optional<std::uint32_t>(0));

    // The same draws on a fresh belt give the same rock.
    Gordel again = Gordel::empty(0);
    std::uint64_t rng2 = 99;
    ASSERT_TRUE(again.place_rock(v, rng2, {0.0, 200.0, 0.0}, 20.0));
    EXPECT_EQ(again.rock(0).orientation, r.orientation);
    EXPECT_EQ(again.rock(0).kind, r.kind);
}

TEST(Gordel, RandomUnitVectors) {
    std::uint64_t rng = 1;
    for (int i = 0; i < 1000; ++i) EXPECT_NEAR(vec::length(random_unit_vector(rng)), 1.0, 1e-12);
}

TEST(Gordel, RockTargetCost) {
    Fixture f;
    f.add({0.0, 0.0, 100.0}, 4.0);
    const std::vector<Gordel> belts = {f.g};
    const auto pose = [](std::uint8_t) {
        stelsel::StelselPose p;
        p.position = {1000.0, 0.0, 0.0};
        return p;
    };
    const RotsTarget t = rock_target_cost(belts, pose, {1000.0, 0.0, 0.0}, {11000000, 0, 2.0});
    EXPECT_DOUBLE_EQ(t.weight, 16.0 + 25.0);
    EXPECT_EQ(t.uid, 11000000u);
    EXPECT_TRUE(std::isinf(rock_target_cost(belts, pose, dvec3(0.0), {11000001, 0, 2.0}).weight));
    EXPECT_TRUE(std::isinf(rock_target_cost(belts, pose, dvec3(0.0), {11000000, 3, 2.0}).weight));
}

}  // namespace
