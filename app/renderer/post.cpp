#include "app/renderer/post.h"

// The post-processing chain: targets, the exposure meter, the post layouts,
// pipelines and bind groups, the cloud front, and the recorded passes.
//
// [SECTION] Helpers
// [SECTION] Records
// [SECTION] Construction
// [SECTION] Cloud front
// [SECTION] Passes

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/renderer/pipelines.h"
#include "app/renderer/shaders.h"
#include "core/base/embedded.h"
#include "core/base/panic.h"

namespace mirt::app::renderer {

namespace {

// ============================================================================
// [SECTION] Helpers
// ============================================================================

constexpr WGPUTextureUsage POST_TARGET_USAGE = WGPUTextureUsage_CopySrc |
                                               WGPUTextureUsage_TextureBinding |
                                               WGPUTextureUsage_RenderAttachment;

RenderTarget post_target(WGPUDevice device, std::string_view label, std::uint32_t width,
                         std::uint32_t height) {
    return create_texture_with_view(device, label,
                                    {std::max(width, 1u), std::max(height, 1u), 1, 1, 1,
                                     WGPUTextureDimension_2D, HDR_FORMAT, POST_TARGET_USAGE});
}

WGPUBindGroupLayoutEntry texture_entry(std::uint32_t binding, WGPUTextureSampleType type,
                                       bool multisampled) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.texture.sampleType = type;
    e.texture.viewDimension = WGPUTextureViewDimension_2D;
    e.texture.multisampled = multisampled ? 1 : 0;
    return e;
}

WGPUBindGroupLayoutEntry buffer_layout_entry(std::uint32_t binding, WGPUBufferBindingType type) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.buffer.type = type;
    return e;
}

gpu::BindGroupLayout make_layout(WGPUDevice device, std::string_view label,
                                 std::span<const WGPUBindGroupLayoutEntry> entries) {
    WGPUBindGroupLayoutDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.entryCount = entries.size();
    desc.entries = entries.data();
    return gpu::create_bind_group_layout(device, desc);
}

gpu::Sampler linear_clamp_sampler(WGPUDevice device, std::string_view label) {
    WGPUSamplerDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.addressModeU = WGPUAddressMode_ClampToEdge;
    desc.addressModeV = WGPUAddressMode_ClampToEdge;
    desc.addressModeW = WGPUAddressMode_ClampToEdge;
    desc.magFilter = WGPUFilterMode_Linear;
    desc.minFilter = WGPUFilterMode_Linear;
    desc.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    desc.lodMinClamp = 0.0f;
    desc.lodMaxClamp = 32.0f;
    desc.maxAnisotropy = 1;
    return gpu::create_sampler(device, desc);
}

