#include "app/renderer/frame.h"

// The frame driver: render_frame, the pass sequence as far as its
// pipelines exist, the draw statistics and world_to_screen.
//
// Draw loops walk the slot table by kind as the full sequence does; a
// pipeline that the catalogue has not built yet (PipelineSet::get returns
// null), or a material state that does not exist yet (the car-paint
// group), skips its draws; so do the
// screen passes whose pipelines are not built yet (temple haze, orbit
// atmosphere, god rays). Passes whose state does not exist yet (SSR,
// underwater, ocean, point shadows, the preview, depth of
// field) are left out.
//
// [SECTION] Slot binding
// [SECTION] Pass sequence
// [SECTION] render_frame
// [SECTION] Statistics and screen positions

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "app/renderer/crowd.h"
#include "app/renderer/gpu_timer.h"
#include "app/renderer/ocean.h"
#include "app/renderer/post.h"
#include "app/renderer/renderer_state.h"
#include "app/renderer/rock_materials.h"
#include "app/renderer/shadow.h"
#include "app/renderer/terrain_materials.h"
#include "core/base/log.h"
#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/planet/planet_ground.h"

namespace mirt::app::renderer {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::renderer";

// ============================================================================
// [SECTION] Slot binding
// ============================================================================

// Group 1 = the model group, vertex buffer 0, the u32 index buffer.
void bind_slot(WGPURenderPassEncoder pass, const MeshSlot& s) {
    wgpuRenderPassEncoderSetBindGroup(pass, 1, s.model_bind_group.get(), 0, nullptr);
    set_vertex_buffer(pass, 0, s.vertex_buffer.get());
    wgpuRenderPassEncoderSetIndexBuffer(pass, s.index_buffer.get(), WGPUIndexFormat_Uint32, 0,
                                        WGPU_WHOLE_SIZE);
}

void draw_slot(WGPURenderPassEncoder pass, const MeshSlot& s) {
    wgpuRenderPassEncoderDrawIndexed(pass, s.index_count, 1, 0, 0, 0);
}

void draw_instanced(WGPURenderPassEncoder pass, const MeshSlot& s) {
    set_vertex_buffer(pass, 1, s.kind.instances.buffer.get());
    wgpuRenderPassEncoderDrawIndexed(pass, s.index_count, s.kind.instances.count, 0, 0, 0);
}

// Visible, of the active layer, with indices.
bool slot_test(const MeshSlot& s, std::uint32_t layer) {
    return s.visible && layer_passes(s.layer, layer) && s.index_count > 0;
}

struct MainDraw {
    PipelineId pipeline;
    WGPUBindGroup group2 = nullptr;
    bool instanced = false;
    WGPUBuffer edges = nullptr;  // vertex buffer 2
    // A pipeline built outside the catalogue (terrain), used instead of `pipeline`.
    WGPURenderPipeline direct = nullptr;
    WGPUBindGroup group3 = nullptr;
};

// The main loop's choice for one slot; nothing when the slot is skipped or
// its material does not exist yet.
std::optional<MainDraw> main_draw(const RendererState& r, const MeshSlot& s, std::size_t index) {
    const InstancePayload& inst = s.kind.instances;
    switch (s.kind.tag) {
        case MeshKindTag::Plain: {
            if (s.fx_kind != FxKind::None) return std::nullopt;  // effect loop
            const PipelineId id = s.sea_ice     ? PipelineId::SeaIce
                                  : s.quicksand ? PipelineId::Quicksand
                                  : s.crystal   ? PipelineId::Crystal
                                  : s.emissive  ? PipelineId::Emissive
                                                : PipelineId::Static;
            return MainDraw{id};
        }
        case MeshKindTag::Terrain: {
            if (!r.terrain_materials) return std::nullopt;
            MainDraw d{PipelineId::Count, r.farm_projection.bind_group.get()};
            d.direct = r.terrain_materials->pipeline();
            d.group3 = r.terrain_materials->bind_group.get();
            if (d.direct == nullptr) return std::nullopt;  // mode without its pipelines
            return d;
        }
        case MeshKindTag::Skinned: {
            const std::uint8_t flags = r.skin_cull.flag(index);
            if (flags != SKIN_NOT_CULLED && (flags & 1u) == 0) return std::nullopt;
            return MainDraw{PipelineId::Skinned, s.kind.skinned.joints_bind_group.get()};
        }
        case MeshKindTag::Instanced: {
            if (inst.count == 0 || (s.moon_surface && s.fx[3] > 0.0f)) return std::nullopt;
            if (s.moon_surface || s.far_world != 0) {
                return MainDraw{s.far_world == 1 ? PipelineId::WereldVer : PipelineId::Maan,
                                nullptr, true};
            }
            if (s.emissive) return MainDraw{PipelineId::InstancedEmissive, nullptr, true};
            if (s.rock_material) {
                if (!r.rock_materials) return std::nullopt;
                MainDraw d{PipelineId::Count, r.rock_materials->empty_group.get(), true};
                d.direct = r.rock_materials->boulder_pipeline();
                d.group3 = r.rock_materials->bind_group.get();
                return d;
            }
            // "car" needs the car-paint group, which does not exist yet.
            return MainDraw{PipelineId::Instanced, nullptr, true};
        }
        case MeshKindTag::Grass: {
            if (inst.count == 0) return std::nullopt;
            const std::uint8_t code =
                index < r.grass_draw_codes.size() ? r.grass_draw_codes[index] : 1;
            const bool setting = s.tint[3] < 1.5f ? r.gfx.grass : r.gfx.tall_grass;
            if (code == 0 || !setting) return std::nullopt;
            return MainDraw{code == 2 ? PipelineId::GrassSolid : PipelineId::Grass,
                            r.farm_projection.bind_group.get(), true};
        }
        case MeshKindTag::Foliage:
            if (inst.count == 0 || !r.gfx.ferns) return std::nullopt;
            return MainDraw{PipelineId::Fern, nullptr, true};
        case MeshKindTag::Insects:
            if (inst.count == 0 || !r.gfx.insects) return std::nullopt;
            return MainDraw{PipelineId::Insect, nullptr, true};
        case MeshKindTag::Textured:
        case MeshKindTag::ImpostorCard: {
            if (inst.count == 0 || !s.kind.texture) return std::nullopt;
            MainDraw d{PipelineId::InstancedTex, s.kind.texture->get(), true};
            if (s.kind.tag == MeshKindTag::ImpostorCard) d.pipeline = PipelineId::RodaImpostor;
            else if (s.sandstone_variant == 1) d.pipeline = PipelineId::Sandstone;
            else if (s.sandstone_variant == 2) d.pipeline = PipelineId::SandstoneFar;
            else if (s.willow_variant == 1) d.pipeline = PipelineId::WillowBark;
            else if (s.willow_variant == 2) d.pipeline = PipelineId::WillowLeaf;
            else if (s.rock_material) {
                if (!r.rock_materials) return std::nullopt;
                d.direct = r.rock_materials->kit_pipeline();
                d.group3 = r.rock_materials->bind_group.get();
            }
            else if (s.ice) d.pipeline = PipelineId::Ice;
            else if (s.sand) d.pipeline = PipelineId::Sand;
            else if (s.temple_displacement) d.pipeline = PipelineId::TempleDisp;
            else if (s.has_edges && s.edge_buffer) {
                d.pipeline = PipelineId::TemplePom;
                d.edges = s.edge_buffer.get();
            } else if (s.roda_surface) d.pipeline = PipelineId::RodaSurface;
            else if (s.bark) d.pipeline = PipelineId::Bark;
            return d;
        }
        default: return std::nullopt;  // water and 10..14 have loops of their own
    }
}

// One simple loop: `pipeline` over the slots of `tag` that `pass_slot` lets
// through. Nothing when the pipeline is not built yet.
template <class Pred>
void draw_loop(const RendererState& r, WGPURenderPassEncoder pass, PipelineId pipeline,
               Pred pass_slot, bool instanced) {
    const WGPURenderPipeline p = r.pipelines.get(pipeline);
    if (p == nullptr) return;
    bool set = false;
    for (const MeshSlot& s : r.slots.meshes) {
        if (!pass_slot(s)) continue;
        if (!set) {
            wgpuRenderPassEncoderSetPipeline(pass, p);
            set = true;
        }
        bind_slot(pass, s);
        if (instanced) draw_instanced(pass, s);
        else draw_slot(pass, s);
    }
}

PipelineId effect_pipeline(FxKind fx) {
    switch (fx) {
        case FxKind::Ghost: return PipelineId::Ghost;
        case FxKind::Light: return PipelineId::Light;
        case FxKind::BeamGlow: return PipelineId::BeamGlow;
        case FxKind::LabGlass: return PipelineId::LaboratoryGlass;
        case FxKind::Flat: return PipelineId::Flat;
        case FxKind::Bolt: return PipelineId::Bliksem;
        case FxKind::HelmGlas:
        case FxKind::None: break;
    }
    return PipelineId::HelmGlas;
}

void end_pass(gpu::RenderPass& pass) {
    wgpuRenderPassEncoderEnd(pass.get());
    pass.reset();
}

}  // namespace

