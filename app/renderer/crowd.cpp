#include "app/renderer/crowd.h"

// The GPU crowd: pipelines, species registration, the per-frame sort and
// upload, and the draws.

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include "app/renderer/shaders.h"
#include "core/base/log.h"
#include "core/base/text.h"

namespace mirt::app::renderer {

namespace {

namespace cs = core::stadsleven;

constexpr std::string_view LOG_TARGET = "mirt_app::menigte::gpu";
constexpr std::uint64_t INITIAL_FIGURES = 1024;
constexpr std::size_t SOORT_PARAM_OFFSET = offsetof(cs::Soort, param);

constexpr std::string_view DRAW_FILES[] = {"shaders/face_paint.wgsl", "shaders/wet_figures.wgsl", CROWD_SOURCES[0],
                                           CROWD_SOURCES[1]};
constexpr std::string_view SHADOW_FILES[] = {CROWD_SOURCES[0], CROWD_SOURCES[2]};
constexpr std::string_view PRELUDE_FILES[] = {CROWD_SOURCES[0]};
constexpr std::string_view BAKE_FILES[] = {CROWD_SOURCES[3]};
constexpr WGPUTextureFormat IMPOSTOR_COLOUR = WGPUTextureFormat_RGBA8UnormSrgb;
constexpr WGPUTextureFormat IMPOSTOR_NORMAL = WGPUTextureFormat_RGBA8Unorm;
constexpr std::uint32_t IMPOSTOR_TILES_PER_ROW = 64;

constexpr WGPUVertexAttribute attr(WGPUVertexFormat format, std::uint64_t offset, std::uint32_t location) {
    return WGPUVertexAttribute{nullptr, format, offset, location};
}

constexpr WGPUVertexAttribute VERTEX_ATTRS[] = {
    attr(WGPUVertexFormat_Float32x3, offsetof(cs::CrowdVertex, pos), 0),
    attr(WGPUVertexFormat_Float32x3, offsetof(cs::CrowdVertex, normal), 1),
    attr(WGPUVertexFormat_Unorm8x4, offsetof(cs::CrowdVertex, kleur), 2),
    attr(WGPUVertexFormat_Uint8x4, offsetof(cs::CrowdVertex, botten), 3),
    attr(WGPUVertexFormat_Unorm8x4, offsetof(cs::CrowdVertex, gewichten), 4),
};
constexpr WGPUVertexAttribute FIGURE_ATTRS[] = {
    attr(WGPUVertexFormat_Float32x4, offsetof(cs::Figuur, pos_fase), 5),
    attr(WGPUVertexFormat_Float32x4, offsetof(cs::Figuur, vooruit_tempo), 6),
    attr(WGPUVertexFormat_Float32x3, offsetof(cs::Figuur, omhoog), 7),
    attr(WGPUVertexFormat_Uint32, offsetof(cs::Figuur, clip_variant), 8),
    attr(WGPUVertexFormat_Uint32x4, offsetof(cs::Figuur, palet), 9),
};
constexpr WGPUVertexBufferLayout BUFFERS[] = {
    {nullptr, WGPUVertexStepMode_Vertex, sizeof(cs::CrowdVertex), std::size(VERTEX_ATTRS), VERTEX_ATTRS},
    {nullptr, WGPUVertexStepMode_Instance, sizeof(cs::Figuur), std::size(FIGURE_ATTRS), FIGURE_ATTRS},
};

constexpr WGPUStencilFaceState NO_STENCIL{WGPUCompareFunction_Always, WGPUStencilOperation_Keep,
                                          WGPUStencilOperation_Keep, WGPUStencilOperation_Keep};

WGPUDepthStencilState depth_of(WGPUTextureFormat format, WGPUCompareFunction compare) {
    WGPUDepthStencilState d{};
    d.format = format;
    d.depthWriteEnabled = WGPUOptionalBool_True;
    d.depthCompare = compare;
    d.stencilFront = NO_STENCIL;
    d.stencilBack = NO_STENCIL;
    return d;
}

WGPUBindGroupLayoutEntry texture_entry(std::uint32_t binding, WGPUShaderStage stage) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = stage;
    e.texture.sampleType = WGPUTextureSampleType_UnfilterableFloat;
    e.texture.viewDimension = WGPUTextureViewDimension_2D;
    return e;
}

// Soort and the bone atlas; for the draws also the impostor atlases and the face.
gpu::BindGroupLayout species_layout(WGPUDevice device, bool draws) {
    std::vector<WGPUBindGroupLayoutEntry> e(2);
    e[0].binding = 0;
    e[0].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    e[0].buffer.type = WGPUBufferBindingType_Uniform;
    e[0].buffer.minBindingSize = sizeof(cs::Soort);
    e[1] = texture_entry(1, WGPUShaderStage_Vertex);
    if (draws) {
        e.push_back(texture_entry(2, WGPUShaderStage_Fragment));
        e.push_back(texture_entry(3, WGPUShaderStage_Fragment));
        WGPUBindGroupLayoutEntry face{};
        face.binding = 4;
        face.visibility = WGPUShaderStage_Fragment;
        face.buffer.type = WGPUBufferBindingType_Uniform;
        face.buffer.minBindingSize = sizeof(core::face::Face);
        e.push_back(face);
    }
    WGPUBindGroupLayoutDescriptor desc{};
    desc.label = gpu::sv(draws ? "menigte-soort" : "menigte-bak");
    desc.entryCount = e.size();
    desc.entries = e.data();
    return gpu::create_bind_group_layout(device, desc);
}

// The prelude's group 1 becomes group 0 for the bake.
std::string bake_source() {
    std::string text = std::string(DIAGNOSTIC_LINE) + join_sources(PRELUDE_FILES);
    for (std::size_t at = text.find("@group(1)"); at != std::string::npos; at = text.find("@group(1)", at)) {
        text.replace(at, 9, "@group(0)");
    }
    return text + join_sources(BAKE_FILES);
}

gpu::Texture impostor_texture(WGPUDevice device, const std::string& label, WGPUTextureFormat format,
                              std::uint32_t height, WGPUTextureUsage usage) {
    WGPUTextureDescriptor td{};
    td.label = gpu::sv(label);
    td.usage = usage;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {static_cast<std::uint32_t>(cs::IMPOSTOR_ATLAS_WIDTH), height, 1};
    td.format = format;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    return gpu::create_texture(device, td);
}

gpu::Buffer filled_buffer(WGPUDevice device, WGPUQueue queue, std::string_view label, const void* data,
                          std::uint64_t bytes, WGPUBufferUsage usage) {
    // Sizes are kept multiples of 4 for the queue write.
    const std::uint64_t size = std::max<std::uint64_t>((bytes + 3) / 4 * 4, 4);
    gpu::Buffer b = gpu::create_buffer(device, label, size, usage | WGPUBufferUsage_CopyDst);
    if (bytes % 4 == 0) {
        wgpuQueueWriteBuffer(queue, b.get(), 0, data, static_cast<std::size_t>(bytes));
    } else {
        std::vector<std::uint8_t> padded(size, 0);
        std::memcpy(padded.data(), data, static_cast<std::size_t>(bytes));
        wgpuQueueWriteBuffer(queue, b.get(), 0, padded.data(), padded.size());
    }
    return b;
}

std::string label_of(std::string_view name, std::string_view suffix) {
    return "menigte-" + std::string(name) + "-" + std::string(suffix);
}

}  // namespace

