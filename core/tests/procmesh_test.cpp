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

namespace {

using V3 = std::array<float, 3>;

void expect_near3(V3 got, V3 want, float tol = 1e-5f) {
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

std::vector<std::uint32_t> idx(std::initializer_list<std::uint32_t> v) { return v; }

TEST(ProcmeshShapes, ConeAndCrystal) {
    const MeshData three = cone_mesh(1.0f, 1.0f, 3, GREY);
    EXPECT_EQ(three.vertices.size(), 4u);
    EXPECT_EQ(three.indices, idx({0, 2, 1, 0, 3, 2, 0, 1, 3}));
    const MeshData none = cone_mesh(1.0f, 1.0f, 0, GREY);
    EXPECT_EQ(none.vertices.size(), 1u);
    EXPECT_TRUE(none.indices.empty());

    const MeshData crystal = crystal_bicone_mesh(0.3f, 0.8f);
    expect_near3(crystal.vertices[7].pos, {0.0f, -0.8f, 0.0f});
    for (const MeshVertex& v : crystal.vertices) EXPECT_EQ(v.color, (Rgb{1.0f, 1.0f, 1.0f}));
}

TEST(ProcmeshShapes, RoundedBoxCornerRadius) {
    // No corner: the bands next to the ends collapse into triangles
    // without area, whose normals are zero.
    const MeshData sharp = rounded_box_mesh({1.0f, 1.0f, 1.0f}, 0.0f, 0xFFFFFF);
    EXPECT_EQ(sharp.vertices.size(), 192u);
    std::size_t zero = 0;
    for (const MeshVertex& v : sharp.vertices) zero += v.normal == V3{0.0f, 0.0f, 0.0f};
    // The two collapsed bands (32 triangles) and the 16 triangles on the
    // zero-length corner cuts of the sides and the ends.
    EXPECT_EQ(zero, (32u + 16u) * 3u);
    // An oversized corner radius is capped at 0.48 of the smallest half extent.
    EXPECT_TRUE(test::same_bytes(rounded_box_mesh({1.0f, 0.5f, 2.0f}, 5.0f, 0x102030),
                                 rounded_box_mesh({1.0f, 0.5f, 2.0f}, 0.24f, 0x102030)));
}

TEST(ProcmeshShapes, GrassTuftFollowsItsFixedStream) {
    hash::Mulberry32 rng{1337};
    EXPECT_NEAR(rng.next_f64(), 0.18441183, 1e-8);
    EXPECT_NEAR(rng.next_f64(), 0.18998925, 1e-8);
    EXPECT_NEAR(rng.next_f64(), 0.81047199, 1e-8);

    const MeshData tuft = grass_tuft_mesh(0x336622, 0xCCEE88, {2, 3, 0.5f});
    ASSERT_EQ(tuft.vertices.size(), 16u);
    EXPECT_EQ(std::vector<std::uint32_t>(tuft.indices.begin(), tuft.indices.begin() + 6), idx({0, 1, 2, 1, 3, 2}));
    const MeshVertex& v = tuft.vertices[0];
    expect_near3(v.pos, {0.15308844f, 0.0f, 0.26992497f});
    expect_near3(v.normal, {0.16297242f, 0.94385833f, 0.28735238f});
    expect_near3(v.color, {0.028991185f, 0.13320851f, 0.011881335f});
    EXPECT_EQ(v.uv, (std::array<float, 2>{0.0f, 0.0f}));

    const MeshData one = grass_tuft_mesh(0x336622, 0xCCEE88, {0, 0, 0.0f});
    EXPECT_EQ(one.vertices.size(), 4u);
    EXPECT_EQ(one.indices.size(), 6u);
}

TEST(ProcmeshShapes, DiscsAndPost) {
    const MeshData up = cap_disc_mesh(1.0f, 0.0f, 5, GREY, true);
    const MeshData down = cap_disc_mesh(1.0f, 0.0f, 5, GREY, false);
    ASSERT_EQ(up.indices.size(), down.indices.size());
    for (std::size_t t = 0; t < up.indices.size(); t += 3) {
        EXPECT_EQ(up.indices[t + 1], down.indices[t + 2]);
        EXPECT_EQ(up.indices[t + 2], down.indices[t + 1]);
    }
    const MeshData post = closed_post_mesh(GREY, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(post.vertices[14].pos, (V3{0.0f, 0.85f, 0.0f}));
    EXPECT_EQ(post.vertices[14].normal, (V3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(post.vertices[14].uv, (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(std::vector<std::uint32_t>(post.indices.begin() + 42, post.indices.begin() + 45), idx({14, 16, 15}));
}

TEST(ProcmeshPrimitives, CappedFrustum) {
    const MeshData f = capped_frustum_mesh(1.0f, 2.0f, 4.0f, 8, true, GREY);
    expect_near3(f.vertices[0].pos, {2.0f, -2.0f, 0.0f});
    expect_near3(f.vertices[0].normal, {0.9701425f, 0.24253562f, 0.0f});
    for (std::size_t i = 32; i < 40; ++i) {
        EXPECT_FLOAT_EQ(f.vertices[i].pos[1], 2.0f);
        EXPECT_EQ(f.vertices[i].normal, (V3{0.0f, 1.0f, 0.0f}));
    }
    for (std::size_t i = 40; i < 48; ++i) EXPECT_EQ(f.vertices[i].normal, (V3{0.0f, -1.0f, 0.0f}));

    struct Case {
        float top;
        bool caps;
        std::size_t vertices, indices;
    };
    const Case cases[] = {
        {0.0f, true, 3 * 8 + 8, 3 * 8 + 3 * 6},     // a cone: no top cap even when asked
        {1e-5f, true, 4 * 8 + 8, 6 * 8 + 3 * 6},    // still quads, still no top cap
        {1.0f, false, 4 * 8, 6 * 8},
    };
    for (const Case& c : cases) {
        const MeshData m = capped_frustum_mesh(c.top, 1.0f, 2.0f, 8, c.caps, GREY);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.top;
        EXPECT_EQ(m.indices.size(), c.indices) << c.top;
    }
    // A flat frustum keeps a finite slope.
    EXPECT_TRUE(test::all_finite(capped_frustum_mesh(1.0f, 2.0f, 0.0f, 6, true, GREY)));
}

TEST(ProcmeshPrimitives, PolygonWindsToItsNormals) {
    const std::array<V3, 4> square{V3{0, 0, 0}, V3{1, 0, 0}, V3{1, 0, 1}, V3{0, 0, 1}};
    MeshData m;
    m.vertices.resize(3);  // b = 3
    mesh_add_flat_polygon(m, square, {0.0f, 1.0f, 0.0f}, GREY);
    EXPECT_EQ(m.indices, idx({3, 5, 4, 3, 6, 5}));
    MeshData down;
    mesh_add_flat_polygon(down, square, {0.0f, -1.0f, 0.0f}, GREY);
    EXPECT_EQ(down.indices, idx({0, 1, 2, 0, 2, 3}));

    MeshData two;
    const std::array<V3, 2> line{V3{0, 0, 0}, V3{1, 0, 0}};
    mesh_add_flat_polygon(two, line, {0.0f, 1.0f, 0.0f}, GREY);
    EXPECT_EQ(two.vertices.size(), 2u);
    EXPECT_TRUE(two.indices.empty());

    // A zero normal is kept as zero and does not turn the others.
    MeshData mixed;
    const std::array<V3, 4> normals{V3{0, 0, 0}, V3{0, 2, 0}, V3{0, 1, 0}, V3{0, 1, 0}};
    mesh_add_polygon(mixed, square, normals, GREY);
    EXPECT_EQ(mixed.vertices[0].normal, (V3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mixed.vertices[1].normal, (V3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(mixed.indices, idx({0, 2, 1, 0, 3, 2}));
}

TEST(ProcmeshPrimitives, PathTubeFrame) {
    const std::vector<V3> up{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const MeshData straight = path_tube_mesh(up, 0.5f, 6, GREY);
    expect_near3(straight.vertices[0].pos, {0.5f, 0.0f, 0.0f});
    expect_near3(straight.vertices[0].normal, {1.0f, 0.0f, 0.0f});
    const std::vector<V3> along_x{{0, 0, 0}, {2, 0, 0}};
    const MeshData sideways = path_tube_mesh(along_x, 0.5f, 6, GREY);
    expect_near3(sideways.vertices[0].pos, {0.0f, 0.5f, 0.0f});

    const Mat4 m = part_translation_matrix({0.0f, 0.65f, 0.0f});
    Mat4 want;
    want.at(3, 1) = 0.65f;
    EXPECT_EQ(m.m, want.m);
}

}  // namespace
