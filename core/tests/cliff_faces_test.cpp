// Cliff-face file reading and writing, and the cliff-top ray cast.
#include "core/planet/cliff_faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/base/panic.h"

namespace {

using namespace mirt::core;
using Bytes = std::vector<std::uint8_t>;

constexpr double R = 320.0;  // cells of 24 m

// [SECTION] Byte fixtures

struct FileBuilder {
    Bytes out;
    FileBuilder& raw(std::string_view s) {
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    FileBuilder& u32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        return *this;
    }
    FileBuilder& f32s(std::size_t n, float v) {
        for (std::size_t k = 0; k < n; ++k) u32(std::bit_cast<std::uint32_t>(v));
        return *this;
    }
    // Header "MCF1", V, M.
    FileBuilder& header(std::uint32_t v, std::uint32_t m) { return raw("MCF1").u32(v).u32(m); }
    // A face record naming `variant`, all 23 values 1.0.
    FileBuilder& face(std::uint32_t variant) { return u32(variant).f32s(23, 1.0f); }
};

CliffFaceMesh mesh_of(std::vector<std::array<float, 3>> positions) {
    CliffFaceMesh m;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float k = static_cast<float>(i);
        m.normals.push_back({0.0f, 1.0f, k});
        m.uvs.push_back({k * 0.25f, -k});
    }
    m.positions = std::move(positions);
    return m;
}

CliffFaceSet sample_set() {
    CliffFaceSet set;
    set.variants = {
        {mesh_of({{0.5f, -1.25f, 3.0f}, {1e-7f, 2e20f, -0.0f}, {7.0f, 8.0f, 9.0f}}), mesh_of({})},
        {mesh_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}),
         mesh_of({{-1, -2, -3}})},
    };
    for (std::uint64_t v : {1u, 0u, 1u}) {
        CliffFace f;
        for (std::size_t k = 0; k < 16; ++k) f.transform[k] = static_cast<float>(k) * 1.5f - 3.0f;
        f.variant = v;
        f.a = {0.1f, static_cast<float>(v), -2.0f};
        f.b = {12.5, -3.25, static_cast<double>(v) + 0.5, 40.0};  // exact in f32
        set.faces.push_back(f);
    }
    return set;
}

// [SECTION] File

TEST(CliffFile, RoundTripsThroughBytes) {
    const CliffFaceSet set = sample_set();
    Bytes bytes = set.to_bytes();
    // 12 header + mesh blocks (4 + 32·n each) + 4 face count + 96 per face.
    EXPECT_EQ(bytes.size(), 12u + (4 + 96) + 4 + (4 + 128) + (4 + 32) + 4 + 3 * 96);
    auto back = CliffFaceSet::from_bytes(bytes);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, set);
    EXPECT_EQ(back->to_bytes(), bytes);

    // Bytes after the last face record are ignored.
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE});
    auto padded = CliffFaceSet::from_bytes(bytes);
    ASSERT_TRUE(padded.ok()) << padded.error();
    EXPECT_EQ(*padded, set);
}

TEST(CliffFile, EveryTruncationIsRefused) {
    const Bytes full = sample_set().to_bytes();
    for (std::size_t len = 0; len < full.size(); ++len) {
        auto r = CliffFaceSet::from_bytes(std::span(full.data(), len));
        ASSERT_FALSE(r.ok()) << len;
        EXPECT_EQ(r.error(), len < 4 ? "not a MCF1 cliff file" : "cliff-faces.bin too short")
            << len;
    }
}

TEST(CliffFile, AcceptsEdgeShapes) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t variants, meshes_per_variant, faces;
    };
    const Case cases[] = {
        {"empty set", FileBuilder().header(0, 0).u32(0).out, 0, 0, 0},
        // Variants without meshes; faces may still name them.
        {"no meshes", FileBuilder().header(3, 0).u32(2).face(2).face(0).out, 3, 0, 2},
        {"empty mesh", FileBuilder().header(1, 1).u32(0).u32(1).face(0).out, 1, 1, 1},
    };
    for (const Case& c : cases) {
        auto r = CliffFaceSet::from_bytes(c.bytes);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
        EXPECT_EQ(r->variants.size(), c.variants) << c.name;
        for (const auto& v : r->variants) EXPECT_EQ(v.size(), c.meshes_per_variant) << c.name;
        EXPECT_EQ(r->faces.size(), c.faces) << c.name;
    }
}