CrowdRenderer::CrowdRenderer(const gpu::Instance& instance, WGPUDevice device, WGPUBindGroupLayout globals, WGPUBindGroupLayout shadow_globals,
                             WGPUTextureFormat colour, std::uint32_t samples, WGPUTextureFormat depth,
                             WGPUCompareFunction compare) {
    species_layout_ = species_layout(device, true);
    bake_group_ = species_layout(device, false);
    const WGPUBindGroupLayout main_groups[] = {globals, species_layout_.get()};
    const WGPUBindGroupLayout shadow_groups[] = {shadow_globals, species_layout_.get()};
    const WGPUBindGroupLayout bake_groups[] = {bake_group_.get()};
    main_layout_ = gpu::create_pipeline_layout(device, "menigte", main_groups);
    shadow_layout_ = gpu::create_pipeline_layout(device, "menigte-schaduw", shadow_groups);
    bake_layout_ = gpu::create_pipeline_layout(device, "menigte-bak", bake_groups);
    bake_module_ = gpu::create_wgsl_module(device, "menigte-bak", bake_source());
    module_ = gpu::create_wgsl_module(device, "menigte", prelude_text() + "\n" + join_sources(DRAW_FILES));
    shadow_module_ = gpu::create_wgsl_module(device, "menigte-schaduw",
                                             std::string(DIAGNOSTIC_LINE) + join_sources(SHADOW_FILES));

    WGPUColorTargetState target{};
    target.format = colour;
    target.writeMask = WGPUColorWriteMask_All;
    const WGPUDepthStencilState main_depth = depth_of(depth, compare);
    // Near, mid, impostor, bake, shadow; compiled together.
    std::array<WGPURenderPipelineDescriptor, 5> d{};
    std::array<WGPUFragmentState, 4> fragments{};
    const auto base = [&](WGPURenderPipelineDescriptor& p, std::string_view label, WGPUPipelineLayout layout,
                          WGPUShaderModule module, std::string_view vertex_entry) {
        p.label = gpu::sv(label);
        p.layout = layout;
        p.vertex.module = module;
        p.vertex.entryPoint = gpu::sv(vertex_entry);
        p.vertex.bufferCount = std::size(BUFFERS);
        p.vertex.buffers = BUFFERS;
        p.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        p.primitive.frontFace = WGPUFrontFace_CCW;
        p.primitive.cullMode = WGPUCullMode_Back;
        p.multisample.count = 1;
        p.multisample.mask = 0xFFFFFFFFu;
    };
    constexpr std::array<std::string_view, 3> DRAW_LABELS{"menigte-dichtbij", "menigte-midden", "menigte-impostor"};
    constexpr std::array<std::string_view, 3> DRAW_ENTRIES{"fs_dichtbij", "fs_midden", "fs_impostor"};
    for (std::size_t i = 0; i < DRAW_LABELS.size(); ++i) {
        const bool card = i == 2;
        base(d[i], DRAW_LABELS[i], main_layout_.get(), module_.get(), card ? "vs_impostor" : "vs_mesh");
        if (card) {
            // A card reads only the figure, as buffer 0.
            d[i].vertex.bufferCount = 1;
            d[i].vertex.buffers = &BUFFERS[1];
            d[i].primitive.cullMode = WGPUCullMode_None;
        }
        d[i].depthStencil = &main_depth;
        d[i].multisample.count = samples;
        fragments[i].module = module_.get();
        fragments[i].entryPoint = gpu::sv(DRAW_ENTRIES[i]);
        fragments[i].targetCount = 1;
        fragments[i].targets = &target;
        d[i].fragment = &fragments[i];
    }

    std::array<WGPUColorTargetState, 2> bake_targets{};
    bake_targets[0].format = IMPOSTOR_COLOUR;
    bake_targets[0].writeMask = WGPUColorWriteMask_All;
    bake_targets[1].format = IMPOSTOR_NORMAL;
    bake_targets[1].writeMask = WGPUColorWriteMask_All;
    const WGPUDepthStencilState bake_depth = depth_of(WGPUTextureFormat_Depth32Float, WGPUCompareFunction_Less);
    base(d[3], "menigte-bak", bake_layout_.get(), bake_module_.get(), "vs_bak");
    d[3].vertex.bufferCount = 1;
    d[3].depthStencil = &bake_depth;
    fragments[3].module = bake_module_.get();
    fragments[3].entryPoint = gpu::sv("fs_bak");
    fragments[3].targetCount = bake_targets.size();
    fragments[3].targets = bake_targets.data();
    d[3].fragment = &fragments[3];

    WGPUDepthStencilState shadow_depth = depth_of(depth, WGPUCompareFunction_Less);
    shadow_depth.depthBias = 2;
    shadow_depth.depthBiasSlopeScale = 2.0f;
    base(d[4], "menigte-schaduw", shadow_layout_.get(), shadow_module_.get(), "vs_schaduw");
    d[4].primitive.cullMode = WGPUCullMode_None;
    d[4].depthStencil = &shadow_depth;

    std::vector<gpu::RenderPipeline> made = gpu::create_render_pipelines(instance, device, d);
    near_ = std::move(made[0]);
    mid_ = std::move(made[1]);
    impostor_ = std::move(made[2]);
    bake_ = std::move(made[3]);
    shadow_ = std::move(made[4]);

    capacity_ = INITIAL_FIGURES;
    figures_ = gpu::create_buffer(device, "menigte-figuren", capacity_ * sizeof(cs::Figuur),
                                  WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
}

std::uint32_t CrowdRenderer::add_species(WGPUDevice device, WGPUQueue queue, const CrowdSpeciesDesc& desc) {
    const auto start = std::chrono::steady_clock::now();
    const core::Skeleton empty;
    const core::Skeleton& skeleton = desc.skeleton ? *desc.skeleton : empty;
    cs::BoneAtlas atlas = cs::bake_bone_atlas(skeleton, desc.clips);
    const cs::CrowdMesh full = cs::to_crowd_vertices(desc.vertices, desc.indices, desc.keys, desc.slots);
    const cs::CrowdMesh mid = cs::simplify_to_budget(full, desc.triangle_budget);
    const cs::ImpostorFrame frame = cs::measure_impostor_frame(atlas, mid.vertices);
    cs::SoortBlock block = cs::build_soort_uniform(atlas, frame, desc.keys);

    CrowdSpecies sp;
    sp.name = desc.name;
    sp.bones = atlas.joints;
    sp.first_spare_row = atlas.rows;
    for (std::size_t i = 0; i < sp.durations.size(); ++i) sp.durations[i] = atlas.clips[i].cycle;
    // The clock of the last frame, and clip 10 on the spare rows.
    block.soort.param[0] = clock_;
    block.soort.clips[10] = {static_cast<float>(atlas.rows), static_cast<float>(CROWD_SPARE_ROWS), 1.0f, 0.0f};

    const std::uint32_t width = std::max(3 * atlas.joints, 1u);
    const std::uint32_t height = atlas.rows + CROWD_SPARE_ROWS;
    std::vector<std::array<float, 4>> texels = std::move(atlas.texels);
    texels.resize(std::size_t{width} * height, {0.0f, 0.0f, 0.0f, 0.0f});
    WGPUTextureDescriptor td{};
    const std::string atlas_label = label_of(desc.name, "botten");
    td.label = gpu::sv(atlas_label);
    td.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {width, height, 1};
    td.format = WGPUTextureFormat_RGBA32Float;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    sp.atlas = gpu::create_texture(device, td);
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = sp.atlas.get();
    dst.aspect = WGPUTextureAspect_All;
    const WGPUTexelCopyBufferLayout layout{0, width * 16, height};
    wgpuQueueWriteTexture(queue, &dst, texels.data(), texels.size() * sizeof(texels[0]), &layout, &td.size);
    sp.atlas_view = gpu::create_view(sp.atlas.get());

    sp.soort = filled_buffer(device, queue, label_of(desc.name, "soort"), &block.soort, sizeof(cs::Soort),
                             WGPUBufferUsage_Uniform);
    const core::face::Face face = desc.face.value_or(core::face::Face{});
    sp.face = filled_buffer(device, queue, label_of(desc.name, "gezicht"), &face, sizeof(face),
                            WGPUBufferUsage_Uniform);
    const auto upload = [&](const cs::CrowdMesh& m, std::string_view suffix, gpu::Buffer& vb, gpu::Buffer& ib,
                            std::uint32_t& count) {
        const std::string label = label_of(desc.name, suffix);
        vb = filled_buffer(device, queue, label, m.vertices.data(), m.vertices.size() * sizeof(cs::CrowdVertex),
                           WGPUBufferUsage_Vertex);
        ib = filled_buffer(device, queue, label, m.indices.data(), m.indices.size() * sizeof(std::uint32_t),
                           WGPUBufferUsage_Index);
        count = static_cast<std::uint32_t>(m.indices.size());
    };
    upload(full, "vol", sp.full_vertices, sp.full_indices, sp.full_count);
    upload(mid, "midden", sp.mid_vertices, sp.mid_indices, sp.mid_count);

    sp.impostor_rows = static_cast<std::uint32_t>(block.impostor_rows.size());
    const std::uint32_t atlas_height =
        static_cast<std::uint32_t>(cs::IMPOSTOR_TILE) * std::max(sp.impostor_rows, 1u);
    const std::string impostor_label = label_of(desc.name, "impostor");
    const WGPUTextureUsage bake_usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
    sp.impostor_colour = impostor_texture(device, impostor_label, IMPOSTOR_COLOUR, atlas_height, bake_usage);
    sp.impostor_normal = impostor_texture(device, impostor_label, IMPOSTOR_NORMAL, atlas_height, bake_usage);
    sp.impostor_colour_view = gpu::create_view(sp.impostor_colour.get());
    sp.impostor_normal_view = gpu::create_view(sp.impostor_normal.get());
    bake_impostors(device, queue, sp);

    const WGPUBindGroupEntry entries[] = {
        gpu::buffer_entry(0, sp.soort.get()), gpu::view_entry(1, sp.atlas_view.get()),
        gpu::view_entry(2, sp.impostor_colour_view.get()), gpu::view_entry(3, sp.impostor_normal_view.get()),
        gpu::buffer_entry(4, sp.face.get())};
    sp.bind_group = gpu::create_bind_group(device, label_of(desc.name, "soort"), species_layout_.get(), entries);

    const float half_height = (frame.top - frame.bottom) / 2.0f;
    bounds_.push_back({(frame.bottom + frame.top) / 2.0f,
                       std::hypot(frame.half_width + 0.2f, half_height + 0.15f)});
    const std::uint32_t id = static_cast<std::uint32_t>(species_.size());
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    MIRT_INFO(LOG_TARGET, "menigte: soort '{}' #{} — {} botten, {} bakrijen, {} → {} driehoeken, {} impostor-clips, "
                          "kader {} {} {} ({} ms)",
              desc.name, id, atlas.joints, atlas.rows, full.indices.size() / 3, mid.indices.size() / 3,
              block.impostor_rows.size(), core::text::fixed(frame.half_width, 2), core::text::fixed(frame.bottom, 2),
              core::text::fixed(frame.top, 2), core::text::fixed(ms, 0));
    species_.push_back(std::move(sp));
    return id;
}

void CrowdRenderer::bake_impostors(WGPUDevice device, WGPUQueue queue, CrowdSpecies& sp) const {
    const std::string label = label_of(sp.name, "impostor");
    const std::uint32_t height = wgpuTextureGetHeight(sp.impostor_colour.get());
    gpu::Texture depth = impostor_texture(device, label, WGPUTextureFormat_Depth32Float, height,
                                          WGPUTextureUsage_RenderAttachment);
    const gpu::TextureView depth_view = gpu::create_view(depth.get());
    const WGPUBindGroupEntry entries[] = {gpu::buffer_entry(0, sp.soort.get()),
                                          gpu::view_entry(1, sp.atlas_view.get())};
    const gpu::BindGroup group = gpu::create_bind_group(device, label, bake_group_.get(), entries);

    gpu::CommandEncoder encoder = gpu::create_encoder(device, label);
    const WGPURenderPassColorAttachment colours[] = {
        gpu::color_attachment(sp.impostor_colour_view.get(), WGPUColor{0.0, 0.0, 0.0, 0.0}),
        gpu::color_attachment(sp.impostor_normal_view.get(), WGPUColor{0.0, 0.0, 0.0, 0.0})};
    WGPURenderPassDepthStencilAttachment d{};
    d.view = depth_view.get();
    d.depthLoadOp = WGPULoadOp_Clear;
    d.depthStoreOp = WGPUStoreOp_Store;
    d.depthClearValue = 1.0f;
    WGPURenderPassDescriptor desc{};
    desc.label = gpu::sv(label);
    desc.colorAttachmentCount = std::size(colours);
    desc.colorAttachments = colours;
    desc.depthStencilAttachment = &d;
    {
        const gpu::RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &desc));
        if (sp.impostor_rows > 0 && sp.full_count > 0) {
            wgpuRenderPassEncoderSetPipeline(pass.get(), bake_.get());
            wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
            wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, sp.full_vertices.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderSetIndexBuffer(pass.get(), sp.full_indices.get(), WGPUIndexFormat_Uint32, 0,
                                                WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderDrawIndexed(pass.get(), sp.full_count, sp.impostor_rows * IMPOSTOR_TILES_PER_ROW, 0,
                                             0, 0);
        }
        wgpuRenderPassEncoderEnd(pass.get());
    }
    gpu::submit(queue, gpu::finish(encoder.get()));
}

