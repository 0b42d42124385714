#pragma once
// The GPU layer: owning handles over the library's objects, blocking adapter
// and device requests, waits, the device's error and logging callbacks, and
// the window surface. Included by GPU-layer and renderer sources only (it
// brings in the library's declarations).
//
// [SECTION] Handles
// [SECTION] Instance and waits
// [SECTION] Adapter and device
// [SECTION] Resources
// [SECTION] Commands and read-back
// [SECTION] Surface

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/gpu/counters.h"
#include "app/gpu/webgpu.h"
#include "core/base/result.h"

namespace mirt::app::gpu {

// Text for the library; the view must outlive the call it is passed to.
inline WGPUStringView sv(std::string_view s) { return WGPUStringView{s.data(), s.size()}; }
// Text from the library ({null, WGPU_STRLEN} and null-terminated forms included).
std::string to_string(WGPUStringView s);

// ============================================================================
// [SECTION] Handles
// ============================================================================

// Owns one reference to a library object and releases it on destruction.
// Move-only. Counted kinds (buffers, textures, views, bind groups, encoders)
// add themselves to the process-wide counters while they hold an object.
template <class T, void (*ReleaseFn)(T), void (*AddRefFn)(T), int Kind = -1>
class Handle {
public:
    Handle() = default;
    // Takes over one reference. `bytes` is the resource's size for the
    // counters (buffers and textures).
    explicit Handle(T raw, std::uint64_t bytes = 0) : raw_(raw), bytes_(bytes) {
        if constexpr (Kind >= 0) {
            if (raw_) count_created(static_cast<ResourceKind>(Kind), bytes_);
        }
    }
    ~Handle() { reset(); }

    Handle(Handle&& o) noexcept
        : raw_(std::exchange(o.raw_, nullptr)), bytes_(std::exchange(o.bytes_, 0)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            raw_ = std::exchange(o.raw_, nullptr);
            bytes_ = std::exchange(o.bytes_, 0);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    T get() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    std::uint64_t bytes() const { return bytes_; }

    // A second owning handle on the same object (uncounted kinds only: a
    // shared buffer is still one buffer).
    Handle share() const
        requires(Kind < 0)
    {
        if (raw_) AddRefFn(raw_);
        return Handle(raw_);
    }

    void reset() {
        if (raw_) {
            if constexpr (Kind >= 0) count_released(static_cast<ResourceKind>(Kind), bytes_);
            ReleaseFn(std::exchange(raw_, nullptr));
        }
        bytes_ = 0;
    }

private:
    T raw_ = nullptr;
    std::uint64_t bytes_ = 0;
};

constexpr int kind(ResourceKind k) { return static_cast<int>(k); }

using Adapter = Handle<WGPUAdapter, wgpuAdapterRelease, wgpuAdapterAddRef>;
using Device = Handle<WGPUDevice, wgpuDeviceRelease, wgpuDeviceAddRef>;
using Queue = Handle<WGPUQueue, wgpuQueueRelease, wgpuQueueAddRef>;
using Sampler = Handle<WGPUSampler, wgpuSamplerRelease, wgpuSamplerAddRef>;
using ShaderModule = Handle<WGPUShaderModule, wgpuShaderModuleRelease, wgpuShaderModuleAddRef>;
using BindGroupLayout =
    Handle<WGPUBindGroupLayout, wgpuBindGroupLayoutRelease, wgpuBindGroupLayoutAddRef>;
using PipelineLayout =
    Handle<WGPUPipelineLayout, wgpuPipelineLayoutRelease, wgpuPipelineLayoutAddRef>;
using RenderPipeline =
    Handle<WGPURenderPipeline, wgpuRenderPipelineRelease, wgpuRenderPipelineAddRef>;
using ComputePipeline =
    Handle<WGPUComputePipeline, wgpuComputePipelineRelease, wgpuComputePipelineAddRef>;
using QuerySet = Handle<WGPUQuerySet, wgpuQuerySetRelease, wgpuQuerySetAddRef>;
using CommandBuffer = Handle<WGPUCommandBuffer, wgpuCommandBufferRelease, wgpuCommandBufferAddRef>;
using RenderPass =
    Handle<WGPURenderPassEncoder, wgpuRenderPassEncoderRelease, wgpuRenderPassEncoderAddRef>;
using ComputePass =
    Handle<WGPUComputePassEncoder, wgpuComputePassEncoderRelease, wgpuComputePassEncoderAddRef>;
// A surface's frame texture: released, but not counted (the surface owns its memory).
using SurfaceTexture = Handle<WGPUTexture, wgpuTextureRelease, wgpuTextureAddRef>;

// Buffers and bind groups are classes rather than aliases so that headers
// which only name them (the renderer's interface) can forward-declare them.
class Buffer
    : public Handle<WGPUBuffer, wgpuBufferRelease, wgpuBufferAddRef, kind(ResourceKind::Buffer)> {
public:
    using Handle::Handle;
};
using Texture =
    Handle<WGPUTexture, wgpuTextureRelease, wgpuTextureAddRef, kind(ResourceKind::Texture)>;
using TextureView = Handle<WGPUTextureView, wgpuTextureViewRelease, wgpuTextureViewAddRef,
                           kind(ResourceKind::View)>;
class BindGroup : public Handle<WGPUBindGroup, wgpuBindGroupRelease, wgpuBindGroupAddRef,
                                kind(ResourceKind::BindGroup)> {
public:
    using Handle::Handle;
};
using CommandEncoder = Handle<WGPUCommandEncoder, wgpuCommandEncoderRelease,
                              wgpuCommandEncoderAddRef, kind(ResourceKind::Encoder)>;

// ============================================================================
// [SECTION] Instance and waits
// ============================================================================

enum class TimedWait {
    IfAvailable,  // timed waits when the library offers them
    Off,          // always the polling wait
};

class Instance {
public:
    static Instance create(TimedWait timed_wait = TimedWait::IfAvailable);