// ============================================================================
// [SECTION] Pass sequence
// ============================================================================

void RendererState::record_passes(WGPUCommandEncoder encoder, WGPUTextureView target,
                                  const FrameInput& frame) {
    const std::uint32_t layer = active_layer;

    // 1. Shadow maps: the sun cascades (point-shadow faces of temples join
    // with their preparation).
    record_sun_cascade_passes(*this, encoder);

    // 2. Rain occlusion: cleared to open sky; lake water blocks the rain.
    {
        gpu::RenderPass pass = begin_depth_pass(encoder, "rain-occlusion", rain_occlusion.map.view.get());
        const WGPURenderPipeline shadow_static = pipelines.get(PipelineId::ShadowStatic);
        if (pass_flags.rain_occlusion_needed && shadow_static != nullptr) {
            wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, rain_occlusion.camera_bind_group.get(), 0, nullptr);
            wgpuRenderPassEncoderSetPipeline(pass.get(), shadow_static);
            for (const MeshSlot& s : slots.meshes) {
                if (s.kind.tag != MeshKindTag::Water || s.kind.water.ocean || !slot_test(s, layer)) continue;
                bind_slot(pass.get(), s);
                draw_slot(pass.get(), s);
            }
        }
        end_pass(pass);
    }

    // 4. Forward pass: with MSAA into the multisampled colour resolved into
    // "scene-hdr" (the samples discarded), else into "scene-hdr" itself.
    {
        const bool msaa = sample_count >= 2;
        WGPURenderPassColorAttachment colour = gpu::color_attachment(
            msaa ? msaa_target.view.get() : post->scene_hdr.view.get(),
            temple.active ? WGPUColor{temple.background.x, temple.background.y, temple.background.z, 1.0}
                          : WGPUColor{0.0, 0.0, 0.0, 1.0});
        if (msaa) {
            colour.resolveTarget = post->scene_hdr.view.get();
            colour.storeOp = WGPUStoreOp_Discard;
        }
        WGPURenderPassDepthStencilAttachment depth{};
        depth.view = depth_target.view.get();
        depth.depthLoadOp = WGPULoadOp_Clear;
        depth.depthStoreOp = WGPUStoreOp_Store;
        depth.depthClearValue = 0.0f;
        depth.stencilLoadOp = WGPULoadOp_Undefined;
        depth.stencilStoreOp = WGPUStoreOp_Undefined;
        WGPURenderPassDescriptor desc{};
        desc.label = gpu::sv("forward");
        desc.colorAttachmentCount = 1;
        desc.colorAttachments = &colour;
        desc.depthStencilAttachment = &depth;
        WGPUPassTimestampWrites stamps{};
        if (timer_forward) {
            stamps = timer_forward->writes(true, true);
            desc.timestampWrites = &stamps;
        }
        gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder, &desc));
        const WGPURenderPassEncoder p = pass.get();
        wgpuRenderPassEncoderSetBindGroup(p, 0, globals_bind_group.get(), 0, nullptr);

        // 4.1 Main loop.
        for (std::size_t i = 0; i < slots.meshes.size(); ++i) {
            const MeshSlot& s = slots.meshes[i];
            if (!slot_test(s, layer) || s.glazing || s.kind.tag == MeshKindTag::Water) continue;
            const std::optional<MainDraw> d = main_draw(*this, s, i);
            if (!d) continue;
            const WGPURenderPipeline pipeline =
                d->direct != nullptr ? d->direct : pipelines.get(d->pipeline);
            if (pipeline == nullptr) continue;  // material not built yet
            wgpuRenderPassEncoderSetPipeline(p, pipeline);
            bind_slot(p, s);
            if (d->group2 != nullptr) wgpuRenderPassEncoderSetBindGroup(p, 2, d->group2, 0, nullptr);
            if (d->group3 != nullptr) wgpuRenderPassEncoderSetBindGroup(p, 3, d->group3, 0, nullptr);
            if (d->edges != nullptr) set_vertex_buffer(p, 2, d->edges);
            if (d->instanced) draw_instanced(p, s);
            else draw_slot(p, s);
        }
        // 4.2 The crowd.
        if (crowd) crowd->draw(p);
        const auto kind_with_instances = [layer](MeshKindTag tag) {
            return [layer, tag](const MeshSlot& s) {
                return s.kind.tag == tag && s.visible && layer_passes(s.layer, layer) &&
                       s.kind.instances.count > 0 && s.index_count > 0;
            };
        };
        // 4.3 Ground blobs.
        draw_loop(*this, p, PipelineId::Blob, kind_with_instances(MeshKindTag::GroundBlobs), true);
        // 4.4 Sky.
        if (!temple.active) {
            if (const WGPURenderPipeline sky = pipelines.get(PipelineId::Sky)) {
                wgpuRenderPassEncoderSetPipeline(p, sky);
                wgpuRenderPassEncoderDraw(p, 3, 1, 0, 0);
            }
        }
        // 4.6 Glass.
        draw_loop(*this, p, PipelineId::ShopGlass, [layer](const MeshSlot& s) {
            return s.glazing && s.kind.tag == MeshKindTag::Instanced && slot_test(s, layer);
        }, true);
        // 4.7 Lake and temple water (the ocean needs its scene copy).
        if (const WGPURenderPipeline water = pipelines.get(PipelineId::Water)) {
            for (const MeshSlot& s : slots.meshes) {
                if (s.kind.tag != MeshKindTag::Water || s.kind.water.ocean || !slot_test(s, layer)) continue;
                wgpuRenderPassEncoderSetPipeline(p, water);
                bind_slot(p, s);
                wgpuRenderPassEncoderSetBindGroup(p, 2, s.kind.water.bind_group.get(), 0, nullptr);
                draw_slot(p, s);
            }
        }
        draw_ocean(*this, p, layer);
        // 4.8 Puddles.
        if (weather.puddles > 0 && !temple.active) {
            if (const WGPURenderPipeline puddles = pipelines.get(PipelineId::Puddles)) {
                wgpuRenderPassEncoderSetPipeline(p, puddles);
                wgpuRenderPassEncoderDraw(p, 96, weather.puddles, 0, 0);
            }
        }
        // 4.9 Effect materials.
        for (const MeshSlot& s : slots.meshes) {
            if (s.kind.tag != MeshKindTag::Plain || s.fx_kind == FxKind::None || !slot_test(s, layer)) continue;
            const WGPURenderPipeline pipeline = pipelines.get(effect_pipeline(s.fx_kind));
            if (pipeline == nullptr) continue;
            wgpuRenderPassEncoderSetPipeline(p, pipeline);
            bind_slot(p, s);
            draw_slot(p, s);
        }
        // 4.10 Halo, 4.11 moon in the sky, 4.12 smoke.
        draw_loop(*this, p, PipelineId::Halo, kind_with_instances(MeshKindTag::Halo), true);
        draw_loop(*this, p, PipelineId::MaanHemel, [layer](const MeshSlot& s) {
            return s.kind.tag == MeshKindTag::Instanced && s.moon_surface && s.fx[3] > 0.0f &&
                   s.visible && layer_passes(s.layer, layer) && s.kind.instances.count > 0 &&
                   s.index_count > 0;
        }, true);
        draw_loop(*this, p, PipelineId::Smoke, kind_with_instances(MeshKindTag::Smoke), true);
        // 4.13 Weather.
        const auto weather_draw = [&](PipelineId id, std::uint32_t vertices, std::uint32_t count) {
            const WGPURenderPipeline pipeline = pipelines.get(id);
            if (count == 0 || pipeline == nullptr) return;
            wgpuRenderPassEncoderSetPipeline(p, pipeline);
            wgpuRenderPassEncoderDraw(p, vertices, count, 0, 0);
        };
        // The rain curtain joins with the weather shaders, which define its count.
        weather_draw(PipelineId::Rain, 6, weather.rain_streaks);
        if (!temple.active) {
            weather_draw(PipelineId::RainSplash, 12, weather.rain_splashes);
            weather_draw(PipelineId::RainDrip, 6, weather.rain_splashes);
        }
        weather_draw(PipelineId::Snow, 6, weather.snow_flakes);
        weather_draw(PipelineId::Dust, 6, weather.dust_motes);
        // 4.14 Fire, 4.15 glow particles.
        draw_loop(*this, p, PipelineId::FireVolumes, kind_with_instances(MeshKindTag::FireVolumes), true);
        draw_loop(*this, p, PipelineId::Particles, kind_with_instances(MeshKindTag::GlowParticles), true);
        end_pass(pass);
    }

    // Screen passes over "scene-hdr": groups "globals" and "godrays", one
    // full-screen triangle. A pipeline not built yet records nothing.
    const auto screen_pass = [&](std::string_view label, WGPURenderPipeline pipeline) {
        if (pipeline == nullptr) return;
        const std::array<WGPUBindGroup, 2> groups{globals_bind_group.get(), godrays_bind_group.get()};
        run_fullscreen_pass(encoder, label, post->scene_hdr.view.get(), pipeline, groups, std::nullopt);
    };
    // 5. Reflections join with the SSR pass.
    // 6. Temple haze.
    if (temple.active && temple.atmos &&
        (!temple.atmos->shafts.empty() || temple.atmos->fog_density > 0.0f)) {
        screen_pass("temple-haze", temple_haze.get());
    }
    // 7. The orbit atmosphere, or the cloud front over the geometry.
    if (orbit_view) {
        screen_pass("orbit-atmos", orbit_atmos.get());
    } else if (gfx.clouds && !temple.active) {
        screen_pass("orbit-atmos", cloud_front.get());
    }
    // 8. God rays. 9. Underwater joins with its passes.
    if (pass_flags.god_ray_pass) screen_pass("godrays", pipelines.get(PipelineId::Godrays));

    // 10 to 14. Exposure, bloom, composition onto the target, frost.
    record_post_chain(*post, encoder, target, frame.frosted);
}

