// The wall set: loops with gates, nearest edge, blocking, removal and the
// new edges of a drawn path.
#include "core/sim/muren.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "core/base/vec.h"
#include "core/demo/riderovir.h"
#include "core/demo/site.h"
#include "core/sim/cube_vertices.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::sim;

constexpr double R = 5000.0;
constexpr std::int64_t N = 785;  // about 10 m cells

const stadsgen::SurfaceFrame& site() {
    static const stadsgen::SurfaceFrame f = demo::demo_roda_frame(R, N);
    return f;
}

// The local-plane point of a grid vertex.
stadsgen::Vec2 corner(const CubeVertex& v) {
    const glm::dvec3 d = cube_face_direction(v, N);
    return *site().dir_to_plane({d.x, d.y, d.z});
}

// The loop round the cells i0 .. i0 + w - 1, j0 .. j0 + h - 1 of face 2.
void add_block(Muren& walls, std::int64_t i0, std::int64_t j0, std::int64_t w, std::int64_t h) {
    walls.add_loop(site(), N,
                   {corner({2, i0, j0}), corner({2, i0 + w, j0}), corner({2, i0 + w, j0 + h}),
                    corner({2, i0, j0 + h})});
}

WallEdge edge(std::int64_t i1, std::int64_t j1, std::int64_t i2, std::int64_t j2) {
    return WallEdge::between({2, i1, j1}, {2, i2, j2});
}

glm::dvec3 dir(std::int64_t i, std::int64_t j) { return cube_face_direction({2, i, j}, N); }

TEST(Muren, BlockLoopHasAGateInTheMiddleOfEverySide) {
    Muren walls;
    add_block(walls, 392, 294, 4, 4);
    // Each side has four links; the three round its middle (links 1 to 3
    // from the side's first corner) are gates.
    WallMap want;
    for (std::int64_t e = 0; e < 4; ++e) {
        const bool gate = e > 0;
        want[edge(392 + e, 294, 393 + e, 294)] = gate;  // c0 -> c1
        want[edge(396, 294 + e, 396, 295 + e)] = gate;  // c1 -> c2
        want[edge(396 - e, 298, 395 - e, 298)] = gate;  // c2 -> c3
        want[edge(392, 298 - e, 392, 297 - e)] = gate;  // c3 -> c0
    }
    EXPECT_EQ(walls.edges, want);
    EXPECT_EQ(walls.changes, 16u);

    add_block(walls, 392, 294, 4, 4);
    EXPECT_EQ(walls.edges, want);
    EXPECT_EQ(walls.changes, 16u);
}

TEST(Muren, GatesByNumberOfLinksInASide) {
    struct Case {
        std::int64_t links;
        std::set<std::int64_t> gates;
    };
    const Case cases[] = {{1, {0}}, {2, {0, 1}}, {3, {1, 2}}, {10, {4, 5, 6}}};
    for (const Case& c : cases) {
        Muren walls;
        add_block(walls, 300, 300, c.links, 1);
        for (std::int64_t e = 0; e < c.links; ++e) {
            const auto it = walls.edges.find(edge(300 + e, 300, 301 + e, 300));
            ASSERT_NE(it, walls.edges.end()) << c.links << " " << e;
            EXPECT_EQ(it->second, c.gates.contains(e)) << c.links << " " << e;
        }
        // The two one-link ends are gates.
        EXPECT_TRUE(walls.edges.at(edge(300 + c.links, 300, 300 + c.links, 301)));
        EXPECT_TRUE(walls.edges.at(edge(300, 300, 300, 301)));
    }
}

