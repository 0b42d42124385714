// Pure parts of the renderer's set-up: cloud-noise bake, mip chains, the
// scene-depth layout entries and the post-processing depth rewrite.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/gpu/webgpu.h"
#include "app/renderer/cloud_noise.h"
#include "app/renderer/layouts.h"
#include "app/renderer/targets.h"
#include "core/base/panic.h"

namespace r = mirt::app::renderer;

namespace {

// [SECTION] Cloud noise ---------------------------------------------------------

TEST(CloudNoise, WorleyReferenceValues) {
    struct Case {
        std::array<double, 3> p;
        std::int32_t cells;
        double expected;
    };
    const Case cases[] = {
        {{0.1, 0.2, 0.3}, 4, 0.5404817988909243},
        {{0.5, 0.77, 0.01}, 8, 0.662158402980879},
        {{0.99, 0.99, 0.99}, 2, 0.5478984647143932},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(r::tileable_worley(c.p, c.cells), c.expected, 1e-12) << c.cells;
    }
}

TEST(CloudNoise, ShapeVoxelReferenceValues) {
    struct Case {
        std::uint32_t i;
        r::CloudShapeVoxel expected;
    };
    const Case cases[] = {
        {0, {0.498482247, 0.688802, 0.435490157, 0.851924822}},
        {1, {0.514423214, 0.69368727, 0.493794314, 0.862934407}},
    };
    for (const Case& c : cases) {
        const r::CloudShapeVoxel v = r::cloud_shape_voxel(c.i, 0, 0, 64);
        EXPECT_NEAR(v.p, c.expected.p, 1e-6) << c.i;
        EXPECT_NEAR(v.w4, c.expected.w4, 1e-6) << c.i;
        EXPECT_NEAR(v.w8, c.expected.w8, 1e-6) << c.i;
        EXPECT_NEAR(v.pw, c.expected.pw, 1e-6) << c.i;
    }
}

TEST(CloudNoise, NoiseTilesWithPeriodOne) {
    const std::array<double, 3> points[] = {{0.1, 0.2, 0.3}, {0.93, 0.01, 0.5}, {0.0, 0.75, 0.33}};
    for (const auto& p : points) {
        for (int axis = 0; axis < 3; ++axis) {
            std::array<double, 3> q = p;
            q[axis] += 1.0;
            for (std::int32_t cells : {2, 4, 8, 16}) {
                EXPECT_NEAR(r::tileable_worley(p, cells), r::tileable_worley(q, cells), 1e-9);
                EXPECT_NEAR(r::tileable_gradient_noise(p, cells),
                            r::tileable_gradient_noise(q, cells), 1e-9);
            }
        }
    }
}

TEST(CloudNoise, WorleyStaysWithinZeroAndOne) {
    for (int i = 0; i < 4000; ++i) {
        const std::array<double, 3> p = {i / 4000.0, (i * 7 % 4000) / 4000.0,
                                         (i * 13 % 4000) / 4000.0};
        for (std::int32_t cells : {1, 2, 16}) {
            const double v = r::tileable_worley(p, cells);
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 1.0);
        }
    }
}

TEST(CloudNoise, ZeroCellsStopsTheProgram) {
    EXPECT_THROW(r::tileable_worley({0.5, 0.5, 0.5}, 0), mirt::PanicUnwind);
}

TEST(CloudNoise, VolumesHaveTheirSizesAndStretchedShapeAlpha) {
    const r::CloudNoise noise = r::cloud_noise_volumes();
    ASSERT_EQ(noise.shape_side, 64u);
    ASSERT_EQ(noise.detail_side, 32u);
    ASSERT_EQ(noise.shape.size(), 1048576u);
    ASSERT_EQ(noise.detail.size(), 131072u);

    std::size_t zeros = 0, fulls = 0;
    for (std::size_t v = 3; v < noise.shape.size(); v += 4) {
        zeros += noise.shape[v] == 0;
        fulls += noise.shape[v] == 255;
    }
    const std::size_t voxels = noise.shape.size() / 4;
    EXPECT_GE(zeros, voxels / 100);
    EXPECT_GE(fulls, voxels / 100);

    for (std::size_t v = 3; v < noise.detail.size(); v += 4) ASSERT_EQ(noise.detail[v], 255);

    // Voxel (0, 0, 0): bytes of the reference values; detail from the same noise.
    EXPECT_EQ(noise.shape[0], 127);  // round(0.498482247 × 255) = round(127.11)
    EXPECT_EQ(noise.shape[1], 176);  // round(0.688802 × 255) = round(175.64)
    EXPECT_EQ(noise.shape[2], 111);  // round(0.435490157 × 255) = round(111.05)
    const std::array<double, 3> p = {0.5 / 32, 0.5 / 32, 0.5 / 32};
    const auto byte = [](double v) { return static_cast<int>(std::round(v * 255.0)); };
    EXPECT_EQ(noise.detail[0], byte(r::tileable_worley(p, 2)));
    EXPECT_EQ(noise.detail[1], byte(r::tileable_worley(p, 4)));
    EXPECT_EQ(noise.detail[2], byte(r::tileable_worley(p, 8)));

    EXPECT_EQ(noise.shape, r::cloud_noise_volumes().shape);  // every bake is the same
}

