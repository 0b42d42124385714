// Mesh records, appending under a transform, smooth normals, primitives
// and the unit icosphere.
#include "core/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "core/base/panic.h"

namespace {

using namespace mirt::core;
using V3 = std::array<float, 3>;

MeshVertex vertex(V3 pos, V3 normal, V3 color = {0.2f, 0.4f, 0.6f}, std::array<float, 2> uv = {0.25f, 0.75f}) {
    MeshVertex v;
    v.pos = pos;
    v.normal = normal;
    v.color = color;
    v.uv = uv;
    return v;
}

// A one-triangle mesh in the XY plane facing +Z, with one unused vertex
// whose normal is zero.
MeshData triangle() {
    MeshData m;
    m.vertices = {vertex({0, 0, 0}, {0, 0, 1}), vertex({1, 0, 0}, {0, 0, 2}),
                  vertex({0, 1, 0}, {0, 0, 1}), vertex({2, 2, 2}, {0, 0, 0})};
    m.indices = {0, 1, 2};
    return m;
}

Mat4 scale_translate(V3 s, V3 t) {
    Mat4 m;
    m.at(0, 0) = s[0];
    m.at(1, 1) = s[1];
    m.at(2, 2) = s[2];
    m.at(3, 0) = t[0];
    m.at(3, 1) = t[1];
    m.at(3, 2) = t[2];
    return m;
}

TEST(MeshData, AppendUnderIdentityCopiesAndRenormalises) {
    MeshData target;
    Mesh::append_transformed(target, triangle(), Mat4{});
    const MeshData src = triangle();
    ASSERT_EQ(target.vertices.size(), 4u);
    EXPECT_EQ(target.indices, (std::vector<std::uint32_t>{0, 1, 2}));  // empty target: unchanged
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(target.vertices[i].pos, src.vertices[i].pos);
        EXPECT_EQ(target.vertices[i].color, src.vertices[i].color);
        EXPECT_EQ(target.vertices[i].uv, src.vertices[i].uv);
    }
    EXPECT_EQ(target.vertices[1].normal, (V3{0, 0, 1}));  // (0, 0, 2) renormalised
    EXPECT_EQ(target.vertices[3].normal, (V3{0, 0, 0}));  // a zero normal stays zero

