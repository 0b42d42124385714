#include "app/renderer/renderer.h"

// Renderer construction and the two small frames (title, empty).
//
// [SECTION] Subsystems not built yet
// [SECTION] Construction helpers
// [SECTION] renderer_new
// [SECTION] Frames
// [SECTION] Resize

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/platform/window.h"
#include "app/renderer/capture.h"
#include "app/renderer/crowd.h"
#include "app/renderer/gpu_timer.h"
#include "app/renderer/ocean.h"
#include "app/renderer/post.h"
#include "app/renderer/quality.h"
#include "app/renderer/renderer_state.h"
#include "app/renderer/rock_materials.h"
#include "app/renderer/terrain_materials.h"
#include "core/base/log.h"
#include "core/base/text.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Subsystems not built yet
// ============================================================================

// Empty until their builders exist; each then moves to its own folder, whose
// header takes the place of its line here.
struct Underwater {};
struct Preview {};
struct Ssr {};

Renderer::~Renderer() = default;

RendererState::RendererState() = default;

RendererState::~RendererState() {
    // The HUD's GPU objects go before the device and the library instance
    // (members of this record, released after this body).
    hud.reset();
}

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::renderer";

// ============================================================================
// [SECTION] Construction helpers
// ============================================================================

// "AdapterInfo { name: "…", vendor: 65541, device: 0, device_type: Cpu,
// driver: "…", driver_info: "…", backend: Vulkan }". The library describes
// the driver as "<name>: <information>".
std::string adapter_text(WGPUAdapter adapter) {
    const gpu::AdapterDescription d = gpu::describe_adapter(adapter);
    std::string_view driver;
    std::string_view driver_info = d.description;
    if (const std::size_t colon = driver_info.find(": "); colon != std::string_view::npos) {
        driver = driver_info.substr(0, colon);
        driver_info.remove_prefix(colon + 2);
    }
    return "AdapterInfo { name: " + core::text::debug(d.device) +
           ", vendor: " + std::to_string(d.vendor_id) + ", device: " + std::to_string(d.device_id) +
           ", device_type: " + gpu::adapter_type_name(d.type) +
           ", driver: " + core::text::debug(driver) +
           ", driver_info: " + core::text::debug(driver_info) +
           ", backend: " + gpu::backend_name(d.backend) + " }";
}

std::int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - since)
        .count();
}

template <class Set>
std::size_t count_built(const Set& set) {
    return static_cast<std::size_t>(
        std::count_if(set.begin(), set.end(), [](const auto& h) { return static_cast<bool>(h); }));
}

}  // namespace

// ============================================================================
// [SECTION] renderer_new
// ============================================================================

