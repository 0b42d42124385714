// The Haven's door leaves and lift: where they stand for an open fraction
// or a lift height.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/haven/binnen.h"

namespace mirt::core::haven {
namespace {

using glm::dvec3;

dvec3 origin(const Mat4& m) { return {m.at(3, 0), m.at(3, 1), m.at(3, 2)}; }

TEST(HavenBinnen, DoorLeavesSlideApartAndHideWhenOpen) {
    // A station turned a quarter about its up axis, away from the origin.
    const StationBasis b = station_basis({100.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {1.0, 0.0, 0.0});
    EXPECT_NEAR(glm::length(b.right - dvec3(0.0, 0.0, -1.0)), 0.0, 1e-12);
    const HavenDoor& door = HAVEN_DOORS[0];
    const dvec3 centre = b.pos + 10.85 * b.fwd + door.height / 2.0 * b.up;

    const struct {
        double open;
        double offset;  // of each leaf from the door's centre, in door widths
    } cases[] = {{0.0, 0.25}, {0.5, 0.5}, {0.998, 0.749}};
    for (const auto& c : cases) {
        const auto leaves = door_leaf_matrices(b, door, c.open);
        ASSERT_TRUE(leaves) << c.open;
        EXPECT_NEAR(glm::length(origin((*leaves)[0]) - (centre - c.offset * door.width * b.right)), 0.0, 1e-3);
        EXPECT_NEAR(glm::length(origin((*leaves)[1]) - (centre + c.offset * door.width * b.right)), 0.0, 1e-3);
    }
    EXPECT_FALSE(door_leaf_matrices(b, door, 0.999));
    EXPECT_FALSE(door_leaf_matrices(b, door, 1.0));

    // A model door slides along the tangent of its bearing.
    const Mat4 m = model_door_matrix(b, HAVEN_DOORS[1], 1.0);
    EXPECT_NEAR(glm::length(origin(m) - (b.pos + 2.6 * b.right * -1.0)), 0.0, 1e-3);
}

TEST(HavenBinnen, LiftTopAtItsHeight) {
    const StationBasis b = station_basis(dvec3(0.0), {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0});
    EXPECT_NEAR(origin(lift_matrix(b, 6.0, true)).y, 5.7, 1e-6);
    EXPECT_NEAR(origin(lift_matrix(b, 6.0, false)).y, 6.0, 1e-6);
    float top = -1.0f;
    for (const MeshVertex& v : lift_mesh().vertices) top = std::fmax(top, v.pos[1]);
    EXPECT_NEAR(top, PROCEDURAL_LIFT_TOP + 0.02, 1e-4);  // the glowing band stands 0.02 proud
    // Two leaves of a closed door together span its width.
    float max_x = 0.0f;
    for (const MeshVertex& v : door_leaf_mesh(2.4, 3.0).vertices) max_x = std::fmax(max_x, v.pos[0]);
    EXPECT_NEAR(max_x, 0.6f, 1e-5);
}

}  // namespace
}  // namespace mirt::core::haven
