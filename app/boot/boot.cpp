// The boot runners, the renderer start with its material images, and the
// world boot's stage sequence behind the loading screen.
//
// [SECTION] Thread waker
// [SECTION] Images
// [SECTION] Terrain mode
// [SECTION] Rock and terrain materials
// [SECTION] Renderer start
// [SECTION] World boot
// [SECTION] Runners
#include "app/boot/boot.h"

#include <chrono>
#include <string>

#include "app/loading_scene.h"
#include "app/platform/window.h"
#include "app/renderer/cloud_noise.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/renderer/rock_materials.h"
#include "app/renderer/terrain_materials.h"
#include "desktop/thread_pool.h"
#include "core/base/log.h"
#include "core/base/text.h"

namespace mirt::app::boot {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::boot";
constexpr std::string_view ROCK_TARGET = "mirt_app::renderer::rock_mat";
constexpr std::string_view TERRAIN_TARGET = "mirt_app::renderer::terrain_mat";

using Clock = std::chrono::steady_clock;

// Milliseconds since `t0`, as the timing lines print them (no decimals).
std::string ms_since(Clock::time_point t0) {
    const std::chrono::duration<double, std::milli> ms = Clock::now() - t0;
    return core::text::fixed(ms.count(), 0);
}

}  // namespace

// ============================================================================
// [SECTION] Thread waker
// ============================================================================

const Waker& thread_waker() {
    thread_local const Waker waker(sync::current_thread());
    return waker;
}

// ============================================================================
// [SECTION] Images
// ============================================================================

namespace {

std::optional<RgbaImage> load_image(std::string_view path, std::string_view target) {
    core::Result<std::vector<std::uint8_t>> bytes = asset::read(path);
    if (!bytes) {
        MIRT_WARN(target, "{}: {}", path, bytes.error());
        return std::nullopt;
    }
    core::Result<RgbaImage> image = decode_image_rgba8(*bytes);
    if (!image) {
        MIRT_WARN(target, "{}: {}", path, image.error());
        return std::nullopt;
    }
    return std::move(*image);
}

}  // namespace

std::optional<RgbaImage> load_boot_image(std::string_view path) {
    return load_image(path, LOG_TARGET);
}

std::optional<RgbaImage> load_rock_layer(std::string_view path) {
    return load_image(path, ROCK_TARGET);
}

std::optional<RgbaImage> load_terrain_layer(std::string_view path) {
    return load_image(path, TERRAIN_TARGET);
}

std::optional<RgbaImage> load_rock_kit_texture(std::string_view path) {
    return load_image(path, "mirt_app::cliff_scene");
}

// ============================================================================
// [SECTION] Rock and terrain materials
// ============================================================================

namespace {

std::string layer_albedo_path(std::string_view layer) {
    return "textures/terrain/" + std::string(layer) + ".webp";
}

std::string layer_normal_path(std::string_view layer) {
    return "textures/terrain/" + std::string(layer) + "-n.webp";
}

constexpr std::string_view TERRAIN_NOISE_PATH = "textures/terrain/ruis.webp";

// Albedo and normal map of each layer in order into the two lists; false at
// the first absent image, with no read after it.
template <std::size_t N>
bool load_layers(const ImageLoader& load, const std::array<std::string_view, N>& layers,
                 std::vector<RgbaImage>& albedo, std::vector<RgbaImage>& normal) {
    for (std::string_view layer : layers) {
        std::optional<RgbaImage> a = load(layer_albedo_path(layer));
        if (!a) return false;
        albedo.push_back(std::move(*a));
        std::optional<RgbaImage> n = load(layer_normal_path(layer));
        if (!n) return false;
        normal.push_back(std::move(*n));
    }
    return true;
}

}  // namespace

std::optional<RockImages> load_rock_material(const ImageLoader& load) {
    RockImages out;
    if (!load_layers(load, ROCK_LAYERS, out.albedo, out.normal)) {
        MIRT_WARN(LOG_TARGET, "rotsmateriaal ontbreekt — rotsen zonder reliëf");
        return std::nullopt;
    }
    return out;
}