core::Result<std::unique_ptr<Renderer>> renderer_new(platform::Window* window,
                                                     const RendererInit& init) {
    auto r = std::make_unique<RendererState>();

    // Output size and density.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool high_density = false;
    if (window != nullptr) {
        const auto [w, h] = window->size_in_pixels();
        width = static_cast<std::uint32_t>(std::max(w, 0));
        height = static_cast<std::uint32_t>(std::max(h, 0));
        high_density = window->scale_factor() >= 1.75;
    } else {
        const CaptureSize size = capture_size_from_env();
        width = size.width;
        height = size.height;
    }

    r->instance = gpu::Instance::create();

    if (window != nullptr) {
        if (window->x11_display() == nullptr) {
            return core::Err("surface: the window has no X11 handles");
        }
        core::Result<gpu::Surface> surface =
            gpu::create_x11_surface(r->instance, window->x11_display(), window->x11_window());
        if (!surface) return core::Err("surface: " + surface.error());
        r->surface = std::move(*surface);
    }

    core::Result<gpu::Adapter> adapter = gpu::request_adapter(r->instance, r->surface.get());
    if (!adapter) return core::Err("no GPU adapter found: " + adapter.error());
    MIRT_INFO(LOG_TARGET, "adapter: {}", adapter_text(adapter->get()));

    gpu::DeviceOptions options;
    options.label = "mirt-city";
    options.timestamp_queries = true;
    core::Result<gpu::Device> device = gpu::request_device(r->instance, adapter->get(), options);
    if (!device) return core::Err("device: " + device.error());
    r->device = std::move(*device);
    r->queue = gpu::device_queue(r->device.get());
    const WGPUDevice dev = r->device.get();
    const WGPUQueue queue = r->queue.get();
    // The forward-pass and sun-shadow timers, with timestamp queries only.
    r->timer_forward = GpuTimer::create(dev);
    r->timer_shadow = GpuTimer::create(dev);

    // Output format and surface configuration.
    if (r->surface) {
        core::Result<gpu::SurfaceCaps> caps =
            gpu::surface_capabilities(r->surface.get(), adapter->get());
        if (!caps) return core::Err("surface not supported");
        std::optional<gpu::SurfaceConfig> config = gpu::choose_surface_format(caps->formats);
        if (!config) return core::Err("surface not supported");
        r->config = *config;
        r->config.width = std::max<std::uint32_t>(width, 1);
        r->config.height = std::max<std::uint32_t>(height, 1);
        gpu::configure_surface(r->surface, dev, r->config);
    } else {
        r->config.format = WGPUTextureFormat_RGBA8UnormSrgb;
        r->config.view_format = WGPUTextureFormat_RGBA8UnormSrgb;
        r->config.width = width;
        r->config.height = height;
    }
    r->output_gamma = gpu::is_srgb(r->config.view_format) ? 0.0f : 1.0f;
    adapter->reset();

    // Graphics settings and the sample count.
    r->gfx = load_gfx_settings(high_density);
    r->sample_count = r->gfx.msaa ? 4 : 1;
    MIRT_INFO(LOG_TARGET, gfx_summary(r->gfx));
    const std::uint32_t samples = r->sample_count;

    const auto modules_start = std::chrono::steady_clock::now();
    r->modules = create_shader_modules(dev, samples);
    const std::int64_t modules_ms = elapsed_ms(modules_start);

    // Shared layouts, samplers, shadow resources, built-in textures.
    r->layouts = create_layouts(dev, samples);
    r->rain_occlusion = build_rain_occlusion(dev, r->layouts.shadow_globals.get());
    r->samplers = create_samplers(dev);
    r->sun_shadow.texture = create_sun_shadow_texture(dev, &r->sun_shadow.info);
    create_sun_shadow_views(r->sun_shadow);
    create_sun_shadow_buffers(dev, r->layouts, r->sun_shadow);
    r->point_shadows = create_point_shadow_targets(dev, r->layouts.shadow_globals.get());
    r->textures = create_builtin_textures(
        dev, queue, init.cloud_base_edge, init.cloud_base, init.cloud_detail_edge,
        init.cloud_detail, init.limestone ? &*init.limestone : nullptr,
        init.slate ? &*init.slate : nullptr);
    r->farm_projection = create_farm_projection(dev, queue, r->layouts, r->samplers);

    // Pipeline layouts and pipelines, compiled in parallel.
    const auto pipelines_start = std::chrono::steady_clock::now();
    r->pipeline_layouts = create_pipeline_layouts(dev, group_layouts(r->layouts));
    r->pipelines = create_pipelines(r->instance, dev, r->modules, r->pipeline_layouts, samples);
    r->terrain_materials = std::make_unique<TerrainMaterials>(build_terrain_materials(
        r->instance, dev, queue, r->layouts, r->pipeline_layouts, r->modules, samples));
    r->rock_materials = std::make_unique<RockMaterials>(build_rock_material(
        r->instance, dev, queue, r->layouts, r->modules, samples));
    const std::int64_t pipelines_ms = elapsed_ms(pipelines_start);
    const std::size_t terrain_built = count_built(r->terrain_materials->layer_pipelines) +
                                      (r->terrain_materials->old_pipeline ? 1 : 0) +
                                      (r->terrain_materials->flat_pipeline ? 1 : 0) +
                                      count_built(r->rock_materials->pipelines) +
                                      count_built(r->rock_materials->kit_pipelines);
    MIRT_INFO(LOG_TARGET, "{} shadermodules in {} ms, {} pijplijnen in {} ms",
              count_built(r->modules.modules), modules_ms,
              count_built(r->pipelines.pipelines) + terrain_built, pipelines_ms);

    // Globals resources.
    r->globals_buffers = create_globals_buffers(dev);
    const GlobalsSources sources{&r->textures,      &r->samplers,      &r->sun_shadow,
                                 &r->rain_occlusion, &r->point_shadows, &r->globals_buffers};
    r->globals_bind_group =
        create_globals_bind_group(dev, r->layouts, "globals", sources,
                                  r->globals_buffers.globals.buffer.get(),
                                  r->sun_shadow.params.buffer.get());

    // Scene targets at the full output size, the depth group, the HUD.
    FrameTargets targets = create_frame_targets(dev, r->config.width, r->config.height, samples);
    r->depth_target = std::move(targets.depth);
    r->msaa_target = std::move(targets.msaa);
    r->godrays_bind_group = create_godrays_bind_group(dev, r->layouts, r->depth_target.view.get());
    r->post = std::make_unique<PostProcessing>(build_post_processing(
        dev, r->config.width, r->config.height, r->config.view_format, r->depth_target.view.get(),
        samples, r->gfx.bloom, r->gfx.dof));
    r->crowd = std::make_unique<CrowdRenderer>(r->instance, dev, r->layouts.globals.get(),
                                               r->layouts.shadow_globals.get(), HDR_FORMAT, samples,
                                               DEPTH_FORMAT, WGPUCompareFunction_Greater);
    r->cloud_front = build_cloud_front(dev, r->pipeline_layouts.get(LayoutId::Godrays),
                                       r->modules.get(ModuleId::OrbitAtmos));
    r->hud = std::make_unique<hud::Hud>(dev, queue, r->config.view_format, 1);
    return r;
}

