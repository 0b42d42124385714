// Sun shadows on the CPU Vulkan driver: the template planet's ground (large
// enough for shadow chunks) with a test box near the spawn at hour 10, seen
// from 2 m above the ground and from 300 m above the spawn. The ground on
// the side of the box away from the sun is darker than the ground on the
// sun side, and than the same ground with shadows switched off; the ground
// keeps its biome colour (green meadow). The pictures are written to the
// test's temporary folder (MIRT_SCENE_PNG_DIR keeps them).

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/tests/gpu/support/template_scene.h"

namespace r = mirt::app::renderer;

namespace {

constexpr std::uint32_t WIDTH = 480;
constexpr std::uint32_t HEIGHT = 300;
constexpr float ASPECT = static_cast<float>(WIDTH) / HEIGHT;
constexpr float HOUR = 10.0f;

struct Scene {
    std::optional<mirt::test::HeadlessRenderer> headless;
    r::Renderer* renderer = nullptr;
    mirt::test::TemplateScene world;
    r::MeshHandle box = 0;
};

// Where the vertical through `p` meets the ground mesh (p itself when it
// misses every triangle).
glm::vec3 on_ground(const mirt::test::TemplateScene& s, const glm::vec3& p) {
    const glm::vec3 dir = -glm::normalize(p);
    const glm::vec3 from = p - 50.0f * dir;
    float best = std::numeric_limits<float>::infinity();
    const auto& v = s.ground.vertices;
    const auto& idx = s.ground.indices;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const glm::vec3 a(v[idx[t]].pos[0], v[idx[t]].pos[1], v[idx[t]].pos[2]);
        const glm::vec3 b(v[idx[t + 1]].pos[0], v[idx[t + 1]].pos[1], v[idx[t + 1]].pos[2]);
        const glm::vec3 c(v[idx[t + 2]].pos[0], v[idx[t + 2]].pos[1], v[idx[t + 2]].pos[2]);
        const glm::vec3 e1 = b - a;
        const glm::vec3 e2 = c - a;
        const glm::vec3 h = glm::cross(dir, e2);
        const float det = glm::dot(e1, h);
        if (std::fabs(det) < 1e-9f) continue;
        const glm::vec3 s0 = from - a;
        const float u = glm::dot(s0, h) / det;
        const glm::vec3 q = glm::cross(s0, e1);
        const float w = glm::dot(dir, q) / det;
        const float dist = glm::dot(e2, q) / det;
        if (u < 0.0f || w < 0.0f || u + w > 1.0f || dist <= 0.0f) continue;
        best = std::fmin(best, dist);
    }
    return std::isfinite(best) ? from + best * dir : p;
}

Scene& scene() {
    static Scene s;
    if (s.renderer) return s;
    std::optional<mirt::test::TemplateScene> world = mirt::test::load_template_scene(6);
    if (!world) {
        ADD_FAILURE() << "the template planet cannot be read from " << MIRT_TEMPLATE_DIR;
        return s;
    }
    s.world = std::move(*world);
    s.headless.emplace("sun-shadow-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT),
                       mirt::test::cloud_noise_init());
    s.renderer = s.headless->renderer.get();
    s.renderer->add_terrain_mesh(s.world.ground, "terrein");
    s.box = s.renderer->add_mesh(mirt::test::box_mesh({0.75f, 0.72f, 0.7f}), "testkist");
    return s;
}

// The sun at the hour, pointing away from it along the ground.
glm::vec3 away_from_sun(const mirt::test::TemplateScene& w) {
    const glm::vec3 sun = glm::normalize(mirt::test::frame_at_hour(w, HOUR, ASPECT).sun_dir);
    return glm::normalize(-(sun - w.up * glm::dot(sun, w.up)));
}

// Stands a box of side `size` on the ground at `at`, sunk 5 % into it.
glm::vec3 place_box(Scene& s, const glm::vec3& at, float size) {
    const glm::vec3 foot = on_ground(s.world, at) - 0.05f * size * s.world.up;
    const glm::mat4 m = mirt::test::standing_at(s.world, foot) * glm::scale(glm::mat4(1.0f), glm::vec3(size));
    std::memcpy(r::state_of(*s.renderer).slots.meshes[s.box].transform.data(), &m[0][0], sizeof(float) * 16);
    return foot;
}

// Mean luma (0..255) of the 3 × 3 pixels around the projection of a world point.
double luma_at(const std::vector<std::uint8_t>& px, const r::FrameInput& f, const glm::vec3& p) {
    const glm::vec4 clip = f.view_proj * glm::vec4(p, 1.0f);
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * WIDTH;
    const float y = (0.5f - clip.y / clip.w * 0.5f) * HEIGHT;
    EXPECT_TRUE(x >= 2 && x < WIDTH - 2 && y >= 2 && y < HEIGHT - 2) << "in view: " << x << ", " << y;
    double sum = 0.0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const auto q = mirt::test::pixel_at(px, WIDTH, static_cast<std::uint32_t>(x) + dx,
                                                static_cast<std::uint32_t>(y) + dy);
            sum += 0.2126 * q.r + 0.7152 * q.g + 0.0722 * q.b;
        }
    }
    return sum / 9.0;
}

