#include "app/gpu/gpu.h"

// The GPU layer over the library's C interface.
//
// [SECTION] Text and logging
// [SECTION] Instance and waits
// [SECTION] Adapter and device
// [SECTION] Resources
// [SECTION] Commands and read-back
// [SECTION] Surface

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "core/base/log.h"
#include "core/base/panic.h"

namespace mirt::app::gpu {

// ============================================================================
// [SECTION] Text and logging
// ============================================================================

std::string to_string(WGPUStringView s) {
    if (s.data == nullptr) return {};
    if (s.length == WGPU_STRLEN) return std::string(s.data);
    return std::string(s.data, s.length);
}

namespace {

void on_log_message(WGPULoggingType type, WGPUStringView message, void*, void*) {
    mirt::log::Level level = mirt::log::Level::debug;
    switch (type) {
        case WGPULoggingType_Error: level = mirt::log::Level::error; break;
        case WGPULoggingType_Warning: level = mirt::log::Level::warn; break;
        case WGPULoggingType_Info: level = mirt::log::Level::info; break;
        default: break;
    }
    const std::string text = to_string(message);
    const std::string_view target = log_target_for(text);
    if (mirt::log::enabled(level, target)) mirt::log::write(level, target, text);
}

const char* error_type_name(WGPUErrorType type) {
    switch (type) {
        case WGPUErrorType_Validation: return "validation error";
        case WGPUErrorType_OutOfMemory: return "out-of-memory error";
        case WGPUErrorType_Internal: return "internal error";
        default: return "error";
    }
}

// Any thread, at once. Dawn does not stop on its own errors: we do.
void on_uncaptured_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void*,
                         void*) {
    mirt::panic(std::string("GPU ") + error_type_name(type) + ": " + to_string(message));
}

void on_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message,
                    void*, void*) {
    // Destroyed: our own release at shutdown. Cancelled: the instance went
    // first. Failed creation: the device request reports it.
    if (reason == WGPUDeviceLostReason_Destroyed ||
        reason == WGPUDeviceLostReason_CallbackCancelled ||
        reason == WGPUDeviceLostReason_FailedCreation) {
        return;
    }
    mirt::panic("GPU device lost: " + to_string(message));
}

}  // namespace

std::string_view log_target_for(std::string_view message) {
    // Dawn reports shader compiler messages as one "Compilation log for ..." record.
    if (message.starts_with("Compilation log for")) return "tint";
    return "dawn";
}

// ============================================================================
// [SECTION] Instance and waits
// ============================================================================

Instance Instance::create(TimedWait timed_wait) {
    WGPUInstanceCapabilities caps{};
    const bool timed = timed_wait == TimedWait::IfAvailable &&
                       wgpuGetInstanceCapabilities(&caps) == WGPUStatus_Success &&
                       caps.timedWaitAnyEnable != 0;
    WGPUInstanceDescriptor desc{};
    if (timed) {
        desc.capabilities.timedWaitAnyEnable = 1;
        desc.capabilities.timedWaitAnyMaxCount = caps.timedWaitAnyMaxCount;
    }
    WGPUInstance raw = wgpuCreateInstance(&desc);
    if (raw == nullptr) mirt::panic("the GPU library could not create an instance");
    Instance instance;
    instance.handle_ = decltype(instance.handle_)(raw);
    instance.timed_wait_any_ = timed;
    return instance;
}

void Instance::process_events() const { wgpuInstanceProcessEvents(get()); }

void Instance::wait(WGPUFuture future, WGPUDevice device) const {
    WGPUFutureWaitInfo info{future, 0};
    for (;;) {
        if (!timed_wait_any_) {
            wgpuInstanceProcessEvents(get());
            if (device != nullptr) wgpuDeviceTick(device);
        }
        const WGPUWaitStatus status =
            wgpuInstanceWaitAny(get(), 1, &info, timed_wait_any_ ? UINT64_MAX : 0);
        if (status == WGPUWaitStatus_Success && info.completed != 0) return;
        if (status != WGPUWaitStatus_TimedOut && status != WGPUWaitStatus_Success) {
            mirt::panic("GPU wait failed (status " + std::to_string(status) + ")");
        }
        if (!timed_wait_any_) std::this_thread::yield();
    }
}