    WGPUInstance get() const { return handle_.get(); }
    bool timed_wait_any() const { return timed_wait_any_; }

    // The frame's "poll without waiting": fires the callbacks of finished work.
    void process_events() const;

    // Waits without a time limit until `future` completes (its callback has
    // run when this returns). Uses a timed wait when enabled, else loops
    // over ProcessEvents and DeviceTick (`device` may be null). A failed
    // wait stops the program.
    void wait(WGPUFuture future, WGPUDevice device = nullptr) const;

private:
    Handle<WGPUInstance, wgpuInstanceRelease, wgpuInstanceAddRef> handle_;
    bool timed_wait_any_ = false;
};

// ============================================================================
// [SECTION] Adapter and device
// ============================================================================

// The Vulkan adapter, waiting for the answer. The error is the library's
// text (the caller adds "no GPU adapter found: ").
core::Result<Adapter> request_adapter(const Instance& instance,
                                      WGPUSurface compatible_surface = nullptr);

struct AdapterDescription {
    std::string vendor;
    std::string architecture;
    std::string device;
    std::string description;
    WGPUBackendType backend = WGPUBackendType_Undefined;
    WGPUAdapterType type = WGPUAdapterType_Unknown;
    std::uint32_t vendor_id = 0;
    std::uint32_t device_id = 0;
};
AdapterDescription describe_adapter(WGPUAdapter adapter);
const char* backend_name(WGPUBackendType backend);
const char* adapter_type_name(WGPUAdapterType type);

struct DeviceOptions {
    std::string label;
    // Requested only when the adapter offers them.
    bool timestamp_queries = false;
    // Null: the standard's default limits.
    const WGPULimits* limits = nullptr;
};

// The device, waiting for the answer. The device stops the program on any
// uncaptured error and on a loss other than its own destruction; its log
// messages go to the targets "dawn" and "tint".
core::Result<Device> request_device(const Instance& instance, WGPUAdapter adapter,
                                    const DeviceOptions& options);

Queue device_queue(WGPUDevice device);

// Log target of one library log message: shader compiler reports go to
// "tint", everything else to "dawn".
std::string_view log_target_for(std::string_view message);

// ============================================================================
// [SECTION] Resources
// ============================================================================

Buffer create_buffer(WGPUDevice device, const WGPUBufferDescriptor& desc);
Buffer create_buffer(WGPUDevice device, std::string_view label, std::uint64_t size,
                     WGPUBufferUsage usage, bool mapped_at_creation = false);

Texture create_texture(WGPUDevice device, const WGPUTextureDescriptor& desc);
// Bytes a texture takes: every mip level, layer and sample (blocks for
// compressed formats).
std::uint64_t texture_bytes(const WGPUTextureDescriptor& desc);
// Bytes of one texel (or of one block for compressed formats); 0 for a
// format this layer does not size.
std::uint32_t format_block_bytes(WGPUTextureFormat format);
bool is_srgb(WGPUTextureFormat format);
// The sRGB twin of a unorm colour format; Undefined when there is none.
WGPUTextureFormat srgb_twin(WGPUTextureFormat format);

// Default view when `desc` is null.
TextureView create_view(WGPUTexture texture, const WGPUTextureViewDescriptor* desc = nullptr);
BindGroup create_bind_group(WGPUDevice device, const WGPUBindGroupDescriptor& desc);
BindGroup create_bind_group(WGPUDevice device, std::string_view label, WGPUBindGroupLayout layout,
                            std::span<const WGPUBindGroupEntry> entries);
// Bind group entries: a whole buffer, a texture view, a sampler.
WGPUBindGroupEntry buffer_entry(std::uint32_t binding, WGPUBuffer buffer);
WGPUBindGroupEntry view_entry(std::uint32_t binding, WGPUTextureView view);
WGPUBindGroupEntry sampler_entry(std::uint32_t binding, WGPUSampler sampler);
Sampler create_sampler(WGPUDevice device, const WGPUSamplerDescriptor& desc);
BindGroupLayout create_bind_group_layout(WGPUDevice device,
                                         const WGPUBindGroupLayoutDescriptor& desc);
PipelineLayout create_pipeline_layout(WGPUDevice device, std::string_view label,
                                      std::span<const WGPUBindGroupLayout> layouts);
QuerySet create_query_set(WGPUDevice device, const WGPUQuerySetDescriptor& desc);

// A WGSL module. A module the compiler rejects stops the program through
// the uncaptured-error callback, with the compiler's text.
ShaderModule create_wgsl_module(WGPUDevice device, std::string_view label, std::string_view code);

RenderPipeline create_render_pipeline(WGPUDevice device, const WGPURenderPipelineDescriptor& desc);
ComputePipeline create_compute_pipeline(WGPUDevice device,
                                        const WGPUComputePipelineDescriptor& desc);

// Starts every pipeline at once (the library compiles them in parallel) and
// waits for all; results in the order of `descs`. A pipeline the library
// rejects stops the program with its label and the library's text.
std::vector<RenderPipeline> create_render_pipelines(const Instance& instance, WGPUDevice device,
                                                    std::span<const WGPURenderPipelineDescriptor> descs);

// ============================================================================
// [SECTION] Commands and read-back
// ============================================================================

CommandEncoder create_encoder(WGPUDevice device, std::string_view label);
CommandBuffer finish(WGPUCommandEncoder encoder);
void submit(WGPUQueue queue, CommandBuffer buffer);
// Records nothing, submits the empty command buffer (frames that draw nothing).
void submit_empty(WGPUDevice device, WGPUQueue queue, std::string_view label);

// A colour attachment that stores what the pass draws: cleared to `clear`
// first, or drawn over what the target holds when there is no clear colour.
WGPURenderPassColorAttachment color_attachment(WGPUTextureView view,
                                               std::optional<WGPUColor> clear);
// Records a pass that only clears `view` to `clear` and stores it.
void clear_pass(WGPUCommandEncoder encoder, std::string_view label, WGPUTextureView view,
                WGPUColor clear);

// Rows of a texture-to-buffer copy are padded to this many bytes.
inline constexpr std::uint32_t COPY_ROW_ALIGNMENT = 256;
constexpr std::uint32_t padded_row_bytes(std::uint32_t row_bytes) {
    return (row_bytes + COPY_ROW_ALIGNMENT - 1) / COPY_ROW_ALIGNMENT * COPY_ROW_ALIGNMENT;
}

// Maps `size` bytes of a MapRead buffer from `offset`, waiting without a
// time limit, copies them out and unmaps. The error is the library's text.
core::Result<std::vector<std::uint8_t>> read_buffer(const Instance& instance, WGPUDevice device,
                                                    WGPUBuffer buffer, std::uint64_t offset,
                                                    std::uint64_t size);

// Copies mip 0 of a 2D texture with 4-byte texels (RGBA8 and the like) into
// tightly packed rows, waiting for the GPU. The texture needs CopySrc usage.
core::Result<std::vector<std::uint8_t>> read_texture_rgba8(const Instance& instance,
                                                           WGPUDevice device, WGPUQueue queue,
                                                           WGPUTexture texture,
                                                           std::uint32_t width,
                                                           std::uint32_t height);

// ============================================================================
// [SECTION] Surface
// ============================================================================

struct SurfaceConfig;

// A window surface. Once configured it keeps a reference to the device, so
// the surface is always released before its device: the library crashes
// when a surface that was configured outlives the device.
class Surface {
public:
    Surface() = default;
    explicit Surface(WGPUSurface raw) : handle_(raw) {}

