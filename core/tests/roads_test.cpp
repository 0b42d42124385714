// Arc polylines: resampling, corner rounding, ribbon meshes and the nearest
// point of a great-circle arc.
#include "core/sim/roads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/base/vec.h"

namespace {

using glm::dvec3;
namespace vec = mirt::core::vec;
namespace sim = mirt::core::sim;

constexpr double DEG = std::numbers::pi / 180.0;

dvec3 on_equator(double deg) { return {std::cos(deg * DEG), 0.0, std::sin(deg * DEG)}; }

void expect_dir(const dvec3& a, const dvec3& b) {
    EXPECT_LT(vec::length(a - b), 1e-12) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST(ArcClosestPoint, OnTheArcOrAtTheNearerEnd) {
    const dvec3 A = on_equator(0), B = on_equator(30);
    struct Case {
        const char* name;
        dvec3 p, a, b, expected;
    };
    const Case cases[] = {
        {"on the arc", on_equator(10), A, B, on_equator(10)},
        {"above the arc", vec::normalise(dvec3{std::cos(10 * DEG), 0.2, std::sin(10 * DEG)}), A, B, on_equator(10)},
        {"beyond b", on_equator(50), A, B, B},
        {"beyond a", on_equator(-20), A, B, A},
        {"a equals b", on_equator(50), A, A, A},
        {"at the pole: the tie goes to b", {0, 1, 0}, A, B, B},
        {"far side", on_equator(200), A, B, A},
        {"far side, equally far from both ends", on_equator(195), A, B, B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_dir(sim::arc_closest_point(c.p, c.a, c.b), c.expected);
    }
}

TEST(ResampleArcPolyline, EvenStepsKeepingEveryInputPoint) {
    namespace roads = sim::roads;
    EXPECT_TRUE(roads::resample_arc_polyline({}, 0.1).empty());
    const std::vector<dvec3> one{{2, 0, 0}};
    ASSERT_EQ(roads::resample_arc_polyline(one, 0.1).size(), 1u);
    expect_dir(roads::resample_arc_polyline(one, 0.1)[0], {1, 0, 0});

    const std::vector<dvec3> same{on_equator(0), on_equator(0)};
    EXPECT_EQ(roads::resample_arc_polyline(same, 0.1).size(), 1u);

    const std::vector<dvec3> ten{on_equator(0), 3.0 * on_equator(10)};
    const auto out = roads::resample_arc_polyline(ten, 3 * DEG);
    ASSERT_EQ(out.size(), 5u);
    for (std::size_t i = 0; i < out.size(); ++i) expect_dir(out[i], on_equator(2.5 * static_cast<double>(i)));

    // A degenerate first segment adds its start once; opposite ends add nothing.
    const std::vector<dvec3> aab{on_equator(0), on_equator(0), on_equator(4)};
    const auto a2 = roads::resample_arc_polyline(aab, 3 * DEG);
    ASSERT_EQ(a2.size(), 3u);
    expect_dir(a2[0], on_equator(0));
    const std::vector<dvec3> opposite{on_equator(0), on_equator(4), on_equator(184), on_equator(186)};
    const auto a3 = roads::resample_arc_polyline(opposite, 3 * DEG);
    ASSERT_EQ(a3.size(), 4u);
    expect_dir(a3[2], on_equator(4));
    expect_dir(a3[3], on_equator(186));
}

TEST(SmoothArcPolyline, CutsCornersTwiceAndKeepsTheEnds) {
    const std::vector<dvec3> three{on_equator(0), on_equator(10), {0, 1, 0}};
    const auto out = sim::smooth_arc_polyline(three);
    ASSERT_EQ(out.size(), 12u);
    expect_dir(out.front(), three.front());
    expect_dir(out.back(), three.back());
    const std::vector<dvec3> two{{0, 0, 3}, {0, 2, 0}};
    const auto kept = sim::smooth_arc_polyline(two);
    ASSERT_EQ(kept.size(), 2u);
    expect_dir(kept[1], {0, 1, 0});
}

TEST(ArcRibbonMesh, StripOfQuadsAcrossWithDistanceAlong) {
    const double R = 1000.0;
    const std::vector<dvec3> pts{on_equator(0), on_equator(0.5)};
    const auto mesh = sim::roads::arc_ribbon_mesh(pts, R, 4.0, 0.14, 1.0, nullptr, 0.3);
    ASSERT_EQ(mesh.positions.size(), 3u * 4u);
    ASSERT_EQ(mesh.indices.size(), 6u);
    EXPECT_EQ(mesh.uvs[1], 0.0f);
    EXPECT_EQ(mesh.uvs[3], 1.0f);
    EXPECT_EQ(mesh.uvs[4], static_cast<float>(0.5 * DEG * R));
    const dvec3 p0{mesh.positions[0], mesh.positions[1], mesh.positions[2]};
    EXPECT_NEAR(vec::length(p0), R + 0.14, 1e-3);
    const auto wide = sim::roads::arc_ribbon_mesh(pts, R, 4.0, 0.0, 1.0, [](const dvec3&) { return 5.0; }, 2.2);
    EXPECT_EQ(wide.positions.size(), 3u * 2u * 4u);
    EXPECT_NEAR(std::hypot(wide.positions[0], wide.positions[1], wide.positions[2]), 5.0, 1e-5);
    EXPECT_TRUE(sim::roads::arc_ribbon_mesh(std::vector<dvec3>{on_equator(0)}, R, 4.0, 0.0, 1.0, nullptr, 1.0)
                    .positions.empty());
}

}  // namespace