// ============================================================================
// [SECTION] Adapter and device
// ============================================================================

namespace {

// What a request's callback handed over, kept for the caller that waits on
// it. The status starts as a failure, so a callback that never ran is one.
template <typename Status, typename Object, Status NO_ANSWER>
struct Answer {
    Status status = NO_ANSWER;
    Object object = nullptr;
    std::string message;

    // The callback; its first user pointer is the Answer.
    static void receive(Status status, Object object, WGPUStringView message, void* userdata,
                        void*) {
        auto* answer = static_cast<Answer*>(userdata);
        answer->status = status;
        answer->object = object;
        answer->message = to_string(message);
    }
};

using AdapterAnswer = Answer<WGPURequestAdapterStatus, WGPUAdapter, WGPURequestAdapterStatus_Error>;
using DeviceAnswer = Answer<WGPURequestDeviceStatus, WGPUDevice, WGPURequestDeviceStatus_Error>;

}  // namespace

core::Result<Adapter> request_adapter(const Instance& instance, WGPUSurface compatible_surface) {
    WGPURequestAdapterOptions options{};
    options.featureLevel = WGPUFeatureLevel_Core;
    options.powerPreference = WGPUPowerPreference_HighPerformance;
    // Vulkan only: the GL back end lacks what the renderer needs.
    options.backendType = WGPUBackendType_Vulkan;
    options.compatibleSurface = compatible_surface;

    AdapterAnswer answer;
    const WGPUFuture future = wgpuInstanceRequestAdapter(
        instance.get(), &options,
        WGPURequestAdapterCallbackInfo{nullptr, WGPUCallbackMode_AllowProcessEvents,
                                       AdapterAnswer::receive, &answer, nullptr});
    instance.wait(future);
    Adapter adapter(answer.object);
    if (answer.status != WGPURequestAdapterStatus_Success || !adapter) {
        return core::Err(answer.message.empty() ? "no Vulkan adapter" : answer.message);
    }
    return adapter;
}

AdapterDescription describe_adapter(WGPUAdapter adapter) {
    AdapterDescription d;
    WGPUAdapterInfo info{};
    if (wgpuAdapterGetInfo(adapter, &info) != WGPUStatus_Success) return d;
    d.vendor = to_string(info.vendor);
    d.architecture = to_string(info.architecture);
    d.device = to_string(info.device);
    d.description = to_string(info.description);
    d.backend = info.backendType;
    d.type = info.adapterType;
    d.vendor_id = info.vendorID;
    d.device_id = info.deviceID;
    wgpuAdapterInfoFreeMembers(info);
    return d;
}

const char* backend_name(WGPUBackendType backend) {
    switch (backend) {
        case WGPUBackendType_Null: return "Null";
        case WGPUBackendType_WebGPU: return "WebGPU";
        case WGPUBackendType_D3D11: return "D3D11";
        case WGPUBackendType_D3D12: return "D3D12";
        case WGPUBackendType_Metal: return "Metal";
        case WGPUBackendType_Vulkan: return "Vulkan";
        case WGPUBackendType_OpenGL: return "OpenGL";
        case WGPUBackendType_OpenGLES: return "OpenGLES";
        default: return "Undefined";
    }
}

const char* adapter_type_name(WGPUAdapterType type) {
    switch (type) {
        case WGPUAdapterType_DiscreteGPU: return "DiscreteGpu";
        case WGPUAdapterType_IntegratedGPU: return "IntegratedGpu";
        case WGPUAdapterType_CPU: return "Cpu";
        default: return "Other";
    }
}

