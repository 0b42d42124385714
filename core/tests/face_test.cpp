// Face specs: the uniform block's bytes, mark limits, frames and expressions.
#include "core/face/face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace mirt::core::face;

namespace {

// Writes little-endian words at explicit byte offsets, independent of the
// record's C++ layout.
struct Golden {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1808, 0);
    void u32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void f32(std::size_t at, float v) {
        std::uint32_t w = 0;
        std::memcpy(&w, &v, 4);
        u32(at, w);
    }
    void vec4(std::size_t at, float x, float y, float z, float w) {
        f32(at, x);
        f32(at + 4, y);
        f32(at + 8, z);
        f32(at + 12, w);
    }
};

std::vector<std::uint8_t> bytes_of(const Face& face) {
    std::vector<std::uint8_t> out(sizeof(Face));
    std::memcpy(out.data(), &face, sizeof(Face));
    return out;
}

FacePartMark mark(std::string kind, ParamMap params) {
    FacePartMark m;
    m.kind = std::move(kind);
    m.params = std::move(params);
    return m;
}

}  // namespace

TEST(Face, PacksAGoldenBlock) {
    FacePart part;
    part.center = {0.0f, 1.5f, 0.1f};
    part.scale = 0.25f;
    part.forward = {0.0f, 0.0f, 2.0f};
    part.frontBias = 0.4f;
    part.range = 1.2f;
    part.depth = 1.5f;

    FacePartMark eye = mark("ellipse", {{"at.0", -0.3}, {"at.1", 0.2}, {"r.0", 0.1}, {"r.1", 0.15},
                                        {"rot", 10.0}, {"opacity", 1.0}, {"softness", 0.05}});
    eye.color = {0.1f, 0.2f, 0.3f};
    eye.expressions["knipper"] = {{"r.1", 0.01}};
    FacePartMark smile = mark("mouth", {{"at.0", 0.0}, {"at.1", -0.4}, {"w", 0.3}, {"top", 0.0},
                                        {"bottom", 0.2}, {"lip", 0.03}, {"teeth", 0.25},
                                        {"opacity", 0.9}, {"softness", 0.03}});
    smile.color = {0.5f, 0.0f, 0.0f};
    smile.inner = Rgb{0.2f, 0.05f, 0.05f};
    smile.teethColor = Rgb{0.9f, 0.9f, 0.8f};
    part.marks = {eye, smile};

    FaceSpec spec;
    spec.specs = {part};
    Face face;
    spec.pack_uniform({{"knipper", 1.0f}}, face);

    Golden g;
    g.u32(0, 1);
    g.u32(4, 2);
    g.vec4(16, 0.0f, 1.5f, 0.1f, 0.25f);
    g.vec4(32, 0.0f, 0.0f, 1.0f, 0.4f);
    // right = (f.z, 0, -f.x) and up = f x right keep the sign of their zeros.
    g.vec4(48, 1.0f, 0.0f, -0.0f, 1.2f);
    g.vec4(64, -0.0f, 1.0f, 0.0f, 1.5f);
    // Mark 0: the blinking eye, r.1 at the expression's value.
    g.vec4(272, -0.3f, 0.2f, 0.1f, 0.01f);
    g.vec4(288, 10.0f, 0.0f, 0.0f, 0.0f);
    g.vec4(304, 0.0f, 0.0f, 1.0f, 0.05f);
    g.vec4(320, 0.1f, 0.2f, 0.3f, 0.0f);
    g.vec4(336, 0.0f, 0.0f, 0.0f, 0.0f);
    g.vec4(352, 1.0f, 1.0f, 1.0f, 0.0f);
    // Mark 1: the mouth with cavity and teeth.
    g.vec4(368, 0.0f, -0.4f, 0.3f, 0.0f);
    g.vec4(384, 0.2f, 0.03f, 0.25f, 0.0f);
    g.vec4(400, 3.0f, 0.0f, 0.9f, 0.03f);
    g.vec4(416, 0.5f, 0.0f, 0.0f, 1.0f);
    g.vec4(432, 0.2f, 0.05f, 0.05f, 1.0f);
    g.vec4(448, 0.9f, 0.9f, 0.8f, 0.0f);

    const std::vector<std::uint8_t> got = bytes_of(face);
    for (std::size_t at = 0; at < got.size(); at += 4) {
        EXPECT_EQ(std::memcmp(&got[at], &g.bytes[at], 4), 0) << "word at byte " << at;
    }
}