    // A second append shifts the new indices by the former vertex count.
    Mesh::append_transformed(target, triangle(), Mat4{});
    EXPECT_EQ(target.indices, (std::vector<std::uint32_t>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(target.vertices.size(), 8u);
}

TEST(MeshData, AppendingAMeshToItselfCopiesItsFormerPart) {
    MeshData m = triangle();
    Mesh::append_transformed(m, m, scale_translate({1, 1, 1}, {0, 0, 3}));
    ASSERT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(m.vertices[6].pos, (V3{0, 1, 3}));
    EXPECT_EQ(m.vertices[7].pos, (V3{2, 2, 5}));
}

TEST(MeshData, NonUniformScaleKeepsNormalsPerpendicular) {
    // A slanted face: the plane x + y = 1, normal (1, 1, 0) / sqrt 2.
    MeshData src;
    const float h = 1.0f / std::sqrt(2.0f);
    src.vertices = {vertex({1, 0, 0}, {h, h, 0}), vertex({0, 1, 0}, {h, h, 0}),
                    vertex({0, 1, 1}, {h, h, 0})};
    src.indices = {0, 1, 2};
    MeshData out;
    Mesh::append_transformed(out, src, scale_translate({2, 1, 1}, {10, 0, -3}));
    EXPECT_EQ(out.vertices[0].pos, (V3{12, 0, -3}));
    EXPECT_EQ(out.vertices[2].pos, (V3{10, 1, -2}));
    // The scaled plane x/2 + y = 1 has the normal (1, 2, 0) / sqrt 5.
    const V3 n = out.vertices[0].normal;
    EXPECT_NEAR(n[0], 1.0f / std::sqrt(5.0f), 1e-6f);
    EXPECT_NEAR(n[1], 2.0f / std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(n[2], 0.0f);
    const V3 edge{out.vertices[1].pos[0] - out.vertices[0].pos[0],
                  out.vertices[1].pos[1] - out.vertices[0].pos[1], 0.0f};
    EXPECT_NEAR(edge[0] * n[0] + edge[1] * n[1], 0.0f, 1e-6f);
}

TEST(MeshData, SingularTransformZeroesNormals) {
    MeshData out;
    Mesh::append_transformed(out, triangle(), scale_translate({1, 0, 1}, {0, 5, 0}));
    for (const MeshVertex& v : out.vertices) {
        EXPECT_EQ(v.normal, (V3{0, 0, 0}));
        EXPECT_EQ(v.pos[1], 5.0f);  // positions are still transformed
    }
    EXPECT_EQ(out.vertices[1].pos, (V3{1, 5, 0}));
}

TEST(MeshData, InverseOfAGeneralMatrix) {
    // Rotation about Y by 90 degrees, scale and translation.
    Mat4 m;
    m.m = {0, 0, -2, 0, 0, 3, 0, 0, 4, 0, 0, 0, 1, 2, 3, 1};
    const Mat4 inv = inverse(m);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m.at(k, r) * inv.at(c, k);
            EXPECT_NEAR(sum, c == r ? 1.0f : 0.0f, 1e-6f) << c << r;
        }
    }
    EXPECT_EQ(inverse(Mat4{}).m, Mat4{}.m);
    for (float x : inverse(scale_translate({0, 1, 1}, {0, 0, 0})).m) {
        if (!std::isfinite(x)) return;
    }
    ADD_FAILURE() << "a singular matrix must give non-finite entries";
}

TEST(MeshData, NormalizeOrZero) {
    EXPECT_EQ(normalize_or_zero({3, 0, 4}), (V3{0.6f, 0.0f, 0.8f}));
    EXPECT_EQ(normalize_or_zero({0, 0, 0}), (V3{0, 0, 0}));
    EXPECT_EQ(normalize_or_zero({1e-30f, 0, 0}), (V3{0, 0, 0}));  // |v|^2 underflows
    EXPECT_EQ(normalize_or_zero({NAN, 0, 0}), (V3{0, 0, 0}));
    EXPECT_EQ(normalize_or_zero({INFINITY, 0, 0}), (V3{0, 0, 0}));
}

// [SECTION] Smooth normals

TEST(MeshData, ComputeNormalsWeighsByAreaAndSkipsLooseVertices) {
    MeshData m;
    // Two triangles sharing vertex 0: a large one facing +Z and a small one
    // facing +X; vertex 5 is unused, vertices 6..8 form a degenerate one.
    m.vertices = {vertex({0, 0, 0}, {9, 9, 9}),  vertex({4, 0, 0}, {9, 9, 9}), vertex({0, 4, 0}, {9, 9, 9}),
                  vertex({0, 1, 0}, {9, 9, 9}),  vertex({0, 0, 1}, {9, 9, 9}), vertex({5, 5, 5}, {9, 9, 9}),
                  vertex({1, 1, 1}, {9, 9, 9}),  vertex({2, 2, 2}, {9, 9, 9}), vertex({3, 3, 3}, {9, 9, 9})};
    m.indices = {0, 1, 2, 0, 3, 4, 6, 7, 8, 5, 5};  // the trailing pair is ignored
    m.compute_normals();
    // Face normals (0, 0, 16) and (1, 0, 0): vertex 0 gets their sum.
    const V3 n0 = m.vertices[0].normal;
    const float len = std::sqrt(1.0f + 256.0f);
    EXPECT_NEAR(n0[0], 1.0f / len, 1e-6f);
    EXPECT_EQ(n0[1], 0.0f);
    EXPECT_NEAR(n0[2], 16.0f / len, 1e-6f);
    EXPECT_EQ(m.vertices[1].normal, (V3{0, 0, 1}));
    EXPECT_EQ(m.vertices[3].normal, (V3{1, 0, 0}));
    EXPECT_EQ(m.vertices[5].normal, (V3{0, 0, 0}));  // referenced only by the ignored tail
    for (std::size_t i = 6; i < 9; ++i) EXPECT_EQ(m.vertices[i].normal, (V3{0, 0, 0}));
}

TEST(MeshData, ComputeNormalsStopsOnAnIndexOutOfRange) {
    MeshData m = triangle();
    m.indices = {0, 1, 2, 1, 7, 2};
    try {
        m.compute_normals();
        ADD_FAILURE() << "an index beyond the vertices must stop the program";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "compute_normals: index out of bounds: the len is 4 but the index is 7");
    }
}

