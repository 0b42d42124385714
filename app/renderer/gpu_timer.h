#pragma once
// GPU pass timers: two timestamps around a stretch of the frame, resolved
// and copied into a read-back buffer, read one or more frames later when
// its mapping has completed, and kept as a rolling mean of 60 values.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "app/gpu/gpu.h"

namespace mirt::app::renderer {

inline constexpr std::size_t GPU_TIMER_SAMPLES = 60;

// The read-back state shared with the mapping callback.
enum GpuTimerState : std::uint8_t {
    TIMER_IDLE = 0,
    TIMER_COPIED = 1,   // the read buffer holds fresh stamps
    TIMER_MAPPING = 2,  // a read mapping was requested
    TIMER_MAPPED = 3,   // ready to read
};

// The measured milliseconds of a stretch, without the GPU side.
struct TimerSamples {
    std::deque<float> samples;  // ms, oldest first
    std::optional<float> average;
    std::uint32_t count = 0;  // accepted since the last report

    // Takes (t1 − t0) × period ns when t1 > t0 and the result lies in
    // 0 ≤ ms < 1000; anything else is dropped.
    void accept(std::uint64_t t0, std::uint64_t t1, double period_ns);
};

struct GpuTimer {
    TimerSamples measured;
    gpu::QuerySet query_set;  // "gpu-tijd": 0 start, 1 end
    gpu::Buffer resolve_buffer;  // "gpu-tijd-resolve"
    gpu::Buffer read_buffer;     // "gpu-tijd-lezen"
    std::shared_ptr<std::atomic<std::uint8_t>> state;
    double period_ns = 1.0;  // the graphics layer's timestamps count nanoseconds

    // No timer when the device lacks timestamp queries.
    static std::unique_ptr<GpuTimer> create(WGPUDevice device);

    // The pass's timestamp writes: the start (index 0), the end (index 1) or both.
    WGPUPassTimestampWrites writes(bool start, bool end) const;

    // Takes a completed read-back, records the resolve of both stamps and,
    // with no read-back in flight, the copy into the read buffer.
    void resolve(WGPUCommandEncoder encoder);
    // After the frame's submission: requests the mapping of fresh stamps.
    void after_submit();
};

}  // namespace mirt::app::renderer
