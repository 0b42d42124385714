// GPU pass timers: timestamps, resolve, read-back and the rolling mean.
#include "app/renderer/gpu_timer.h"

#include <cstring>

namespace mirt::app::renderer {

namespace {

constexpr std::uint64_t STAMP_BYTES = 16;

using SharedState = std::shared_ptr<std::atomic<std::uint8_t>>;

// The callback owns its own reference to the state, so a timer dropped
// before the mapping completes leaves nothing dangling.
void on_mapped(WGPUMapAsyncStatus status, WGPUStringView, void* userdata, void*) {
    std::unique_ptr<SharedState> state(static_cast<SharedState*>(userdata));
    (*state)->store(status == WGPUMapAsyncStatus_Success ? TIMER_MAPPED : TIMER_IDLE);
}

}  // namespace

void TimerSamples::accept(std::uint64_t t0, std::uint64_t t1, double period_ns) {
    if (t1 <= t0) return;
    const double ms = period_ns * static_cast<double>(t1 - t0) / 1'000'000.0;
    if (!(ms >= 0.0 && ms < 1000.0)) return;
    samples.push_back(static_cast<float>(ms));
    if (samples.size() > GPU_TIMER_SAMPLES) samples.pop_front();
    double sum = 0.0;
    for (const float s : samples) sum += s;
    average = static_cast<float>(sum / static_cast<double>(samples.size()));
    ++count;
}

std::unique_ptr<GpuTimer> GpuTimer::create(WGPUDevice device) {
    if (wgpuDeviceHasFeature(device, WGPUFeatureName_TimestampQuery) == 0) return nullptr;
    auto t = std::make_unique<GpuTimer>();
    WGPUQuerySetDescriptor desc{};
    desc.label = gpu::sv("gpu-tijd");
    desc.type = WGPUQueryType_Timestamp;
    desc.count = 2;
    t->query_set = gpu::create_query_set(device, desc);
    t->resolve_buffer = gpu::create_buffer(device, "gpu-tijd-resolve", STAMP_BYTES,
                                           WGPUBufferUsage_QueryResolve | WGPUBufferUsage_CopySrc);
    t->read_buffer = gpu::create_buffer(device, "gpu-tijd-lezen", STAMP_BYTES,
                                        WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    t->state = std::make_shared<std::atomic<std::uint8_t>>(TIMER_IDLE);
    return t;
}

WGPUPassTimestampWrites GpuTimer::writes(bool start, bool end) const {
    WGPUPassTimestampWrites w{};
    w.querySet = query_set.get();
    w.beginningOfPassWriteIndex = start ? 0 : WGPU_QUERY_SET_INDEX_UNDEFINED;
    w.endOfPassWriteIndex = end ? 1 : WGPU_QUERY_SET_INDEX_UNDEFINED;
    return w;
}

void GpuTimer::resolve(WGPUCommandEncoder encoder) {
    if (state->load() == TIMER_MAPPED) {
        const auto* data =
            static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(read_buffer.get(), 0, STAMP_BYTES));
        if (data != nullptr) {
            std::uint64_t stamps[2];
            std::memcpy(stamps, data, sizeof(stamps));
            measured.accept(stamps[0], stamps[1], period_ns);
        }
        wgpuBufferUnmap(read_buffer.get());
        state->store(TIMER_IDLE);
    }
    wgpuCommandEncoderResolveQuerySet(encoder, query_set.get(), 0, 2, resolve_buffer.get(), 0);
    if (state->load() == TIMER_IDLE) {
        wgpuCommandEncoderCopyBufferToBuffer(encoder, resolve_buffer.get(), 0, read_buffer.get(), 0, STAMP_BYTES);
        state->store(TIMER_COPIED);
    }
}

void GpuTimer::after_submit() {
    if (state->load() != TIMER_COPIED) return;
    if (wgpuBufferGetMapState(read_buffer.get()) != WGPUBufferMapState_Unmapped) {
        state->store(TIMER_IDLE);
        return;
    }
    state->store(TIMER_MAPPING);
    wgpuBufferMapAsync(read_buffer.get(), WGPUMapMode_Read, 0, STAMP_BYTES,
                       WGPUBufferMapCallbackInfo{nullptr, WGPUCallbackMode_AllowProcessEvents, on_mapped,
                                                 new SharedState(state), nullptr});
}

}  // namespace mirt::app::renderer
