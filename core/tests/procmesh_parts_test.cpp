// Placed-part builders, rover parts, ring lofts, wings and the flight and
// sailing parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/panic.h"
#include "core/procmesh/force_mesh.h"
#include "core/procmesh/rover_mesh.h"
#include "core/tests/support/mesh_checks.h"

namespace {

using namespace mirt::core;
using namespace mirt::core::procmesh;
using V3 = std::array<float, 3>;

constexpr Rgb GREY{0.5f, 0.5f, 0.5f};
constexpr V3 ZERO{0.0f, 0.0f, 0.0f};

void expect_near3(V3 got, V3 want, float tol = 1e-4f) {
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

// Every vertex of `m` mirrored in x (position and colour, and the normal
// when asked) lands on a vertex of `m` within 1e-4.
bool mirror_symmetric_in_x(const MeshData& m, bool with_normals) {
    std::vector<std::size_t> order(m.vertices.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return m.vertices[a].pos[0] < m.vertices[b].pos[0]; });
    constexpr float TOL = 1e-4f;
    const auto close = [](float a, float b) { return std::fabs(a - b) <= TOL; };
    for (const MeshVertex& v : m.vertices) {
        const float x = -v.pos[0];
        auto it = std::lower_bound(order.begin(), order.end(), x - TOL,
                                   [&](std::size_t i, float val) { return m.vertices[i].pos[0] < val; });
        bool found = false;
        for (; it != order.end() && m.vertices[*it].pos[0] <= x + TOL && !found; ++it) {
            const MeshVertex& w = m.vertices[*it];
            found = close(w.pos[1], v.pos[1]) && close(w.pos[2], v.pos[2]) && w.color == v.color &&
                    (!with_normals || (close(w.normal[0], -v.normal[0]) && close(w.normal[1], v.normal[1]) &&
                                       close(w.normal[2], v.normal[2])));
        }
        if (!found) return false;
    }
    return true;
}

// [SECTION] Part builders

TEST(PartBuilder, CylinderSidesFollowTheRadius) {
    const struct {
        float radius;
        std::size_t sides;
    } cases[] = {{0.03f, 10}, {0.0299f, 6}, {0.2f, 20}, {0.15f, 14}};
    for (const auto& c : cases) {
        PartMeshBuilder b;
        mesh_add_cylinder_part(b, c.radius, 1.0f, ZERO, ZERO, GREY);
        EXPECT_EQ(b.mesh.vertices.size(), 6 * c.sides) << c.radius;  // 4n side, n per cap
    }
    // A NaN radius counts as small: six sides, and no cap over a NaN rim.
    PartMeshBuilder nan;
    mesh_add_cylinder_part(nan, NAN, 1.0f, ZERO, ZERO, GREY);
    EXPECT_EQ(nan.mesh.vertices.size(), 4u * 6u);
}

TEST(PartBuilder, RoundedBoxBevel) {
    PartMeshBuilder b;
    mesh_add_rounded_box_part(b, {1.0f, 0.6f, 0.4f}, ZERO, ZERO, GREY);
    ASSERT_EQ(b.mesh.vertices.size(), 96u);
    expect_near3(b.mesh.vertices[0].pos, {-0.5f, -0.265f, -0.165f});
    expect_near3(b.mesh.vertices[1].pos, {-0.5f, 0.265f, -0.165f});
    expect_near3(b.mesh.vertices[2].pos, {-0.5f, 0.265f, 0.165f});
    expect_near3(b.mesh.vertices[3].pos, {-0.5f, -0.265f, 0.165f});

    PartMeshBuilder thin;
    mesh_add_rounded_box_part(thin, {1.0f, 0.02f, 1.0f}, ZERO, ZERO, GREY);
    EXPECT_EQ(thin.mesh.vertices.size(), 24u);
    EXPECT_EQ(thin.mesh.indices.size(), 36u);
    PartMeshBuilder bevelled;
    mesh_add_rounded_box_part(bevelled, {1.0f, 0.04f, 1.0f}, ZERO, ZERO, GREY);
    EXPECT_EQ(bevelled.mesh.vertices.size(), 96u);
    EXPECT_EQ(bevelled.mesh.indices.size(), 132u);
}

TEST(PartBuilder, TorusSegmentsAndPlane) {
    const struct {
        float ring, tube;
        std::size_t vertices;
    } cases[] = {{0.3f, 0.1f, 24 * 10}, {0.31f, 0.1f, 28 * 10}, {0.31f, 0.05f, 28 * 6}, {0.1f, 0.02f, 16 * 5}, {0.5f, 0.2f, 40 * 10}};
    for (const auto& c : cases) {
        PartMeshBuilder b;
        mesh_add_torus_part(b, c.ring, c.tube, ZERO, ZERO, GREY);
        EXPECT_EQ(b.mesh.vertices.size(), c.vertices) << c.ring << " " << c.tube;
        // It stands in the part's x-y plane.
        const test::Bounds bounds = test::mesh_bounds(b.mesh);
        EXPECT_NEAR(bounds.hi[1], c.ring + c.tube, 1e-3f);
        EXPECT_LE(bounds.hi[2], c.tube + 1e-6f);
        EXPECT_GT(bounds.hi[2], 0.8f * c.tube);
    }
}

TEST(PartBuilder, StrutsAndPlacement) {
    PartMeshBuilder b;
    mesh_add_strut(b, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.000001f}, 0.05f, GREY);
    EXPECT_TRUE(b.mesh.vertices.empty());
    mesh_add_strut(b, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.05f, GREY);
    const test::Bounds down = test::mesh_bounds(b.mesh);
    EXPECT_NEAR(down.lo[1], -1.0f, 1e-5f);
    EXPECT_NEAR(down.hi[1], 1.0f, 1e-5f);

