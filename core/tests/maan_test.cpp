// Moon terrain, graded building sites, the placement check, free spots and
// the demo moon base.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/vec.h"
#include "core/maan/basis.h"

namespace mirt::core::maan {
namespace {

using glm::dvec3;
using K = MaanGebouwSoort;

dvec3 dir_of(const Gebouw& g) { return vec::normalise(dvec3(g.dir[0], g.dir[1], g.dir[2])); }
double arc(const dvec3& a, const dvec3& b, double R) { return R * std::acos(std::fmin(std::fmax(vec::dot(a, b), -1.0), 1.0)); }

TEST(MaanTerrein, GenerateIsFixedBySeed) {
    const MaanTerrein a = MaanTerrein::generate(100.0, 7);
    EXPECT_EQ(a.craters.size(), 645u);
    EXPECT_EQ(a.basins.size(), 3u);
    const MaanTerrein z = MaanTerrein::generate(100.0, 0);
    const MaanTerrein one = MaanTerrein::generate(100.0, 1);
    EXPECT_EQ(z.craters[17].centre, one.craters[17].centre);
    const MaanTerrein again = MaanTerrein::generate(100.0, 7);
    EXPECT_EQ(again.height_at({0.3, 0.4, 0.5}), a.height_at({0.3, 0.4, 0.5}));
}

TEST(MaanSites, BuildingSitesAndRegrading) {
    MaanTerrein t = demo_moon_terrain();
    const Gebouw habitat{3, K::Habitat, {0.0, 1.0, 0.0}, 0.0, 5.0, 1.0, 0.0};
    const GradedSite s = building_site(t, habitat, true);
    EXPECT_EQ(s.id, "maan:3");
    EXPECT_DOUBLE_EQ(s.radius, 5.5);
    EXPECT_DOUBLE_EQ(s.falloff, 4.95);
    EXPECT_GE(s.settle_time, 1.8);
    EXPECT_LE(s.settle_time, 5.0);
    EXPECT_EQ(building_site(t, habitat, false).settle_time, 0.0);
    const Gebouw sun{4, K::SunField, {1.0, 0.0, 0.0}, 0.0, 2.5, 1.0, 0.0};
    EXPECT_DOUBLE_EQ(building_site(t, sun, false).falloff, 4.0);

    // After regrading the ground under each building stands at its target.
    regrade(t, {habitat, sun});
    ASSERT_EQ(t.sites.sites.size(), 2u);
    EXPECT_EQ(t.sites.n, 8u);
    for (const Gebouw& g : {habitat, sun}) {
        const GradedSite site = building_site(t, g, false);
        const dvec3 u = dir_of(g);
        EXPECT_NEAR(t.surface_height(u), site.level, 1e-9);
        const dvec3 a = vec::normalise(vec::cross(dvec3(0.0, 0.0, 1.0), u));
        EXPECT_NEAR(t.surface_height(vec::normalise(u + 0.02 * a)), site.level, 1e-9);  // 2 m off centre
    }
}

TEST(MaanSites, RayHitsAndGridSnap) {
    const MaanTerrein t = demo_moon_terrain();
    const auto hit = t.ray_hit({0.0, 150.0, 0.0}, {0.0, -1.0, 0.0}, 100.0);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(vec::dot(*hit, dvec3(0.0, 1.0, 0.0)), 1.0, 1e-9);
    EXPECT_FALSE(t.ray_hit({0.0, 150.0, 0.0}, {0.0, -1.0, 0.0}, 20.0));  // ends above the ground
    EXPECT_FALSE(t.ray_hit({0.0, 50.0, 0.0}, {0.0, 1.0, 0.0}, 100.0));   // starts below it

    // On every face the centre of the holding cell lies within a cell of the
    // direction and snaps to itself.
    for (const dvec3& raw : {dvec3(0.9, 0.3, -0.2), dvec3(-0.9, 0.2, 0.35), dvec3(0.3, 0.8, -0.2),
                             dvec3(0.1, -0.9, 0.4), dvec3(-0.3, 0.2, 0.9), dvec3(0.25, -0.3, -0.9)}) {
        const dvec3 d = vec::normalise(raw);
        const dvec3 snapped = snap_to_cube_grid(d, 100.0, 5.0);
        EXPECT_LT(arc(snapped, d, 100.0), 5.0);
        EXPECT_LT(vec::length(snap_to_cube_grid(snapped, 100.0, 5.0) - snapped), 1e-12);
    }
    const dvec3 d = vec::normalise(dvec3(0.3, 0.8, -0.2));
    // Cells larger than a quarter circumference: still four per edge.
    EXPECT_EQ(snap_to_cube_grid(d, 100.0, 1000.0), snap_to_cube_grid(d, 100.0, 200.0));
}

TEST(MaanBasis, FreeSpotsNeverOverlapABuilding) {
    const MaanTerrein t = demo_moon_terrain();
    Maanbasis base;
    const dvec3 c = vec::normalise(dvec3(0.2, 1.0, 0.1));
    EXPECT_EQ(base.check_site(K::SunField, c, 2.5, t), 1);  // needs a habitat
    const auto first = base.find_free_site(t, K::Habitat, c, {0.0, 6.0, 12.0, 18.0, 24.0});
    ASSERT_TRUE(first);
    base.gebouwen.push_back({0, K::Habitat, {first->x, first->y, first->z}, 0.0, 5.0, 1.0, 0.0});
    EXPECT_EQ(base.check_site(K::Habitat, *first, 5.0, t), 4);  // occupied
    for (const K kind : {K::SunField, K::RegolithMine, K::RelayMast, K::SunField}) {
        const auto spot = base.find_free_site(t, kind, *first, {0.0, 9.0, 12.5, 16.0, 19.5, 23.0, 26.5, 30.0});
        ASSERT_TRUE(spot);
        const double voet = gebouw_info(kind).footprint;
        for (const Gebouw& g : base.gebouwen) EXPECT_GE(arc(*spot, dir_of(g), t.radius), g.voet + voet + 1.0);
        base.gebouwen.push_back({base.volgendeId, kind, {spot->x, spot->y, spot->z}, 0.0, voet, 1.0, 0.0});
    }
    EXPECT_EQ(base.check_site(K::SunField, -*first, 2.5, t), 2);  // far from the habitat
}

TEST(MaanBasis, DemoBaseStandsBesideACrater) {
    const auto [base, problems] = orbital_demo_moon_base();
    const MaanTerrein t = demo_moon_terrain();
    EXPECT_TRUE(problems.empty());  // the demo moon has a crater with room
    if (!problems.empty()) {
        EXPECT_EQ(problems, std::vector<std::string>{"maanbasis: geen krater met plek voor de hele basis"});
        EXPECT_TRUE(base.gebouwen.empty());
        return;
    }
    ASSERT_EQ(base.gebouwen.size(), 8u);
    EXPECT_EQ(base.voorraad, (haven::Voorraad{60.0, 0.0, 60.0}));
    for (std::size_t i = 0; i < base.gebouwen.size(); ++i) {
        const Gebouw& a = base.gebouwen[i];
        EXPECT_EQ(a.id, i);
        EXPECT_EQ(a.print, 1.0);
        for (std::size_t j = 0; j < i; ++j) {
            const Gebouw& b = base.gebouwen[j];
            EXPECT_GE(arc(dir_of(a), dir_of(b), t.radius), a.voet + b.voet + 1.0) << i << " " << j;
        }
    }
    EXPECT_EQ(base.gebouwen[1].soort, K::IceDrill);
    EXPECT_GE(t.crater_depth_near(dir_of(base.gebouwen[1])), 0.8);
}

}  // namespace
}  // namespace mirt::core::maan
