// The effect pipelines on the CPU Vulkan driver: glow particles, smoke
// billboards and fire volumes build, and each draws where its instances
// stand and nowhere else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "app/renderer/pipelines.h"
#include "app/renderer/renderer_state.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "core/mesh_data.h"

namespace r = mirt::app::renderer;

namespace {

constexpr float RADIUS = 1000.0f;

mirt::test::HeadlessRenderer& built() {
    static mirt::test::HeadlessRenderer b("effects-test", "160x100", mirt::test::flat_cloud_init(128, 255));
    return b;
}

// A camera-facing disc sprite of `size` metres.
mirt::core::InstanceData disc(const glm::vec3& at, float size, const std::array<float, 4>& tint) {
    mirt::core::InstanceData d;
    d.m0 = {size, 0.0f, 0.0f, 0.0f};
    d.m1 = {0.0f, 0.0f, 0.0f, 0.0f};
    d.m2 = {0.0f, 0.0f, 0.0f, 0.0f};
    d.m3 = {at.x, at.y, at.z, 1.0f};
    d.tint = tint;
    return d;
}

// A fire box `size` metres on each side, its flame rising along +y.
mirt::core::InstanceData flame(const glm::vec3& at, float size, const std::array<float, 4>& effect) {
    mirt::core::InstanceData d;
    d.m0 = {size, 0.0f, 0.0f, 0.0f};
    d.m1 = {0.0f, size, 0.0f, 0.0f};
    d.m2 = {0.0f, 0.0f, size, 0.0f};
    d.m3 = {at.x, at.y, at.z, 1.0f};
    d.tint = effect;
    return d;
}

struct Area {
    std::uint32_t x0, y0, x1, y1;
};

// The pixels of `area` that differ clearly between the two pictures.
std::size_t changed_in(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::uint32_t width,
                       const Area& area) {
    std::size_t n = 0;
    for (std::uint32_t y = area.y0; y < area.y1; ++y) {
        for (std::uint32_t x = area.x0; x < area.x1; ++x) {
            const auto p = mirt::test::pixel_at(a, width, x, y);
            const auto q = mirt::test::pixel_at(b, width, x, y);
            n += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) > 24 ? 1 : 0;
        }
    }
    return n;
}

// The pixel of a world point, with a half-size box around it.
Area around(const r::FrameInput& f, const glm::vec3& p, std::uint32_t w, std::uint32_t h, std::uint32_t half) {
    const glm::vec4 c = f.view_proj * glm::vec4(p, 1.0f);
    const auto x = static_cast<std::uint32_t>((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(w));
    const auto y = static_cast<std::uint32_t>((0.5f - c.y / c.w * 0.5f) * static_cast<float>(h));
    return {x - half, y - half, x + half, y + half};
}

}  // namespace

TEST(EffectsGpu, GlowSmokeAndFireDrawWhereTheyStand) {
    r::RendererState& rd = r::state_of(*built().renderer);
    ASSERT_NE(rd.pipelines.get(r::PipelineId::Particles), nullptr);
    ASSERT_NE(rd.pipelines.get(r::PipelineId::Smoke), nullptr);
    ASSERT_NE(rd.pipelines.get(r::PipelineId::FireVolumes), nullptr);

    r::FrameInput f = mirt::test::north_pole_frame(RADIUS, 1.6f);
    f.sun_dir = {0.3f, 1.0f, 0.2f};
    f.time = 3.0f;
    const std::uint32_t w = rd.config.width;
    const std::uint32_t h = rd.config.height;

    // Three effects side by side, 20 m ahead at eye height.
    const glm::vec3 glow_at{-7.0f, RADIUS + 2.0f, -20.0f};
    const glm::vec3 smoke_at{0.0f, RADIUS + 2.0f, -20.0f};
    const glm::vec3 fire_at{7.0f, RADIUS + 2.0f, -20.0f};
    const mirt::core::MeshData quad = mirt::core::quad_mesh();
    const r::MeshHandle glow = rd.add_particle_instances(quad, {}, "vonken");
    const r::MeshHandle smoke = rd.upload_mesh(quad, {}, "rook");
    const r::MeshHandle fire = rd.add_fire_instances(mirt::core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}), {},
                                                     "vuur");
    const std::vector<std::uint8_t> bare = mirt::test::render_settled(built(), f, "effects-bare.png");

    const std::vector<mirt::core::InstanceData> glows = {disc(glow_at, 3.0f, {3.0f, 1.1f, 0.2f, 1.0f})};
    const std::vector<mirt::core::InstanceData> puffs = {disc(smoke_at, 3.0f, {0.05f, 0.05f, 0.05f, 0.95f})};
    // A wood fire at full power.
    const std::vector<mirt::core::InstanceData> flames = {flame(fire_at, 3.0f, {0.0f, 0.0f, 1.0f, 1.0f})};
    rd.set_instances(glow, glows);
    rd.set_instances(smoke, puffs);
    rd.set_instances(fire, flames);
    const std::vector<std::uint8_t> lit = mirt::test::render_settled(built(), f, "effects.png");
    ASSERT_EQ(bare.size(), lit.size());

    const Area glow_area = around(f, glow_at, w, h, 4);
    const Area smoke_area = around(f, smoke_at, w, h, 4);
    const Area fire_area = around(f, fire_at + glm::vec3(0.0f, -0.3f, 0.0f), w, h, 4);
    EXPECT_GT(changed_in(bare, lit, w, glow_area), 40u) << "the glow lights its disc";
    EXPECT_GT(changed_in(bare, lit, w, smoke_area), 40u) << "the smoke darkens its disc";
    EXPECT_GT(changed_in(bare, lit, w, fire_area), 10u) << "the fire shows in its box";
    // The sky well above them stays as it was.
    EXPECT_EQ(changed_in(bare, lit, w, {0, 0, w, 10}), 0u);

    // Glow adds light: its centre is brighter than the sky behind it; the
    // smoke's centre is darker.
    const auto centre = [&](const Area& a, const std::vector<std::uint8_t>& px) {
        return mirt::test::pixel_at(px, w, (a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2);
    };
    const auto sum = [](const mirt::test::Rgba& p) { return p.r + p.g + p.b; };
    EXPECT_GT(sum(centre(glow_area, lit)), sum(centre(glow_area, bare)));
    EXPECT_LT(sum(centre(smoke_area, lit)), sum(centre(smoke_area, bare)));

    // Hidden slots draw nothing.
    for (const r::MeshHandle s : {glow, smoke, fire}) rd.slots.meshes[s].visible = false;
    const std::vector<std::uint8_t> hidden = mirt::test::render_settled(built(), f, "effects-hidden.png");
    EXPECT_EQ(changed_in(bare, hidden, w, {0, 0, w, h}), 0u);
}