TEST(Muren, LoopOverAPointAddsNothingAndLaterLoopsWin) {
    Muren walls;
    const stadsgen::Vec2 p = corner({2, 300, 300});
    walls.add_loop(site(), N, {p, p, p, p});
    EXPECT_TRUE(walls.edges.empty());
    EXPECT_EQ(walls.changes, 0u);

    add_block(walls, 300, 300, 4, 4);
    EXPECT_FALSE(walls.edges.at(edge(300, 300, 301, 300)));
    add_block(walls, 300, 299, 1, 1);  // its top side is that first link, a gate now
    EXPECT_TRUE(walls.edges.at(edge(300, 300, 301, 300)));
    EXPECT_EQ(walls.edges.size(), 16u + 3u);
    EXPECT_EQ(walls.changes, 16u + 3u + 1u);
}

TEST(Muren, RiderovirCityGatesFaceTheAvenues) {
    const Muren walls = demo::riderovir_walls(site(), N);
    Muren gates;
    for (const auto& [edge, gate] : walls.edges) {
        if (gate) gates.set(edge, true);
    }
    EXPECT_EQ(gates.edges.size(), 4u * 3u + 3u * 4u * 3u);
    const auto dir_at = [](stadsgen::Vec2 p) {
        const stadsgen::DVec3 d = demo::local_to_dir(site(), p.x, p.y);
        return glm::dvec3{d.x, d.y, d.z};
    };
    // The grid does not run quite parallel to the plane's axes, so a side
    // bends off its straight line by up to a few cells.
    for (const stadsgen::Vec2 mid : {stadsgen::Vec2{0, -640}, {680, 0}, {0, 640}, {-680, 0}}) {
        EXPECT_TRUE(gates.nearest_edge_within(dir_at(mid), N, R, 40.0).has_value()) << mid.x << " " << mid.y;
    }
    for (const stadsgen::Vec2 c : demo::RIDEROVIR_CITY_WALL) {
        const std::optional<WallEdge> e = walls.nearest_edge_within(dir_at(c), N, R, 10.0);
        ASSERT_TRUE(e.has_value()) << c.x << " " << c.y;
        EXPECT_FALSE(walls.edges.at(*e)) << c.x << " " << c.y;
        EXPECT_FALSE(gates.nearest_edge_within(dir_at(c), N, R, 150.0).has_value()) << c.x << " " << c.y;
    }
}

TEST(Muren, NearestEdgeWithin) {
    Muren walls;
    walls.set(edge(400, 300, 401, 300), false);
    walls.set(edge(400, 300, 400, 301), true);
    walls.set(edge(410, 300, 411, 300), false);
    const glm::dvec3 e3_mid = vec::normalise(dir(410, 300) + dir(411, 300));
    const glm::dvec3 e1_mid = vec::normalise(dir(400, 300) + dir(401, 300));
    const glm::dvec3 side = vec::normalise(dir(400, 301) - dir(400, 300));
    const glm::dvec3 off_e1 = vec::normalise(e1_mid - (3.0 / R) * side);  // 3 m away from it
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        glm::dvec3 p;
        double max;
        std::optional<WallEdge> want;
    };
    const Case cases[] = {
        {dir(400, 300), 1.0, edge(400, 300, 400, 301)},  // both at 0 m: the first in map order
        {e3_mid, 1.0, edge(410, 300, 411, 300)},
        {off_e1, 5.0, edge(400, 300, 401, 300)},
        {off_e1, 2.0, std::nullopt},
        {{nan, nan, nan}, 1e9, std::nullopt},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(walls.nearest_edge_within(cases[k].p, N, R, cases[k].max), cases[k].want) << k;
    }
    EXPECT_EQ(Muren{}.nearest_edge_within(dir(400, 300), N, R, 1e9), std::nullopt);
}