core::Result<Device> request_device(const Instance& instance, WGPUAdapter adapter,
                                    const DeviceOptions& options) {
    std::vector<WGPUFeatureName> features;
    if (options.timestamp_queries &&
        wgpuAdapterHasFeature(adapter, WGPUFeatureName_TimestampQuery) != 0) {
        features.push_back(WGPUFeatureName_TimestampQuery);
    }
    WGPUDeviceDescriptor desc{};
    desc.label = sv(options.label);
    desc.requiredFeatureCount = features.size();
    desc.requiredFeatures = features.data();
    desc.requiredLimits = options.limits;
    desc.defaultQueue.label = sv("");
    // Spontaneous, so a loss at release time is seen (and ignored) at once.
    desc.deviceLostCallbackInfo = WGPUDeviceLostCallbackInfo{
        nullptr, WGPUCallbackMode_AllowSpontaneous, on_device_lost, nullptr, nullptr};
    desc.uncapturedErrorCallbackInfo =
        WGPUUncapturedErrorCallbackInfo{nullptr, on_uncaptured_error, nullptr, nullptr};

    DeviceAnswer answer;
    const WGPUFuture future = wgpuAdapterRequestDevice(
        adapter, &desc,
        WGPURequestDeviceCallbackInfo{nullptr, WGPUCallbackMode_AllowProcessEvents,
                                      DeviceAnswer::receive, &answer, nullptr});
    instance.wait(future);
    Device device(answer.object);
    if (answer.status != WGPURequestDeviceStatus_Success || !device) {
        return core::Err(answer.message.empty() ? "the device request failed" : answer.message);
    }
    wgpuDeviceSetLoggingCallback(device.get(),
                                 WGPULoggingCallbackInfo{nullptr, on_log_message, nullptr, nullptr});
    return device;
}

Queue device_queue(WGPUDevice device) { return Queue(wgpuDeviceGetQueue(device)); }

// ============================================================================
// [SECTION] Resources
// ============================================================================

Buffer create_buffer(WGPUDevice device, const WGPUBufferDescriptor& desc) {
    return Buffer(wgpuDeviceCreateBuffer(device, &desc), desc.size);
}

Buffer create_buffer(WGPUDevice device, std::string_view label, std::uint64_t size,
                     WGPUBufferUsage usage, bool mapped_at_creation) {
    WGPUBufferDescriptor desc{};
    desc.label = sv(label);
    desc.usage = usage;
    desc.size = size;
    desc.mappedAtCreation = mapped_at_creation ? 1 : 0;
    return create_buffer(device, desc);
}