std::optional<std::uint32_t> CrowdRenderer::find_species(std::string_view name) const {
    for (std::size_t i = 0; i < species_.size(); ++i) {
        if (species_[i].name == name) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

void CrowdRenderer::queue_knockover_row(std::uint32_t species, std::uint32_t row,
                                        std::span<const core::Mat4> matrices) {
    if (row >= CROWD_SPARE_ROWS || species >= species_.size() || matrices.size() != species_[species].bones) return;
    std::erase_if(pending_, [&](const KnockoverRow& k) { return k.species == species && k.row == row; });
    pending_.push_back({row, species, cs::pack_bone_rows(matrices)});
}

void CrowdRenderer::prepare_frame(WGPUDevice device, WGPUQueue queue, const std::array<float, 16>& view_proj,
                                  const std::array<float, 3>& camera, double clock) {
    double wrapped = std::fmod(clock, static_cast<double>(CROWD_CLOCK_WRAP));
    if (wrapped < 0.0) wrapped += static_cast<double>(CROWD_CLOCK_WRAP);
    clock_ = static_cast<float>(wrapped);
    all_.clear();
    for (const auto& list : lists) all_.insert(all_.end(), list.begin(), list.end());
    if (species_.empty()) {
        stats = {0, 0, 0, all_.size()};
        lod_.figures.clear();
        return;
    }
    // Planes from the rows of the column-major matrix, depth 0..1.
    const auto row = [&](int r) {
        return std::array<float, 4>{view_proj[r], view_proj[4 + r], view_proj[8 + r], view_proj[12 + r]};
    };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<std::array<float, 4>, 6> planes{};
    for (int k = 0; k < 4; ++k) {
        planes[0][k] = r3[k] + r0[k];
        planes[1][k] = r3[k] - r0[k];
        planes[2][k] = r3[k] + r1[k];
        planes[3][k] = r3[k] - r1[k];
        planes[4][k] = r2[k];
        planes[5][k] = r3[k] - r2[k];
    }
    for (auto& p : planes) {
        const float len = std::max(std::hypot(p[0], p[1], p[2]), 1e-8f);
        for (float& v : p) v /= len;
    }
    stats = cs::crowd_lod_sort(lod_, all_, bounds_, camera, planes, cs::CrowdLodDistances{});

    const std::uint64_t count = lod_.figures.size();
    if (count > capacity_) {
        capacity_ = std::bit_ceil(count);
        figures_ = gpu::create_buffer(device, "menigte-figuren", capacity_ * sizeof(cs::Figuur),
                                      WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
    }
    if (count > 0) {
        wgpuQueueWriteBuffer(queue, figures_.get(), 0, lod_.figures.data(), count * sizeof(cs::Figuur));
    }
    for (const KnockoverRow& k : pending_) {
        const CrowdSpecies& sp = species_[k.species];
        if (k.texels.empty()) continue;
        WGPUTexelCopyTextureInfo dst{};
        dst.texture = sp.atlas.get();
        dst.origin = {0, sp.first_spare_row + k.row, 0};
        dst.aspect = WGPUTextureAspect_All;
        const auto width = static_cast<std::uint32_t>(k.texels.size());
        const WGPUTexelCopyBufferLayout layout{0, width * 16, 1};
        const WGPUExtent3D size{width, 1, 1};
        wgpuQueueWriteTexture(queue, &dst, k.texels.data(), k.texels.size() * sizeof(k.texels[0]), &layout, &size);
    }
    pending_.clear();
    const std::array<float, 4> param_head{clock_, 0.0f, cs::IMPOSTOR_FRAMES, cs::IMPOSTOR_DIRECTIONS};
    for (const CrowdSpecies& sp : species_) {
        std::array<float, 4> param = param_head;
        param[1] = static_cast<float>(sp.bones);
        wgpuQueueWriteBuffer(queue, sp.soort.get(), SOORT_PARAM_OFFSET, param.data(), sizeof(param));
    }
}

void CrowdRenderer::draw(WGPURenderPassEncoder pass) const {
    if (lod_.figures.empty()) return;
    for (std::size_t s = 0; s < species_.size(); ++s) {
        const CrowdSpecies& sp = species_[s];
        const std::size_t base = s * cs::LOD_GROUPS;
        if (base + 3 >= lod_.group_count.size()) break;
        if (lod_.group_count[base + 1] + lod_.group_count[base + 2] + lod_.group_count[base + 3] == 0) continue;
        wgpuRenderPassEncoderSetBindGroup(pass, 1, sp.bind_group.get(), 0, nullptr);
        const auto group = [&](std::size_t g, const gpu::RenderPipeline& pipeline, const gpu::Buffer& vb,
                               const gpu::Buffer& ib, std::uint32_t index_count) {
            const std::uint32_t n = lod_.group_count[base + g];
            if (n == 0 || index_count == 0) return;
            wgpuRenderPassEncoderSetPipeline(pass, pipeline.get());
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, vb.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderSetVertexBuffer(pass, 1, figures_.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderSetIndexBuffer(pass, ib.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderDrawIndexed(pass, index_count, n, 0, 0, lod_.group_start[base + g]);
        };
        group(1, near_, sp.full_vertices, sp.full_indices, sp.full_count);
        group(2, mid_, sp.mid_vertices, sp.mid_indices, sp.mid_count);
        if (const std::uint32_t far = lod_.group_count[base + 3]; far > 0) {
            wgpuRenderPassEncoderSetPipeline(pass, impostor_.get());
            wgpuRenderPassEncoderSetVertexBuffer(pass, 0, figures_.get(), 0, WGPU_WHOLE_SIZE);
            wgpuRenderPassEncoderDraw(pass, 6, far, 0, lod_.group_start[base + 3]);
        }
    }
}

void CrowdRenderer::draw_shadows(WGPURenderPassEncoder pass) const {
    if (lod_.figures.empty()) return;
    for (std::size_t s = 0; s < species_.size(); ++s) {
        const CrowdSpecies& sp = species_[s];
        const std::size_t base = s * cs::LOD_GROUPS;
        if (base + 1 >= lod_.group_count.size()) break;
        const std::uint32_t n = lod_.group_count[base] + lod_.group_count[base + 1];
        if (n == 0 || sp.mid_count == 0) continue;
        wgpuRenderPassEncoderSetPipeline(pass, shadow_.get());
        wgpuRenderPassEncoderSetBindGroup(pass, 1, sp.bind_group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetVertexBuffer(pass, 0, sp.mid_vertices.get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetVertexBuffer(pass, 1, figures_.get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetIndexBuffer(pass, sp.mid_indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderDrawIndexed(pass, sp.mid_count, n, 0, 0, lod_.group_start[base]);
    }
}

}  // namespace mirt::app::renderer