// ============================================================================
// [SECTION] render_frame
// ============================================================================

// About every 120 measured frames: the mean GPU times in the log.
static void report_gpu_timing(RendererState& r) {
    TimerSamples& forward = r.timer_forward->measured;
    if (forward.count < 120) return;
    forward.count = 0;
    if (!forward.average || !log::enabled(log::Level::info, LOG_TARGET)) return;
    const std::string shadow = r.timer_shadow && r.timer_shadow->measured.average
                                   ? fmt::format(" \xc2\xb7 schaduw {:.2f} ms gpu", *r.timer_shadow->measured.average)
                                   : std::string();
    const TerrainMode mode = r.terrain_materials ? r.terrain_materials->mode : TerrainMode::Old;
    MIRT_INFO(LOG_TARGET, "meetlat: terrein {} \xc2\xb7 forward pass {} ms gpu{}", terrain_mode_name(mode),
              fmt::format("{:.2f}", *forward.average), shadow);
}

FrameStatus Renderer::render_frame(const FrameInput& frame) {
    RendererState& r = state_of(*this);
    r.camera_position = frame.camera_position;
    if (!r.surface) {
        prepare_frame(frame);
        return FrameStatus::Ok;
    }
    const RendererState::SurfaceImage image = r.acquire_image();
    if (!image.texture) return image.status;

    prepare_frame(frame);
    gpu::TextureView view = gpu::create_frame_view(image.texture.get(), r.config);
    gpu::CommandEncoder encoder = gpu::create_encoder(r.device.get(), "frame");
    r.record_passes(encoder.get(), view.get(), frame);
    hud->render(r.device.get(), r.queue.get(), encoder.get(), view.get());

    // The preview request lives for this frame only. Its targets, pipelines
    // and globals come with the preview builder; until then nothing is drawn.
    const std::optional<PreviewRequest> request = std::exchange(r.preview_request, std::nullopt);
    if (request && r.preview) {
        (void)preview_rect(request->rect, r.config.width, r.config.height);
    }

    // GPU timers: the forward pass every frame, the sun cascades on frames
    // that drew them; the flag is read and cleared each frame.
    if (r.timer_forward) r.timer_forward->resolve(encoder.get());
    const bool cascades = std::exchange(r.cascades_recorded, false);
    if (r.timer_shadow && cascades) r.timer_shadow->resolve(encoder.get());

    gpu::submit(r.queue.get(), gpu::finish(encoder.get()));
    if (r.timer_shadow) r.timer_shadow->after_submit();
    if (r.timer_forward) {
        r.timer_forward->after_submit();
        report_gpu_timing(r);
    }
    gpu::present(r.surface.get());
    return FrameStatus::Ok;
}

