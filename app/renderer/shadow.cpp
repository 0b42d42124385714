#include "app/renderer/shadow.h"

// Cascade fit, far-cascade reuse, caster window test, terrain chunk ranges,
// the depth-only caster draw and the sun cascade passes.
//
// [SECTION] Cascades
// [SECTION] Window test and chunk ranges
// [SECTION] Caster draw
// [SECTION] Cascade passes

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "app/renderer/crowd.h"
#include "app/renderer/layouts.h"
#include "app/renderer/gpu_timer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/panic.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Cascades
// ============================================================================

namespace {

glm::vec3 unit_or_zero(const glm::vec3& v) {
    const float len = glm::length(v);
    if (!(len > 0.0f) || !std::isfinite(len)) return glm::vec3(0.0f);
    return v / len;
}

SunCascade fit_one(const glm::vec3& o, const glm::vec3& forward, const glm::vec3& right,
                   const glm::vec3& up, float t, float aspect, float near, float far,
                   const glm::vec3& L, const glm::vec3& R, const glm::vec3& U) {
    std::array<glm::vec3, 8> corners{};
    std::size_t n = 0;
    for (const float d : {near, far}) {
        for (const float sx : {-1.0f, 1.0f}) {
            for (const float sy : {-1.0f, 1.0f}) {
                corners[n++] = o + forward * d + right * (sx * aspect * t * d) + up * (sy * t * d);
            }
        }
    }
    glm::vec3 m(0.0f);
    for (const glm::vec3& c : corners) m += c;
    m /= 8.0f;
    float r = 0.0f;
    for (const glm::vec3& c : corners) r = std::fmax(r, glm::length(c - m));
    r = std::fmax(r, 1.0f);

    // The window moves in whole texels across the light.
    const float texel = 2.0f * r / static_cast<float>(SUN_SHADOW_SIZE);
    const float cx = glm::dot(m, R);
    const float cy = glm::dot(m, U);
    const glm::vec3 centre = m + (std::round(cx / texel) * texel - cx) * R +
                             (std::round(cy / texel) * texel - cy) * U;

    const float depth_range = 2.0f * r + 2.0f * CASCADE_PULL_BACK;
    const glm::vec3 eye = centre + L * (r + CASCADE_PULL_BACK);
    const glm::mat4 view = glm::lookAtRH(eye, centre, U);
    const glm::mat4 proj = glm::orthoRH_ZO(-r, r, -r, r, 0.1f, depth_range);

    SunCascade c;
    c.view_proj = proj * view;
    c.filter_radius = CASCADE_FILTER_RADIUS;
    c.centre = centre;
    c.half_extent = r;
    c.depth_range = depth_range;
    return c;
}

}  // namespace

std::vector<SunCascade> fit_sun_cascades(const FrameInput& frame, std::uint32_t width,
                                         std::uint32_t height) {
    const glm::vec3 L = unit_or_zero(frame.sun_dir);
    const float t = std::tan(frame.fov_y / 2.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1u));

    const glm::mat4 inv = glm::inverse(frame.view);
    const glm::vec3 right(inv[0]);
    const glm::vec3 up(inv[1]);
    const glm::vec3 forward = -glm::vec3(inv[2]);
    const glm::vec3 o(inv[3]);

    // Reference up: radial at the camera; a sun near it (or a camera at the
    // centre, where there is no radial direction) takes the x axis.
    glm::vec3 u0 = unit_or_zero(o);
    if (u0 == glm::vec3(0.0f) || std::fabs(glm::dot(L, u0)) > 0.98f) u0 = glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 R = glm::normalize(glm::cross(u0, L));
    const glm::vec3 U = glm::normalize(glm::cross(L, R));

    std::vector<SunCascade> out;
    out.push_back(fit_one(o, forward, right, up, t, aspect, CASCADE_NEAR, CASCADE_SPLIT, L, R, U));
    out.push_back(fit_one(o, forward, right, up, t, aspect, CASCADE_SPLIT, CASCADE_FAR, L, R, U));

    // The far cascade's disc covers the same ground as the near one's, at
    // least one texel.
    const float a0 = std::fmax(std::fabs(out[0].view_proj[0][0]), 1e-6f);
    const float a1 = std::fmax(std::fabs(out[1].view_proj[0][0]), 1e-6f);
    out[1].filter_radius = std::fmax(out[0].filter_radius * a1 / a0, CASCADE_MIN_FILTER);
    return out;
}