std::optional<TerrainImages> load_terrain_materials(const ImageLoader& load) {
    const Clock::time_point t1 = Clock::now();
    TerrainImages out;
    bool complete = load_layers(load, TERRAIN_LAYERS, out.albedo, out.normal);
    if (complete) {
        std::optional<RgbaImage> noise = load(TERRAIN_NOISE_PATH);
        complete = noise.has_value();
        if (noise) out.noise = std::move(*noise);
    }
    if (!complete) {
        MIRT_WARN(LOG_TARGET, "terreinmaterialen ontbreken — terugval op effen kleuren");
    }
    MIRT_INFO(LOG_TARGET, "terreinmaterialen in {} ms", ms_since(t1));
    if (!complete) return std::nullopt;
    return out;
}

// ============================================================================
// [SECTION] Renderer start
// ============================================================================

namespace {

RendererResult run_renderer_start(platform::Window* window) {
    const Clock::time_point t0 = Clock::now();
    renderer::CloudNoise noise = renderer::cloud_noise_volumes(desktop::thread_pool());
    MIRT_INFO(LOG_TARGET, "wolkenruis gebakken in {} ms", ms_since(t0));

    renderer::RendererInit init;
    init.cloud_base = std::move(noise.shape);
    init.cloud_base_edge = noise.shape_side;
    init.cloud_detail = std::move(noise.detail);
    init.cloud_detail_edge = noise.detail_side;
    init.limestone = load_boot_image("textures/stone.webp");
    init.slate = load_boot_image("textures/slate.webp");

    RendererResult made = renderer::renderer_new(window, init);
    if (!made) return made;

    // The materials' quality, then the painted rock layers and, in terrain
    // mode new, the terrain layers; a missing set keeps the fallback.
    renderer::RendererState& state = renderer::state_of(**made);
    const renderer::QualityLevel quality = renderer::read_quality_level();
    state.rock_materials->quality = quality;
    state.terrain_materials->quality = quality;
    if (std::optional<RockImages> rock = load_rock_material(load_rock_layer)) {
        (void)renderer::install_rock_materials(state, {std::move(rock->albedo), std::move(rock->normal)});
    }
    if (state.terrain_materials->mode == renderer::TerrainMode::New) {
        if (std::optional<TerrainImages> terrain = load_terrain_materials(load_terrain_layer)) {
            (void)renderer::install_terrain_materials(
                state, {std::move(terrain->albedo), std::move(terrain->normal), std::move(terrain->noise)});
        }
    }
    return made;
}

}  // namespace

Task<RendererResult> start_renderer(platform::Window* window) {
    return ready_task([window] { return run_renderer_start(window); });
}

// ============================================================================
// [SECTION] World boot
// ============================================================================

namespace {

// The boot's own screen: the loading scene drawn on the boot's renderer.
class SceneScreen final : public StageScreen {
public:
    SceneScreen(loading_scene::LoadingScene& scene, renderer::Renderer& renderer)
        : scene_(scene), renderer_(renderer) {}

    void set_stage(std::string_view text, float progress) override {
        scene_.set_stage(renderer_, text, progress);
    }
    void load_photograph() override {
        block_on(loading_scene::LoadingScene::load_photograph(renderer_));
    }

private:
    loading_scene::LoadingScene& scene_;
    renderer::Renderer& renderer_;
};

}  // namespace

Task<BootResult> boot_world(std::unique_ptr<renderer::Renderer> renderer,
                            std::optional<float> ui_scale) {
    return ready_task([renderer = std::move(renderer), ui_scale]() mutable -> BootResult {
        loading_scene::LoadingScene scene(ui_scale);
        BootedWorld world;
        world.renderer = std::move(renderer);
        SceneScreen screen(scene, *world.renderer);
        run_world_stages(screen, world);
        return world;
    });
}

// ============================================================================
// [SECTION] Runners
// ============================================================================

RendererResult block_on_renderer(Task<RendererResult> task) { return block_on(std::move(task)); }

BootResult block_on_boot_with(Task<RendererResult> renderer_task, std::optional<float> ui_scale) {
    RendererResult made = block_on(std::move(renderer_task));
    if (!made) return core::Err(made.error());
    return block_on(boot_world(std::move(*made), ui_scale));
}

BootResult block_on_boot(platform::Window* window) {
    std::optional<float> ui_scale;
    if (window != nullptr) ui_scale = static_cast<float>(window->scale_factor());
    return block_on_boot_with(start_renderer(window), ui_scale);
}

}  // namespace mirt::app::boot
