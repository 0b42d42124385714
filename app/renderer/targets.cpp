#include "app/renderer/targets.h"

// Scene render targets and the depth rewrite of the post-processing shaders.

#include "app/renderer/pipelines.h"

namespace mirt::app::renderer {

namespace {

RenderTarget create_target(WGPUDevice device, std::string_view label, std::uint32_t width,
                           std::uint32_t height, std::uint32_t sample_count,
                           WGPUTextureFormat format, WGPUTextureUsage usage) {
    return create_texture_with_view(
        device, label,
        {width, height, 1, 1, sample_count, WGPUTextureDimension_2D, format, usage});
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t hit = text.find(from, at);
        if (hit == std::string::npos) break;
        out.append(text, at, hit - at);
        out += to;
        at = hit + from.size();
    }
    out.append(text, at, std::string::npos);
    text = std::move(out);
}

}  // namespace

WGPUTextureDescriptor texture_descriptor(std::string_view label, const TextureInfo& info) {
    WGPUTextureDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.usage = info.usage;
    desc.dimension = info.dimension;
    desc.size = {info.width, info.height, info.depth_or_layers};
    desc.format = info.format;
    desc.mipLevelCount = info.mip_level_count;
    desc.sampleCount = info.sample_count;
    return desc;
}

TextureWithView create_texture_with_view(WGPUDevice device, std::string_view label,
                                         const TextureInfo& info) {
    TextureWithView t;
    t.texture = gpu::create_texture(device, texture_descriptor(label, info));
    t.view = gpu::create_view(t.texture.get());
    t.info = info;
    return t;
}

FrameTargets create_frame_targets(WGPUDevice device, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t sample_count) {
    FrameTargets t;
    t.depth = create_target(device, "depth", width, height, sample_count, DEPTH_FORMAT,
                            WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding);
    t.msaa = create_target(device, "msaa", width, height, sample_count, HDR_FORMAT,
                           WGPUTextureUsage_RenderAttachment);
    return t;
}

std::string msaa_patch_post_wgsl(std::string_view text, std::uint32_t sample_count) {
    std::string out(text);
    if (sample_count > 1) return out;
    replace_all(out, "texture_depth_multisampled_2d", "texture_depth_2d");
    replace_all(out, "textureNumSamples(depth)", "1u");
    return out;
}

}  // namespace mirt::app::renderer
