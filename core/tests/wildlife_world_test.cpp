// The wildlife world: herd sizes, overlap relaxation, the roam spot, the
// world built from its file, and a world of five herds stepped for 1,000
// frames with its near set, roam relocation and exclusion zones.
#include "core/sim/wildlife_world/wildlife.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <vector>

#include "core/base/vec.h"
#include "core/sim/creatures/creatures.h"

namespace {

using glm::dvec3;
namespace sim = mirt::core::sim;
namespace vec = mirt::core::vec;

constexpr double R = 2000.0;
const dvec3 PLAYER = vec::normalise(dvec3{0.2, 0.9, 0.3});

dvec3 at(double x, double z) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(PLAYER);
    return vec::normalise(PLAYER + (x / R) * e1 + (z / R) * e2);
}

double metres(const dvec3& a, const dvec3& b) { return vec::angle_between(a, b) * R; }

class Draws final : public sim::UniformSource {
  public:
    explicit Draws(std::deque<double> d) : draws_(std::move(d)) {}
    double next() override {
        const double v = draws_.empty() ? 0.5 : draws_.front();
        if (!draws_.empty()) draws_.pop_front();
        return v;
    }

  private:
    std::deque<double> draws_;
};

// Dry land everywhere except a lake 200 m west of the player.
sim::GroundProbe ground() {
    sim::GroundProbe g;
    const dvec3 lake = at(-200, 0);
    g.ground_height = [lake](const dvec3& p) { return metres(p, lake) < 30.0 ? -5.0 : 10.0; };
    g.water_height = [lake](const dvec3& p) {
        return metres(p, lake) < 40.0 ? 0.0 : std::numeric_limits<double>::infinity();
    };
    return g;
}

double body(const std::string&, double size) { return 0.9 * size; }

TEST(WildlifeWorld, HerdSizes) {
    struct Case {
        double count;
        std::optional<double> min, max;
        std::vector<std::int64_t> sizes;
    };
    const Case cases[] = {
        {9, {}, {}, {5, 4}},        {10, {}, {}, {5, 5}},       {11, {}, {}, {4, 4, 4}},
        {23, {}, {}, {5, 5, 5, 4, 4}}, {3, {}, {}, {4}},        {1, {}, {}, {4}},
        {0, {}, {}, {}},            {7, {}, {}, {4, 4}},        {7, 2.0, 3.0, {3, 2, 2}},
        {20, {}, 8.0, {7, 7, 6}},   {5, 6.0, 3.0, {6}},         {-2, {}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::herd_sizes(c.count, c.min, c.max), c.sizes) << c.count;
}

TEST(WildlifeWorld, OverlapRelaxationAndRoamSpot) {
    std::vector<sim::SphereDisc> discs{{at(0, 0), 1.0, false}, {at(1.5, 0), 1.0, false}, {at(30, 0), 1.0, true}};
    sim::relax_overlaps_on_sphere(discs, R);
    EXPECT_NEAR(metres(discs[0].dir, discs[1].dir), 2.0, 1e-4);
    EXPECT_EQ(discs[2].dir, at(30, 0));

    const auto [east, north] = vec::dvec3_tangent_basis(PLAYER);
    Draws d({0.0, 0.5, 0.0});
    const dvec3 q = sim::roam_target_behind(PLAYER, north, R, 40.0, 30.0, d);
    EXPECT_NEAR(metres(q, PLAYER), 40.0, 1e-9);
    EXPECT_LT(vec::dot(q - PLAYER, north), 0.0);  // behind
}

sim::WildlifeEntrySpec entry(std::string proto, double count, dvec3 home, bool roam = false) {
    sim::WildlifeEntrySpec e;
    e.proto = std::move(proto);
    e.count = count;
    e.home = home;
    e.roam = roam;
    e.spawn_radius = 30.0 / R;
    return e;
}

TEST(WildlifeWorld, BuiltFromTheFile) {
    sim::WildlifeFileSpec file;
    file.wildlife = {entry("proto.beest.bizon", 7, at(100, 0)), entry("proto.beest.wolf", 5, at(0, 100)),
                     entry("proto.beest.libelle", 3, at(0, -100), true), entry("proto.beest.hert", 0, at(50, 50), true)};
    sim::Lcg64Source rng(3);
    const sim::Wildlife w = sim::Wildlife::from_file(file, R, body, ground(), rng);
    ASSERT_EQ(w.groups.size(), 4u);
    const sim::WildGroup& bison = w.groups[0];
    ASSERT_EQ(bison.animals.size(), 8u);
    EXPECT_EQ(bison.animals[3].herd_key, 0);
    EXPECT_EQ(bison.animals[3].leader, 0);
    EXPECT_EQ(bison.animals[4].herd_key, 4);
    EXPECT_EQ(bison.animals[4].leader, -1);
    EXPECT_NEAR(bison.body_radius, 0.9, 1e-12);
    for (const sim::WildAnimal& a : w.groups[1].animals) EXPECT_EQ(a.herd_key, -1);
    const sim::WildGroup& flies = w.groups[2];
    EXPECT_TRUE(flies.airborne);
    EXPECT_FALSE(flies.roams);
    EXPECT_EQ(flies.animals.size(), 3u);
    EXPECT_EQ(flies.animals[0].hover, 3.8);
    EXPECT_TRUE(w.groups[3].animals.empty());
    EXPECT_TRUE(w.groups[3].roams);
    EXPECT_TRUE(std::isinf(w.groups[3].home_radius));
    for (const sim::WildGroup& g : w.groups) {
        for (const sim::WildAnimal& a : g.animals) {
            EXPECT_EQ(a.hostile, 2);
            EXPECT_EQ(a.prev_pos, a.pos);
        }
    }
}

TEST(WildlifeWorld, FiveHerdsOverAThousandFrames) {
    sim::WildlifeFileSpec file;
    file.animated = 10;
    file.anim_range = 90.0;
    file.roam_hide_range = 150.0;
    file.roam_near_min = 40.0;
    file.roam_near_max = 80.0;
    file.flee_range = 25.0;
    // Three herds far away that roam, two near ones that stay home.
    file.wildlife = {entry("proto.beest.bizon", 4, at(0, 600), true), entry("proto.beest.hert", 5, at(500, 300), true),
                     entry("proto.beest.schaap", 4, at(-400, -400), true), entry("proto.beest.bizon", 4, at(30, 30)),
                     entry("proto.beest.zwijn", 4, at(-40, 20))};
    sim::Lcg64Source rng(11);
    const sim::GroundProbe g = ground();
    sim::Wildlife w = sim::Wildlife::from_file(file, R, body, g, rng);
    sim::ExclusionZones zones;
    zones.radius = R;
    zones.zone_radius = 12.0;
    zones.points = {at(0, -60), at(25, -50), at(-25, -50), at(30, 30)};
    w.exclusion = zones;

    const auto [east, north] = vec::dvec3_tangent_basis(PLAYER);
    sim::WildlifeStepContext ctx;
    ctx.player_pos = ctx.observer_pos = PLAYER;
    ctx.player_facing = north;
    ctx.player_height = 0.0;
    ctx.player_speed = 1.0;

    constexpr double DT = 1.0 / 60.0;
    int refreshes = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        const double timer_before = w.near_timer;
        w.step(DT, ctx, g, rng);
        if (w.near_timer < timer_before) {
            ++refreshes;
            // The near flags are the nearest animated animals within range.
            std::vector<double> near, far;
            for (const sim::WildGroup& gr : w.groups) {
                for (const sim::WildAnimal& a : gr.animals) {
                    (a.near ? near : far).push_back(metres(a.prev_pos, PLAYER));
                }
            }
            EXPECT_LE(near.size(), file.animated);
            for (double d : near) EXPECT_LT(d, file.anim_range + 1.0);
        }
        EXPECT_LT(w.near_timer, 0.25 + 1e-9);
        // No animal walks into a zone.
        for (const sim::WildGroup& gr : w.groups) {
            for (const sim::WildAnimal& a : gr.animals) {
                if (zones.contains(a.pos)) {
                    EXPECT_TRUE(zones.contains(a.prev_pos)) << "frame " << frame;
                }
            }
        }
    }
    // 1,000 frames of 1/60 s are 16.7 s: about 66 refreshes of the near set.
    EXPECT_GE(refreshes, 60);
    EXPECT_LE(refreshes, 67);
    // Every herd came within the hide range of the player.
    for (const sim::WildGroup& gr : w.groups) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const sim::WildAnimal& a : gr.animals) nearest = std::min(nearest, metres(a.pos, PLAYER));
        EXPECT_LE(nearest, file.roam_hide_range) << gr.proto;
    }
    for (const sim::WildGroup& gr : w.groups) {
        for (const sim::WildAnimal& a : gr.animals) EXPECT_FALSE(zones.contains(a.pos)) << gr.proto;
    }
}