TEST(Muren, BlocksPointsNearTheFirstVertexOnly) {
    constexpr std::int64_t COARSE = 200;  // about 39 m cells
    Muren walls;
    walls.set(edge(100, 80, 101, 80), false);
    const glm::dvec3 a = cube_face_direction({2, 100, 80}, COARSE), b = cube_face_direction({2, 101, 80}, COARSE);
    const glm::dvec3 along = vec::normalise(b - vec::dot(b, a) * a);
    const glm::dvec3 side = vec::normalise(vec::cross(a, along));
    const auto at = [&](double x, double y) { return vec::normalise(a + (x / R) * along + (y / R) * side); };
    EXPECT_TRUE(walls.blocks_point(at(5.0, 0.49), 0.0, COARSE, R));
    EXPECT_FALSE(walls.blocks_point(at(5.0, 0.51), 0.0, COARSE, R));
    EXPECT_TRUE(walls.blocks_point(at(5.0, 0.51), 0.1, COARSE, R));
    EXPECT_TRUE(walls.blocks_point(at(13.0, -0.2), 0.0, COARSE, R));
    // On the second vertex, more than 14 m from the first: not tested.
    EXPECT_FALSE(walls.blocks_point(b, 0.0, COARSE, R));
    EXPECT_FALSE(walls.blocks_point(at(15.0, 0.0), 0.0, COARSE, R));
    EXPECT_FALSE(Muren{}.blocks_point(a, 1.0, COARSE, R));
}

TEST(Muren, RemovesAnEdgeOnce) {
    Muren walls;
    EXPECT_FALSE(walls.remove_edge(edge(1, 1, 1, 2)));
    EXPECT_EQ(walls.changes, 0u);
    walls.set(edge(1, 1, 1, 2), true);
    EXPECT_TRUE(walls.remove_edge(edge(1, 1, 1, 2)));
    EXPECT_FALSE(walls.remove_edge(edge(1, 1, 1, 2)));
    EXPECT_EQ(walls.changes, 2u);  // the insertion and one removal
    EXPECT_TRUE(walls.edges.empty());
}

TEST(Muren, PathSegmentsListTheEdgesADrawnPathAdds) {
    const CubeVertex a{2, 5, 5}, b{2, 6, 5}, c{2, 6, 6};
    Muren walls;
    walls.set(WallEdge::between(b, c), false);
    struct Case {
        std::vector<CubeVertex> path;
        const Muren* walls;
        std::vector<WallEdge> want;
    };
    const Muren none;
    const Case cases[] = {
        {{a, b, c}, &none, {WallEdge::between(a, b), WallEdge::between(b, c)}},
        {{a, b, c}, &walls, {WallEdge::between(a, b)}},
        {{b, a, b}, &none, {WallEdge::between(a, b)}},
        {{a, a, b}, &none, {WallEdge::between(a, b)}},
        {{a, b, c, b, a}, &none, {WallEdge::between(a, b), WallEdge::between(b, c), WallEdge::between(a, b)}},
        {{a}, &none, {}},
        {{}, &none, {}},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(path_segments(*cases[k].walls, cases[k].path), cases[k].want) << k;
    }
    EXPECT_EQ(WallEdge::between(c, b), (WallEdge{b, c}));
}

TEST(Muren, SegmentSurfaceDistance) {
    constexpr double RR = 1000.0;
    const auto on_circle = [](double t, double up = 0.0) {
        return glm::dvec3{std::cos(t) * std::cos(up), std::sin(t) * std::cos(up), std::sin(up)};
    };
    const glm::dvec3 A = on_circle(0.0), B = on_circle(0.01);
    struct Case {
        glm::dvec3 p;
        glm::dvec3 a, b;
        double want;
    };
    const Case cases[] = {
        {on_circle(0.005), A, B, 0.0},
        {on_circle(0.02), A, B, 10.0},
        {on_circle(-0.01), A, B, 10.0},
        {on_circle(0.005, 0.003), A, B, 3.0},
        {2.0 * on_circle(0.005, 0.003), A, B, 3.0},  // p need not be unit
        {on_circle(0.004), A, A, 4.0},               // a chord of no length
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_NEAR(segment_surface_distance(cases[k].p, cases[k].a, cases[k].b, RR), cases[k].want, 1e-6) << k;
    }
}

}  // namespace