std::string embedded_text(std::string_view name) {
    const auto bytes = embedded::find(name);
    if (!bytes) mirt::panic("shader source " + std::string(name) + " is not embedded");
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

struct PostPipelineDef {
    PostPipeline id;
    std::string_view label;
    std::string_view fragment;
    bool output;     // the output format, else the HDR format
    bool film_look;  // FILM_LOOK
    bool composite;  // the "post-composite" layout, else "post"
};

constexpr PostPipelineDef POST_PIPELINES[] = {
    {PostPipeline::Bright, "post-bright", "fs_bright", false, false, false},
    {PostPipeline::BlurH, "post-blur-h", "fs_blur_h", false, false, false},
    {PostPipeline::BlurV, "post-blur-v", "fs_blur_v", false, false, false},
    {PostPipeline::Composite, "post-composite", "fs_composite", true, true, true},
    {PostPipeline::CompositeClean, "post-composite-clean", "fs_composite", true, false, true},
    {PostPipeline::Present, "post-present", "fs_present", true, true, false},
    {PostPipeline::PresentClean, "post-present-clean", "fs_present", true, false, false},
};
static_assert(std::size(POST_PIPELINES) == POST_PIPELINE_COUNT);

// A full-screen triangle without vertex buffers or depth, one sample, one
// colour target.
struct ScreenPipeline {
    std::string_view label;
    WGPUShaderModule module = nullptr;
    std::string_view vertex;
    std::string_view fragment;
    WGPUPipelineLayout layout = nullptr;
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    WGPUBlendState blend{};
    std::span<const WGPUConstantEntry> constants;
};

gpu::RenderPipeline screen_pipeline(WGPUDevice device, const ScreenPipeline& def) {
    WGPUColorTargetState target{};
    target.format = def.format;
    target.blend = &def.blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = def.module;
    fragment.entryPoint = gpu::sv(def.fragment);
    fragment.constantCount = def.constants.size();
    fragment.constants = def.constants.data();
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPURenderPipelineDescriptor desc{};
    desc.label = gpu::sv(def.label);
    desc.layout = def.layout;
    desc.vertex.module = def.module;
    desc.vertex.entryPoint = gpu::sv(def.vertex);
    desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    desc.primitive.frontFace = WGPUFrontFace_CCW;
    desc.primitive.cullMode = WGPUCullMode_None;
    desc.multisample.count = 1;
    desc.multisample.mask = 0xFFFFFFFFu;
    desc.fragment = &fragment;
    return gpu::create_render_pipeline(device, desc);
}

constexpr WGPUBlendComponent REPLACE{WGPUBlendOperation_Add, WGPUBlendFactor_One,
                                     WGPUBlendFactor_Zero};

gpu::RenderPipeline post_pipeline(WGPUDevice device, const PostPipelineDef& def,
                                  WGPUShaderModule module, WGPUPipelineLayout layout,
                                  WGPUTextureFormat format, bool scene_gamma) {
    const WGPUConstantEntry constants[] = {
        {nullptr, gpu::sv("FILM_LOOK"), def.film_look ? 1.0 : 0.0},
        {nullptr, gpu::sv("SCENE_GAMMA"), scene_gamma ? 1.0 : 0.0},
    };
    return screen_pipeline(device, {def.label, module, "vs_post", def.fragment, layout, format,
                                    WGPUBlendState{REPLACE, REPLACE}, constants});
}

// Binding 0 the source, 1 the sampler, 2 the second texture, 3 the exposure.
gpu::BindGroup post_group(WGPUDevice device, const PostProcessing& p, WGPUTextureView src,
                          WGPUTextureView second) {
    const WGPUBindGroupEntry entries[] = {
        gpu::view_entry(0, src),
        gpu::sampler_entry(1, p.post_sampler.get()),
        gpu::view_entry(2, second),
        gpu::buffer_entry(3, p.exposure_history.buffer.get()),
    };
    return gpu::create_bind_group(device, "post", p.post_layout.get(), entries);
}

// Everything that reads the targets or the depth view.
void create_size_dependent(WGPUDevice device, PostProcessing& p, std::uint32_t width,
                           std::uint32_t height, WGPUTextureView depth_view) {
    p.scene_hdr = post_target(device, "scene-hdr", width, height);
    const BloomSize b = bloom_size(width, height);
    p.bloom_a = post_target(device, "bloom-a", b.width, b.height);
    p.bloom_b = post_target(device, "bloom-b", b.width, b.height);

    const WGPUBindGroupEntry meter[] = {
        gpu::view_entry(0, p.scene_hdr.view.get()),
        gpu::sampler_entry(1, p.exposure_sampler.get()),
        gpu::buffer_entry(2, p.exposure_history.buffer.get()),
        gpu::buffer_entry(3, p.exposure_frame.buffer.get()),
    };
    gpu::BindGroupLayout meter_layout(
        wgpuComputePipelineGetBindGroupLayout(p.exposure_pipeline.get(), 0));
    p.exposure_group = gpu::create_bind_group(device, "exposure-meter", meter_layout.get(), meter);

    const WGPUBindGroupEntry far[] = {
        gpu::view_entry(0, depth_view),
        gpu::buffer_entry(1, p.far_lens.buffer.get()),
        gpu::view_entry(2, p.far_blur.view.get()),
    };
    p.far_group = gpu::create_bind_group(device, "far-dof-composite", p.far_layout.get(), far);

    const WGPUTextureView scene = p.scene_hdr.view.get();
    const WGPUTextureView a = p.bloom_a.view.get();
    const WGPUTextureView bb = p.bloom_b.view.get();
    auto set = [&](PostGroup id, WGPUTextureView src, WGPUTextureView second) {
        p.groups[static_cast<std::size_t>(id)] = post_group(device, p, src, second);
    };
    p.groups[static_cast<std::size_t>(PostGroup::LensBright)].reset();
    p.groups[static_cast<std::size_t>(PostGroup::LensComposite)].reset();
    set(PostGroup::SceneBright, scene, scene);
    set(PostGroup::BloomA, a, a);
    set(PostGroup::BloomB, bb, bb);
    set(PostGroup::SceneComposite, scene, a);
    set(PostGroup::FrostDown, scene, scene);
    set(PostGroup::FrostPresent, a, a);
}

}  // namespace

// ============================================================================
// [SECTION] Records
// ============================================================================

BloomSize bloom_size(std::uint32_t width, std::uint32_t height) {
    return {std::max(width / 8, 1u), std::max(height / 8, 1u)};
}

