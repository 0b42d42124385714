#pragma once
// Frame performance records: the per-frame CPU profile of a play frame
// (MIRT_CPU_PROFILE), the rolling history of frame timings, and the
// counters the performance overlay reads.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirt::app::renderer {
class Renderer;
struct RendererStatus;
}  // namespace mirt::app::renderer

namespace mirt::app::perf {

using Clock = std::chrono::steady_clock;

// The timed sections of a play frame in the order the frame closes them;
// the finish step adds the last.
inline constexpr std::array<std::string_view, 11> PLAY_SECTIONS = {
    "input",   "movement_collision", "interactions",        "war",            "story_audio", "vegetation",
    "ambient", "colony_clones",      "roda_wildlife_farms", "weather_camera", "hud"};

// One play frame's breakdown of where the main thread spends its time.
// Section names are static text.
struct FrameProfiler {
    // Absent while profiling is off.
    std::optional<std::vector<std::pair<std::string_view, double>>> sections;  // name, ms
    Clock::time_point last_mark;

    // On when MIRT_CPU_PROFILE is present with any value, even an empty one.
    static FrameProfiler start();
    static FrameProfiler start_at(bool on, Clock::time_point now);

    // Closes the section that ends here under `name`: the milliseconds since
    // the previous mark (0 when the clock went back). Nothing while off.
    void mark(std::string_view name);
    void mark_at(std::string_view name, Clock::time_point now);

    // Closes the section "hud" and, at info level, logs "CPU frame {n}:
    // [(\"input\", 0.41), ...]" under "mirt_app::app::perf".
    void finish(std::uint64_t frame);

    // The logged line: "CPU frame {frame}: " and the sections in debug form.
    std::string line(std::uint64_t frame) const;
};

// The last 60 frames' timings, ms each.
inline constexpr std::size_t HISTORY_LENGTH = 60;

struct FrameHistory {
    std::deque<double> frame_ms;   // interval between frames
    std::deque<double> cpu_ms;     // CPU time up to the renderer's frame call
    std::deque<double> render_ms;  // duration of that call

    void push(double frame, double cpu, double render);
};

// The counters the frame and the scenes fill for the performance overlay.
struct PerfCounters {
    FrameHistory history;
    std::array<std::optional<std::string>, 8> extra;  // per-feature lines, extra 1 to 8
    std::uint64_t drawables_visible = 0, drawables_total = 0;
    std::uint64_t roda_full = 0, roda_lod1 = 0, roda_far = 0, roda_culled = 0;
    std::uint64_t crowd_full = 0, crowd_mid = 0, crowd_impostor = 0, crowd_gone = 0;
    std::uint64_t triangles = 0;
    std::uint64_t batches = 0;
    float render_scale = 1.0f;
    bool shown = false;
};

// The sum over the count; 0 for an empty list.
double mean(const std::deque<double>& values);
// The largest value, never below 0, NaN skipped; 0 for an empty list.
double worst(const std::deque<double>& values);

// The overlay's lines in drawing order, before the renderer's GPU timing
// line: frame, sim+scene, drawables, geometry, roda, crowd, the extras and
// the quality line. `quality` is 0 low, 1 medium, 2 high.
std::vector<std::string> overlay_lines(const PerfCounters& perf, std::uint8_t quality,
                                       double tall_grass_distance);

// The renderer's status line: "terrain new (high, 1024px) · forward pass
// 3.46 ms gpu", with "fallback" without material textures, the shadow time
// when shadows are on and measured, or "gpu timing unavailable".
std::string status_line(const renderer::RendererStatus& status);
std::string perf_status_line(const renderer::Renderer& renderer);

}  // namespace mirt::app::perf
