// Procedural mesh builders: one table over every builder (counts, finite
// values, normals, closed surfaces, bounds, repeatable bytes), then the
// shape primitives and mesh primitives case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/base/hash.h"
#include "core/procmesh/force_mesh.h"
#include "core/procmesh/rover_mesh.h"
#include "core/procmesh/shapes.h"
#include "core/procmesh/tree_gen.h"
#include "core/tests/support/mesh_checks.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh;
using mirt::core::test::Bounds;
using V3 = std::array<float, 3>;

constexpr Rgb GREY{0.5f, 0.5f, 0.5f};

MeshData rover(const char* id) { return *rover_part_mesh(id); }
MeshData force(const char* id) { return *force_part_mesh(id, {1.0f, 1.0f, 1.0f}); }

struct BuilderCase {
    std::string name;
    std::function<MeshData()> build;
    std::size_t vertices;
    std::size_t indices;
    bool closed;
    Bounds bounds;  // the documented size the mesh must lie in
    bool exact_bounds = false;  // and fill
    bool cards = false;         // two-sided blades: winding not tied to the normals
};

const Bounds UNIT{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};

std::vector<BuilderCase> builder_cases() {
    const std::vector<V3> straight{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    return {
        {"cone", [] { return cone_mesh(1.0f, 2.0f, 16, GREY); }, 17, 48, false, {{-1, 0, -1}, {1, 2, 1}}, true},
        {"crystal_bicone", [] { return crystal_bicone_mesh(0.5f, 1.0f); }, 14, 36, true, {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}},
        {"rounded_box", [] { return rounded_box_mesh({1.0f, 0.5f, 0.75f}, 0.1f, 0x336699); }, 192, 192, true,
         {{-1, -0.5f, -0.75f}, {1, 0.5f, 0.75f}}, true},
        {"grass_tuft", [] { return grass_tuft_mesh(0x336622, 0xCCEE88, {2, 3, 0.5f}); }, 16, 36, false,
         {{-0.74f, 0, -0.74f}, {0.74f, 0.45f, 0.74f}}, false, true},
        {"cap_disc", [] { return cap_disc_mesh(1.0f, 0.5f, 8, GREY, true); }, 9, 24, false, {{-1, 0.5f, -1}, {1, 0.5f, 1}}, true},
        {"closed_post", [] { return closed_post_mesh(GREY, GREY); }, 30, 84, true, {{-0.06f, 0, -0.06f}, {0.06f, 0.85f, 0.06f}}},
        {"reservoir_water_disc", [] { return reservoir_water_disc_mesh(); }, 33, 96, false,
         {{-1.875f, 0, -1.875f}, {1.875f, 0, 1.875f}}, true},
        {"capped_frustum", [] { return capped_frustum_mesh(1.0f, 2.0f, 4.0f, 8, true, GREY); }, 48, 84, true,
         {{-2, -2, -2}, {2, 2, 2}}, true},
        {"path_tube", [straight] { return path_tube_mesh(straight, 0.5f, 6, GREY); }, 48, 72, false,
         {{-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}}},
        {"bevelled_slab", [] { return bevelled_slab_mesh(GREY); }, 84, 132, true,
         {{-1.0909f, -0.195f, -0.9f}, {1.0909f, 0.245f, 0.9f}}, true},
        // Rover parts: the wheel's tread reaches 0.795 at the block corners; the others lie in the
        // spans their placed parts give.
        {"rover bed", [] { return rover("bed"); }, 1296, 1788, true, {{-1.06f, -0.07f, -0.74f}, {1.06f, 0.46f, 0.71f}}},
        {"rover hood", [] { return rover("hood"); }, 1548, 2172, true, {{-1.1f, -0.31f, -1.0f}, {1.1f, 0.4f, 0.96f}}},
        {"rover cage", [] { return rover("cage"); }, 1488, 3948, true, {{-1.22f, -0.1f, -1.12f}, {1.22f, 1.42f, 1.1f}}},
        {"rover seat", [] { return rover("seat"); }, 732, 1596, true, {{-0.33f, -0.09f, -0.38f}, {0.33f, 0.96f, 0.68f}}},
        {"rover passenger", [] { return rover("passenger"); }, 528, 732, true, {{-0.33f, -0.09f, -0.38f}, {0.33f, 0.96f, 0.35f}}},
        {"rover lamp", [] { return rover("lamp"); }, 192, 276, true, {{-0.26f, -0.1f, -0.1f}, {0.26f, 0.1f, 0.12f}}},
        {"rover wheel", [] { return rover("wheel"); }, 5952, 14976, true,
         {{-0.31f, -0.795f, -0.795f}, {0.31f, 0.795f, 0.795f}}},
        {"rover motor", [] { return rover("motor"); }, 1104, 2040, true, {{-0.68f, -0.3f, -0.3f}, {0.68f, 0.39f, 0.3f}}},
        {"rover bumper", [] { return rover("bumper"); }, 976, 3840, true, {{-1.26f, -0.23f, -0.09f}, {1.26f, 0.32f, 0.26f}}},
        {"rover fender", [] { return rover("fender"); }, 384, 528, true, {{-0.31f, -0.2f, -0.97f}, {0.31f, 0.07f, 0.97f}}},
        {"rover chassis", [] { return rover("chassis"); }, 864, 1224, true, {{-1.09f, -0.13f, -2.56f}, {1.09f, 0.22f, 2.56f}}},
        {"rover battery", [] { return rover("battery"); }, 888, 1224, true, {{-0.76f, -0.16f, -0.63f}, {0.76f, 0.23f, 0.63f}}},
        {"rover scanner", [] { return rover("scanner"); }, 396, 684, true, {{-0.33f, -0.07f, -0.28f}, {0.33f, 1.06f, 0.28f}}},
        {"rover thruster", [] { return rover("thruster"); }, 624, 1716, true, {{-0.4f, -0.43f, -0.7f}, {0.4f, 0.4f, 0.36f}}},
        {"rover suspension", [] { return rover("suspension"); }, 2244, 3456, false, {{-0.42f, -0.28f, -0.42f}, {0.55f, 0.48f, 0.42f}}},
        // Flight and sailing parts: fitted into the unit box.
        {"force wing", [] { return force("wing"); }, 477, 2550, true, UNIT, true},
        {"force tailwing", [] { return force("tailwing"); }, 515, 2754, true, UNIT, true},
        {"force fin", [] { return force("fin"); }, 277, 1350, true, UNIT, true},
        {"force jet", [] { return force("jet"); }, 1304, 4704, false, UNIT, true},
        {"force propeller", [] { return force("propeller"); }, 1047, 3828, false, UNIT, true},
        {"force hull", [] { return force("hull"); }, 1317, 4386, false, UNIT, true},
        {"force float", [] { return force("float"); }, 708, 2184, true, UNIT, true},
    };
}

TEST(Procmesh, EveryBuilderKeepsItsShape) {
    for (const BuilderCase& c : builder_cases()) {
        SCOPED_TRACE(c.name);
        const MeshData m = c.build();
        EXPECT_EQ(m.vertices.size(), c.vertices);
        EXPECT_EQ(m.indices.size(), c.indices);
        ASSERT_TRUE(test::indices_in_range(m));
        EXPECT_TRUE(test::all_finite(m));
        if (!c.cards) {
            EXPECT_EQ(test::normals_against_winding(m), 0u);
        }
        if (c.closed) {
            EXPECT_EQ(test::open_edges(m), 0u);
            EXPECT_GT(test::signed_volume6(m), 0.0);
        }
        const Bounds b = test::mesh_bounds(m);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_GE(b.lo[k], c.bounds.lo[k] - 1e-4f) << "axis " << k;
            EXPECT_LE(b.hi[k], c.bounds.hi[k] + 1e-4f) << "axis " << k;
            if (c.exact_bounds) {
                EXPECT_NEAR(b.lo[k], c.bounds.lo[k], 1e-4f) << "axis " << k;
                EXPECT_NEAR(b.hi[k], c.bounds.hi[k], 1e-4f) << "axis " << k;
            }
        }
        EXPECT_TRUE(test::same_bytes(m, c.build()));
    }
}

}  // namespace