ExposureFrame next_exposure_frame(float frame_time, bool enabled, bool& reset, bool scene_gamma) {
    ExposureFrame f;
    f.frame_time = std::isfinite(frame_time) ? std::clamp(frame_time, 0.0f, 0.1f) : 0.0f;
    f.enabled = enabled ? 1.0f : 0.0f;
    f.reset = reset ? 1.0f : 0.0f;
    f.scene_gamma = scene_gamma ? 1.0f : 0.0f;
    reset = false;
    return f;
}

// ============================================================================
// [SECTION] Construction
// ============================================================================

PostProcessing build_post_processing(WGPUDevice device, std::uint32_t width, std::uint32_t height,
                                     WGPUTextureFormat output_format, WGPUTextureView depth_view,
                                     std::uint32_t sample_count, bool bloom, bool depth_of_field) {
    PostProcessing p;
    p.bloom = bloom;
    p.depth_of_field = depth_of_field;
    p.scene_gamma = !gpu::is_srgb(output_format);

    const gpu::ShaderModule module = gpu::create_wgsl_module(
        device, "bloom", msaa_patch_post_wgsl(embedded_text(BLOOM_SOURCE), sample_count));

    // The far lens group of the composition.
    p.far_lens = create_gpu_buffer(device, "far-dof-lens", sizeof(FarLens), WGPUBufferUsage_Uniform);
    const WGPUBindGroupLayoutEntry far_entries[] = {
        texture_entry(0, WGPUTextureSampleType_Depth, sample_count > 1),
        buffer_layout_entry(1, WGPUBufferBindingType_Uniform),
        texture_entry(2, WGPUTextureSampleType_Float, false),
    };
    p.far_layout = make_layout(device, "far-dof-composite", far_entries);
    p.far_blur = create_texture_with_view(
        device, "far-dof-blur",
        {1, 1, 1, 1, 1, WGPUTextureDimension_2D, HDR_FORMAT, WGPUTextureUsage_TextureBinding});

    // Layouts, pipelines, sampler.
    const WGPUBindGroupLayoutEntry post_entries[] = {
        texture_entry(0, WGPUTextureSampleType_Float, false),
        [] {
            WGPUBindGroupLayoutEntry e{};
            e.binding = 1;
            e.visibility = WGPUShaderStage_Fragment;
            e.sampler.type = WGPUSamplerBindingType_Filtering;
            return e;
        }(),
        texture_entry(2, WGPUTextureSampleType_Float, false),
        buffer_layout_entry(3, WGPUBufferBindingType_ReadOnlyStorage),
    };
    p.post_layout = make_layout(device, "post", post_entries);
    const WGPUBindGroupLayout post_only[] = {p.post_layout.get()};
    const WGPUBindGroupLayout with_far[] = {p.post_layout.get(), p.far_layout.get()};
    p.post_pipeline_layout = gpu::create_pipeline_layout(device, "post", post_only);
    p.composite_pipeline_layout = gpu::create_pipeline_layout(device, "post-composite", with_far);
    for (const PostPipelineDef& def : POST_PIPELINES) {
        const WGPUPipelineLayout layout =
            def.composite ? p.composite_pipeline_layout.get() : p.post_pipeline_layout.get();
        p.pipelines[static_cast<std::size_t>(def.id)] =
            post_pipeline(device, def, module.get(), layout, def.output ? output_format : HDR_FORMAT,
                          p.scene_gamma);
    }
    p.post_sampler = linear_clamp_sampler(device, "post");

    // The exposure meter.
    p.exposure_history = create_gpu_buffer(device, "exposure-history", 16,
                                           WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
    p.exposure_frame =
        create_gpu_buffer(device, "exposure-frame", sizeof(ExposureFrame), WGPUBufferUsage_Uniform);
    const gpu::ShaderModule meter =
        gpu::create_wgsl_module(device, "auto-exposure", embedded_text(EXPOSURE_SOURCE));
    WGPUComputePipelineDescriptor compute{};
    compute.label = gpu::sv("auto-exposure");
    compute.compute.module = meter.get();
    compute.compute.entryPoint = gpu::sv("meter");
    p.exposure_pipeline = gpu::create_compute_pipeline(device, compute);
    p.exposure_sampler = linear_clamp_sampler(device, "exposure-meter");

    create_size_dependent(device, p, width, height, depth_view);
    return p;
}

void PostProcessing::resize(WGPUDevice device, std::uint32_t width, std::uint32_t height,
                            WGPUTextureView depth_view) {
    create_size_dependent(device, *this, width, height, depth_view);
}

// ============================================================================
// [SECTION] Cloud front
// ============================================================================

gpu::RenderPipeline build_cloud_front(WGPUDevice device, WGPUPipelineLayout godrays_layout,
                                      WGPUShaderModule orbit_module) {
    // Premultiplied colour over the scene; the scene's alpha is kept.
    const WGPUBlendState blend{
        {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha},
        {WGPUBlendOperation_Add, WGPUBlendFactor_Zero, WGPUBlendFactor_One}};
    return screen_pipeline(device, {"cloud-front", orbit_module, "vs_orbit", "fs_cloud_front",
                                    godrays_layout, HDR_FORMAT, blend, {}});
}

// ============================================================================
// [SECTION] Passes
// ============================================================================

void run_fullscreen_pass(WGPUCommandEncoder encoder, std::string_view label,
                         WGPUTextureView target, WGPURenderPipeline pipeline,
                         std::span<const WGPUBindGroup> groups, std::optional<WGPUColor> clear) {
    const WGPURenderPassColorAttachment colour = gpu::color_attachment(target, clear);
    WGPURenderPassDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.colorAttachmentCount = 1;
    desc.colorAttachments = &colour;
    gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder, &desc));
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        wgpuRenderPassEncoderSetBindGroup(pass.get(), static_cast<std::uint32_t>(i), groups[i], 0,
                                          nullptr);
    }
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
}

