// The terrain and rock looks on the CPU Vulkan driver: a ground patch at the
// north pole seen from 2 m straight above. MIRT_TERRAIN picks the pipeline
// every terrain slot draws with, and each mode draws lit ground of its own
// look; painted sets install (one mip level dropped at low quality) or, with
// unequal layer sizes, leave the fallback bound; a rock boulder draws with
// the rock pipeline in every quality variant. In the old look a slate
// picture textures a rock wall (a flat grey picture leaves it even), a
// jetpack dent pressed into sand darkens the sand under it, and a farm plot
// lays brown soil over the meadow. The pictures are written to the test's
// temporary folder (MIRT_SCENE_PNG_DIR keeps them).

#include "app/renderer/renderer_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "app/asset.h"
#include "app/gpu/webgpu.h"
#include "app/renderer/layouts.h"
#include "app/renderer/renderer_types.h"
#include "app/renderer/rock_materials.h"
#include "app/renderer/terrain_materials.h"
#include "app/tests/gpu/support/headless_renderer.h"
#include "app/tests/gpu/support/offscreen.h"
#include "app/tests/gpu/support/settled_frame.h"
#include "app/tests/gpu/support/template_scene.h"

namespace r = mirt::app::renderer;

namespace {

// [SECTION] Fixture ------------------------------------------------------------------

constexpr std::uint32_t WIDTH = 160;
constexpr std::uint32_t HEIGHT = 100;
constexpr float PLANET_RADIUS = 1000.0f;

// A 20 m square patch tangent at the north pole, meadow green, with one uv
// (the terrain's rock and sand masks) on every vertex.
mirt::core::MeshData patch(float u, float v) {
    mirt::core::MeshData m;
    for (const auto& c : {std::array<float, 2>{-10, -10}, {-10, 10}, {10, 10}, {10, -10}}) {
        mirt::core::MeshVertex vert;
        vert.pos = {c[0], PLANET_RADIUS, c[1]};
        vert.normal = {0.0f, 1.0f, 0.0f};
        vert.color = {0.3f, 0.5f, 0.2f};
        vert.uv = {u, v};
        m.vertices.push_back(vert);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// 64² picture of black and white bands 4 texels wide.
mirt::app::RgbaImage bands() {
    mirt::app::RgbaImage img;
    img.width = 64;
    img.height = 64;
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const std::uint8_t c = (x / 4) % 2 == 0 ? 255 : 10;
            img.pixels.insert(img.pixels.end(), {c, c, c, 255});
        }
    }
    return img;
}

// 2 m above the pole looking straight down, mid-morning sun.
r::FrameInput looking_down() {
    r::FrameInput f = mirt::test::north_pole_frame(PLANET_RADIUS, static_cast<float>(WIDTH) / HEIGHT);
    f.view = glm::lookAtRH(f.camera_position, glm::vec3(0.0f, PLANET_RADIUS, 0.0f),
                           glm::vec3(0.0f, 0.0f, -1.0f));
    f.view_proj = f.projection * f.view;
    f.sun_dir = {0.3f, 1.0f, 0.2f};
    f.time = 10.0f;
    return f;
}

double luma(const mirt::test::Rgba& p) { return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b; }

struct Stats {
    double mean = 0.0;
    double deviation = 0.0;
};

// Luma (0..255) over the square of half side `half` pixels around the centre.
Stats centre_stats(const std::vector<std::uint8_t>& px, std::uint32_t half) {
    std::vector<double> values;
    for (std::uint32_t y = HEIGHT / 2 - half; y < HEIGHT / 2 + half; ++y) {
        for (std::uint32_t x = WIDTH / 2 - half; x < WIDTH / 2 + half; ++x) {
            values.push_back(luma(mirt::test::pixel_at(px, WIDTH, x, y)));
        }
    }
    Stats s;
    for (double v : values) s.mean += v;
    s.mean /= static_cast<double>(values.size());
    for (double v : values) s.deviation += (v - s.mean) * (v - s.mean);
    s.deviation = std::sqrt(s.deviation / static_cast<double>(values.size()));
    return s;
}

// A rock wall patch (uv.y = -1) under a renderer built with `slate`.
Stats wall_with(const std::optional<mirt::app::RgbaImage>& slate, const std::string& name) {
    mirt::app::renderer::RendererInit init = mirt::test::flat_cloud_init(0, 0);
    init.slate = slate;
    mirt::test::HeadlessRenderer h("terrain-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT),
                                   init);
    if (!h.renderer) {
        ADD_FAILURE() << "no renderer";
        return {};
    }
    h.renderer->add_terrain_mesh(patch(0.0f, -1.0f), "terrein");
    return centre_stats(mirt::test::render_settled(h, looking_down(), name), 40);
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

mirt::app::RgbaImage image(std::uint32_t side, std::uint8_t value) {
    mirt::app::RgbaImage img;
    img.width = side;
    img.height = side;
    img.pixels.assign(std::size_t{side} * side * 4, value);
    return img;
}

}  // namespace

// [SECTION] Old terrain ------------------------------------------------------------

TEST(TerrainOld, SlatePictureTexturesRockWall) {
    const Stats even = wall_with(std::nullopt, "terrain-wall-grey.png");
    const Stats banded = wall_with(bands(), "terrain-wall-slate.png");
    EXPECT_GT(even.mean, 5.0) << "the wall is lit";
    EXPECT_LT(even.deviation, 8.0) << "a grey picture gives an even wall";
    EXPECT_GT(banded.deviation, 3.0 * even.deviation + 10.0)
        << "the slate bands show on the wall: " << banded.deviation << " vs " << even.deviation;
}

TEST(TerrainOld, DentPressedIntoSandDarkensIt) {
    mirt::test::HeadlessRenderer h("terrain-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT),
                                   mirt::test::flat_cloud_init(0, 0));
    ASSERT_TRUE(h.renderer);
    h.renderer->add_terrain_mesh(patch(0.0f, 1.2f), "terrein");
    const Stats smooth = centre_stats(mirt::test::render_settled(h, looking_down(), "terrain-sand.png"), 6);

    // One full-strength round dent at the pole: right and forward scaled so
    // that a unit-direction difference gives metres.
    std::array<std::uint8_t, r::FOOTPRINTS_BYTES> block{};
    const std::uint32_t count = 1;
    std::memcpy(block.data(), &count, sizeof count);
    const float print[12] = {0.0f, 1.0f, 0.0f, 1.0f,           PLANET_RADIUS, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, PLANET_RADIUS, 1.0f};
    std::memcpy(block.data() + 16, print, sizeof print);
    h.renderer->set_sand_footprints(block);
    const Stats dented = centre_stats(mirt::test::render_settled(h, looking_down(), "terrain-sand-dent.png"), 6);

    EXPECT_GT(smooth.mean, 40.0) << "lit sand";
    EXPECT_LT(dented.mean, 0.95 * smooth.mean) << dented.mean << " vs " << smooth.mean;
}

TEST(TerrainOld, FarmPlotLaysSoilOverTheMeadow) {
    mirt::test::HeadlessRenderer h("terrain-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT),
                                   mirt::test::flat_cloud_init(0, 0));
    ASSERT_TRUE(h.renderer);
    h.renderer->add_terrain_mesh(patch(0.0f, 0.0f), "terrein");
    const std::vector<std::uint8_t> meadow = mirt::test::render_settled(h, looking_down(), "terrain-meadow.png");

    // One plot leaf of 4 m half side centred on the pole, half wet.
    const float leaf[12] = {0.0f, 1.0f, 0.0f, PLANET_RADIUS, 1.0f, 0.0f, 0.0f, 4.0f,
                            0.0f, 0.0f, 1.0f, 0.5f};
    r::RendererState& rd = h.state();
    wgpuQueueWriteBuffer(rd.queue.get(), rd.farm_projection.farms.buffer.get(), 0, leaf, sizeof leaf);
    const std::vector<std::uint8_t> farmed = mirt::test::render_settled(h, looking_down(), "terrain-farm.png");

    const mirt::test::Rgba grass = mirt::test::pixel_at(meadow, WIDTH, WIDTH / 2, HEIGHT / 2);
    const mirt::test::Rgba soil = mirt::test::pixel_at(farmed, WIDTH, WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(grass.g, grass.r) << "green meadow";
    EXPECT_GT(soil.r, soil.g) << "brown soil";
    EXPECT_GT(soil.g, soil.b);
}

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
        mirt::test::HeadlessRenderer h("terrain-mode-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), mirt::test::flat_cloud_init(0, 0));
        ASSERT_TRUE(h.renderer);
        const r::TerrainMaterials& t = *h.state().terrain_materials;
        EXPECT_EQ(t.mode, c.mode) << (c.env ? c.env : "unset");
        const WGPURenderPipeline expected = c.mode == r::TerrainMode::New    ? t.layer_pipelines[1].get()
                                            : c.mode == r::TerrainMode::Flat ? t.flat_pipeline.get()
                                                                             : t.old_pipeline.get();
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(t.pipeline(), expected) << "medium quality after construction";
        h.renderer->add_terrain_mesh(patch(0.0f, 0.0f), "terrein");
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
    mirt::test::HeadlessRenderer h("terrain-set-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), mirt::test::flat_cloud_init(0, 0));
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
    mirt::test::HeadlessRenderer h("rock-test", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT), mirt::test::flat_cloud_init(0, 0));
    ASSERT_TRUE(h.renderer);
    r::RendererState& rd = h.state();
    h.renderer->add_terrain_mesh(patch(0.0f, 0.0f), "terrein");
    // A 1 m grey block at the pole, drawn as an instanced slot.
    mirt::core::InstanceData at = r::placeholder_instance();
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, PLANET_RADIUS - 0.1f, 0.0f));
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