TEST(Face, EmptySpecIsAllZeroEvenOverAStaleBlock) {
    Face face;
    face.n = {7u, 7u, 1u, 1u};
    face.specs[3].u[3] = 5.0f;
    face.marks[15].teeth[3] = 5.0f;
    FaceSpec{}.pack_uniform({}, face);
    EXPECT_EQ(bytes_of(face), std::vector<std::uint8_t>(1808, 0));
}

TEST(Face, MarksBeyondSixteenAreDroppedAcrossParts) {
    FacePart part;
    for (int i = 0; i < 10; ++i) part.marks.push_back(mark("arc", {{"radius", i + 1.0}}));
    FaceSpec spec;
    spec.specs = {part, part};
    Face face;
    spec.pack_uniform({}, face);
    EXPECT_EQ(face.n[0], 2u);
    EXPECT_EQ(face.n[1], 16u);
    for (std::size_t j = 0; j < 16; ++j) {
        EXPECT_EQ(face.marks[j].p2[1], j < 10 ? 0.0f : 1.0f) << j;
        EXPECT_EQ(face.marks[j].p0[2], static_cast<float>(j % 10 + 1)) << j;
        EXPECT_EQ(face.marks[j].p2[0], 2.0f);
    }
}

TEST(Face, FramesOfDegenerateAndVerticalForwards) {
    struct Case {
        std::array<float, 3> forward;
        Vec4 f, r, u;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0, 0, 1, 0.35f}, {1, 0, 0, 1.35f}, {0, 1, 0, 1.6f}},
        {{nan, 0.0f, 1.0f}, {0, 0, 1, 0.35f}, {1, 0, 0, 1.35f}, {0, 1, 0, 1.6f}},
        {{0.0f, 5.0f, 0.0f}, {0, 1, 0, 0.35f}, {1, 0, 0, 1.35f}, {0, 0, -1, 1.6f}},
        {{3.0f, 0.0f, 0.0f}, {1, 0, 0, 0.35f}, {0, 0, -1, 1.35f}, {0, 1, 0, 1.6f}},
    };
    for (const Case& c : cases) {
        FacePart part;
        part.forward = c.forward;
        FaceSpec spec;
        spec.specs = {part};
        Face face;
        spec.pack_uniform({}, face);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(face.specs[0].f[k], c.f[k], 1e-6f) << c.forward[0] << " " << k;
            EXPECT_NEAR(face.specs[0].r[k], c.r[k], 1e-6f) << c.forward[0] << " " << k;
            EXPECT_NEAR(face.specs[0].u[k], c.u[k], 1e-6f) << c.forward[0] << " " << k;
        }
    }
}

TEST(Face, UnknownKindPacksAsEllipse) {
    EXPECT_EQ(face_mark_kind("star"), FaceMarkKind::Ellipse);
    EXPECT_EQ(face_mark_kind("Grimas"), FaceMarkKind::Ellipse);
    EXPECT_EQ(face_mark_kind("grimas"), FaceMarkKind::Grimas);
    FacePart part;
    part.marks = {mark("star", {{"at.0", 0.5}, {"r.0", 0.2}, {"w", 9.0}})};
    FaceSpec spec;
    spec.specs = {part};
    Face face;
    spec.pack_uniform({}, face);
    EXPECT_EQ(face.marks[0].p2[0], 0.0f);
    EXPECT_EQ(face.marks[0].p0, (Vec4{0.5f, 0.0f, 0.2f, 0.0f}));
}

TEST(Face, ExpressionWeightsBlendFromTheBase) {
    FacePartMark m = mark("mouth", {{"top", 0.1}});
    m.expressions["boos"] = {{"top", 0.5}};
    m.expressions["viseem-a"] = {{"top", 0.3}, {"w", 0.4}};
    struct Case {
        ExpressionWeights weights;
        float top;
        float w;
    };
    const Case cases[] = {
        {{}, 0.1f, 0.0f},
        {{{"boos", 0.0f}}, 0.1f, 0.0f},
        {{{"knipper", 1.0f}}, 0.1f, 0.0f},
        {{{"boos", 1.0f}}, 0.5f, 0.0f},
        {{{"boos", 0.5f}, {"viseem-a", 0.5f}}, 0.1f + 0.5f * 0.4f + 0.5f * 0.2f, 0.2f},
        {{{"boos", 2.0f}}, 0.9f, 0.0f},  // weights are not clamped
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(m.param_value(c.weights, "top"), c.top, 1e-6f);
        EXPECT_NEAR(m.param_value(c.weights, "w"), c.w, 1e-6f);
    }
}
