// Terrain and rock materials on the CPU Vulkan driver: MIRT_TERRAIN picks
// the pipeline every terrain slot draws with, and each mode draws lit ground
// of its own look; painted sets install (one mip level dropped at low
// quality) or, with unequal layer sizes, leave the fallback bound; a rock
// boulder draws with the rock pipeline in every quality variant. Pictures
// go to the test's temporary folder (MIRT_SCENE_PNG_DIR keeps them).

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "app/renderer/rock_materials.h"
#include "app/renderer/terrain_materials.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/tests/gpu/support/template_scene.h"

namespace r = mirt::app::renderer;

namespace {

constexpr std::uint32_t WIDTH = 160;
constexpr std::uint32_t HEIGHT = 100;
constexpr float PLANET_RADIUS = 1000.0f;

// A 40 m meadow square tangent at the north pole.
mirt::core::MeshData meadow() {
    mirt::core::MeshData m;
    for (const auto& c : {std::array<float, 2>{-20, -20}, {-20, 20}, {20, 20}, {20, -20}}) {
        mirt::core::MeshVertex v;
        v.pos = {c[0], PLANET_RADIUS, c[1]};
        v.normal = {0.0f, 1.0f, 0.0f};
        v.color = {0.3f, 0.5f, 0.2f};
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// 3 m above the pole looking straight down, mid-morning sun.
r::FrameInput looking_down() {
    r::FrameInput f = mirt::test::north_pole_frame(PLANET_RADIUS, static_cast<float>(WIDTH) / HEIGHT);
    f.camera_position = {0.0f, PLANET_RADIUS + 3.0f, 0.0f};
    f.view = glm::lookAtRH(f.camera_position, glm::vec3(0.0f, PLANET_RADIUS, 0.0f),
                           glm::vec3(0.0f, 0.0f, -1.0f));
    f.view_proj = f.projection * f.view;
    f.sun_dir = {0.3f, 1.0f, 0.2f};
    f.time = 10.0f;
    return f;
}

struct EnvScope {
    std::string name;
    explicit EnvScope(std::string n, const char* value) : name(std::move(n)) {
        if (value != nullptr) ::setenv(name.c_str(), value, 1);
        else ::unsetenv(name.c_str());
    }
    ~EnvScope() { ::unsetenv(name.c_str()); }
};

mirt::test::Rgba centre(const std::vector<std::uint8_t>& px) {
    return mirt::test::pixel_at(px, WIDTH, WIDTH / 2, HEIGHT / 2);
}

std::string size_text() { return std::to_string(WIDTH) + "x" + std::to_string(HEIGHT); }

mirt::app::RgbaImage image(std::uint32_t side, std::uint8_t value) {
    mirt::app::RgbaImage img;
    img.width = side;
    img.height = side;
    img.pixels.assign(std::size_t{side} * side * 4, value);
    return img;
}

}  // namespace

// [SECTION] Terrain mode -----------------------------------------------------------

TEST(TerrainMode, EnvironmentChoosesThePipelineDrawnAndEachModeDraws) {
    struct Case {
        const char* env;
        r::TerrainMode mode;
    };
    const Case cases[] = {{nullptr, r::TerrainMode::Old}, {" NIEUW ", r::TerrainMode::New},
                          {"Flat", r::TerrainMode::Flat}};
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const Case& c : cases) {
        EnvScope env("MIRT_TERRAIN", c.env);
        mirt::test::HeadlessRenderer h("terrain-mode-test", size_text(), mirt::test::flat_cloud_init(0, 0));
        ASSERT_TRUE(h.renderer);
        const r::TerrainMaterials& t = *h.state().terrain_materials;
        EXPECT_EQ(t.mode, c.mode) << (c.env ? c.env : "unset");
        const WGPURenderPipeline expected = c.mode == r::TerrainMode::New    ? t.layer_pipelines[1].get()
                                            : c.mode == r::TerrainMode::Flat ? t.flat_pipeline.get()
                                                                             : t.old_pipeline.get();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(t.pipeline(), expected) << "medium quality after construction";
        h.renderer->add_terrain_mesh(meadow(), "terrein");
        const std::string name = std::string("terrain-mode-") + std::string(r::terrain_mode_name(c.mode)) + ".png";
        pictures.push_back(mirt::test::render_settled(h, looking_down(), name));
        const mirt::test::Rgba p = centre(pictures.back());
        EXPECT_GT(p.g, 40) << "lit ground in mode " << r::terrain_mode_name(c.mode);
        EXPECT_GT(p.g, p.b) << "green meadow in mode " << r::terrain_mode_name(c.mode);
    }
    EXPECT_NE(pictures[0], pictures[1]) << "old and new draw differently";
    EXPECT_NE(pictures[0], pictures[2]) << "old and flat draw differently";
}

TEST(TerrainMaterials, PaintedSetInstallsOrKeepsTheFallback) {
    mirt::test::HeadlessRenderer h("terrain-set-test", size_text(), mirt::test::flat_cloud_init(0, 0));
    ASSERT_TRUE(h.renderer);
    r::RendererState& rd = h.state();
    r::TerrainMaterialSet set;
    for (std::uint32_t l = 0; l < r::TERRAIN_MATERIAL_LAYERS; ++l) {
        set.albedo.push_back(image(16, 120));
        set.normal.push_back(image(16, 128));
    }
    set.noise = image(16, 128);

    r::TerrainMaterialSet unequal = set;
    unequal.normal[3] = image(8, 128);
    EXPECT_FALSE(r::install_terrain_materials(rd, unequal));
    EXPECT_EQ(rd.terrain_materials->texture_size, 0u) << "fallback kept";

    rd.terrain_materials->quality = r::QualityLevel::Low;
    EXPECT_TRUE(r::install_terrain_materials(rd, set));
    EXPECT_EQ(rd.terrain_materials->texture_size, 8u) << "one level dropped at low quality";
    rd.terrain_materials->quality = r::QualityLevel::High;
    EXPECT_TRUE(r::install_terrain_materials(rd, set));
    EXPECT_EQ(rd.terrain_materials->texture_size, 16u);

    r::RockMaterialSet rocks;
    rocks.albedo = {image(16, 120), image(16, 90)};
    rocks.normal = {image(16, 128), image(8, 128)};
    EXPECT_FALSE(r::install_rock_materials(rd, rocks)) << "slate normal of another size";
    EXPECT_EQ(rd.rock_materials->texture_size, 0u);
    rocks.normal[1] = image(16, 128);
    EXPECT_TRUE(r::install_rock_materials(rd, rocks));
    EXPECT_EQ(rd.rock_materials->texture_size, 16u);
}

// [SECTION] Rock material ------------------------------------------------------------

TEST(RockMaterial, BoulderDrawsWithTheRockPipelineAtEveryQuality) {
    mirt::test::HeadlessRenderer h("rock-test", size_text(), mirt::test::flat_cloud_init(0, 0));
    ASSERT_TRUE(h.renderer);
    r::RendererState& rd = h.state();
    h.renderer->add_terrain_mesh(meadow(), "terrein");
    // A 2 m grey block at the pole, drawn as an instanced slot.
    mirt::core::InstanceData at = r::placeholder_instance();
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, PLANET_RADIUS - 0.2f, 0.0f)),
                                   glm::vec3(2.0f));
    std::memcpy(at.m0.data(), &m[0][0], sizeof(float) * 16);
    at.tint = {1.0f, 1.0f, 1.0f, 0.0f};
    const r::MeshHandle rock = h.renderer->add_instanced_mesh(mirt::test::box_mesh({0.6f, 0.6f, 0.6f}),
                                                              std::span(&at, 1), "rots");
    rd.slots.meshes[rock].visible = false;
    const std::vector<std::uint8_t> ground = mirt::test::render_settled(h, looking_down(), "rock-none.png");

    rd.slots.meshes[rock].visible = true;
    rd.slots.meshes[rock].rock_material = true;
    std::vector<std::vector<std::uint8_t>> pictures;
    for (r::QualityLevel q : {r::QualityLevel::Low, r::QualityLevel::Medium, r::QualityLevel::High}) {
        rd.rock_materials->quality = q;
        ASSERT_NE(rd.rock_materials->boulder_pipeline(), nullptr);
        const std::string name = "rock-" + std::string(r::quality_level_name(q)) + ".png";
        pictures.push_back(mirt::test::render_settled(h, looking_down(), name));
        const mirt::test::Rgba p = centre(pictures.back());
        const mirt::test::Rgba g = centre(ground);
        EXPECT_GT(p.r, 30) << "lit stone at " << name;
        EXPECT_LT(std::abs(p.r - p.g), 25) << "grey stone, not meadow, at " << name;
        EXPECT_GT(std::abs(p.g - g.g) + std::abs(p.r - g.r), 10) << "the block covers the ground";
    }
}