    PartMeshBuilder slant;
    mesh_add_strut(slant, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.01f, GREY);
    // Both cap centres' rims lie round the ends: the mean of the mesh is the middle.
    V3 mean{0, 0, 0};
    for (const MeshVertex& v : slant.mesh.vertices) {
        for (std::size_t k = 0; k < 3; ++k) mean[k] += v.pos[k] / static_cast<float>(slant.mesh.vertices.size());
    }
    expect_near3(mean, {0.5f, 0.5f, 0.5f});

    PartMeshBuilder box;
    mesh_add_box_part(box, {2.0f, 2.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, ZERO, GREY);
    const test::Bounds bb = test::mesh_bounds(box.mesh);
    EXPECT_FLOAT_EQ(bb.lo[0], 0.0f);
    EXPECT_FLOAT_EQ(bb.hi[0], 2.0f);

    // Euler angles apply z first: (0, 0, π/2) lays a cylinder along x.
    PartMeshBuilder lying;
    mesh_add_cylinder_part(lying, 0.1f, 2.0f, ZERO, {0.0f, 0.0f, 1.5707964f}, GREY);
    EXPECT_NEAR(test::mesh_bounds(lying.mesh).hi[0], 1.0f, 1e-5f);
}

// [SECTION] Rover parts

TEST(RoverParts, UnknownKindsGiveNothing) {
    for (const char* id : {"Wheels", "Bed", "bed ", "", "wheel2"}) EXPECT_FALSE(rover_part_mesh(id).has_value()) << id;
}

TEST(RoverParts, HoodSlabIsTiltedBodyPanel) {
    const MeshData hood = *rover_part_mesh("hood");
    const MeshData slab = bevelled_slab_mesh(PartPalette{}.body);
    ASSERT_EQ(slab.vertices.size(), 84u);
    EXPECT_NEAR(slab.vertices[72].pos[0], -1.04f, 1e-6f);
    expect_near3(slab.vertices[2].pos, {1.0908402f, -0.16f, 0.9f});  // mitred outer outline
    expect_near3(slab.vertices[6].pos, {1.0698037f, -0.16f, -0.36219603f});
    for (std::size_t i = 78; i < 84; ++i) EXPECT_FLOAT_EQ(slab.vertices[i].pos[1], 0.245f);
    const float c = std::cos(0.13f), s = std::sin(0.13f);
    for (std::size_t i = 0; i < 84; ++i) {
        const V3 p = slab.vertices[i].pos;
        expect_near3(hood.vertices[i].pos, {p[0], c * p[1] - s * p[2], s * p[1] + c * p[2]}, 1e-5f);
        EXPECT_EQ(hood.vertices[i].color, PartPalette{}.body);
    }
}

TEST(RoverParts, ThrusterNozzleIsSolidFromInside) {
    const MeshData t = *rover_part_mesh("thruster");
    // After the barrel (20 sides, capped): the cone's 60 vertices, then its copy.
    const std::size_t cone = 120, inner = 180;
    for (std::size_t i = 0; i < 60; ++i) {
        EXPECT_EQ(t.vertices[inner + i].pos, t.vertices[cone + i].pos);
        expect_near3(t.vertices[inner + i].normal, {-t.vertices[cone + i].normal[0], -t.vertices[cone + i].normal[1],
                                                    -t.vertices[cone + i].normal[2]});
    }
    const test::Bounds nozzle = test::mesh_bounds(MeshData{{t.vertices.begin() + 120, t.vertices.begin() + 180}, {}});
    EXPECT_NEAR(nozzle.lo[2], -0.69f, 1e-5f);
    EXPECT_NEAR(nozzle.hi[2], -0.27f, 1e-5f);
}

TEST(RoverParts, SpringWrapsTheDamper) {
    const std::vector<V3> path = coil_spring_path();
    ASSERT_EQ(path.size(), 97u);
    expect_near3(path.front(), {0.085f, 0.0f, 0.0f}, 1e-7f);
    expect_near3(path.back(), {0.085f, 0.86833179f, 0.0f}, 1e-6f);
    // The spring's 1920 vertices, after the four wishbones and the damper,
    // lie one coil radius (± the wire) from the damper's axis, along its length.
    const MeshData s = *rover_part_mesh("suspension");
    const V3 a{-0.3f, 0.38f, -0.13f}, dir{0.78311086f, -0.6218821f, 0.0f};
    const std::size_t first = 4 * 48 + 48;  // four wishbone struts and the damper, 8 sides each
    for (std::size_t i = first; i < first + 1920; ++i) {
        const V3 d{s.vertices[i].pos[0] - a[0], s.vertices[i].pos[1] - a[1], s.vertices[i].pos[2] - a[2]};
        const float along = d[0] * dir[0] + d[1] * dir[1] + d[2] * dir[2];
        const V3 off{d[0] - along * dir[0], d[1] - along * dir[1], d[2] - along * dir[2]};
        const float radial = std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]);
        EXPECT_NEAR(radial, 0.085f, 0.0181f);
        EXPECT_GE(along, -0.02f);
        EXPECT_LE(along, 0.86833179f + 0.02f);
    }
}

