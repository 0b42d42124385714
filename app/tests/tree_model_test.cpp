// Generated tree models and the baked bark: the two parts of every species,
// the embedded bark images (size, opacity, distinct looks),
// the stop on an undecodable image and the bark placed on loaded models.

#include "app/tree_gen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/gltf_load.h"
#include "app/tree_textures.h"
#include "core/base/panic.h"
#include "core/procmesh/tree_gen.h"

namespace {

namespace gen = mirt::core::procmesh::tree_gen;
namespace tt = mirt::app::tree_textures;
using mirt::app::GltfModel;
using mirt::app::RgbaImage;
using mirt::app::TexturedPart;

// [SECTION] Model ------------------------------------------------------------------

TEST(TreeModel, TwoPartsWithBarkAndFoliageForEverySpecies) {
    for (std::uint32_t s = 0; s < 7; ++s) {
        SCOPED_TRACE("species " + std::to_string(s));
        const GltfModel model = mirt::app::tree_gen::generate_tree(s, 5);
        ASSERT_EQ(model.textured.size(), 2u);
        const TexturedPart& wood = model.textured[0];
        const TexturedPart& leaves = model.textured[1];
        const gen::GeneratedTree meshes = gen::generate_tree_meshes(s, 5);

        EXPECT_TRUE(wood.alpha_test);
        EXPECT_EQ(wood.alpha_cutoff, -7.0f);
        EXPECT_FALSE(wood.double_sided);
        EXPECT_FALSE(wood.has_surface);
        EXPECT_EQ(wood.mesh.indices, meshes.wood.indices);
        EXPECT_EQ(wood.mesh.vertices.size(), meshes.wood.vertices.size());
        ASSERT_NE(wood.image, nullptr);
        const auto kind = static_cast<std::uint32_t>(gen::species_row(s).foliage_kind);
        EXPECT_EQ(wood.image->pixels, tt::baked_bark(kind)->pixels);

        EXPECT_TRUE(leaves.alpha_test);
        EXPECT_EQ(leaves.alpha_cutoff, 0.45f);
        EXPECT_TRUE(leaves.double_sided);
        EXPECT_FALSE(leaves.has_surface);
        EXPECT_EQ(leaves.mesh.indices, meshes.leaves.indices);
        ASSERT_NE(leaves.image, nullptr);
        EXPECT_EQ(leaves.image->width, 256u);
        EXPECT_EQ(leaves.image->pixels, meshes.foliage.pixels);

        EXPECT_TRUE(model.mesh.vertices.empty());
        EXPECT_FALSE(model.skeleton);
        EXPECT_TRUE(model.clips.empty());
        EXPECT_TRUE(model.parts.empty());
        EXPECT_TRUE(model.lights.empty());
        EXPECT_TRUE(model.sockets.empty());
        EXPECT_FALSE(model.impostor);
    }
}

// [SECTION] Bark images ------------------------------------------------------------

TEST(BakedBark, OpaqueImagesOfDistinctLooks) {
    std::vector<std::array<double, 3>> means;
    for (std::uint32_t i = 0; i < tt::BAKED_BARK.size(); ++i) {
        SCOPED_TRACE("bark " + std::to_string(i));
        const std::shared_ptr<const RgbaImage> img = tt::baked_bark(i);
        ASSERT_EQ(img->width, 512u);
        ASSERT_EQ(img->height, 512u);
        std::array<double, 3> mean{};
        bool opaque = true;
        for (std::size_t p = 0; p < img->pixels.size(); p += 4) {
            for (int c = 0; c < 3; ++c) mean[c] += img->pixels[p + c];
            opaque = opaque && img->pixels[p + 3] == 255;
        }
        for (double& m : mean) m /= 512.0 * 512.0;
        EXPECT_TRUE(opaque);
        means.push_back(mean);
    }
    const auto bright = [&](std::size_t i) { return means[i][0] + means[i][1] + means[i][2]; };
    EXPECT_GT(bright(1), bright(0) + 150.0) << "white bark is the brightest";
    EXPECT_GT(bright(2), bright(0)) << "pale grey over plated grey";
    EXPECT_GT(means[3][0], 1.4 * means[3][2]) << "orange-red plates";
    EXPECT_GT(means[5][0], 1.6 * means[5][2]) << "red-brown fibres";
    EXPECT_GT(means[4][0], means[4][2]) << "grey-brown";
}

TEST(BakedBark, UndecodableImageStops) {
    const std::vector<std::uint8_t> broken{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
    try {
        (void)tt::decode_baked_bark(broken);
        FAIL() << "no stop";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "validated baked bark texture");
    }
}

// [SECTION] Bark on loaded models --------------------------------------------------

TEST(BakedBark, PlacedOnlyOnPartsWithTheBarkSurfacePair) {
    const auto own = std::make_shared<const RgbaImage>(RgbaImage{{1, 2, 3, 255}, 1, 1});
    const auto part = [&](bool has_surface, std::array<float, 2> pair) {
        TexturedPart p;
        p.image = own;
        p.has_surface = has_surface;
        p.surface = pair;
        return p;
    };
    GltfModel model;
    model.textured.push_back(part(true, {0.035f, 0.85f}));
    model.textured.push_back(part(true, {0.035f, 0.86f}));
    model.textured.push_back(part(false, {0.035f, 0.85f}));
    model.textured.push_back(part(true, {0.035f, 0.85f}));
    const GltfModel out = tt::apply_baked_bark(std::move(model), 3);
    ASSERT_EQ(out.textured.size(), 4u);
    EXPECT_EQ(out.textured[0].image->width, 512u);
    EXPECT_EQ(out.textured[0].image->pixels, tt::baked_bark(3)->pixels);
    EXPECT_EQ(out.textured[0].image, out.textured[3].image) << "decoded once, shared";
    EXPECT_EQ(out.textured[1].image, own);
    EXPECT_EQ(out.textured[2].image, own);
}

}  // namespace