namespace {

struct FormatSize {
    WGPUTextureFormat format;
    std::uint8_t block_bytes;
    std::uint8_t block_side;  // 1 for plain texels, 4 for 4×4 compressed blocks
};

constexpr FormatSize FORMAT_SIZES[] = {
    {WGPUTextureFormat_R8Unorm, 1, 1},        {WGPUTextureFormat_R8Snorm, 1, 1},
    {WGPUTextureFormat_R8Uint, 1, 1},         {WGPUTextureFormat_R8Sint, 1, 1},
    {WGPUTextureFormat_R16Uint, 2, 1},        {WGPUTextureFormat_R16Sint, 2, 1},
    {WGPUTextureFormat_R16Float, 2, 1},       {WGPUTextureFormat_RG8Unorm, 2, 1},
    {WGPUTextureFormat_RG8Snorm, 2, 1},       {WGPUTextureFormat_RG8Uint, 2, 1},
    {WGPUTextureFormat_RG8Sint, 2, 1},        {WGPUTextureFormat_R32Float, 4, 1},
    {WGPUTextureFormat_R32Uint, 4, 1},        {WGPUTextureFormat_R32Sint, 4, 1},
    {WGPUTextureFormat_RG16Uint, 4, 1},       {WGPUTextureFormat_RG16Sint, 4, 1},
    {WGPUTextureFormat_RG16Float, 4, 1},      {WGPUTextureFormat_RGBA8Unorm, 4, 1},
    {WGPUTextureFormat_RGBA8UnormSrgb, 4, 1}, {WGPUTextureFormat_RGBA8Snorm, 4, 1},
    {WGPUTextureFormat_RGBA8Uint, 4, 1},      {WGPUTextureFormat_RGBA8Sint, 4, 1},
    {WGPUTextureFormat_BGRA8Unorm, 4, 1},     {WGPUTextureFormat_BGRA8UnormSrgb, 4, 1},
    {WGPUTextureFormat_RGB10A2Uint, 4, 1},    {WGPUTextureFormat_RGB10A2Unorm, 4, 1},
    {WGPUTextureFormat_RG11B10Ufloat, 4, 1},  {WGPUTextureFormat_RGB9E5Ufloat, 4, 1},
    {WGPUTextureFormat_RG32Float, 8, 1},      {WGPUTextureFormat_RG32Uint, 8, 1},
    {WGPUTextureFormat_RG32Sint, 8, 1},       {WGPUTextureFormat_RGBA16Uint, 8, 1},
    {WGPUTextureFormat_RGBA16Sint, 8, 1},     {WGPUTextureFormat_RGBA16Float, 8, 1},
    {WGPUTextureFormat_RGBA32Float, 16, 1},   {WGPUTextureFormat_RGBA32Uint, 16, 1},
    {WGPUTextureFormat_RGBA32Sint, 16, 1},    {WGPUTextureFormat_Stencil8, 1, 1},
    {WGPUTextureFormat_Depth16Unorm, 2, 1},   {WGPUTextureFormat_Depth24Plus, 4, 1},
    {WGPUTextureFormat_Depth24PlusStencil8, 4, 1},
    {WGPUTextureFormat_Depth32Float, 4, 1},   {WGPUTextureFormat_Depth32FloatStencil8, 8, 1},
    {WGPUTextureFormat_BC1RGBAUnorm, 8, 4},   {WGPUTextureFormat_BC1RGBAUnormSrgb, 8, 4},
    {WGPUTextureFormat_BC2RGBAUnorm, 16, 4},  {WGPUTextureFormat_BC2RGBAUnormSrgb, 16, 4},
    {WGPUTextureFormat_BC3RGBAUnorm, 16, 4},  {WGPUTextureFormat_BC3RGBAUnormSrgb, 16, 4},
    {WGPUTextureFormat_BC4RUnorm, 8, 4},      {WGPUTextureFormat_BC4RSnorm, 8, 4},
    {WGPUTextureFormat_BC5RGUnorm, 16, 4},    {WGPUTextureFormat_BC5RGSnorm, 16, 4},
    {WGPUTextureFormat_BC6HRGBUfloat, 16, 4}, {WGPUTextureFormat_BC6HRGBFloat, 16, 4},
    {WGPUTextureFormat_BC7RGBAUnorm, 16, 4},  {WGPUTextureFormat_BC7RGBAUnormSrgb, 16, 4},
    {WGPUTextureFormat_R16Unorm, 2, 1},       {WGPUTextureFormat_RG16Unorm, 4, 1},
    {WGPUTextureFormat_RGBA16Unorm, 8, 1},    {WGPUTextureFormat_R16Snorm, 2, 1},
    {WGPUTextureFormat_RG16Snorm, 4, 1},      {WGPUTextureFormat_RGBA16Snorm, 8, 1},
};

const FormatSize* find_format(WGPUTextureFormat format) {
    for (const FormatSize& f : FORMAT_SIZES) {
        if (f.format == format) return &f;
    }
    return nullptr;
}

struct SrgbPair {
    WGPUTextureFormat unorm;
    WGPUTextureFormat srgb;
};

constexpr SrgbPair SRGB_PAIRS[] = {
    {WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb},
    {WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb},
    {WGPUTextureFormat_BC1RGBAUnorm, WGPUTextureFormat_BC1RGBAUnormSrgb},
    {WGPUTextureFormat_BC2RGBAUnorm, WGPUTextureFormat_BC2RGBAUnormSrgb},
    {WGPUTextureFormat_BC3RGBAUnorm, WGPUTextureFormat_BC3RGBAUnormSrgb},
    {WGPUTextureFormat_BC7RGBAUnorm, WGPUTextureFormat_BC7RGBAUnormSrgb},
};

}  // namespace