bool reuse_far_cascade(std::uint32_t counter, const std::optional<SunCascade>& cache,
                       std::vector<SunCascade>& cascades) {
    if (counter % 2 != 0 || !cache || cascades.size() < 2) return false;
    const float moved = glm::length(cache->centre - cascades[1].centre);
    if (!(moved < 0.15f * cascades[1].half_extent)) return false;
    cascades[1] = *cache;
    return true;
}

// ============================================================================
// [SECTION] Window test and chunk ranges
// ============================================================================

bool in_cascade_window(const SunCascade& cascade, const glm::vec3& w, float h) {
    const glm::vec4 clip = cascade.view_proj * glm::vec4(w, 1.0f);
    const glm::vec3 q = glm::vec3(clip) / clip.w;
    const float side = 1.0f + h / cascade.half_extent;
    return std::fabs(q.x) <= side && std::fabs(q.y) <= side &&
           q.z <= 1.0f + h / cascade.depth_range && q.z >= -h / cascade.depth_range;
}

std::vector<IndexRange> visible_chunk_ranges(const TerrainShadowChunks& chunks,
                                             const glm::mat4& model, float scale,
                                             const SunCascade& cascade) {
    std::vector<IndexRange> out;
    std::optional<IndexRange> open;
    for (const ShadowChunk& chunk : chunks.chunks) {
        const glm::vec3 w(model * glm::vec4(chunk.centre[0], chunk.centre[1], chunk.centre[2], 1.0f));
        if (!in_cascade_window(cascade, w, chunk.radius * scale + 3.0f)) continue;
        if (open && open->first + open->count == chunk.first) {
            open->count += chunk.count;
            continue;
        }
        if (open) out.push_back(*open);
        open = IndexRange{chunk.first, chunk.count};
    }
    if (open) out.push_back(*open);
    return out;
}

// ============================================================================
// [SECTION] Caster draw
// ============================================================================

namespace {

glm::mat4 to_glm(const GpuMat4& m) {
    glm::mat4 out;
    std::memcpy(&out[0][0], m.data(), sizeof(float) * 16);
    return out;
}

float largest_column(const glm::mat4& m) {
    return std::fmax(glm::length(glm::vec3(m[0])),
                     std::fmax(glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))));
}

// Mode 1 window test of a slot with cull bounds; true when it is skipped.
bool outside_window(const RendererState& r, const MeshSlot& s, std::uint32_t k,
                    const SunCascade& cascade) {
    if (!s.cull_bounds) return false;
    const glm::mat4 m = to_glm(s.transform);
    const float scale = largest_column(m);
    const bool foliage = s.kind.tag == MeshKindTag::Foliage;
    if (k >= 1 && (foliage || s.max_instance_radius * scale < 0.9f)) return true;
    const BoundingSphere& b = *s.cull_bounds;
    const glm::vec3 w(m * glm::vec4(b.centre[0], b.centre[1], b.centre[2], 1.0f));
    const float h = b.radius * scale + 1.0f;
    if (foliage && glm::length(w - r.camera_position) - h > s.fx[1]) return true;
    return !in_cascade_window(cascade, w, h);
}

bool skin_drawn(std::uint8_t flags, ShadowDrawMode mode, std::uint32_t k) {
    switch (mode) {
        case ShadowDrawMode::PointFace: return true;
        case ShadowDrawMode::SunCascade: return ((flags >> (1 + k)) & 1u) != 0;
        case ShadowDrawMode::Rain: break;
    }
    return (flags & 1u) != 0;
}