TEST(CliffFile, RefusesDamagedFiles) {
    constexpr std::uint32_t MAX = 0xFFFFFFFFu;
    const std::string too_short = "cliff-faces.bin too short";
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {"nothing", {}, "not a MCF1 cliff file"},
        {"wrong magic", FileBuilder().raw("MCF2").u32(0).u32(0).u32(0).out,
         "not a MCF1 cliff file"},
        {"magic only", FileBuilder().raw("MCF1").out, too_short},
        {"header without face count", FileBuilder().header(0, 0).out, too_short},
        {"face of no variant", FileBuilder().header(0, 0).u32(1).face(7).out,
         "cliff face with unknown variant 7"},
        {"variant index at the count", FileBuilder().header(2, 0).u32(2).face(1).face(2).out,
         "cliff face with unknown variant 2"},
        {"largest variant index", FileBuilder().header(1, 0).u32(1).face(MAX).out,
         "cliff face with unknown variant 4294967295"},
        // The index is checked before the rest of the record is needed.
        {"bad index in a cut record", FileBuilder().header(0, 0).u32(1).u32(5).out,
         "cliff face with unknown variant 5"},
        {"cut face record", FileBuilder().header(1, 0).u32(1).u32(0).f32s(22, 0.0f).out,
         too_short},
        {"vertex count beyond the file", FileBuilder().header(1, 1).u32(MAX).f32s(8, 0.0f).out,
         too_short},
        {"one vertex short", FileBuilder().header(1, 1).u32(2).f32s(15, 0.0f).out,
         too_short},
        {"mesh blocks beyond the file", FileBuilder().header(MAX, MAX).u32(0).out, too_short},
        {"many variants without meshes", FileBuilder().header(MAX, 0).u32(0).out, too_short},
        {"face count beyond the file", FileBuilder().header(1, 0).u32(MAX).face(0).out,
         too_short},
    };
    for (const Case& c : cases) {
        auto r = CliffFaceSet::from_bytes(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name;
    }
}

TEST(CliffFile, FieldsComeFromTheirOffsets) {
    FileBuilder b;
    b.header(1, 1).u32(1);
    for (int k = 1; k <= 8; ++k) b.f32s(1, static_cast<float>(k));
    b.u32(1).u32(0);
    for (int k = 0; k < 23; ++k) b.f32s(1, static_cast<float>(k) + 0.5f);
    auto r = CliffFaceSet::from_bytes(b.out);
    ASSERT_TRUE(r.ok()) << r.error();
    const CliffFaceMesh& m = r->variants.at(0).at(0);
    EXPECT_EQ(m.positions, (std::vector<std::array<float, 3>>{{1, 2, 3}}));
    EXPECT_EQ(m.normals, (std::vector<std::array<float, 3>>{{4, 5, 6}}));
    EXPECT_EQ(m.uvs, (std::vector<std::array<float, 2>>{{7, 8}}));
    const CliffFace& f = r->faces.at(0);
    EXPECT_EQ(f.variant, 0u);
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(f.transform[k], static_cast<float>(k) + 0.5f);
    EXPECT_EQ(f.a, (std::array<float, 3>{16.5f, 17.5f, 18.5f}));
    EXPECT_EQ(f.b, (std::array<double, 4>{19.5, 20.5, 21.5, 22.5}));
}

TEST(CliffFile, ReadersLeaveTheCursorOnFailure) {
    const Bytes bytes = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0xAA};
    std::size_t cursor = 0;
    EXPECT_EQ(*cliff_read_u32(bytes, cursor), 0x12345678u);
    EXPECT_EQ(*cliff_read_f32(bytes, cursor), 1.0f);
    EXPECT_EQ(cursor, 8u);
    auto r = cliff_read_u32(bytes, cursor);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "cliff-faces.bin too short");
    EXPECT_EQ(cursor, 8u);
}

// [SECTION] Collision field fixtures

// The square [-1, 1]² in the local x-z plane (y = 0), two triangles sharing
// the diagonal through the origin.
std::vector<CliffFaceMesh> square_variant() {
    return {mesh_of({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, 1}, {-1, 0, 1}})};
}

// Scale `half` in x and z, translation (x, y, z); `slope` adds slope·x to
// world y (a sheared, tilted quad).
CliffFace placed(std::uint64_t variant, float half, float x, float y, float z,
                 float slope = 0.0f) {
    CliffFace f;
    f.variant = variant;
    f.transform = {half, half * slope, 0, 0, 0, 1, 0, 0, 0, 0, half, 0, x, y, z, 1};
    return f;
}

// A unit direction whose projection scaled by R has x = `x` metres (z = 0).
CliffPoint at_x(double x) {
    const double px = x / R;
    return {px, std::sqrt(1.0 - px * px), 0.0};
}

// [SECTION] Collision field