// [SECTION] Mip chains ----------------------------------------------------------

TEST(MipChain, HalvesDownToOnePixelWithTruncatingAverage) {
    // 3 × 2: odd width clamps the second column of the last pair.
    mirt::app::RgbaImage img;
    img.width = 3;
    img.height = 2;
    img.pixels = {
        10, 0, 0, 255, 20, 0, 0, 255, 100, 0, 0, 255,  //
        30, 0, 0, 255, 41, 0, 0, 255, 200, 0, 0, 255,
    };
    const std::vector<mirt::app::RgbaImage> chain = r::build_mip_chain(img);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].pixels, img.pixels);
    EXPECT_EQ(chain[1].width, 1u);
    EXPECT_EQ(chain[1].height, 1u);
    // (10 + 20 + 30 + 41) >> 2 = 25.
    EXPECT_EQ(chain[1].pixels, (std::vector<std::uint8_t>{25, 0, 0, 255}));

    struct Size {
        std::uint32_t w, h;
        std::size_t levels;
    };
    for (const Size s : {Size{1, 1, 1}, Size{2, 1, 2}, Size{8, 2, 4}, Size{5, 5, 3}}) {
        mirt::app::RgbaImage blank;
        blank.width = s.w;
        blank.height = s.h;
        blank.pixels.assign(std::size_t{s.w} * s.h * 4, 7);
        const auto levels = r::build_mip_chain(blank);
        EXPECT_EQ(levels.size(), s.levels) << s.w << "x" << s.h;
        EXPECT_EQ(levels.back().width, 1u);
        EXPECT_EQ(levels.back().height, 1u);
        EXPECT_EQ(levels.back().pixels, (std::vector<std::uint8_t>{7, 7, 7, 7}));
    }
}

TEST(MipChain, ShortPixelDataStopsTheProgram) {
    mirt::app::RgbaImage img;
    img.width = 2;
    img.height = 2;
    img.pixels.assign(8, 0);  // half the bytes of 2 × 2
    EXPECT_THROW(r::build_mip_chain(img), mirt::PanicUnwind);
}

// [SECTION] Layouts and depth rewrites ----------------------------------------------

TEST(Layouts, SceneDepthIsMultisampledOnlyWithMsaa) {
    for (std::uint32_t samples : {1u, 4u}) {
        const auto godrays = r::layout_entries(r::GroupId::Godrays, samples);
        ASSERT_EQ(godrays.size(), 1u);
        EXPECT_EQ(godrays[0].texture.sampleType, WGPUTextureSampleType_Depth);
        EXPECT_EQ(godrays[0].texture.multisampled != 0, samples > 1);

        const auto ocean = r::layout_entries(r::GroupId::OceanScreen, samples);
        ASSERT_EQ(ocean.size(), 2u);
        EXPECT_EQ(ocean[0].texture.multisampled, 0u);
        EXPECT_EQ(ocean[1].texture.multisampled != 0, samples > 1);

        // The sun shadow map is never multisampled.
        const auto globals = r::layout_entries(r::GroupId::Globals, samples);
        ASSERT_EQ(globals.size(), 15u);
        EXPECT_EQ(globals[7].texture.multisampled, 0u);
        EXPECT_EQ(globals[7].texture.viewDimension, WGPUTextureViewDimension_2DArray);
    }
}

TEST(Targets, PostDepthRewriteOnlyAtOneSample) {
    const std::string text =
        "var depth: texture_depth_multisampled_2d; let n = textureNumSamples(depth); "
        "let m = textureNumSamples(depth_tex);";
    EXPECT_EQ(r::msaa_patch_post_wgsl(text, 4), text);
    EXPECT_EQ(r::msaa_patch_post_wgsl(text, 1),
              "var depth: texture_depth_2d; let n = 1u; let m = textureNumSamples(depth_tex);");
}

}  // namespace