// ============================================================================
// [SECTION] Statistics and screen positions
// ============================================================================

std::uint64_t Renderer::visible_mesh_count() const {
    return renderer::visible_mesh_count(state_of(*this).slots);
}

RendererStatus Renderer::status() const {
    const RendererState& r = state_of(*this);
    RendererStatus out;
    if (r.terrain_materials) {
        out.quality = static_cast<std::uint8_t>(r.terrain_materials->quality);
        out.terrain_mode = static_cast<std::uint8_t>(r.terrain_materials->mode);
        out.material_size = r.terrain_materials->texture_size;
    }
    if (r.timer_forward) out.forward_ms = r.timer_forward->measured.average;
    if (r.timer_shadow) out.shadow_ms = r.timer_shadow->measured.average;
    out.shadows = r.gfx.shadows;
    return out;
}

DrawStats Renderer::scene_draw_stats() const {
    const RendererState& r = state_of(*this);
    return renderer::scene_draw_stats(r.slots, r.active_layer);
}

std::optional<PreviewRect> preview_rect(const std::array<float, 4>& rect,
                                        std::uint32_t surface_width, std::uint32_t surface_height) {
    const auto sw = static_cast<float>(surface_width);
    const auto sh = static_cast<float>(surface_height);
    PreviewRect out;
    out.x = std::clamp(rect[0], 0.0f, sw);
    out.y = std::clamp(rect[1], 0.0f, sh);
    out.width = core::num::sat_cast<std::uint32_t>(std::floor(std::fmin(rect[2], sw - out.x)));
    out.height = core::num::sat_cast<std::uint32_t>(std::floor(std::fmin(rect[3], sh - out.y)));
    if (out.width <= 7 || out.height <= 7) return std::nullopt;
    return out;
}

