// The lit scene on the CPU Vulkan driver: a headless renderer with the
// template planet's ground mesh and a static box, the camera 2 m above the
// ground looking along it. At noon the top rows are sky and the bottom rows
// lit ground; at hour 22 the same picture is much darker; without clouds the
// sky is the bluer dome alone. The pictures are
// written to the test's temporary folder (MIRT_SCENE_PNG_DIR keeps them).

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/renderer/post.h"
#include "app/renderer/terrain_materials.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/tests/gpu/support/template_scene.h"

namespace r = mirt::app::renderer;

namespace {

// [SECTION] Fixture ------------------------------------------------------------------

constexpr std::uint32_t WIDTH = 320;
constexpr std::uint32_t HEIGHT = 200;

struct Scene {
    std::optional<mirt::test::HeadlessRenderer> headless;
    r::Renderer* renderer = nullptr;
    mirt::test::TemplateScene world;
};

// The planet ground mesh of the template world and a 1 m box 6 m ahead of
// the camera.
Scene& scene() {
    static Scene s;
    if (s.renderer) return s;
    std::optional<mirt::test::TemplateScene> world = mirt::test::load_template_scene(5);
    if (!world) {
        ADD_FAILURE() << "the template planet cannot be read from " << MIRT_TEMPLATE_DIR;
        return s;
    }
    s.world = std::move(*world);
    s.headless.emplace("scene-test", "320x200", mirt::test::cloud_noise_init());
    s.renderer = s.headless->renderer.get();
    s.renderer->add_terrain_mesh(s.world.ground, "terrein");
    const r::MeshHandle crate = s.renderer->add_mesh(mirt::test::box_mesh({0.7f, 0.35f, 0.2f}), "kist");
    const glm::mat4 m =
        mirt::test::standing_at(s.world, s.world.foot + 6.0f * s.world.ahead - 0.3f * s.world.up);
    std::memcpy(r::state_of(*s.renderer).slots.meshes[crate].transform.data(), &m[0][0],
                sizeof(float) * 16);
    return s;
}

std::vector<std::uint8_t> render(Scene& s, float hour, const std::string& name) {
    return mirt::test::render_settled(
        *s.headless, mirt::test::frame_at_hour(s.world, hour, static_cast<float>(WIDTH) / HEIGHT), name);
}

// Mean linear colour (0..1) of whole rows of the sRGB picture.
struct RowMean {
    double r = 0.0, g = 0.0, b = 0.0;
    double luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

double linear(int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

RowMean mean_rows(const std::vector<std::uint8_t>& px, std::uint32_t from, std::uint32_t to) {
    RowMean m;
    for (std::uint32_t y = from; y < to; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const mirt::test::Rgba p = mirt::test::pixel_at(px, WIDTH, x, y);
            m.r += linear(p.r);
            m.g += linear(p.g);
            m.b += linear(p.b);
        }
    }
    const double n = static_cast<double>(to - from) * WIDTH;
    m.r /= n;
    m.g /= n;
    m.b /= n;
    return m;
}

}  // namespace

// [SECTION] Lit scene ---------------------------------------------------------------

TEST(LitScene, NoonShowsSkyAboveLitGroundAndNightIsDarker) {
    Scene& s = scene();
    ASSERT_NE(s.renderer, nullptr);
    const r::RendererState& rd = r::state_of(*s.renderer);
    ASSERT_NE(rd.terrain_materials->pipeline(), nullptr) << "the old terrain look by default";

    const std::vector<std::uint8_t> noon = render(s, 12.0f, "scene-noon.png");
    const RowMean sky = mean_rows(noon, 0, 20);
    const RowMean ground = mean_rows(noon, HEIGHT - 20, HEIGHT);
    // Sky: bright daylight with blue above red.
    EXPECT_GT(sky.b, sky.r) << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.luma(), 0.3);
    // Ground: lit (not black), darker than the sky, green above blue.
    EXPECT_GT(ground.luma(), 0.05) << ground.r << " " << ground.g << " " << ground.b;
    EXPECT_LT(ground.luma(), sky.luma());
    EXPECT_GT(ground.g, ground.b);

    const std::vector<std::uint8_t> night = render(s, 22.0f, "scene-hour22.png");
    const RowMean night_sky = mean_rows(night, 0, 20);
    const RowMean night_ground = mean_rows(night, HEIGHT - 20, HEIGHT);
    EXPECT_LT(night_sky.luma(), 0.6 * sky.luma()) << night_sky.luma() << " vs " << sky.luma();
    EXPECT_LT(night_ground.luma(), 0.6 * ground.luma())
        << night_ground.luma() << " vs " << ground.luma();

    // Clouds switched off: the dome alone, bluer than under the white cumulus.
    mirt::app::GfxSettings gfx = r::state_of(*s.renderer).gfx;
    gfx.clouds = false;
    s.renderer->apply_graphics_settings(gfx);
    const RowMean clear = mean_rows(render(s, 12.0f, "scene-noon-clear.png"), 0, 20);
    EXPECT_GT(clear.b - clear.r, sky.b - sky.r) << clear.r << " " << clear.g << " " << clear.b;
}