void bind_model(WGPURenderPassEncoder pass, const MeshSlot& s) {
    wgpuRenderPassEncoderSetBindGroup(pass, 1, s.model_bind_group.get(), 0, nullptr);
    set_vertex_buffer(pass, 0, s.vertex_buffer.get());
}

void bind_indices(WGPURenderPassEncoder pass, WGPUBuffer indices) {
    wgpuRenderPassEncoderSetIndexBuffer(pass, indices, WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
}

// The instance buffer and count a caster of kinds 3, 6 and 8 draws.
std::pair<WGPUBuffer, std::uint32_t> caster_instances(const RendererState& r, const MeshSlot& s,
                                                      ShadowDrawMode mode, std::uint32_t k) {
    if (mode == ShadowDrawMode::SunCascade && r.shadow_cull_valid &&
        r.shadow_cull_frame + 1 == r.shadow_frame_counter && s.cullable &&
        k < s.cullable->shadow_buffers.size()) {
        const ShadowInstanceBuffer& sb = s.cullable->shadow_buffers[k];
        return {sb.buffer.get(), static_cast<std::uint32_t>(sb.last.size())};
    }
    return {s.kind.instances.buffer.get(), s.kind.instances.count};
}

}  // namespace

void draw_shadow_casters(const RendererState& r, WGPURenderPassEncoder pass, ShadowDrawMode mode,
                         std::uint32_t k, const SunCascade* cascade) {
    const bool sun = mode == ShadowDrawMode::SunCascade && cascade != nullptr;
    WGPURenderPipeline current = nullptr;
    const auto use = [&](PipelineId id) {
        const WGPURenderPipeline p = r.pipelines.get(id);
        if (p != nullptr && p != current) {
            wgpuRenderPassEncoderSetPipeline(pass, p);
            current = p;
        }
        return p != nullptr;
    };

    for (std::size_t index = 0; index < r.slots.meshes.size(); ++index) {
        const MeshSlot& s = r.slots.meshes[index];
        if (!s.visible || !layer_passes(s.layer, r.active_layer) || s.index_count == 0 ||
            s.fx_kind != FxKind::None || s.emissive || s.no_shadow) {
            continue;
        }
        if (sun && outside_window(r, s, k, *cascade)) continue;

        switch (s.kind.tag) {
            case MeshKindTag::Plain:
            case MeshKindTag::Terrain: {
                if (!use(PipelineId::ShadowStatic)) break;
                bind_model(pass, s);
                if (sun && s.shadow_chunks) {
                    const glm::mat4 m = to_glm(s.transform);
                    bind_indices(pass, s.shadow_chunks->chunk_indices.get());
                    for (const IndexRange& range :
                         visible_chunk_ranges(*s.shadow_chunks, m, largest_column(m), *cascade)) {
                        wgpuRenderPassEncoderDrawIndexed(pass, range.count, 1, range.first, 0, 0);
                    }
                } else {
                    bind_indices(pass, s.index_buffer.get());
                    wgpuRenderPassEncoderDrawIndexed(pass, s.index_count, 1, 0, 0, 0);
                }
                break;
            }
            case MeshKindTag::Skinned: {
                if (!skin_drawn(r.skin_cull.flag(index), mode, k)) break;
                if (!use(PipelineId::ShadowSkinned)) break;
                bind_model(pass, s);
                wgpuRenderPassEncoderSetBindGroup(pass, 2, s.kind.skinned.joints_bind_group.get(), 0,
                                                  nullptr);
                bind_indices(pass, s.index_buffer.get());
                wgpuRenderPassEncoderDrawIndexed(pass, s.index_count, 1, 0, 0, 0);
                break;
            }
            case MeshKindTag::Instanced:
            case MeshKindTag::Foliage:
            case MeshKindTag::Textured: {
                const bool textured = s.kind.tag == MeshKindTag::Textured;
                if (textured && !s.kind.texture) break;
                const auto [buffer, count] = caster_instances(r, s, mode, k);
                if (count == 0) break;
                if (!use(textured ? PipelineId::ShadowTex : PipelineId::ShadowInst)) break;
                bind_model(pass, s);
                if (textured) {
                    wgpuRenderPassEncoderSetBindGroup(pass, 2, s.kind.texture->get(), 0, nullptr);
                }
                set_vertex_buffer(pass, 1, buffer);
                bind_indices(pass, s.index_buffer.get());
                wgpuRenderPassEncoderDrawIndexed(pass, s.index_count, count, 0, 0, 0);
                break;
            }
            default: break;
        }
    }
}

