// Temple stone textures and the registration tables: the panel image, relief
// depths and drift sand by style and surface.
#include "app/temple/temple_textures.h"

#include <gtest/gtest.h>

#include "app/asset.h"

namespace {

using mirt::core::temple::TempleSurface;
namespace temple = mirt::app::temple;

std::array<std::uint8_t, 4> pixel(const mirt::app::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

TEST(TempleTextures, PanelImage) {
    const mirt::app::RgbaImage dark = temple::panel_surface_image(TempleSurface::Dark);
    ASSERT_EQ(dark.width, 128u);
    ASSERT_EQ(dark.pixels.size(), 128u * 128u * 4u);
    EXPECT_EQ(pixel(dark, 0, 0), (std::array<std::uint8_t, 4>{90, 90, 94, 255}));
    EXPECT_EQ(pixel(dark, 2, 2), (std::array<std::uint8_t, 4>{70, 70, 74, 255}));
    EXPECT_EQ(pixel(dark, 1, 77), (std::array<std::uint8_t, 4>{90, 90, 94, 255}));  // the seam column
    const mirt::app::RgbaImage glow = temple::panel_surface_image(TempleSurface::Glow);
    for (std::size_t i = 0; i < glow.pixels.size(); ++i) ASSERT_EQ(glow.pixels[i], 255) << i;
    const mirt::app::RgbaImage wall = temple::panel_surface_image(TempleSurface::Wall);
    EXPECT_EQ(pixel(wall, 0, 5), (std::array<std::uint8_t, 4>{196, 196, 200, 255}));
    EXPECT_EQ(pixel(wall, 64, 64), (std::array<std::uint8_t, 4>{236, 236, 240, 255}));
}

TEST(TempleTextures, ReliefDepthAndDriftSand) {
    struct Case {
        std::uint8_t style;
        TempleSurface surface;
        std::optional<float> depth;
        float drift;
    };
    const Case cases[] = {
        {0, TempleSurface::Wall, 0.06f, 0.8f},   {4, TempleSurface::Wall, 0.42f, 0.0f},
        {2, TempleSurface::Wall, 0.14f, 0.0f},   {7, TempleSurface::Wall, 0.14f, 0.0f},
        {0, TempleSurface::Floor, 0.08f, 1.0f},  {4, TempleSurface::Dark, 0.065f, 0.0f},
        {3, TempleSurface::Dark, 0.12f, 0.0f},   {0, TempleSurface::Glow, std::nullopt, 0.0f},
        {4, TempleSurface::Glow, std::nullopt, 0.0f}, {0, TempleSurface::Snow, 0.1f, 0.0f},
        {0, TempleSurface::Sand, 0.08f, 0.0f},   {0, TempleSurface::Relief, 0.06f, 0.45f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(temple::temple_relief_depth(c.style, c.surface), c.depth) << int(c.style) << " " << int(c.surface);
        EXPECT_EQ(temple::temple_drift_sand(c.style, c.surface), c.drift) << int(c.style) << " " << int(c.surface);
    }
}

}  // namespace