// [SECTION] Primitives

using V3d = std::array<double, 3>;

V3d to_d(const V3& v) { return {v[0], v[1], v[2]}; }
V3d sub(const V3d& a, const V3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3d cross(const V3d& a, const V3d& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3d& a, const V3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const V3d& a) { return std::sqrt(dot(a, a)); }

// One id per distinct position: vertices closer than 1e-5 are the same
// point (seams and poles repeat positions).
std::vector<std::uint32_t> weld(const MeshData& m) {
    std::vector<std::uint32_t> id(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        id[i] = static_cast<std::uint32_t>(i);
        for (std::size_t j = 0; j < i; ++j) {
            if (length(sub(to_d(m.vertices[i].pos), to_d(m.vertices[j].pos))) < 1e-5) {
                id[i] = id[j];
                break;
            }
        }
    }
    return id;
}

// Directed edges of the welded, non-degenerate triangles, with their count.
std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed_edges(const MeshData& m) {
    const std::vector<std::uint32_t> id = weld(m);
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t a = id[m.indices[t]], b = id[m.indices[t + 1]], c = id[m.indices[t + 2]];
        if (a == b || b == c || c == a) continue;
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    return edges;
}

MeshData from_icosphere(const UnitIcosphere& ico) {
    MeshData m;
    for (const glm::dvec3& d : ico.directions) {
        const V3 p{static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
        m.vertices.push_back(vertex(p, p));
    }
    m.indices = ico.indices;
    return m;
}

struct PrimitiveCase {
    std::string name;
    std::function<MeshData()> build;
    std::size_t vertices;
    std::size_t indices;
    bool closed;
    // The point of the solid's core nearest to a surface point: faces point
    // away from it.
    std::function<V3d(const V3d&)> core;
    // +1 when the given vertex normals agree with the winding, -1 when they
    // are opposite (the disc).
    double normal_side;
};

V3d origin(const V3d&) { return {0, 0, 0}; }
V3d y_axis(const V3d& p) { return {0, p[1], 0}; }
V3d below_xy(const V3d& p) { return {p[0], p[1], p[2] - 1}; }
V3d above_xz(const V3d& p) { return {p[0], p[1] + 1, p[2]}; }

const Rgb RED{0.8f, 0.1f, 0.1f};

std::vector<PrimitiveCase> primitive_cases() {
    return {
        {"quad", [] { return quad_mesh(); }, 4, 6, false, below_xy, 1},
        // The disc winds clockwise seen from +Y: its faces point down, away
        // from a point above it, against its vertex normals.
        {"disc", [] { return disc_mesh(12); }, 13, 36, false, above_xz, -1},
        {"box", [] { return box_mesh(0.5f, 1.0f, 1.5f, RED); }, 24, 36, true, origin, 1},
        {"tube", [] { return tube_mesh(0.5f, 2.0f, 16, RED); }, 32, 96, false, y_axis, 1},
        {"cone frustum", [] { return cone_frustum_mesh(0.2f, 1.0f, 1.5f, 16, RED); }, 32, 96, false, y_axis, 1},
        {"torus", [] { return torus_mesh(2.0f, 0.5f, 24, 12, RED); }, 288, 1728, true,
         [](const V3d& p) {
             const double r = std::hypot(p[0], p[2]);
             return V3d{2.0 * p[0] / r, 0.0, 2.0 * p[2] / r};
         },
         1},
        {"uv sphere", [] { return uv_sphere_mesh(1.5f, 24, 16, RED); }, 425, 2304, true, origin, 1},
        {"icosphere", [] { return from_icosphere(unit_icosphere(2)); }, 162, 960, true, origin, 1},
    };
}

TEST(MeshData, PrimitivesAreClosedAndFaceOutward) {
    for (const PrimitiveCase& c : primitive_cases()) {
        SCOPED_TRACE(c.name);
        const MeshData m = c.build();
        ASSERT_EQ(m.vertices.size(), c.vertices);
        ASSERT_EQ(m.indices.size(), c.indices);
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());

        // Closed and consistently wound: every directed edge once, and its
        // reverse once (open shapes may have rim edges without a reverse).
        const auto edges = directed_edges(m);
        std::size_t rim = 0;
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
            if (!edges.contains({edge.second, edge.first})) ++rim;
        }
        if (c.closed) {
            EXPECT_EQ(rim, 0u);
        } else {
            EXPECT_GT(rim, 0u);
        }

        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const MeshVertex& a = m.vertices[m.indices[t]];
            const MeshVertex& b = m.vertices[m.indices[t + 1]];
            const MeshVertex& v3 = m.vertices[m.indices[t + 2]];
            const V3d f = cross(sub(to_d(b.pos), to_d(a.pos)), sub(to_d(v3.pos), to_d(a.pos)));
            if (length(f) < 1e-6) continue;  // pole rows
            V3d centroid{};
            for (int k = 0; k < 3; ++k) centroid[k] = (to_d(a.pos)[k] + to_d(b.pos)[k] + to_d(v3.pos)[k]) / 3.0;
            EXPECT_GT(dot(f, sub(centroid, c.core(centroid))), 0.0) << "triangle " << t / 3;
            for (const MeshVertex* v : {&a, &b, &v3}) {
                EXPECT_NEAR(length(to_d(v->normal)), 1.0, 1e-6);
                EXPECT_GT(c.normal_side * dot(f, to_d(v->normal)), 0.0) << "triangle " << t / 3;
            }
        }
    }
}