// ============================================================================
// [SECTION] Frames
// ============================================================================

RendererState::SurfaceImage RendererState::acquire_image() {
    gpu::SurfaceFrame frame = gpu::acquire_frame(surface.get());
    switch (frame.status) {
        case gpu::AcquireStatus::Draw: return {std::move(frame.texture), FrameStatus::Ok};
        case gpu::AcquireStatus::NoImage:
            gpu::submit_empty(device.get(), queue.get(), "geen-beeld");
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            return {{}, FrameStatus::Ok};
        case gpu::AcquireStatus::Reconfigure: return {{}, FrameStatus::Reconfigure};
        case gpu::AcquireStatus::Error: return {{}, FrameStatus::SurfaceValidation};
    }
    return {{}, FrameStatus::SurfaceValidation};
}

OutputSize Renderer::output_size() const {
    const RendererState& r = state_of(*this);
    return {r.config.width, r.config.height};
}

FrameStatus Renderer::render_title() {
    RendererState& r = state_of(*this);
    if (!r.surface) return FrameStatus::Ok;
    const RendererState::SurfaceImage image = r.acquire_image();
    if (!image.texture) return image.status;

    gpu::TextureView view = gpu::create_frame_view(image.texture.get(), r.config);
    gpu::CommandEncoder encoder = gpu::create_encoder(r.device.get(), "title");
    gpu::clear_pass(encoder.get(), "title-clear", view.get(), HUD_ONLY_CLEAR);
    hud->render(r.device.get(), r.queue.get(), encoder.get(), view.get());
    gpu::submit(r.queue.get(), gpu::finish(encoder.get()));
    gpu::present(r.surface.get());
    return FrameStatus::Ok;
}

void Renderer::submit_empty() {
    const RendererState& r = state_of(*this);
    gpu::submit_empty(r.device.get(), r.queue.get(), "leeg");
}

// ============================================================================
// [SECTION] Resize
// ============================================================================

namespace {

// The scene targets, the depth group and the post chain at the output size
// times the render scale.
void rebuild_scene_targets(RendererState& r) {
    const ScaledSize size = scaled_target_size(r.config.width, r.config.height, r.render_scale);
    FrameTargets targets =
        create_frame_targets(r.device.get(), size.width, size.height, r.sample_count);
    r.depth_target = std::move(targets.depth);
    r.msaa_target = std::move(targets.msaa);
    r.godrays_bind_group =
        create_godrays_bind_group(r.device.get(), r.layouts, r.depth_target.view.get());
    r.post->resize(r.device.get(), size.width, size.height, r.depth_target.view.get());
    // SSR and the ocean's scene copy rebuild at the new size once they exist.
}

}  // namespace

void Renderer::resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    RendererState& r = state_of(*this);
    r.config.width = width;
    r.config.height = height;
    if (r.surface) gpu::configure_surface(r.surface, r.device.get(), r.config);
    rebuild_scene_targets(r);
}

void Renderer::set_render_size(std::uint32_t width, std::uint32_t height) {
    RendererState& r = state_of(*this);
    r.config.width = std::max(width, 1u);
    r.config.height = std::max(height, 1u);
    rebuild_scene_targets(r);
}

}  // namespace mirt::app::renderer
