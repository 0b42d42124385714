// Cube-grid vertices: directions, wrapping and steps across face edges, and
// the strict key reader.
#include "core/sim/cube_vertices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/base/vec.h"

namespace {

using namespace mirt::core::sim;
using mirt::core::CubeCell;
namespace vec = mirt::core::vec;

TEST(CubeVertices, StepsCrossFaceEdgesOneCellFar) {
    constexpr std::int64_t N = 44;
    struct Case {
        CubeVertex from;
        std::int64_t di, dj;
        std::int64_t face;
    };
    const Case cases[] = {
        {{2, 0, 5}, -1, 0, 1},
        {{2, 44, 5}, 1, 0, 0},
        {{2, 5, 0}, 0, -1, 4},
        {{2, 5, 44}, 0, 1, 5},
    };
    for (const Case& c : cases) {
        const CubeVertex to = cube_vertex_step(c.from, N, c.di, c.dj);
        EXPECT_EQ(to.face, c.face) << c.from.i << "," << c.from.j;
        // About one grid edge away, like a step inside the face (the grid
        // lines bend a little at the seam).
        const CubeVertex inside = cube_vertex_step(c.from, N, -c.di, -c.dj);
        const double edge = vec::angle_between(cube_face_direction(c.from, N), cube_face_direction(inside, N));
        const double step = vec::angle_between(cube_face_direction(c.from, N), cube_face_direction(to, N));
        EXPECT_NEAR(step, edge, edge * 0.1);
    }
}

TEST(CubeVertices, InteriorVerticesComeBackUnchanged) {
    for (std::int64_t n : {2, 7, 44, 1000000007}) {
        const CubeVertex v{3, 1, n - 1};
        EXPECT_EQ(cube_vertex_wrap(v.face, v.i, v.j, n), v);
        const CubeVertex mid{2, n / 2, n / 3};
        if (mid.i > 0 && mid.j > 0) {
            EXPECT_EQ(cube_vertex_of_dir(cube_face_direction(mid, n), n), mid);
        }
    }
    // A vertex on a face edge gets one key whichever face it is named from.
    EXPECT_EQ(cube_vertex_wrap(2, 0, 5, 44), (CubeVertex{1, 39, 44}));
    EXPECT_EQ(cube_vertex_wrap(1, 39, 44, 44), (CubeVertex{1, 39, 44}));
}

TEST(CubeVertices, Directions) {
    const glm::dvec3 centre = cube_face_direction({2, 22, 22}, 44);
    EXPECT_EQ(centre, glm::dvec3(0.0, 1.0, 0.0));
    EXPECT_EQ(cube_face_direction({9, 3, 4}, 10), cube_face_direction({5, 3, 4}, 10));
    EXPECT_EQ(cube_face_direction({0, 5, 5}, 10), glm::dvec3(1.0, 0.0, 0.0));
}

TEST(CubeVertices, ParsesStrictKeys) {
    struct Case {
        std::string_view key;
        std::optional<CubeCell> want;
    };
    const Case cases[] = {
        {"2:21:14", CubeCell{2, 21, 14}},
        {" 2 : 14 :\t-3 ", CubeCell{2, 14, -3}},
        {"+5:+0:-0", CubeCell{5, 0, 0}},
        {"0:-9223372036854775808:9223372036854775807", CubeCell{0, INT64_MIN, INT64_MAX}},
        {"6:1:1", std::nullopt},
        {"-1:1:1", std::nullopt},
        {"2:1", std::nullopt},
        {"2:1:1:1", std::nullopt},
        {"2::1", std::nullopt},
        {"2:-:1", std::nullopt},
        {"2:1x:1", std::nullopt},
        {"2:9223372036854775808:1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_cube_key(c.key), c.want) << c.key;
}

}  // namespace