V3 mean_position(const MeshData& m, std::size_t first, std::size_t count) {
    V3 sum{0, 0, 0};
    for (std::size_t i = first; i < first + count; ++i) {
        for (std::size_t k = 0; k < 3; ++k) sum[k] += m.vertices[i].pos[k];
    }
    return {sum[0] / static_cast<float>(count), sum[1] / static_cast<float>(count), sum[2] / static_cast<float>(count)};
}

TEST(RoverParts, WheelPartsSitWhereTheyBelong) {
    const MeshData w = *rover_part_mesh("wheel");
    // Tyre 400, side tori 896, hub 84, axle 84; then per spoke 96 and its
    // bolt 36; then 64 tread blocks of 24 and 32 bolts of 36.
    const std::size_t spokes = 400 + 896 + 84 + 84, tread = spokes + 12 * (96 + 36), bolts = tread + 64 * 24;
    const struct {
        const char* what;
        std::size_t first, count;
        V3 centre;
    } cases[] = {
        {"first spoke", spokes, 96, {-0.225f, 0.245f, 0.0f}},
        {"its bolt", spokes + 96, 36, {-0.25875f, 0.125f, 0.0f}},
        {"spoke k = 3", spokes + 6 * 132, 96, {-0.225f, -0.245f, 0.0f}},
        {"first tread block", tread, 24, {-0.15f, 0.745f, 0.0f}},
        {"its partner", tread + 24, 24, {0.15f, 0.745f, 0.0f}},
        {"first beadlock bolt", bolts, 36, {-0.275f, 0.39f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_near3(mean_position(w, c.first, c.count), c.centre);
    }
    // The two halves of the tread are yawed opposite ways: the +x face of
    // the left block leans to -z, its partner's to +z.
    const V3 left = mean_position(w, tread, 4), right = mean_position(w, tread + 24, 4);
    EXPECT_LT(left[2], -0.02f);
    EXPECT_GT(right[2], 0.02f);
    EXPECT_EQ(w.vertices[tread].color, PartPalette{}.tread);
}

TEST(RoverParts, WheelIsMirrorSymmetric) {
    EXPECT_TRUE(mirror_symmetric_in_x(*rover_part_mesh("wheel"), true));
}

// [SECTION] Ring loft

Ring square_ring(float z, bool clockwise) {
    std::vector<V3> pts{{1, 1, z}, {-1, 1, z}, {-1, -1, z}, {1, -1, z}};
    if (clockwise) std::reverse(pts.begin(), pts.end());
    Ring r;
    for (const V3& p : pts) r.push_back({p, GREY});
    return r;
}

TEST(RingLoft, FacesAwayFromTheAxisEitherWayRound) {
    for (bool clockwise : {false, true}) {
        for (bool backward : {false, true}) {
            const MeshData m = loft_rings({square_ring(backward ? 1.0f : 0.0f, clockwise), square_ring(backward ? 0.0f : 1.0f, clockwise)});
            ASSERT_EQ(m.vertices.size(), 8u);
            ASSERT_EQ(m.indices.size(), 24u);
            for (std::size_t t = 0; t < 24; t += 3) {
                const V3 f = test::face_cross(m, t);
                const V3 c = m.vertices[m.indices[t]].pos;
                EXPECT_GT(f[0] * c[0] + f[1] * c[1], 0.0f) << clockwise << backward;
            }
        }
    }
    EXPECT_THROW((void)loft_rings({}), mirt::PanicUnwind);
    EXPECT_EQ(loft_rings({square_ring(0.0f, false)}).indices.size(), 0u);
}

TEST(RingLoft, CapFacesAwayFromTheReference) {
    MeshData m;
    mesh_add_ring_cap(m, square_ring(1.0f, false), {0.0f, 0.0f, 0.0f}, GREY);
    ASSERT_EQ(m.vertices.size(), 5u);
    EXPECT_EQ(m.indices.size(), 12u);
    EXPECT_EQ(m.vertices[0].normal, (V3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(test::normals_against_winding(m), 0u);
    MeshData back;
    mesh_add_ring_cap(back, square_ring(1.0f, false), {0.0f, 0.0f, 2.0f}, GREY);
    EXPECT_EQ(back.vertices[0].normal, (V3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(test::normals_against_winding(back), 0u);

    MeshData line;
    mesh_add_ring_cap(line, {{{0, 0, 0}, GREY}, {{1, 1, 1}, GREY}, {{2, 2, 2}, GREY}}, {0.0f, 0.0f, 5.0f}, GREY);
    EXPECT_TRUE(line.vertices.empty());
}

// [SECTION] Wings

TEST(Wings, SectionLayout) {
    const std::vector<WingSection> s = wing_sections({2.0f, 0.1f, 0.6f}, 0.3f);
    ASSERT_EQ(s.size(), 17u);
    EXPECT_EQ(s[8].span, 0.0f);
    EXPECT_FLOAT_EQ(s[8].leading_edge, 0.3f);
    EXPECT_FLOAT_EQ(s[8].chord, 0.6f);
    EXPECT_FLOAT_EQ(s[8].thickness, 0.1f);
    EXPECT_EQ(s[8].zone, WingZone::Plain);
    EXPECT_FLOAT_EQ(s[4].span, -0.87f);
    EXPECT_NEAR(s[4].leading_edge, 0.23736f, 1e-6f);
    EXPECT_NEAR(s[4].chord, 0.43296f, 1e-6f);
    EXPECT_NEAR(s[4].thickness, 0.0739f, 1e-6f);
    EXPECT_FLOAT_EQ(s[6].span, -0.3f);
    EXPECT_FLOAT_EQ(s[7].span, -0.3f);
    EXPECT_EQ(s[6].zone, WingZone::Hinged);

    const std::vector<WingSection> tail = wing_sections({1.0f, 1.0f, 1.0f}, 0.1f);
    EXPECT_FLOAT_EQ(tail[0].span, -0.5f);
    EXPECT_NEAR(tail[0].leading_edge, 0.31596f, 1e-5f);
    EXPECT_NEAR(tail[0].chord, 0.55552f, 1e-5f);
    EXPECT_NEAR(tail[0].thickness, 0.24972f, 1e-5f);
    EXPECT_EQ(tail[0].zone, WingZone::Tip);
}

TEST(Wings, AirfoilRings) {
    const PartPalette pal;
    const MeshData tail = airfoil_mesh(wing_sections({1.0f, 1.0f, 1.0f}, 0.1f), 0.7f, pal);
    EXPECT_EQ(tail.vertices.size(), 17u * 27u + 2u * 28u);
    expect_near3(tail.vertices[0].pos, {-0.5f, 0.0026f, -0.2396f});
    expect_near3(tail.vertices[1].pos, {-0.5f, 0.0026f, -0.2396f});
    expect_near3(tail.vertices[2].pos, {-0.5f, 0.0301f, -0.184f});
    expect_near3(tail.vertices[26].pos, {-0.5f, -0.0026f, -0.2396f});
    for (std::size_t i = 0; i < 27; ++i) EXPECT_EQ(tail.vertices[i].color, pal.trim);
    // The leading edge of every ring lies on y = 0 at z = le.
    const std::vector<WingSection> sections = wing_sections({1.0f, 1.0f, 1.0f}, 0.1f);
    for (std::size_t r = 0; r < 17; ++r) {
        EXPECT_EQ(tail.vertices[r * 27 + 13].pos[1], 0.0f);
        EXPECT_EQ(tail.vertices[r * 27 + 13].pos[2], sections[r].leading_edge);
    }
    EXPECT_EQ(airfoil_mesh(wing_sections({2.0f, 0.1f, 0.6f}, 0.3f), 0.78f, pal).vertices.size(), 17u * 25u + 2u * 26u);
    EXPECT_THROW((void)airfoil_mesh({sections[0]}, 0.7f, pal), mirt::PanicUnwind);
    // Smooth normals follow the fixed quad diagonals, so only positions and
    // colours mirror exactly.
    EXPECT_TRUE(mirror_symmetric_in_x(*force_part_mesh("wing", {3.0f, 0.2f, 1.0f}), false));
}

// [SECTION] Flight and sailing parts

TEST(ForceParts, IdsAndFitting) {
    for (const char* id : {"seat", "wheel", "", "wings", "Wing"}) EXPECT_FALSE(force_part_mesh(id, {1, 1, 1}).has_value()) << id;

    const test::Bounds wing = test::mesh_bounds(*force_part_mesh("wing", {4.0f, 0.2f, 1.0f}));
    expect_near3(wing.lo, {-2.0f, -0.1f, -0.5f}, 1e-5f);
    expect_near3(wing.hi, {2.0f, 0.1f, 0.5f}, 1e-5f);

    // A zero size leaves that axis unscaled but centred: the jet's length 2.2.
    const test::Bounds flat = test::mesh_bounds(*force_part_mesh("jet", {1.0f, 1.0f, 0.0f}));
    EXPECT_NEAR(flat.lo[2], -1.1f, 1e-5f);
    EXPECT_NEAR(flat.hi[2], 1.1f, 1e-5f);

    const test::Bounds jet = test::mesh_bounds(jet_mesh(PartPalette{}));
    expect_near3(jet.lo, {-0.45f, -0.45f, -1.1f}, 1e-5f);
    expect_near3(jet.hi, {0.45f, 0.45f, 1.1f}, 1e-5f);
    const test::Bounds prop = test::mesh_bounds(propeller_mesh(PartPalette{}));
    EXPECT_NEAR(prop.hi[0] - prop.lo[0], 1.8f, 1e-4f);
    EXPECT_NEAR(prop.hi[2] - prop.lo[2], 0.6f, 1e-4f);
}

TEST(ForceParts, FinStandsUp) {
    const PartPalette pal;
    const MeshData fin = *force_part_mesh("fin", {0.1f, 1.0f, 0.5f});
    float tip_low = 1.0f, plain_high = -1.0f;
    for (const MeshVertex& v : fin.vertices) {
        if (v.color == pal.trim) tip_low = std::min(tip_low, v.pos[1]);
        if (v.color == pal.body) plain_high = std::max(plain_high, v.pos[1]);
    }
    EXPECT_GT(tip_low, 0.4f);  // the tip sections sit at the top
    const test::Bounds b = test::mesh_bounds(fin);
    EXPECT_NEAR(b.hi[0] - b.lo[0], 0.1f, 1e-5f);  // thickness along x
}

TEST(ForceParts, HullAndFloatRings) {
    const MeshData hull = hull_mesh(PartPalette{});
    const auto ring_point = [&](std::size_t station, std::size_t j) { return hull.vertices[station * 26 + j].pos; };
    expect_near3(ring_point(5, 8), {1.2f, 0.43f, 0.0f});
    expect_near3(ring_point(5, 0), {0.0f, -0.5f, 0.0f});
    expect_near3(ring_point(0, 8), {1.116f, 0.4398f, -2.5f});
    EXPECT_NEAR(ring_point(0, 0)[1], -0.36f, 1e-5f);
    for (std::size_t j = 0; j < 26; ++j) EXPECT_EQ(ring_point(14, j)[0], 0.0f);
    EXPECT_NEAR(ring_point(14, 0)[1], 0.0f, 1e-6f);

    const test::Bounds hb = test::mesh_bounds(hull);
    EXPECT_NEAR(hb.lo[2], -2.54f, 1e-4f);
    EXPECT_NEAR(hb.hi[2], 2.5f, 1e-4f);
    EXPECT_NEAR(hb.hi[0], 1.21f, 2e-3f);
    EXPECT_NEAR(hb.lo[0], -hb.hi[0], 1e-5f);

    const MeshData fl = float_mesh(PartPalette{});
    const test::Bounds fb = test::mesh_bounds(fl);
    EXPECT_NEAR(fb.lo[2], -1.3f, 1e-5f);
    EXPECT_NEAR(fb.hi[2], 1.3f, 1e-5f);
    // The nose ring: an ellipse 0.08 wide and 0.062 high round y = 0.06.
    float lo_x = 1, hi_x = -1, lo_y = 1, hi_y = -1;
    for (std::size_t j = 0; j < 23; ++j) {
        const V3 p = fl.vertices[11 * 23 + j].pos;
        lo_x = std::min(lo_x, p[0]);
        hi_x = std::max(hi_x, p[0]);
        lo_y = std::min(lo_y, p[1]);
        hi_y = std::max(hi_y, p[1]);
    }
    EXPECT_NEAR(hi_x - lo_x, 0.08f, 1e-5f);
    EXPECT_NEAR(hi_y - lo_y, 0.062f, 1e-3f);  // no ring point sits exactly on top
    EXPECT_NEAR((hi_y + lo_y) / 2.0f, 0.06f, 1e-3f);
}

}  // namespace