// ============================================================================
// [SECTION] Cascade passes
// ============================================================================

void set_vertex_buffer(WGPURenderPassEncoder pass, std::uint32_t index, WGPUBuffer buffer) {
    if (buffer == nullptr || wgpuBufferGetSize(buffer) == 0) {
        mirt::panic("buffer slice can not be empty");
    }
    wgpuRenderPassEncoderSetVertexBuffer(pass, index, buffer, 0, WGPU_WHOLE_SIZE);
}

gpu::RenderPass begin_depth_pass(WGPUCommandEncoder encoder, std::string_view label,
                                 WGPUTextureView depth, const WGPUPassTimestampWrites* stamps) {
    WGPURenderPassDepthStencilAttachment d{};
    d.view = depth;
    d.depthLoadOp = WGPULoadOp_Clear;
    d.depthStoreOp = WGPUStoreOp_Store;
    d.depthClearValue = 1.0f;
    d.stencilLoadOp = WGPULoadOp_Undefined;
    d.stencilStoreOp = WGPUStoreOp_Undefined;
    WGPURenderPassDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.depthStencilAttachment = &d;
    desc.timestampWrites = stamps;
    return gpu::RenderPass(wgpuCommandEncoderBeginRenderPass(encoder, &desc));
}

void record_sun_cascade_passes(RendererState& r, WGPUCommandEncoder encoder) {
    if (!r.gfx.shadows || r.temple.active) {
        r.cascade_cache.reset();
        return;
    }
    const std::size_t count = std::min<std::size_t>(r.cascades.size(), SUN_CASCADES);
    // The shadow timer starts with cascade 0 and ends with the last cascade
    // drawn this frame.
    const std::size_t last = count >= 2 && r.cascade_reused ? count - 2 : count - 1;
    for (std::size_t k = 0; k < count; ++k) {
        if (k == 1 && r.cascade_reused) continue;  // layer 1 keeps last frame's depth
        ShadowGlobals sg = r.depth_pass;
        std::memcpy(sg.view_proj.data(), &r.cascades[k].view_proj[0][0], sizeof(sg.view_proj));
        wgpuQueueWriteBuffer(r.queue.get(), r.sun_shadow.cascade_buffers[k].buffer.get(), 0, &sg,
                             sizeof(sg));
        std::optional<WGPUPassTimestampWrites> stamps;
        if (r.timer_shadow && (k == 0 || k == last)) stamps = r.timer_shadow->writes(k == 0, k == last);
        gpu::RenderPass pass = begin_depth_pass(encoder, "schaduw-cascade", r.sun_shadow.cascade_views[k].get(),
                                                stamps ? &*stamps : nullptr);
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, r.sun_shadow.cascade_bind_groups[k].get(), 0,
                                          nullptr);
        draw_shadow_casters(r, pass.get(), ShadowDrawMode::SunCascade, static_cast<std::uint32_t>(k),
                            &r.cascades[k]);
        if (k == 0 && r.crowd) r.crowd->draw_shadows(pass.get());
        wgpuRenderPassEncoderEnd(pass.get());
    }
    r.cascade_cache =
        r.cascades.size() >= 2 ? std::optional<SunCascade>(r.cascades[1]) : std::nullopt;
    r.cascades_recorded = count > 0;
}

}  // namespace mirt::app::renderer