TEST(CliffFaces, RaysFindTheCliffTop) {
    CliffFaceSet set;
    set.variants = {square_variant(), {mesh_of({{0, 0, 0}, {1, 0, 0}})}};
    set.faces = {
        placed(0, 5, 0, 325, 0),            // 0: flat top at radius 325 over the pole
        placed(0, 5, 0, 328, 0),            // 1: a higher one over the same spot
        placed(0, 6, 0, 318, 0),            // 2: one below the ground
        placed(0, 5, 60, 330, 0, 0.5f),     // 3: tilted: y = 330 + 0.5·(x − 60)
        placed(1, 50, -60, 340, 0),         // 4: a variant without a triangle, over x = -35
    };
    const CliffFaces cliffs = CliffFaces::build(set, R);
    const CliffPoint pole = {0, 1, 0};

    EXPECT_EQ(cliffs.top_radius_at(pole, 320.0), 328.0);  // the highest face wins
    EXPECT_EQ(cliffs.top_radius_at(pole, 330.0), 330.0);  // never lowers the ground

    CliffFaces hidden = cliffs;
    hidden.hidden[1] = 1;
    EXPECT_EQ(hidden.top_radius_at(pole, 320.0), 325.0);
    hidden.hidden[0] = 1;
    EXPECT_EQ(hidden.top_radius_at(pole, 300.0), 318.0);
    hidden.hidden[2] = 1;
    EXPECT_EQ(hidden.top_radius_at(pole, 300.0), 300.0);

    // Same cell as faces 0 to 2, beyond their 6 m half width.
    EXPECT_EQ(cliffs.top_radius_at(at_x(8.0), 320.0), 320.0);

    // The tilted face, hit along the radial ray: λ·p on y = 330 + 0.5·(x − 60).
    for (double x : {54.0, 57.0, 60.0}) {
        const CliffPoint p = at_x(x);
        const double lambda = 300.0 / (p[1] - 0.5 * p[0]);
        EXPECT_NEAR(cliffs.top_radius_at(p, 320.0), lambda, 1e-9) << x;
    }

    // Under the triangle-less variant nothing is hit.
    EXPECT_EQ(cliffs.top_radius_at(at_x(-35.0), 320.0), 320.0);
    // A cell without faces.
    EXPECT_EQ(cliffs.top_radius_at({1, 0, 0}, 321.5), 321.5);
}

TEST(CliffFaces, EmptyFieldKeepsTheGround) {
    EXPECT_EQ(CliffFaces::build(CliffFaceSet{}, R).top_radius_at({0, 1, 0}, 321.5), 321.5);
    EXPECT_EQ(CliffFaces{}.top_radius_at({0, 1, 0}, 321.5), 321.5);
}

TEST(CliffFaces, RayThroughATriangleEdgeHits) {
    // The ray runs along an edge of one triangle and through a corner of
    // another.
    CliffFaceSet set;
    set.variants = {{mesh_of({{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}})},
                    {mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}};
    set.faces = {placed(0, 4, 0, 326, 0), placed(1, 4, 0, 324, 0)};
    const CliffFaces cliffs = CliffFaces::build(set, R);
    EXPECT_EQ(cliffs.top_radius_at({0, 1, 0}, 320.0), 326.0);
    CliffFaces lower = cliffs;
    lower.hidden[0] = 1;
    EXPECT_EQ(lower.top_radius_at({0, 1, 0}, 320.0), 324.0);  // through a corner
}

TEST(CliffFaces, FacesAcrossCellBordersAreFoundFromEachCell) {
    CliffFaceSet set;
    set.variants = {square_variant()};
    set.faces = {placed(0, 5, 24, 325, 0)};  // spans the border x = 24 m
    const CliffFaces cliffs = CliffFaces::build(set, R);

    for (double x : {22.5, 23.9, 24.1, 25.0}) {
        const CliffPoint p = at_x(x);
        EXPECT_NEAR(cliffs.top_radius_at(p, 320.0), 325.0 / p[1], 1e-9) << x;
    }
    EXPECT_EQ(cliffs.top_radius_at(at_x(40.0), 320.0), 320.0);

    // Listed once in each of the cells its bound reaches, both sides included.
    const auto& cells = cliffs.geometry->cells;
    ASSERT_TRUE(cells.contains({0, 13, 0}));
    ASSERT_TRUE(cells.contains({1, 13, 0}));
    for (const auto& [key, list] : cells) EXPECT_EQ(list, std::vector<std::uint32_t>{0u});
}