std::uint32_t format_block_bytes(WGPUTextureFormat format) {
    const FormatSize* f = find_format(format);
    return f != nullptr ? f->block_bytes : 0;
}

bool is_srgb(WGPUTextureFormat format) {
    return std::any_of(std::begin(SRGB_PAIRS), std::end(SRGB_PAIRS),
                       [&](const SrgbPair& p) { return p.srgb == format; });
}

WGPUTextureFormat srgb_twin(WGPUTextureFormat format) {
    for (const SrgbPair& p : SRGB_PAIRS) {
        if (p.unorm == format) return p.srgb;
    }
    return WGPUTextureFormat_Undefined;
}

std::uint64_t texture_bytes(const WGPUTextureDescriptor& desc) {
    const FormatSize* f = find_format(desc.format);
    // A format without an entry counts as 4 bytes per texel.
    const std::uint64_t block_bytes = f != nullptr ? f->block_bytes : 4;
    const std::uint32_t side = f != nullptr ? f->block_side : 1;
    const bool is_3d = desc.dimension == WGPUTextureDimension_3D;
    const std::uint32_t mips = std::max<std::uint32_t>(desc.mipLevelCount, 1);
    std::uint64_t total = 0;
    for (std::uint32_t level = 0; level < mips && level < 32; ++level) {
        const std::uint64_t w = std::max<std::uint32_t>(desc.size.width >> level, 1);
        const std::uint64_t h = std::max<std::uint32_t>(desc.size.height >> level, 1);
        const std::uint64_t d =
            is_3d ? std::max<std::uint32_t>(desc.size.depthOrArrayLayers >> level, 1)
                  : std::max<std::uint32_t>(desc.size.depthOrArrayLayers, 1);
        total += (w + side - 1) / side * ((h + side - 1) / side) * d * block_bytes;
    }
    return total * std::max<std::uint32_t>(desc.sampleCount, 1);
}

Texture create_texture(WGPUDevice device, const WGPUTextureDescriptor& desc) {
    return Texture(wgpuDeviceCreateTexture(device, &desc), texture_bytes(desc));
}

TextureView create_view(WGPUTexture texture, const WGPUTextureViewDescriptor* desc) {
    return TextureView(wgpuTextureCreateView(texture, desc));
}

BindGroup create_bind_group(WGPUDevice device, const WGPUBindGroupDescriptor& desc) {
    return BindGroup(wgpuDeviceCreateBindGroup(device, &desc));
}

BindGroup create_bind_group(WGPUDevice device, std::string_view label, WGPUBindGroupLayout layout,
                            std::span<const WGPUBindGroupEntry> entries) {
    WGPUBindGroupDescriptor desc{};
    desc.label = sv(label);
    desc.layout = layout;
    desc.entryCount = entries.size();
    desc.entries = entries.data();
    return create_bind_group(device, desc);
}

WGPUBindGroupEntry buffer_entry(std::uint32_t binding, WGPUBuffer buffer) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.buffer = buffer;
    e.offset = 0;
    e.size = WGPU_WHOLE_SIZE;
    return e;
}

WGPUBindGroupEntry view_entry(std::uint32_t binding, WGPUTextureView view) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.textureView = view;
    return e;
}

WGPUBindGroupEntry sampler_entry(std::uint32_t binding, WGPUSampler sampler) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.sampler = sampler;
    return e;
}

Sampler create_sampler(WGPUDevice device, const WGPUSamplerDescriptor& desc) {
    return Sampler(wgpuDeviceCreateSampler(device, &desc));
}

BindGroupLayout create_bind_group_layout(WGPUDevice device,
                                         const WGPUBindGroupLayoutDescriptor& desc) {
    return BindGroupLayout(wgpuDeviceCreateBindGroupLayout(device, &desc));
}

