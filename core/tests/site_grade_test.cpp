// Site grading: adding and advancing sites, the graded radius with its
// bands and winners, influence, containment, rims and outlines.
#include "core/sim/site_grade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace {

using glm::dvec3;
using mirt::core::GradedSite;
using mirt::core::SiteFootprint;
using mirt::core::SiteGrading;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double R = 1000.0;
const dvec3 C = vec::normalise(dvec3{0.1, 0.2, 0.95});

// The direction d metres from C along the first tangent.
dvec3 from_centre(double d) {
    const auto [e1, e2] = vec::dvec3_tangent_basis(C);
    return vec::normalise(std::cos(d / R) * C + std::sin(d / R) * e1);
}

GradedSite circle(const char* id, double level, double settle = 0.0) {
    GradedSite s;
    s.id = id;
    s.centre = C;
    s.radius = 10.0;
    s.falloff = 6.0;
    s.level = level;
    s.settle_time = settle;
    return s;
}

TEST(SiteGrading, DuplicateIdsAreRefused) {
    SiteGrading g = sim::site_grading_new(R);
    EXPECT_EQ(g.n, 83u);
    EXPECT_TRUE(sim::add_site(g, circle("a", R + 5)));
    EXPECT_FALSE(sim::add_site(g, circle("a", R + 9)));
    EXPECT_EQ(g.sites.size(), 1u);
    EXPECT_EQ(sim::site_grading_new(10.0).n, 4u);
    EXPECT_EQ(sim::site_grading_new(1e6).n, 160u);
}

TEST(SiteGrading, CompleteCircleLevelsItsPadAndBlendsItsBand) {
    SiteGrading g = sim::site_grading_new(R);
    sim::add_site(g, circle("a", R + 5));
    const double base = R;
    EXPECT_DOUBLE_EQ(sim::graded_radius(g, from_centre(4.0), base), R + 5);
    EXPECT_NEAR(sim::graded_radius(g, from_centre(13.0), base), base + 2.5, 1e-6);
    EXPECT_DOUBLE_EQ(sim::graded_radius(g, from_centre(16.5), base), base);
    EXPECT_NEAR(sim::influence_at(g, from_centre(13.0)), 0.5, 1e-6);
    EXPECT_TRUE(sim::contains(g, from_centre(10.0 + 0.85 * 6.0 - 1e-6), 0.85));
    EXPECT_FALSE(sim::contains(g, from_centre(10.0 + 0.85 * 6.0 + 1e-3), 0.85));
    EXPECT_TRUE(sim::near_edge(g, from_centre(11.0), 2.0));
    EXPECT_FALSE(sim::near_edge(g, from_centre(7.0), 2.0));
    EXPECT_EQ(sim::complete_target_at(g, from_centre(2.0)), std::make_pair(true, R + 5));
    EXPECT_FALSE(sim::complete_target_at(g, from_centre(12.0)).first);

    // Two full pads: equal ramps, the higher target wins.
    sim::add_site(g, circle("b", R + 7));
    EXPECT_DOUBLE_EQ(sim::graded_radius(g, from_centre(4.0), base), R + 7);
}

TEST(SiteGrading, GradualSitesSpreadFromTheCentre) {
    SiteGrading g = sim::site_grading_new(R);
    sim::add_site(g, circle("slow", R + 4, 4.0));
    EXPECT_DOUBLE_EQ(sim::graded_radius(g, from_centre(0.0), R), R);
    EXPECT_EQ(sim::advance(g, -1.0), std::vector<std::uint64_t>{0});
    EXPECT_EQ(g.sites[0].elapsed, 0.0);
    EXPECT_EQ(sim::advance(g, 2.0), std::vector<std::uint64_t>{0});
    const double centre = mirt::core::num::smoothstep01(0.775);
    EXPECT_NEAR(sim::graded_radius(g, from_centre(0.0), R), R + 4 * centre, 1e-9);
    EXPECT_EQ(sim::advance(g, 5.0), std::vector<std::uint64_t>{0});
    EXPECT_EQ(g.sites[0].elapsed, 4.0);
    EXPECT_TRUE(sim::advance(g, 1.0).empty());
    EXPECT_EQ(sim::site_outlines(g).size(), 1u);
}

TEST(SiteGrading, RectanglesAndTheirOutlines) {
    SiteGrading g = sim::site_grading_new(R);
    GradedSite r = circle("rect", R + 2);
    r.footprint = SiteFootprint::Rect;
    r.axis = vec::dvec3_tangent_basis(C).first;
    r.half_x = 8.0;  // along the axis
    r.half_z = 4.0;  // across
    r.radius = std::hypot(8.0, 4.0);
    sim::add_site(g, r);
    EXPECT_DOUBLE_EQ(g.sites[0].footprint_distance(C, R), r.radius);
    EXPECT_EQ(g.sites[0].footprint_distance(-C, R), std::numeric_limits<double>::infinity());
    EXPECT_NEAR(sim::rectangle_depth(g.sites[0], from_centre(6.0), R), 2.0, 1e-3);
    EXPECT_TRUE(sim::near_rectangle_edge(g, from_centre(7.5), 1.0));
    EXPECT_FALSE(sim::near_rectangle_edge(g, from_centre(0.0), 1.0));
    const auto outlines = sim::site_outlines(g);
    ASSERT_EQ(outlines.size(), 4u);
    EXPECT_EQ(outlines[0].samples.size(), 17u);  // 8 m edge, a sample every half metre
    EXPECT_EQ(outlines[1].samples.size(), 33u);
}

}  // namespace
