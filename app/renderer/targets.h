#pragma once
// Scene render targets at the render resolution (window size × render
// scale): the scene depth and the multisampled HDR colour; the depth rewrite
// of the post-processing shaders. Renderer::resize rebuilds the targets.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/gpu/gpu.h"

namespace mirt::app::renderer {

// One texture with its default view and a copy of its description.
struct TextureInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth_or_layers = 1;
    std::uint32_t mip_level_count = 1;
    std::uint32_t sample_count = 1;
    WGPUTextureDimension dimension = WGPUTextureDimension_2D;
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    WGPUTextureUsage usage = WGPUTextureUsage_None;
};

struct TextureWithView {
    gpu::TextureView view;
    gpu::Texture texture;
    TextureInfo info;
};

// A render target is a texture with its view.
using RenderTarget = TextureWithView;

// The library's description of a texture `info` describes; the label view
// must outlive its use.
WGPUTextureDescriptor texture_descriptor(std::string_view label, const TextureInfo& info);

// A texture as `info` describes it, with its default view.
TextureWithView create_texture_with_view(WGPUDevice device, std::string_view label,
                                         const TextureInfo& info);

// The scene passes' own targets, both at the renderer's sample count.
struct FrameTargets {
    RenderTarget depth;  // "depth": 32-bit float depth, render attachment + texture binding
    RenderTarget msaa;   // "msaa": the HDR format (RGBA16Float), render attachment
};

FrameTargets create_frame_targets(WGPUDevice device, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t sample_count);

// The depth-reading post-processing shaders at one sample: the multisampled
// depth type becomes the plain one and "textureNumSamples(depth)" becomes
// "1u". Above one sample the text is returned unchanged.
std::string msaa_patch_post_wgsl(std::string_view text, std::uint32_t sample_count);

}  // namespace mirt::app::renderer