TEST(WildlifeWorld, StepOfNothingAndLongFrames) {
    sim::WildlifeFileSpec file;
    file.wildlife = {entry("proto.beest.bizon", 4, at(0, 20))};
    sim::Lcg64Source rng(5);
    const sim::GroundProbe g = ground();
    sim::Wildlife w = sim::Wildlife::from_file(file, R, body, g, rng);
    w.food_lures.push_back({at(0, 30), 44.99, 0});
    sim::WildlifeStepContext ctx;
    ctx.player_pos = ctx.observer_pos = at(0, -100);
    ctx.player_facing = at(0, 0) - ctx.player_pos;
    w.step(0.0, ctx, g, rng);
    EXPECT_EQ(w.food_lures[0].age, 44.99);
    EXPECT_EQ(w.near_timer, 0.0);
    w.step(0.005, ctx, g, rng);
    EXPECT_EQ(w.food_lures.size(), 1u);
    w.step(0.005, ctx, g, rng);
    EXPECT_TRUE(w.food_lures.empty());
    w.step(0.5, ctx, g, rng);
    EXPECT_NEAR(w.near_timer, 0.0, 1e-12);  // fired once, reset to 0
    EXPECT_NEAR(w.roam_timer, 0.51, 1e-12);
    // A spawned companion is controlled and left alone by the step.
    const auto idx = w.spawn_animal(0, at(5, 5));
    ASSERT_TRUE(idx);
    EXPECT_FALSE(w.spawn_animal(3, at(5, 5)));
    const dvec3 placed = w.groups[0].animals[*idx].pos;
    EXPECT_TRUE(w.groups[0].animals[*idx].controlled);
    w.step(0.1, ctx, g, rng);
    EXPECT_EQ(w.groups[0].animals[*idx].pos, placed);
}

}  // namespace