void record_post_chain(const PostProcessing& post, WGPUCommandEncoder encoder,
                       WGPUTextureView target, bool frosted) {
    // Auto-exposure.
    {
        WGPUComputePassDescriptor desc{};
        desc.label = gpu::sv("auto-exposure");
        const WGPUComputePassEncoder pass = wgpuCommandEncoderBeginComputePass(encoder, &desc);
        wgpuComputePassEncoderSetPipeline(pass, post.exposure_pipeline.get());
        wgpuComputePassEncoderSetBindGroup(pass, 0, post.exposure_group.get(), 0, nullptr);
        wgpuComputePassEncoderDispatchWorkgroups(pass, 1, 1, 1);
        wgpuComputePassEncoderEnd(pass);
        wgpuComputePassEncoderRelease(pass);
    }

    // The cutscene lens joins here with depth of field; the chain reads the scene.
    const auto one = [](WGPUBindGroup g) { return std::array<WGPUBindGroup, 1>{g}; };
    const WGPUTextureView a = post.bloom_a.view.get();
    const WGPUTextureView b = post.bloom_b.view.get();
    if (post.bloom) {
        run_fullscreen_pass(encoder, "bloom-helder", a, post.pipeline(PostPipeline::Bright),
                            one(post.group(PostGroup::SceneBright)));
        run_fullscreen_pass(encoder, "bloom-blur-h", b, post.pipeline(PostPipeline::BlurH),
                            one(post.group(PostGroup::BloomA)));
        run_fullscreen_pass(encoder, "bloom-blur-v", a, post.pipeline(PostPipeline::BlurV),
                            one(post.group(PostGroup::BloomB)));
    } else {
        gpu::clear_pass(encoder, "bloom-uit-clear", a, WGPUColor{0.0, 0.0, 0.0, 1.0});
    }

    const std::array<WGPUBindGroup, 2> composite{post.group(PostGroup::SceneComposite),
                                                 post.far_group.get()};
    run_fullscreen_pass(encoder, "samenstelling", target,
                        post.pipeline(post.film_look ? PostPipeline::Composite
                                                     : PostPipeline::CompositeClean),
                        composite);

    if (frosted) {
        run_fullscreen_pass(encoder, "frost-down", b, post.pipeline(PostPipeline::BlurH),
                            one(post.group(PostGroup::FrostDown)));
        run_fullscreen_pass(encoder, "frost-v0", a, post.pipeline(PostPipeline::BlurV),
                            one(post.group(PostGroup::BloomB)));
        for (int i = 0; i < 3; ++i) {
            run_fullscreen_pass(encoder, "frost-h", b, post.pipeline(PostPipeline::BlurH),
                                one(post.group(PostGroup::BloomA)));
            run_fullscreen_pass(encoder, "frost-v", a, post.pipeline(PostPipeline::BlurV),
                                one(post.group(PostGroup::BloomB)));
        }
        run_fullscreen_pass(encoder, "frost-present", target,
                            post.pipeline(post.film_look ? PostPipeline::Present
                                                         : PostPipeline::PresentClean),
                            one(post.group(PostGroup::FrostPresent)));
    }
}

}  // namespace mirt::app::renderer
