// Arcline collision shapes: cells of the track's solid geometry as building
// obstacles that cover the rail, and the cells that give none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

#include "core/arcline/botsing.h"
#include "core/arcline/pad.h"
#include "core/arcline/route.h"
#include "core/base/vec.h"
#include "core/mesh_data.h"
#include "core/tests/support/arcline_fixture.h"

namespace {

using namespace mirt::core::arcline;
using glm::dvec3;
using mirt::core::MeshData;
namespace vec = mirt::core::vec;

constexpr double R = 6000.0;
const Ground FLAT = [](const dvec3&) { return R; };

std::uint32_t vertex(MeshData& m, const dvec3& p) {
    m.vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}, {}, {}, {}});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A closed beam under the rail: 3 m wide, from 0.2 m to 1.2 m below the
// track, in 2 m pieces.
MeshData beam(const ArclinePad& pad) {
    MeshData m;
    std::vector<std::array<std::uint32_t, 4>> rings;
    for (double s = 0.0;; s = std::min(s + 2.0, pad.total)) {
        const TrackFrame f = pad.frame_at(s);
        std::array<std::uint32_t, 4> r{};
        const double corners[4][2] = {{-1.5, -0.2}, {1.5, -0.2}, {1.5, -1.2}, {-1.5, -1.2}};
        for (int k = 0; k < 4; ++k) r[k] = vertex(m, f.position + corners[k][0] * f.side + corners[k][1] * f.up);
        rings.push_back(r);
        if (s >= pad.total) break;
    }
    for (std::size_t i = 1; i < rings.size(); ++i) {
        for (int k = 0; k < 4; ++k) quad(m, rings[i - 1][k], rings[i - 1][(k + 1) % 4], rings[i][(k + 1) % 4], rings[i][k]);
    }
    quad(m, rings.front()[0], rings.front()[1], rings.front()[2], rings.front()[3]);
    quad(m, rings.back()[3], rings.back()[2], rings.back()[1], rings.back()[0]);
    return m;
}

// An axis-aligned box of planet space.
MeshData box(const dvec3& lo, const dvec3& hi) {
    MeshData m;
    std::uint32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = vertex(m, {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    quad(m, v[0], v[1], v[3], v[2]);
    quad(m, v[4], v[6], v[7], v[5]);
    quad(m, v[0], v[4], v[5], v[1]);
    quad(m, v[2], v[3], v[7], v[6]);
    quad(m, v[0], v[2], v[6], v[4]);
    quad(m, v[1], v[5], v[7], v[3]);
    return m;
}

bool covered(const std::vector<mirt::core::sim::BuildingObstacle>& shapes, const dvec3& p) {
    for (const auto& b : shapes) {
        if (b.overlaps_ball(p, 0.3)) return true;
    }
    return false;
}

TEST(ArclineCollision, ShapesCoverTheTrackOfALaidLine) {
    const auto city = mirt::test::arcline_city(R, [](std::size_t) { return 0.0; });
    std::vector<dvec3> clicks{city.dir({-80.0, 0.0}), city.dir({30.0, 40.0}), city.dir({120.0, -10.0})};
    const RouteResult r = route_line("c", clicks, {}, {}, R, 3, {});
    ASSERT_FALSE(r.warning) << *r.warning;
    const ArclinePad pad = r.lijn.build_pad(FLAT);
    const auto shapes = track_collision_shapes(beam(pad), FLAT);
    ASSERT_FALSE(shapes.empty());
    for (const auto& b : shapes) {
        EXPECT_NEAR(b.radius, R, 1e-6);
        EXPECT_NEAR(vec::length(b.axes[1] - vec::normalise(b.origin)), 0.0, 1e-12);
    }
    for (double s = 0.0; s <= pad.total; s += 1.0) {
        const TrackFrame f = pad.frame_at(s);
        EXPECT_TRUE(covered(shapes, f.position - 0.7 * f.up)) << "beam at s = " << s;
        EXPECT_FALSE(covered(shapes, f.position + 3.0 * f.up)) << "above the beam at s = " << s;
    }
}

TEST(ArclineCollision, CellsWithoutASolidGiveNothing) {
    EXPECT_TRUE(track_collision_shapes(MeshData{}, FLAT).empty());
    const dvec3 c = dvec3(0.0, R + 5.0, 0.0) + dvec3(5.0, 0.0, 5.0);
    // A thin vertical pane and a flat slab.
    EXPECT_TRUE(track_collision_shapes(box(c - dvec3(2.0, 2.0, 0.01), c + dvec3(2.0, 2.0, 0.01)), FLAT).empty());
    EXPECT_TRUE(track_collision_shapes(box(c - dvec3(2.0, 0.05, 2.0), c + dvec3(2.0, 0.05, 2.0)), FLAT).empty());
    // A box of 2 m inside one cell gives one shape; an index past the
    // vertices drops its triangle only.
    MeshData solid = box(c - dvec3(1.0), c + dvec3(1.0));
    solid.indices.insert(solid.indices.end(), {0, 1, 99});
    const auto one = track_collision_shapes(solid, FLAT);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].overlaps_ball(c, 0.3));
    // A box round a corner of eight cells is built into each of them.
    const dvec3 corner = dvec3(0.0, R + 10.0, 0.0);
    EXPECT_EQ(track_collision_shapes(box(corner - dvec3(1.0), corner + dvec3(1.0)), FLAT).size(), 8u);
}

TEST(ArclineCollision, FrameNearThePoleTakesTheXAxis) {
    // Top of the planet: the local x axis from (1, 0, 0) x up.
    const dvec3 c(5.0, R + 5.0, 5.0);
    const auto shapes = track_collision_shapes(box(c - dvec3(1.0), c + dvec3(1.0)), FLAT);
    ASSERT_EQ(shapes.size(), 1u);
    const dvec3 up = vec::normalise(dvec3(5.0, R + 5.0, 5.0));
    EXPECT_LT(vec::length(shapes[0].axes[0] - vec::normalise(vec::cross(dvec3(1, 0, 0), up))), 1e-12);
    EXPECT_LT(vec::length(shapes[0].axes[2] - vec::cross(up, shapes[0].axes[0])), 1e-9);
}

}  // namespace
