#pragma once
// The post-processing chain: the HDR scene image "scene-hdr" the forward pass
// resolves into, the auto-exposure meter, bloom at one eighth of the render
// size, the composition onto the output and the frosted menu background,
// and the cloud-front screen pass. Built once by renderer_new; its
// size-dependent objects are replaced on every resize.
//
// [SECTION] Records
// [SECTION] PostProcessing
// [SECTION] Passes

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/gpu/gpu.h"
#include "app/renderer/globals.h"
#include "app/renderer/layouts.h"
#include "app/renderer/targets.h"

namespace mirt::app::renderer {

// ============================================================================
// [SECTION] Records
// ============================================================================

// "exposure-frame": frame time (s), enabled, reset, scene gamma-encoded.
struct ExposureFrame {
    float frame_time = 0.0f;
    float enabled = 1.0f;
    float reset = 0.0f;
    float scene_gamma = 0.0f;
};
static_assert(sizeof(ExposureFrame) == 16);

// "far-dof-lens": the camera's inverse projection, the far blur settings
// (start, full-blur distance, strength, jetpack speed) and the grade (x:
// desert grading).
struct FarLens {
    GpuMat4 inv_projection{};
    GpuVec4 settings{};
    GpuVec4 grade{};
};
static_assert(sizeof(FarLens) == 96);

// Bloom targets: one eighth of the render size in each direction, at least 1.
struct BloomSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};
BloomSize bloom_size(std::uint32_t width, std::uint32_t height);

// The chain's own shader files, compiled without the prelude: the "bloom"
// module and the "auto-exposure" meter.
inline constexpr std::string_view BLOOM_SOURCE = "shaders/bloom.wgsl";
inline constexpr std::string_view EXPOSURE_SOURCE = "shaders/exposure.wgsl";
inline constexpr std::array<std::string_view, 2> POST_SOURCES{BLOOM_SOURCE, EXPOSURE_SOURCE};

// The "exposure-frame" record of one frame; clears the one-frame reset.
// A frame time that is not finite counts as 0; it is clamped to 0..0.1 s.
ExposureFrame next_exposure_frame(float frame_time, bool enabled, bool& reset, bool scene_gamma);

// ============================================================================
// [SECTION] PostProcessing
// ============================================================================

// The chain's post bind groups; the two after the cutscene lens stay empty
// until depth of field exists.
enum class PostGroup : std::uint8_t {
    LensBright,      // "cutscene-dof-hdr", "cutscene-dof-hdr"
    LensComposite,   // "cutscene-dof-hdr", "bloom-a"
    SceneBright,     // "scene-hdr", "scene-hdr"
    BloomA,          // "bloom-a", "bloom-a"
    BloomB,          // "bloom-b", "bloom-b"
    SceneComposite,  // "scene-hdr", "bloom-a"
    FrostDown,       // "scene-hdr", "scene-hdr"
    FrostPresent,    // "bloom-a", "bloom-a"
    Count,
};
inline constexpr std::size_t POST_GROUP_COUNT = static_cast<std::size_t>(PostGroup::Count);

enum class PostPipeline : std::uint8_t {
    Bright,
    BlurH,
    BlurV,
    Composite,
    CompositeClean,
    Present,
    PresentClean,
    Count,
};
inline constexpr std::size_t POST_PIPELINE_COUNT = static_cast<std::size_t>(PostPipeline::Count);

struct PostProcessing {
    // Targets.
    RenderTarget scene_hdr;  // "scene-hdr"
    RenderTarget bloom_a;    // "bloom-a"
    RenderTarget bloom_b;    // "bloom-b"

    // Auto-exposure.
    GpuBuffer exposure_history;  // "exposure-history", 16 B, zero at creation
    GpuBuffer exposure_frame;    // "exposure-frame"
    gpu::ComputePipeline exposure_pipeline;
    gpu::Sampler exposure_sampler;   // "exposure-meter"
    gpu::BindGroup exposure_group;   // "exposure-meter"
    bool exposure_enabled = true;
    bool exposure_reset = false;
    bool scene_gamma = false;
    std::optional<float> fixed_frame_time;  // s; wall time otherwise

    // The composition's far lens and its group ("far-dof-composite"); the far
    // blur itself joins with depth of field (strength 0 until then).
    GpuBuffer far_lens;                  // "far-dof-lens"
    gpu::BindGroupLayout far_layout;     // "far-dof-composite"
    TextureWithView far_blur;            // "far-dof-blur", one pixel until the far blur exists
    gpu::BindGroup far_group;            // "far-dof-composite"
    float jetpack_speed = 0.0f;          // 0..1
    // Moves the far blur's start to 10 + 2.4 × v m (26.8 m without).
    std::optional<float> far_focus;

    gpu::BindGroupLayout post_layout;    // "post"
    gpu::PipelineLayout post_pipeline_layout;       // "post"
    gpu::PipelineLayout composite_pipeline_layout;  // "post-composite"
    gpu::Sampler post_sampler;           // "post"
    std::array<gpu::RenderPipeline, POST_PIPELINE_COUNT> pipelines;
    std::array<gpu::BindGroup, POST_GROUP_COUNT> groups;

    bool film_look = true;
    bool bloom = true;
    bool depth_of_field = true;
    bool film_export = false;

    WGPURenderPipeline pipeline(PostPipeline p) const {
        return pipelines[static_cast<std::size_t>(p)].get();
    }
    WGPUBindGroup group(PostGroup g) const { return groups[static_cast<std::size_t>(g)].get(); }

    // Replaces the targets and every bind group that reads them; the
    // exposure history stays (the eye does not re-adapt).
    void resize(WGPUDevice device, std::uint32_t width, std::uint32_t height,
                WGPUTextureView depth_view);
};

// The chain at the render size for an output of `output_format`. The
// "bloom" module is rewritten for one sample when `sample_count` is 1.
PostProcessing build_post_processing(WGPUDevice device, std::uint32_t width, std::uint32_t height,
                                     WGPUTextureFormat output_format, WGPUTextureView depth_view,
                                     std::uint32_t sample_count, bool bloom, bool depth_of_field);

// The "cloud-front" pipeline over the scene ("orbit-atmos" module, groups
// "globals" and "godrays"): premultiplied clouds over "scene-hdr".
gpu::RenderPipeline build_cloud_front(WGPUDevice device, WGPUPipelineLayout godrays_layout,
                                      WGPUShaderModule orbit_module);

// ============================================================================
// [SECTION] Passes
// ============================================================================

// One render pass `label` onto `target` (cleared to `clear`, or loaded when
// it is absent; stored): the pipeline, the groups at 0, 1, … and one
// full-screen triangle.
void run_fullscreen_pass(WGPUCommandEncoder encoder, std::string_view label,
                         WGPUTextureView target, WGPURenderPipeline pipeline,
                         std::span<const WGPUBindGroup> groups,
                         std::optional<WGPUColor> clear = WGPUColor{0.0, 0.0, 0.0, 1.0});

// Steps after the screen passes: the exposure meter, bloom (or its clear),
// the composition onto `target` and, when `frosted`, the frosted background.
void record_post_chain(const PostProcessing& post, WGPUCommandEncoder encoder,
                       WGPUTextureView target, bool frosted);

}  // namespace mirt::app::renderer