PipelineLayout create_pipeline_layout(WGPUDevice device, std::string_view label,
                                      std::span<const WGPUBindGroupLayout> layouts) {
    WGPUPipelineLayoutDescriptor desc{};
    desc.label = sv(label);
    desc.bindGroupLayoutCount = layouts.size();
    desc.bindGroupLayouts = layouts.data();
    desc.immediateSize = 0;
    return PipelineLayout(wgpuDeviceCreatePipelineLayout(device, &desc));
}

QuerySet create_query_set(WGPUDevice device, const WGPUQuerySetDescriptor& desc) {
    return QuerySet(wgpuDeviceCreateQuerySet(device, &desc));
}

ShaderModule create_wgsl_module(WGPUDevice device, std::string_view label, std::string_view code) {
    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    source.code = sv(code);
    WGPUShaderModuleDescriptor desc{};
    desc.nextInChain = &source.chain;
    desc.label = sv(label);
    return ShaderModule(wgpuDeviceCreateShaderModule(device, &desc));
}

RenderPipeline create_render_pipeline(WGPUDevice device, const WGPURenderPipelineDescriptor& desc) {
    return RenderPipeline(wgpuDeviceCreateRenderPipeline(device, &desc));
}

ComputePipeline create_compute_pipeline(WGPUDevice device,
                                        const WGPUComputePipelineDescriptor& desc) {
    return ComputePipeline(wgpuDeviceCreateComputePipeline(device, &desc));
}

namespace {

using PipelineAnswer = Answer<WGPUCreatePipelineAsyncStatus, WGPURenderPipeline,
                              WGPUCreatePipelineAsyncStatus_InternalError>;

}  // namespace

std::vector<RenderPipeline> create_render_pipelines(
    const Instance& instance, WGPUDevice device,
    std::span<const WGPURenderPipelineDescriptor> descs) {
    std::vector<PipelineAnswer> answers(descs.size());
    std::vector<WGPUFuture> futures;
    futures.reserve(descs.size());
    for (std::size_t i = 0; i < descs.size(); ++i) {
        futures.push_back(wgpuDeviceCreateRenderPipelineAsync(
            device, &descs[i],
            WGPUCreateRenderPipelineAsyncCallbackInfo{
                nullptr, WGPUCallbackMode_AllowProcessEvents, PipelineAnswer::receive,
                &answers[i], nullptr}));
    }
    for (const WGPUFuture& future : futures) instance.wait(future, device);

    std::vector<RenderPipeline> pipelines;
    pipelines.reserve(descs.size());
    for (PipelineAnswer& answer : answers) pipelines.emplace_back(answer.object);
    for (std::size_t i = 0; i < descs.size(); ++i) {
        if (answers[i].status != WGPUCreatePipelineAsyncStatus_Success || !pipelines[i]) {
            mirt::panic("render pipeline " + to_string(descs[i].label) + ": " + answers[i].message);
        }
    }
    return pipelines;
}

// ============================================================================
// [SECTION] Commands and read-back
// ============================================================================

CommandEncoder create_encoder(WGPUDevice device, std::string_view label) {
    WGPUCommandEncoderDescriptor desc{};
    desc.label = sv(label);
    return CommandEncoder(wgpuDeviceCreateCommandEncoder(device, &desc));
}

CommandBuffer finish(WGPUCommandEncoder encoder) {
    return CommandBuffer(wgpuCommandEncoderFinish(encoder, nullptr));
}

void submit(WGPUQueue queue, CommandBuffer buffer) {
    const WGPUCommandBuffer raw = buffer.get();
    wgpuQueueSubmit(queue, 1, &raw);
}

void submit_empty(WGPUDevice device, WGPUQueue queue, std::string_view label) {
    CommandEncoder encoder = create_encoder(device, label);
    submit(queue, finish(encoder.get()));
}

WGPURenderPassColorAttachment color_attachment(WGPUTextureView view,
                                               std::optional<WGPUColor> clear) {
    WGPURenderPassColorAttachment a{};
    a.view = view;
    a.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    a.loadOp = clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    a.storeOp = WGPUStoreOp_Store;
    if (clear) a.clearValue = *clear;
    return a;
}

