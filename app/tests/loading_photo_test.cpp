// The loading photograph without a GPU: the cover crop, and a HUD without a
// photograph that draws nothing.

#include <gtest/gtest.h>

#include <vector>

#include "app/hud/hud.h"

namespace hud = mirt::app::hud;

namespace {

TEST(LoadingPhoto, CoverCropKeepsTheScreenAspect) {
    struct Case {
        float screen, photo;
        float u0, v0, u1, v1;
    };
    const float s = 16.0f / 9.0f;
    const Case cases[] = {
        // 3000 × 1000 on 16:9: 59 % of the width, more cut on the left.
        {s, 3.0f, (1.0f - s / 3.0f) * 0.66f, 0.0f, (1.0f - s / 3.0f) * 0.66f + s / 3.0f, 1.0f},
        // 1000 × 2000 on 16:9: the middle 28 % of the height.
        {s, 0.5f, 0.0f, (1.0f - 0.5f / s) * 0.5f, 1.0f, (1.0f + 0.5f / s) * 0.5f},
        {s, s, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const std::array<float, 4> r = hud::loading_photo_rect(c.screen, c.photo);
        EXPECT_NEAR(r[0], c.u0, 1e-6f) << c.photo;
        EXPECT_NEAR(r[1], c.v0, 1e-6f) << c.photo;
        EXPECT_NEAR(r[2], c.u1, 1e-6f) << c.photo;
        EXPECT_NEAR(r[3], c.v1, 1e-6f) << c.photo;
    }
    EXPECT_NEAR(hud::loading_photo_rect(s, 3.0f)[0], 0.269f, 1e-3f);
    EXPECT_NEAR(hud::loading_photo_rect(s, 0.5f)[1], 0.359f, 1e-3f);
}

TEST(LoadingPhoto, WithoutAPhotographNothingIsDrawn) {
    hud::Hud h = hud::Hud::without_gpu();
    h.begin_frame(960, 600, 1.0f, 0.0f, std::nullopt);
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    const mirt::core::Result<void> set = h.set_loading_photo(nullptr, nullptr, junk);
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error(), "unknown image format");
    EXPECT_FALSE(h.draw_loading_photo(1.0f));
    EXPECT_TRUE(h.vertices().empty());
    EXPECT_FALSE(h.photo_drawn);
}

}  // namespace
