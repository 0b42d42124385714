// Temple columns: which pillars are columns, their ring heights, profile and meshes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/temple/columns.h"
#include "core/temple/masonry.h"

namespace {

using namespace mirt::core::temple;
using mirt::core::Rgb;

SolidBox block(Box b, TempleSurface s, std::uint8_t solid) { return SolidBox{b, static_cast<std::uint8_t>(s), solid}; }

Box around(double cx, double cz, double half, double y0, double y1) {
    return Box{Vec3{cx - half, y0, cz - half}, Vec3{cx + half, y1, cz + half}};
}

TEST(TempleColumns, FoundByPillarAndGlowingBand) {
    TempleLevel l;
    l.zudadi = {
        block(around(0, 0, 0.6, 0, 4), TempleSurface::Pillar, 1),        // 0 a column
        block(around(0, 0, 0.8, 0, 0.4), TempleSurface::Dark, 0),        // 1 its plinth
        block(around(0, 0, 0.65, 0, 0.3), TempleSurface::Dark, 0),       // 2 a lower plinth
        block(around(0, 0, 0.62, 2.7, 2.8), TempleSurface::Glow, 0),     // 3 its band
        block(around(0, 0, 0.7, 3.6, 4.0), TempleSurface::Trim, 0),      // 4 its cap
        block(around(0.1, 0, 0.3, 1, 2), TempleSurface::Glow, 0),        // 5 off its axis
        block(around(0, 0, 1.0, 1, 1.2), TempleSurface::Trim, 0),        // 6 wider than 0.6 + 0.3
        block(around(10, 0, 0.6, 0, 4), TempleSurface::Pillar, 1),       // 7 no glowing member
        block(around(10, 0, 0.6, 0, 4), TempleSurface::Trim, 0),         // 8
        block(Box{Vec3{20, 0, 0}, Vec3{21.2, 4, 1.1}}, TempleSurface::Pillar, 1),  // 9 not square
        block(around(20, 0.5, 0.5, 1, 2), TempleSurface::Glow, 0),       // 10
        block(around(30, 0, 0.6, 0, 1.9), TempleSurface::Pillar, 1),     // 11 too short
        block(around(30, 0, 0.6, 1, 1.5), TempleSurface::Glow, 0),       // 12
    };
    const std::vector<TempleColumn> found = find_temple_columns(l);
    ASSERT_EQ(found.size(), 1u);
    const TempleColumn& c = found[0];
    EXPECT_EQ(c.column, 0u);
    EXPECT_EQ(c.members, (std::vector<std::uint64_t>{3, 4}));  // plinths keep their masonry
    EXPECT_FLOAT_EQ(c.half_width, 0.6f);
    EXPECT_FLOAT_EQ(c.shaft_base, 0.4f);  // the highest plinth at its foot
    EXPECT_FLOAT_EQ(c.top, 4.0f);
}

TEST(TempleColumns, RingHeights) {
    // H = 3.2: the base's 13 rings, four shaft rings up to 2.2, one drum, the capital to 2.88.
    const std::vector<ColumnRing> short_one = column_rings(3.2f);
    ASSERT_EQ(short_one.size(), 13u + 4u + 17u);
    EXPECT_FLOAT_EQ(short_one[12].h, 0.5f);
    EXPECT_NEAR(short_one[16].h, 2.2f, 1e-6f);
    EXPECT_NEAR(short_one.back().h, 2.88f, 1e-5f);
    for (const ColumnRing& r : short_one) EXPECT_FALSE(r.joint);
    // H = 5.5: S = 4 makes two drums with one joint at 2.5 between two close rings.
    const std::vector<ColumnRing> tall = column_rings(5.5f);
    std::vector<float> joints;
    for (std::size_t i = 0; i < tall.size(); ++i) {
        if (i > 0) EXPECT_GE(tall[i].h - tall[i - 1].h, 0.004f);
        if (tall[i].joint) joints.push_back(tall[i].h);
    }
    ASSERT_EQ(joints.size(), 1u);
    EXPECT_FLOAT_EQ(joints[0], 2.5f);
    EXPECT_EQ(tall.size(), 13u + 9u + 3u + 17u);
}

TEST(TempleColumns, Profile) {
    TempleColumn c;
    c.half_width = 0.5f;
    const ColumnProfile p{4.0f, 13, &c};
    struct Case {
        std::uint32_t j;
        float h;
        bool joint;
        float e;       // the profile before weathering
        float groove;  // exact
    };
    const float k45 = 1.76f / std::sqrt(2.0f);  // the chamfer's reach on the diagonal
    const Case cases[] = {
        {0, 0.0f, false, 1.24f, 0.0f},           // foot of the base moulding
        {12, 0.0f, false, 1.24f * k45, 0.0f},    // the chamfered corner
        {3, 2.0f, false, 0.0f, 1.0f},            // mid shaft in the middle of a flute
        {0, 2.0f, false, 0.0f, 0.0f},            // mid shaft on a flute's edge
        {0, 4.0f, false, 1.26f, 0.0f},           // the capital's top
    };
    for (const Case& k : cases) {
        const ProfileRadius r = column_profile_radius(p, k.j, k.h, k.joint);
        EXPECT_NEAR(r.groove, k.groove, 1e-5f) << k.j << " " << k.h;
        if (k.e > 0.0f) EXPECT_NEAR(r.radius, 0.5f * k.e, 0.5f * 0.026f) << k.j << " " << k.h;
    }
    // A joint ring sits 1.8 % in (segment 0 lies on a flat side); the same point twice gives the same radius.
    const float plain = column_profile_radius(p, 0, 2.0f, false).radius;
    EXPECT_NEAR(column_profile_radius(p, 0, 2.0f, true).radius, plain - 0.5f * 0.018f, 1e-6f);
    EXPECT_EQ(column_profile_radius(p, 0, 2.0f, false).radius, plain);
}

TEST(TempleColumns, Meshes) {
    TempleColumn tall;
    tall.cx = 2.0f;
    tall.cz = -3.0f;
    tall.half_width = 0.6f;
    tall.shaft_base = 0.5f;
    tall.top = 3.1f;  // H = 2.26: turned
    TempleColumn low = tall;
    low.top = 3.0f;  // H = 2.16: skipped
    const Rgb tint{0.95f, 0.9f, 0.86f};
    const ColumnMeshes m = temple_column_mesh({low, tall}, tint);
    const std::size_t rings = column_rings(tall.top - COLUMN_SLAB - tall.shaft_base).size();
    ASSERT_EQ(m.columns.vertices.size(), rings * 97);
    EXPECT_EQ(m.columns.indices.size(), (rings - 1) * 96 * 6);
    ASSERT_EQ(m.rings.vertices.size(), 98u);
    EXPECT_EQ(m.rings.indices.size(), 48u * 6);
    // The seam: vertex 96 of a ring lies on vertex 0, with u = 16.
    const auto& v0 = m.columns.vertices[97 * 20];
    const auto& v96 = m.columns.vertices[97 * 20 + 96];
    EXPECT_EQ(v0.pos, v96.pos);
    EXPECT_FLOAT_EQ(v96.uv[0], 16.0f);
    // In render space, around the column's axis; normals point outward.
    EXPECT_FLOAT_EQ(v0.pos[1], 0.5f + column_rings(2.26f)[20].h + 600.0f);
    EXPECT_GT(v0.pos[0], 2.0f);
    EXPECT_NEAR(v0.pos[2], -81.0f, 1e-4f);
    EXPECT_GT(v0.normal[0], 0.9f);
    for (const auto& v : m.columns.vertices) EXPECT_LE(v.color[0], tint[0] + 1e-6f);
    // The band at the capital's foot, 0.985 of the half-width out.
    EXPECT_FLOAT_EQ(m.rings.vertices[0].pos[1], 0.5f + 2.26f - 1.0f + 0.065f - 0.02f + 600.0f);
    EXPECT_NEAR(m.rings.vertices[0].pos[0], 2.0f + 0.985f * 0.6f, 1e-5f);
    EXPECT_EQ(m.rings.vertices[0].color, (Rgb{0.35f, 1.6f, 2.6f}));
    EXPECT_TRUE(temple_column_mesh({low}, tint).columns.vertices.empty());
}

}  // namespace