void clear_pass(WGPUCommandEncoder encoder, std::string_view label, WGPUTextureView view,
                WGPUColor clear) {
    const WGPURenderPassColorAttachment colour = color_attachment(view, clear);
    WGPURenderPassDescriptor desc{};
    desc.label = sv(label);
    desc.colorAttachmentCount = 1;
    desc.colorAttachments = &colour;
    RenderPass pass(wgpuCommandEncoderBeginRenderPass(encoder, &desc));
    wgpuRenderPassEncoderEnd(pass.get());
}

namespace {

struct MapAnswer {
    WGPUMapAsyncStatus status = WGPUMapAsyncStatus_Error;
    std::string message;
};

void on_map(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
    auto* answer = static_cast<MapAnswer*>(userdata);
    answer->status = status;
    answer->message = to_string(message);
}

}  // namespace

core::Result<std::vector<std::uint8_t>> read_buffer(const Instance& instance, WGPUDevice device,
                                                    WGPUBuffer buffer, std::uint64_t offset,
                                                    std::uint64_t size) {
    MapAnswer answer;
    const WGPUFuture future = wgpuBufferMapAsync(
        buffer, WGPUMapMode_Read, offset, size,
        WGPUBufferMapCallbackInfo{nullptr, WGPUCallbackMode_AllowProcessEvents, on_map, &answer,
                                  nullptr});
    instance.wait(future, device);
    if (answer.status != WGPUMapAsyncStatus_Success) {
        return core::Err(answer.message.empty() ? "the buffer could not be mapped"
                                                : answer.message);
    }
    const auto* data =
        static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(buffer, offset, size));
    if (data == nullptr) {
        wgpuBufferUnmap(buffer);
        return core::Err("the mapped range is not readable");
    }
    std::vector<std::uint8_t> bytes(data, data + size);
    wgpuBufferUnmap(buffer);
    return bytes;
}

core::Result<std::vector<std::uint8_t>> read_texture_rgba8(const Instance& instance,
                                                           WGPUDevice device, WGPUQueue queue,
                                                           WGPUTexture texture,
                                                           std::uint32_t width,
                                                           std::uint32_t height) {
    const std::uint32_t row = width * 4;
    const std::uint32_t padded = padded_row_bytes(row);
    const std::uint64_t size = std::uint64_t{padded} * height;
    Buffer staging = create_buffer(device, "read-back", size,
                                   WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead);

    CommandEncoder encoder = create_encoder(device, "read-back");
    WGPUTexelCopyTextureInfo src{};
    src.texture = texture;
    src.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo dst{};
    dst.layout.bytesPerRow = padded;
    dst.layout.rowsPerImage = height;
    dst.buffer = staging.get();
    const WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &src, &dst, &extent);
    submit(queue, finish(encoder.get()));

    core::Result<std::vector<std::uint8_t>> mapped =
        read_buffer(instance, device, staging.get(), 0, size);
    if (!mapped) return core::Err(mapped.error());
    std::vector<std::uint8_t> pixels(std::size_t{row} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + std::size_t{y} * row, mapped->data() + std::size_t{y} * padded,
                    row);
    }
    return pixels;
}

// ============================================================================
// [SECTION] Surface
// ============================================================================

core::Result<Surface> create_x11_surface(const Instance& instance, void* display,
                                         std::uint64_t window) {
    WGPUSurfaceSourceXlibWindow source{};
    source.chain.sType = WGPUSType_SurfaceSourceXlibWindow;
    source.display = display;
    source.window = window;
    WGPUSurfaceDescriptor desc{};
    desc.nextInChain = &source.chain;
    desc.label = sv("");
    Surface surface(wgpuInstanceCreateSurface(instance.get(), &desc));
    if (!surface) return core::Err("the X11 window could not be used as a surface");
    return surface;
}

