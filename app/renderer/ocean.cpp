// The ocean's grid, draw parameters, resources, pipeline and draw.
#include "app/renderer/ocean.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "app/renderer/layouts.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/pipelines.h"
#include "app/renderer/renderer_state.h"
#include "core/base/hash.h"
#include "core/base/log.h"
#include "core/mesh_data.h"
#include "core/planet/ocean_shore.h"
#include "core/planet/ocean_waves.h"

namespace mirt::app::renderer {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::renderer::ocean";
constexpr double TAU = 2.0 * std::numbers::pi;

GpuVec4 vec4(double x, double y, double z, double w) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

// Cellular edge distance F2 - F1 (in cell units) of an n x n point set that
// tiles with period 1.
double worley_edge(const std::vector<double>& points, int n, double u, double v) {
    const int cx = static_cast<int>(std::floor(u * n));
    const int cy = static_cast<int>(std::floor(v * n));
    double f1 = 9.0;
    double f2 = 9.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int wx = ((cx + i) % n + n) % n;
            const int wy = ((cy + j) % n + n) % n;
            const std::size_t k = 2 * static_cast<std::size_t>(wx + n * wy);
            const double px = (cx + i + points[k]) / n;
            const double py = (cy + j + points[k + 1]) / n;
            const double d = std::hypot(px - u, py - v) * n;
            if (d < f1) {
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
    }
    return f2 - f1;
}

std::vector<double> worley_points(int n, std::uint32_t seed) {
    core::hash::Mulberry32 rng{seed};
    std::vector<double> points(2 * static_cast<std::size_t>(n * n));
    for (double& p : points) p = rng.next_f64();
    return points;
}

gpu::Texture upload_texture(WGPUDevice device, WGPUQueue queue, std::string_view label, std::uint32_t width,
                            std::uint32_t height, std::uint32_t layers, WGPUTextureFormat format,
                            std::uint32_t texel_bytes, const void* data) {
    WGPUTextureDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
    desc.dimension = WGPUTextureDimension_2D;
    desc.size = {width, height, layers};
    desc.format = format;
    desc.mipLevelCount = 1;
    desc.sampleCount = 1;
    gpu::Texture texture = gpu::create_texture(device, desc);
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = texture.get();
    dst.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    layout.bytesPerRow = width * texel_bytes;
    layout.rowsPerImage = height;
    const WGPUExtent3D extent{width, height, layers};
    const std::size_t bytes = static_cast<std::size_t>(width) * height * layers * texel_bytes;
    wgpuQueueWriteTexture(queue, &dst, data, bytes, &layout, &extent);
    return texture;
}

gpu::TextureView view_of(WGPUTexture texture, WGPUTextureViewDimension dimension, std::uint32_t layers) {
    WGPUTextureViewDescriptor d{};
    d.dimension = dimension;
    d.baseMipLevel = 0;
    d.mipLevelCount = 1;
    d.baseArrayLayer = 0;
    d.arrayLayerCount = layers;
    d.aspect = WGPUTextureAspect_All;
    d.usage = WGPUTextureUsage_TextureBinding;
    return gpu::create_view(texture, &d);
}

gpu::Sampler make_sampler(WGPUDevice device, std::string_view label, WGPUAddressMode mode) {
    WGPUSamplerDescriptor d{};
    d.label = gpu::sv(label);
    d.addressModeU = mode;
    d.addressModeV = mode;
    d.addressModeW = mode;
    d.magFilter = WGPUFilterMode_Linear;
    d.minFilter = WGPUFilterMode_Linear;
    d.mipmapFilter = WGPUMipmapFilterMode_Linear;
    d.lodMinClamp = 0.0f;
    d.lodMaxClamp = 32.0f;
    d.maxAnisotropy = 1;
    return gpu::create_sampler(device, d);
}

// The ocean's pipeline: groups globals, model and "ocean-draw"; the scene
// copy of group 3 is not made, so the water blends over what lies behind it.
std::shared_ptr<gpu::RenderPipeline> build_pipeline(RendererState& r) {
    const WGPUDevice dev = r.device.get();
    const WGPUBindGroupLayout groups[] = {r.layouts.globals.get(), r.layouts.model.get(),
                                          r.layouts.ocean_draw.get()};
    PipelineLayouts layouts;
    layouts.layouts[static_cast<std::size_t>(LayoutId::Ocean)] = gpu::create_pipeline_layout(dev, "ocean", groups);
    const PipelineDef rows[] = {{PipelineId::Ocean, "ocean", ModuleId::Ocean, "vs_ocean", "fs_ocean",
                                 LayoutId::Ocean, VertexBuffers::Mesh, Blend::Alpha, DepthTest::Greater,
                                 Cull::None, Samples::Renderer}};
    std::vector<gpu::RenderPipeline> made =
        create_pipeline_rows(r.instance, dev, rows, r.modules, layouts, r.sample_count);
    return std::make_shared<gpu::RenderPipeline>(std::move(made.front()));
}

std::unique_ptr<Ocean> build_ocean(RendererState& r, std::shared_ptr<const core::OceanShore> shore) {
    const WGPUDevice dev = r.device.get();
    const WGPUQueue queue = r.queue.get();
    auto ocean = std::make_unique<Ocean>();
    const core::OceanShore& grid = *shore;
    const auto n = static_cast<std::uint32_t>(grid.resolution);
    ocean->draw = ocean_draw_params(grid);

    const std::vector<std::uint16_t> shore_texels = grid.pack_rgba16f();
    const std::vector<std::uint16_t> cold_texels = grid.pack_snow_coast_r16f();
    const std::vector<std::uint8_t> foam = ocean_foam_texels();
    ocean->shore_texture = upload_texture(dev, queue, "ocean-shore", n, n, 1, WGPUTextureFormat_RGBA16Float, 8,
                                          shore_texels.data());
    ocean->cold_texture =
        upload_texture(dev, queue, "ocean-cold", n, n, 1, WGPUTextureFormat_R16Float, 2, cold_texels.data());
    ocean->foam_texture = upload_texture(dev, queue, "ocean-foam", OCEAN_FOAM_SIZE, OCEAN_FOAM_SIZE, 1,
                                         WGPUTextureFormat_RGBA8Unorm, 4, foam.data());
    // The wind-wave cascades and the ripple field stay calm: zero stand-ins.
    const std::array<std::uint16_t, 12> calm{};
    gpu::Texture disp = upload_texture(dev, queue, "ocean-disp", 1, 1, 3, WGPUTextureFormat_RGBA16Float, 8, calm.data());
    gpu::Texture deriv = upload_texture(dev, queue, "ocean-deriv", 1, 1, 3, WGPUTextureFormat_RGBA16Float, 8, calm.data());
    gpu::Texture ripple = upload_texture(dev, queue, "ocean-ripple", 1, 1, 1, WGPUTextureFormat_RGBA16Float, 8, calm.data());
    ocean->repeat = make_sampler(dev, "ocean-repeat", WGPUAddressMode_Repeat);
    ocean->clamp = make_sampler(dev, "ocean-clamp", WGPUAddressMode_ClampToEdge);
    ocean->params = gpu::create_buffer(dev, "ocean-draw-params", sizeof(OceanDraw),
                                       WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
    wgpuQueueWriteBuffer(queue, ocean->params.get(), 0, &ocean->draw, sizeof(OceanDraw));

    const gpu::TextureView shore_view = view_of(ocean->shore_texture.get(), WGPUTextureViewDimension_2D, 1);
    const gpu::TextureView disp_view = view_of(disp.get(), WGPUTextureViewDimension_2DArray, 3);
    const gpu::TextureView deriv_view = view_of(deriv.get(), WGPUTextureViewDimension_2DArray, 3);
    const gpu::TextureView ripple_view = view_of(ripple.get(), WGPUTextureViewDimension_2D, 1);
    const gpu::TextureView foam_view = view_of(ocean->foam_texture.get(), WGPUTextureViewDimension_2D, 1);
    const gpu::TextureView cold_view = view_of(ocean->cold_texture.get(), WGPUTextureViewDimension_2D, 1);
    const WGPUBindGroupEntry entries[] = {
        gpu::buffer_entry(0, ocean->params.get()),     gpu::view_entry(1, shore_view.get()),
        gpu::view_entry(2, disp_view.get()),           gpu::view_entry(3, deriv_view.get()),
        gpu::view_entry(4, ripple_view.get()),         gpu::view_entry(5, foam_view.get()),
        gpu::sampler_entry(6, ocean->repeat.get()),    gpu::sampler_entry(7, ocean->clamp.get()),
        gpu::view_entry(8, cold_view.get()),
    };
    ocean->bind_group = gpu::create_bind_group(dev, "ocean-draw", r.layouts.ocean_draw.get(), entries);
    ocean->shore = std::move(shore);
    ocean->pipeline = r.ocean && r.ocean->pipeline ? r.ocean->pipeline : build_pipeline(r);
    return ocean;
}

}  // namespace

OceanDraw ocean_draw_params(const core::OceanShore& shore) {
    const core::ShoreFrame& f = shore.frame;
    OceanDraw d;
    d.center = vec4(f.centre.x, f.centre.y, f.centre.z, f.radius);
    d.east = vec4(f.east.x, f.east.y, f.east.z, shore.half_extent);
    d.north = vec4(f.north.x, f.north.y, f.north.z, core::SEA_CAP_ANGLE * f.radius);
    d.sigma = {0.55f, 0.2f, 0.15f, 0.45f};
    d.scatter = {0.018f, 0.11f, 0.15f, 1.0f};
    d.foam_col = {0.86f, 0.9f, 0.91f, 0.0f};
    for (std::size_t i = 0; i < core::SWELL_TRAINS.size(); ++i) {
        const core::SwellTrain& w = core::SWELL_TRAINS[i];
        const double k = TAU / w.wavelength;
        const double heading = w.heading_deg * std::numbers::pi / 180.0;
        d.swell[i] = vec4(k * std::cos(heading), k * std::sin(heading), w.amplitude, std::sqrt(core::SWELL_GRAVITY * k));
        d.swell_ph[i / 4][i % 4] = static_cast<float>(w.phase);
    }
    d.breaker = vec4(std::numbers::pi / 6.0, TAU / 5.5, 0.42, 0.3);
    d.breaker2 = {62.0f, 24.0f, 0.0f, 0.0f};
    d.fft = {211.0f, 53.0f, 13.3f, 0.0f};
    d.ripple = {0.0f, 0.0f, 0.25f, 64.0f};
    d.rings.fill({0.0f, 0.0f, -1e6f, 0.0f});
    d.ring_speed.fill({1.0f, 0.0f, 0.0f, 0.0f});
    return d;
}

core::MeshData ocean_polar_grid(double max_radius) {
    const double q = 1.0 + 1.25 * TAU / OCEAN_SPOKES;
    std::vector<double> radii{OCEAN_FIRST_RING};
    while (radii.back() < max_radius) radii.push_back(radii.back() * q);

    core::MeshData mesh;
    const auto vertex = [](double x, double y, double z) {
        core::MeshVertex v;
        v.pos = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        v.normal = {0.0f, 0.0f, 1.0f};
        v.color = {1.0f, 1.0f, 1.0f};
        return v;
    };
    mesh.vertices.reserve(1 + radii.size() * OCEAN_SPOKES);
    mesh.vertices.push_back(vertex(0.0, 0.0, 0.125));
    double previous = 0.0;
    for (const double r : radii) {
        const double spacing = std::max(r * TAU / OCEAN_SPOKES, r - previous);
        for (std::uint32_t k = 0; k < OCEAN_SPOKES; ++k) {
            const double a = TAU * k / OCEAN_SPOKES;
            mesh.vertices.push_back(vertex(r * std::cos(a), r * std::sin(a), spacing));
        }
        previous = r;
    }
    for (std::uint32_t k = 0; k < OCEAN_SPOKES; ++k) {
        mesh.indices.insert(mesh.indices.end(), {0u, 1u + (k + 1) % OCEAN_SPOKES, 1u + k});
    }
    for (std::uint32_t ring = 0; ring + 1 < radii.size(); ++ring) {
        const std::uint32_t m = 1 + OCEAN_SPOKES * ring;
        for (std::uint32_t s = 0; s < OCEAN_SPOKES; ++s) {
            const std::uint32_t o = (s + 1) % OCEAN_SPOKES;
            mesh.indices.insert(mesh.indices.end(), {m + s, m + o, m + OCEAN_SPOKES + s});
            mesh.indices.insert(mesh.indices.end(), {m + o, m + OCEAN_SPOKES + o, m + OCEAN_SPOKES + s});
        }
    }
    return mesh;
}

std::vector<std::uint8_t> ocean_foam_texels() {
    const std::vector<double> coarse = worley_points(7, 11);
    const std::vector<double> fine = worley_points(19, 23);
    std::vector<std::uint8_t> out(4 * OCEAN_FOAM_SIZE * OCEAN_FOAM_SIZE);
    const auto byte = [](double x) { return static_cast<std::uint8_t>(std::clamp(255.0 * x, 0.0, 255.0)); };
    for (std::uint32_t i = 0; i < OCEAN_FOAM_SIZE; ++i) {
        for (std::uint32_t j = 0; j < OCEAN_FOAM_SIZE; ++j) {
            const double u = (j + 0.5) / OCEAN_FOAM_SIZE;
            const double v = (i + 0.5) / OCEAN_FOAM_SIZE;
            const std::size_t at = 4 * (static_cast<std::size_t>(i) * OCEAN_FOAM_SIZE + j);
            out[at] = byte(std::pow(1.0 - std::min(worley_edge(coarse, 7, u, v) / 0.22, 1.0), 1.6));
            out[at + 1] = byte(std::pow(1.0 - std::min(worley_edge(fine, 19, u, v) / 0.3, 1.0), 1.3));
            out[at + 2] = byte(std::clamp(0.5 + 0.25 * std::sin(TAU * (v + 2.0 * u)) * std::cos(TAU * (3.0 * v - u)) +
                                              0.25 * std::sin(TAU * (5.0 * u - 2.0 * v)),
                                          0.0, 1.0));
            out[at + 3] = 255;
        }
    }
    return out;
}

MeshHandle add_ocean(Renderer& renderer, std::shared_ptr<const core::OceanShore> shore) {
    return add_ocean_sized(renderer, std::move(shore), OCEAN_RADIUS, "oceaan");
}

MeshHandle add_ocean_sized(Renderer& renderer, std::shared_ptr<const core::OceanShore> shore, double max_radius,
                           std::string_view label) {
    RendererState& r = state_of(renderer);
    std::unique_ptr<Ocean> ocean = build_ocean(r, std::move(shore));
    const core::MeshData grid = ocean_polar_grid(max_radius);
    auto [vb, ib] = renderer.create_mesh_buffers(grid, label);
    MeshKind kind = MeshKind::of(MeshKindTag::Water);
    kind.water.ocean = true;
    kind.water.bind_group = std::move(ocean->bind_group);
    const MeshHandle slot = renderer.insert_mesh(std::move(vb), std::move(ib),
                                                 static_cast<std::uint32_t>(grid.indices.size()), std::move(kind), label);
    r.slots.meshes[slot].no_shadow = true;
    ocean->mesh = slot;
    r.ocean = std::move(ocean);
    MIRT_INFO(LOG_TARGET, "oceaan: {} hoekpunten, {} driehoeken", grid.vertices.size(), grid.indices.size() / 3);
    return slot;
}

void draw_ocean(const RendererState& r, WGPURenderPassEncoder pass, std::uint32_t layer) {
    if (!r.ocean || !r.ocean->mesh || !r.ocean->pipeline) return;
    const MeshHandle slot = *r.ocean->mesh;
    if (slot >= r.slots.meshes.size()) return;
    const MeshSlot& s = r.slots.meshes[slot];
    if (s.kind.tag != MeshKindTag::Water || !s.kind.water.ocean || !s.visible || !layer_passes(s.layer, layer) ||
        s.index_count == 0) {
        return;
    }
    wgpuRenderPassEncoderSetPipeline(pass, r.ocean->pipeline->get());
    wgpuRenderPassEncoderSetBindGroup(pass, 1, s.model_bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetBindGroup(pass, 2, s.kind.water.bind_group.get(), 0, nullptr);
    set_vertex_buffer(pass, 0, s.vertex_buffer.get());
    wgpuRenderPassEncoderSetIndexBuffer(pass, s.index_buffer.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderDrawIndexed(pass, s.index_count, 1, 0, 0, 0);
}

}  // namespace mirt::app::renderer