std::optional<glm::dvec2> world_to_screen(const ScreenView& app, const glm::mat4& view_proj,
                                          const glm::dvec3& dir) {
    double width = 1440.0;
    double height = 900.0;
    if (app.window_size) {
        width = std::max((*app.window_size)[0], 1);
        height = std::max((*app.window_size)[1], 1);
    } else if (app.renderer != nullptr) {
        const OutputSize size = app.renderer->output_size();
        width = size.width;
        height = size.height;
    }
    if (app.ground == nullptr) return std::nullopt;

    // Beyond the horizon: the planet hides the point.
    const glm::vec3 c(app.camera_position);
    const auto R = static_cast<float>(app.ground->radius);
    const float len = glm::length(c);
    const glm::vec3 d(dir);
    if (!(glm::dot(c / len, d) > R / std::fmax(len, R + 0.01f))) return std::nullopt;

    const double h = app.ground->surface_height_at(dir);
    const glm::vec3 p(dir * (h + 1.0));
    const glm::vec4 clip = view_proj * glm::vec4(p, 1.0f);
    if (!(clip.w > 0.001f) || !(clip.z / clip.w < 1.0f)) return std::nullopt;
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    return glm::dvec2(width * static_cast<double>(nx * 0.5f + 0.5f),
                      height * (1.0 - static_cast<double>(ny * 0.5f + 0.5f)));
}

}  // namespace mirt::app::renderer