TEST(MeshData, PrimitiveLayouts) {
    const MeshData q = quad_mesh();
    EXPECT_EQ(q.vertices[1].pos, (V3{0.5f, -0.5f, 0.0f}));
    EXPECT_EQ(q.vertices[3].uv, (std::array<float, 2>{0.0f, 1.0f}));
    EXPECT_EQ(q.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(q.vertices[2].color, (V3{1, 1, 1}));

    const MeshData d = disc_mesh(4);
    EXPECT_EQ(d.vertices[0].uv, (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(d.vertices[1].pos, (V3{1, 0, 0}));
    EXPECT_EQ(d.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
    EXPECT_EQ(d.vertices[3].normal, (V3{0, 1, 0}));

    const MeshData b = box_mesh(1, 2, 3, RED);
    EXPECT_EQ(b.vertices[4 * 2 + 1].pos, (V3{-1, 2, 3}));  // +Y face, corner 1
    EXPECT_EQ(b.vertices[4 * 5].normal, (V3{0, 0, -1}));
    EXPECT_EQ(b.vertices[17].color, RED);

    // Ring angles are (i / n) * 6.2831855 in single precision.
    const MeshData t = tube_mesh(2, 3, 8, RED);
    const float a = (3.0f / 8.0f) * 6.2831855f;
    EXPECT_EQ(t.vertices[7].pos, (V3{2 * std::cos(a), 3, 2 * std::sin(a)}));
    EXPECT_EQ(t.vertices[6].normal, (V3{std::cos(a), 0, std::sin(a)}));
    EXPECT_EQ(std::vector<std::uint32_t>(t.indices.end() - 6, t.indices.end()),
              (std::vector<std::uint32_t>{14, 15, 0, 15, 1, 0}));

    // The first radius is the top one; uv.v marks the top ring.
    const MeshData c = cone_frustum_mesh(0.5f, 2.0f, 3.0f, 6, RED);
    EXPECT_EQ(c.vertices[0].pos, (V3{2, 0, 0}));
    EXPECT_EQ(c.vertices[1].pos, (V3{0.5f, 3, 0}));
    EXPECT_EQ(c.vertices[1].uv, (std::array<float, 2>{0, 1}));
    EXPECT_EQ(c.vertices[0].normal, normalize_or_zero({1, 0.5f, 0}));

    const MeshData s = uv_sphere_mesh(2.5f, 24, 16, RED);
    for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(s.vertices[i].pos, (V3{0, 2.5f, 0})) << i;
}

TEST(MeshData, DegenerateSegmentCounts) {
    struct Case {
        std::string name;
        MeshData mesh;
        std::size_t vertices;
        std::vector<std::uint32_t> indices;
    };
    const Case cases[] = {
        {"disc 0", disc_mesh(0), 1, {}},
        {"disc 1", disc_mesh(1), 2, {0, 1, 1}},
        {"tube 0", tube_mesh(1, 1, 0, RED), 0, {}},
        {"cone 0", cone_frustum_mesh(1, 1, 1, 0, RED), 0, {}},
        {"torus 0 rings", torus_mesh(2, 1, 0, 8, RED), 0, {}},
        {"torus 0 tube steps", torus_mesh(2, 1, 8, 0, RED), 0, {}},
        {"tube 1", tube_mesh(1, 1, 1, RED), 2, {0, 1, 0, 1, 1, 0}},
        {"cone 1", cone_frustum_mesh(1, 1, 1, 1, RED), 2, {0, 1, 0, 1, 1, 0}},
        {"sphere 0 x 0", uv_sphere_mesh(1, 0, 0, RED), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh.vertices.size(), c.vertices);
        EXPECT_EQ(c.mesh.indices, c.indices);
        for (const MeshVertex& v : c.mesh.vertices) {
            for (float x : v.pos) EXPECT_TRUE(std::isfinite(x));
        }
    }
    EXPECT_EQ(disc_mesh(1).vertices[1].pos, (V3{1, 0, 0}));
}

TEST(MeshData, ConeEdgeCases) {
    // Top radius 0 closes the tip.
    const MeshData tip = cone_frustum_mesh(0.0f, 1.0f, 2.0f, 8, RED);
    for (std::size_t i = 1; i < tip.vertices.size(); i += 2) EXPECT_EQ(tip.vertices[i].pos, (V3{0, 2, 0}));
    // Height 0 divides the slope by 0.000001: the normals stand almost up.
    const MeshData flat = cone_frustum_mesh(0.5f, 1.0f, 0.0f, 8, RED);
    for (const MeshVertex& v : flat.vertices) {
        EXPECT_GT(v.normal[1], 0.999999f);
        EXPECT_TRUE(std::isfinite(v.normal[0]));
    }
}

// [SECTION] Icosphere

TEST(MeshData, IcosphereCountsAndDirections) {
    for (std::uint32_t level : {0u, 1u, 2u, 4u, 6u}) {
        SCOPED_TRACE(level);
        const UnitIcosphere ico = unit_icosphere(level);
        const std::size_t p = std::size_t{1} << (2 * level);
        EXPECT_EQ(ico.directions.size(), 10 * p + 2);
        EXPECT_EQ(ico.indices.size(), 60 * p);
        for (const glm::dvec3& d : ico.directions) ASSERT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0, 1e-12);
    }
    EXPECT_EQ(unit_icosphere(6).indices.size(), 245760u);
    EXPECT_EQ(unit_icosphere(7).directions.size(), 163842u);
}

TEST(MeshData, IcosphereNumbersMidpointsInFirstAskedOrder) {
    const UnitIcosphere base = unit_icosphere(0);
    const UnitIcosphere one = unit_icosphere(1);
    ASSERT_EQ(one.directions.size(), 42u);
    auto mid = [&](std::uint32_t i, std::uint32_t j) {
        const glm::dvec3 m = 0.5 * (base.directions[i] + base.directions[j]);
        return m / std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    };
    // The first triangle (0, 11, 5) asks for (0, 11), (11, 5), (5, 0); the
    // second (0, 5, 1) reuses (0, 5) and adds (5, 1) and (1, 0).
    EXPECT_EQ(one.directions[12], mid(0, 11));
    EXPECT_EQ(one.directions[13], mid(11, 5));
    EXPECT_EQ(one.directions[14], mid(5, 0));
    EXPECT_EQ(one.directions[15], mid(5, 1));
    EXPECT_EQ(one.directions[16], mid(1, 0));
    EXPECT_EQ(std::vector<std::uint32_t>(one.indices.begin(), one.indices.begin() + 24),
              (std::vector<std::uint32_t>{0, 12, 14, 11, 13, 12, 5, 14, 13, 12, 13, 14,  //
                                          0, 14, 16, 5, 15, 14, 1, 16, 15, 14, 15, 16}));
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(one.directions[i], base.directions[i]);
}

TEST(MeshData, IcosphereComputedNormalsAreRadial) {
    MeshData m = from_icosphere(unit_icosphere(3));
    for (MeshVertex& v : m.vertices) v.normal = {0, 0, 0};
    m.compute_normals();
    for (const MeshVertex& v : m.vertices) {
        EXPECT_GT(dot(to_d(v.normal), to_d(v.pos)), 0.999);
    }
}

}  // namespace
