// Mesh records and appending under a transform.
#include "core/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