core::Result<SurfaceCaps> surface_capabilities(WGPUSurface surface, WGPUAdapter adapter) {
    WGPUSurfaceCapabilities caps{};
    if (wgpuSurfaceGetCapabilities(surface, adapter, &caps) != WGPUStatus_Success) {
        return core::Err("the surface has no capabilities for this adapter");
    }
    SurfaceCaps out;
    out.usages = caps.usages;
    out.formats.assign(caps.formats, caps.formats + caps.formatCount);
    out.present_modes.assign(caps.presentModes, caps.presentModes + caps.presentModeCount);
    out.alpha_modes.assign(caps.alphaModes, caps.alphaModes + caps.alphaModeCount);
    wgpuSurfaceCapabilitiesFreeMembers(caps);
    return out;
}

std::optional<SurfaceConfig> choose_surface_format(std::span<const WGPUTextureFormat> formats) {
    if (formats.empty()) return std::nullopt;
    SurfaceConfig config;
    for (WGPUTextureFormat f : formats) {
        if (is_srgb(f)) {
            config.format = config.view_format = f;
            return config;
        }
    }
    for (WGPUTextureFormat f : formats) {
        const WGPUTextureFormat twin = srgb_twin(f);
        if (twin != WGPUTextureFormat_Undefined) {
            config.format = f;
            config.view_format = twin;
            return config;
        }
    }
    config.format = config.view_format = formats.front();
    return config;
}

void configure_surface(Surface& surface, WGPUDevice device, const SurfaceConfig& config) {
    WGPUSurfaceConfiguration c{};
    c.device = device;
    c.format = config.format;
    c.usage = config.usage;
    c.width = std::max<std::uint32_t>(config.width, 1);
    c.height = std::max<std::uint32_t>(config.height, 1);
    if (config.view_format != config.format && config.view_format != WGPUTextureFormat_Undefined) {
        c.viewFormatCount = 1;
        c.viewFormats = &config.view_format;
    }
    c.alphaMode = WGPUCompositeAlphaMode_Auto;
    c.presentMode = WGPUPresentMode_Fifo;
    wgpuSurfaceConfigure(surface.get(), &c);
    if (surface.device_.get() != device) {
        wgpuDeviceAddRef(device);
        surface.device_ = Device(device);
    }
}

AcquireStatus acquire_status(WGPUSurfaceGetCurrentTextureStatus status) {
    switch (status) {
        case WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal:
        case WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal: return AcquireStatus::Draw;
        case WGPUSurfaceGetCurrentTextureStatus_Timeout: return AcquireStatus::NoImage;
        case WGPUSurfaceGetCurrentTextureStatus_Outdated:
        case WGPUSurfaceGetCurrentTextureStatus_Lost: return AcquireStatus::Reconfigure;
        default: return AcquireStatus::Error;
    }
}

SurfaceFrame acquire_frame(WGPUSurface surface) {
    WGPUSurfaceTexture st{};
    wgpuSurfaceGetCurrentTexture(surface, &st);
    SurfaceFrame frame;
    frame.status = acquire_status(st.status);
    SurfaceTexture texture(st.texture);
    if (frame.status == AcquireStatus::Draw && texture) {
        frame.texture = std::move(texture);
    } else if (frame.status == AcquireStatus::Draw) {
        frame.status = AcquireStatus::Error;
    }
    return frame;
}

TextureView create_frame_view(WGPUTexture frame, const SurfaceConfig& config) {
    WGPUTextureViewDescriptor desc{};
    desc.label = sv("");
    desc.format = config.view_format;
    desc.dimension = WGPUTextureViewDimension_2D;
    desc.baseMipLevel = 0;
    desc.mipLevelCount = 1;
    desc.baseArrayLayer = 0;
    desc.arrayLayerCount = 1;
    desc.aspect = WGPUTextureAspect_All;
    return create_view(frame, &desc);
}

void present(WGPUSurface surface) { wgpuSurfacePresent(surface); }

}  // namespace mirt::app::gpu