TEST(CliffFaces, HierarchyFindsTheNearestOfManyTriangles) {
    // A 12 × 12 grid of 2 m tiles; each tile is stacked three times, the top
    // at y = 1 + ((i·7 + j·3) mod 11) / 4, the others 1 and 2 m below it.
    std::vector<std::array<float, 3>> pos;
    const auto top = [](int i, int j) { return 1.0f + static_cast<float>((i * 7 + j * 3) % 11) / 4.0f; };
    for (int layer : {2, 0, 1}) {
        for (int i = 0; i < 12; ++i) {
            for (int j = 0; j < 12; ++j) {
                const float y = top(i, j) - static_cast<float>(layer);
                const float x0 = static_cast<float>(2 * i - 12), z0 = static_cast<float>(2 * j - 12);
                const float x1 = x0 + 2, z1 = z0 + 2;
                for (auto v : {std::array{x0, y, z0}, {x1, y, z0}, {x1, y, z1},
                               {x0, y, z0}, {x1, y, z1}, {x0, y, z1}}) {
                    pos.push_back(v);
                }
            }
        }
    }
    CliffFaceSet set;
    set.variants = {{mesh_of(pos)}};
    set.faces = {placed(0, 1, 0, 322, 0)};
    const CliffFaces cliffs = CliffFaces::build(set, R);
    ASSERT_GT(cliffs.geometry->meshes[0].nodes.size(), 1u);

    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            const double x = 2 * i - 11, z = 2 * j - 11;  // tile centres
            const double px = x / R, pz = z / R;
            const CliffPoint p = {px, std::sqrt(1.0 - px * px - pz * pz), pz};
            const double plane = 322.0 + static_cast<double>(top(i, j));
            EXPECT_NEAR(cliffs.top_radius_at(p, 300.0), plane / p[1], 1e-9) << i << "," << j;
        }
    }
}

TEST(CliffFaces, HierarchyShape) {
    std::vector<CliffTriangle> tris;
    for (int k = 0; k < 100; ++k) {
        const double x = (k * 37) % 100, y = (k * 11) % 7;
        tris.push_back({CliffPoint{x, y, 0}, CliffPoint{x + 1, y, 0}, CliffPoint{x, y + 1, 1}});
    }
    std::vector<BvhNode> nodes;
    ASSERT_EQ(build_triangle_bvh(tris, 0, tris.size(), nodes), 0u);

    std::multiset<std::uint32_t> covered;
    for (std::uint32_t n = 0; n < nodes.size(); ++n) {
        const BvhNode& node = nodes[n];
        if (node.kind == 0) {
            EXPECT_LE(node.second - node.first, 8u);
            for (std::uint32_t t = node.first; t < node.second; ++t) {
                covered.insert(t);
                for (const CliffPoint& v : tris[t]) {
                    for (int a = 0; a < 3; ++a) {
                        EXPECT_LE(node.box_min[a], v[a]);
                        EXPECT_GE(node.box_max[a], v[a]);
                    }
                }
            }
        } else {
            EXPECT_GT(node.first, n);  // parents precede children
            EXPECT_GT(node.second, n);
            for (std::uint32_t child : {node.first, node.second}) {
                for (int a = 0; a < 3; ++a) {
                    EXPECT_LE(node.box_min[a], nodes[child].box_min[a]);
                    EXPECT_GE(node.box_max[a], nodes[child].box_max[a]);
                }
            }
        }
    }
    ASSERT_EQ(covered.size(), tris.size());  // every triangle in exactly one leaf
    EXPECT_EQ(std::set<std::uint32_t>(covered.begin(), covered.end()).size(), tris.size());
}

TEST(CliffFaces, DamagedTransformsNeitherHangNorHide) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    CliffFaceSet set;
    set.variants = {square_variant()};
    CliffFace nan_face = placed(0, 5, 0, 325, 0);
    nan_face.transform.fill(NaN);
    CliffFace singular = placed(0, 5, 0, 325, 0);
    singular.transform.fill(0.0f);
    set.faces = {nan_face,
                 singular,
                 placed(0, 1e30f, 0, 1, 0),    // a bound over the whole planet
                 placed(0, 5, INF, 325, 0),
                 placed(0, 3, 0, -INF, 0),
                 placed(0, 5, 0, 327, 0)};
    const CliffFaces cliffs = CliffFaces::build(set, R);
    EXPECT_EQ(cliffs.top_radius_at({0, 1, 0}, 320.0), 327.0);
    EXPECT_EQ(cliffs.top_radius_at({0, 0, 1}, 320.0), 320.0);
}

TEST(CliffFaces, FaceNamingAMissingVariantStops) {
    CliffFaceSet set;
    set.variants = {square_variant()};
    set.faces = {placed(1, 5, 0, 325, 0)};
    EXPECT_THROW(CliffFaces::build(set, R), mirt::PanicUnwind);
}

}  // namespace
