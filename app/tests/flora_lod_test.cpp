// Flora level picks and colour literals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/nature/colour_literal.h"
#include "app/nature/flora_lod.h"

namespace {

using namespace mirt::app::nature;

constexpr float R = 1000.0f;

// A large tree standing at the pole, the camera d metres away along the tangent.
FloraLodPick tree_at(float d) {
    const glm::vec3 tree(0.0f, R + 8.0f, 0.0f);
    const glm::vec3 camera(d, R + 8.0f, 0.0f);
    return flora_lod_pick(tree, R + 16.0f, 0, camera, flora_horizon_angle(camera, R - 3.0f), R - 3.0f);
}

TEST(FloraLod, LargeTreeCrossFadesAtItsBands) {
    struct Case {
        float d;
        std::uint8_t count;
        std::uint8_t l0;
        float f0;
        std::uint8_t l1;
        float f1;
    };
    const Case cases[] = {
        {39.0f, 1, 0, 0.0f, 0, 0.0f},
        {45.0f, 2, 0, -0.5f, 1, -1.5f},
        {50.5f, 1, 1, 0.0f, 0, 0.0f},
        {110.0f, 2, 1, -0.5f, 2, -1.5f},
        {150.0f, 1, 2, 0.0f, 0, 0.0f},
        {215.0f, 1, 2, -0.5f, 0, 0.0f},
        {229.9f, 1, 2, -1.0f, 0, 0.0f},
        {231.0f, 0, 0, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const FloraLodPick p = tree_at(c.d);
        ASSERT_EQ(p.count, c.count) << c.d;
        if (c.count >= 1) {
            EXPECT_EQ(p.entries[0].level, c.l0) << c.d;
            EXPECT_NEAR(p.entries[0].fade, c.f0, 0.02f) << c.d;
        }
        if (c.count == 2) {
            EXPECT_EQ(p.entries[1].level, c.l1) << c.d;
            EXPECT_NEAR(p.entries[1].fade, c.f1, 0.02f) << c.d;
        }
    }
}

TEST(FloraLod, PlantBehindTheLimbIsNotDrawn) {
    // Camera low on a small planet; a ground-cover plant 60 m away round the curve.
    const float r = 60.0f;
    const glm::vec3 camera(0.0f, r + 1.0f, 0.0f);
    const float a = 60.0f / r;
    const glm::vec3 plant(r * std::sin(a), r * std::cos(a), 0.0f);
    const FloraLodPick p = flora_lod_pick(plant, r + 0.3f, 3, camera, flora_horizon_angle(camera, r), r);
    EXPECT_EQ(p.count, 0);
}

TEST(ColourLiteral, ParsesLikeTheLiteralsAreWritten) {
    struct Case {
        std::string text;
        std::array<float, 3> rgb;
    };
    const float g = 0.5f;
    const float f15 = std::pow((15.0f / 255.0f + 0.055f) / 1.055f, 2.4f);
    const Case cases[] = {
        {"#ffffff", {1, 1, 1}},   {"#000000", {0, 0, 0}},   {"ffffff", {1, 1, 1}},
        {"##ffffff", {1, 1, 1}},  {"#fff", {g, g, g}},      {"#ffffffaa", {1, 1, 1}},
        {"#+f0000", {f15, 0, 0}}, {"#0a0000", {10.0f / 255.0f / 12.92f, 0, 0}},
        {"#ff00\xc3\xa9", {1, 0, 0}},  // a two-byte character as the last field
        {"#f\xc3\xa9" "fff", {0, 0, 1}},  // the first field ends inside a character
    };
    for (const Case& c : cases) {
        const auto rgb = srgb_hex_to_linear(c.text);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-6f) << c.text << " " << i;
    }
    const auto odd = srgb_hex_to_linear("#12345g");
    EXPECT_EQ(odd[2], 0.0f);
    EXPECT_GT(odd[0], 0.0f);
}

}  // namespace