struct Sides {
    double shadow_side = 0.0;
    double sun_side = 0.0;
    double shadow_side_unshadowed = 0.0;
    mirt::test::Rgba ground{};
};

// The ground beside the box's faces across the sun: on the far side from
// the sun and on the near side, each `gap` metres out, with shadows on and
// off.
Sides measure(Scene& s, const r::FrameInput& f, const glm::vec3& foot, float size, float gap,
              const std::string& name) {
    const glm::vec3 away = away_from_sun(s.world);
    const glm::vec3 shadow_point = on_ground(s.world, foot + away * (0.5f * size + gap));
    const glm::vec3 sun_point = on_ground(s.world, foot - away * (0.5f * size + gap));
    r::RendererState& rd = r::state_of(*s.renderer);

    mirt::app::GfxSettings gfx = rd.gfx;
    gfx.shadows = true;
    s.renderer->apply_graphics_settings(gfx);
    const std::vector<std::uint8_t> lit = mirt::test::render_settled(*s.headless, f, name + ".png");
    gfx.shadows = false;
    s.renderer->apply_graphics_settings(gfx);
    const std::vector<std::uint8_t> plain =
        mirt::test::render_settled(*s.headless, f, name + "-zonder-schaduw.png");
    gfx.shadows = true;
    s.renderer->apply_graphics_settings(gfx);

    Sides out;
    out.shadow_side = luma_at(lit, f, shadow_point);
    out.sun_side = luma_at(lit, f, sun_point);
    out.shadow_side_unshadowed = luma_at(plain, f, shadow_point);
    out.ground = mirt::test::pixel_at(lit, WIDTH, WIDTH / 2, HEIGHT - 4);
    return out;
}

}  // namespace

TEST(SunShadow, BoxShadowsTheGroundAwayFromTheSunFrom2m) {
    Scene& s = scene();
    ASSERT_NE(s.renderer, nullptr);
    ASSERT_TRUE(r::state_of(*s.renderer).slots.meshes[0].shadow_chunks) << "the planet is chunked";
    // A 3 m box 9 m ahead and 4 m to the left, so that the ground on its
    // far side from the sun (behind it, to the right) is seen past its edge.
    const glm::vec3 at = s.world.foot + 9.0f * s.world.ahead - 4.0f * s.world.right;
    const glm::vec3 foot = place_box(s, at, 3.0f);
    const r::FrameInput f = mirt::test::frame_at_hour(s.world, HOUR, ASPECT);
    const Sides m = measure(s, f, foot, 3.0f, 1.0f, "schaduw-2m");
    EXPECT_LT(m.shadow_side, 0.8 * m.sun_side) << m.shadow_side << " vs " << m.sun_side;
    EXPECT_LT(m.shadow_side, 0.8 * m.shadow_side_unshadowed)
        << m.shadow_side << " vs " << m.shadow_side_unshadowed;
    EXPECT_GT(m.ground.g, m.ground.b) << "meadow green";
    EXPECT_GT(m.ground.g, m.ground.r) << "meadow green";
}

TEST(SunShadow, BoxShadowsTheGroundAwayFromTheSunFrom300m) {
    Scene& s = scene();
    ASSERT_NE(s.renderer, nullptr);
    // A 20 m box 40 m ahead of the spawn, seen from 300 m above the spawn
    // (about 1.1 m a pixel). The samples lie 18 m from its centre, clear of
    // the ground its 20 m height hides.
    const glm::vec3 foot = place_box(s, s.world.foot + 40.0f * s.world.ahead, 20.0f);
    r::FrameInput f = mirt::test::frame_at_hour(s.world, HOUR, ASPECT);
    f.camera_position = s.world.foot + 300.0f * s.world.up;
    f.view = glm::lookAtRH(f.camera_position, foot, s.world.ahead);
    f.view_proj = f.projection * f.view;
    // The cloud shell (70 m up) lies between camera and ground: a clear sky,
    // without clouds or their shadows.
    r::RendererState& rd = r::state_of(*s.renderer);
    mirt::app::GfxSettings gfx = rd.gfx;
    gfx.clouds = false;
    s.renderer->apply_graphics_settings(gfx);
    const float cloud_shadow = rd.look.cloud_shadow_strength;
    rd.look.cloud_shadow_strength = 0.0f;
    const Sides m = measure(s, f, foot, 20.0f, 8.0f, "schaduw-300m");
    rd.look.cloud_shadow_strength = cloud_shadow;
    gfx.clouds = true;
    s.renderer->apply_graphics_settings(gfx);
    EXPECT_GT(m.ground.g, m.ground.b) << "meadow green";
    EXPECT_LT(m.shadow_side, 0.8 * m.sun_side) << m.shadow_side << " vs " << m.sun_side;
    EXPECT_LT(m.shadow_side, 0.8 * m.shadow_side_unshadowed)
        << m.shadow_side << " vs " << m.shadow_side_unshadowed;
}