    WGPUSurface get() const { return handle_.get(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }
    void reset() {
        handle_.reset();
        device_.reset();
    }

private:
    friend void configure_surface(Surface& surface, WGPUDevice device,
                                  const SurfaceConfig& config);
    Device device_;  // declared first, so released after the surface
    Handle<WGPUSurface, wgpuSurfaceRelease, wgpuSurfaceAddRef> handle_;
};

// A surface on an Xlib window (display is the Xlib Display*).
core::Result<Surface> create_x11_surface(const Instance& instance, void* display,
                                         std::uint64_t window);

struct SurfaceCaps {
    WGPUTextureUsage usages = WGPUTextureUsage_None;
    std::vector<WGPUTextureFormat> formats;  // in the library's order of preference
    std::vector<WGPUPresentMode> present_modes;
    std::vector<WGPUCompositeAlphaMode> alpha_modes;
};
core::Result<SurfaceCaps> surface_capabilities(WGPUSurface surface, WGPUAdapter adapter);

// How the surface is configured and rendered to. `view_format` is the format
// every frame view uses; it differs from `format` only when no sRGB format is
// offered and the unorm format is viewed through its sRGB twin.
struct SurfaceConfig {
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    WGPUTextureFormat view_format = WGPUTextureFormat_Undefined;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    WGPUTextureUsage usage = WGPUTextureUsage_RenderAttachment;
};

// The first sRGB format; else the first unorm format with an sRGB twin (viewed
// through the twin); else the first format as it is. Nothing for an empty list.
std::optional<SurfaceConfig> choose_surface_format(std::span<const WGPUTextureFormat> formats);

// Configures by hand: FIFO presentation, automatic alpha, the twin as the one
// view format when it differs. Sizes below 1 become 1. Also used to
// reconfigure after a resize or a lost surface.
void configure_surface(Surface& surface, WGPUDevice device, const SurfaceConfig& config);

enum class AcquireStatus {
    Draw,         // optimal or suboptimal image: draw and present it
    NoImage,      // time-out: submit the "geen-beeld" encoder and skip the frame
    Reconfigure,  // outdated or lost: configure again at the window's size
    Error,        // "frame: validatiefout op het oppervlak"
};

struct SurfaceFrame {
    AcquireStatus status = AcquireStatus::Error;
    SurfaceTexture texture;  // set for Draw only
};
SurfaceFrame acquire_frame(WGPUSurface surface);
AcquireStatus acquire_status(WGPUSurfaceGetCurrentTextureStatus status);

// The view to render a frame through (in the configuration's view format).
TextureView create_frame_view(WGPUTexture frame, const SurfaceConfig& config);

void present(WGPUSurface surface);

}  // namespace mirt::app::gpu
