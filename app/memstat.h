#pragma once
// The memory guard: the process's resident size once a second, a report
// line every five seconds (at once over the limit) in the log and in
// "geheugen.log", and the exit request when resident memory passes a share
// of the machine's memory.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::memstat {

inline constexpr std::string_view LOG_FILE = "geheugen.log";
inline constexpr std::uint64_t LOG_FILE_LIMIT = 1'048'576;  // bytes; a larger log starts afresh
inline constexpr double DEFAULT_LIMIT_PCT = 60.0;
inline constexpr double CHECK_PERIOD = 1.0;   // s between measurements
inline constexpr double REPORT_PERIOD = 5.0;  // s between report lines
inline constexpr std::string_view OVER_SUFFIX = " — BOVEN DE GRENS, spel stopt";

// The resident size in MiB from the text of "/proc/self/statm": the second
// white-space separated field in pages of 4096 bytes; 0 when it is missing
// or does not parse.
double resident_from_statm(std::string_view statm);
// The process's resident memory in MiB; 0 where "/proc/self/statm" cannot be
// read.
double resident_bytes();
// The machine's total memory in MiB; 0 where the platform gives no figure.
double total_memory_mb();
// The guard's percentage from the raw MIRT_MEM_GUARD_PCT: any number that
// parses, else 60.
double limit_pct_from(const std::optional<std::string>& text);

// Appends "{seconds since 1970} {line}\n" to "geheugen.log" in the data
// folder, first deleting a log larger than 1 MiB. Does nothing without a
// data folder; file errors are ignored.
void append_log(const core::Result<std::filesystem::path>& data_dir, std::string_view line);

using Clock = std::chrono::steady_clock;

// The guard's record, process-wide in the running game.
struct GuardState {
    Clock::time_point last_check;
    std::optional<Clock::time_point> last_report;
    std::uint64_t frames = 0;
    std::uint64_t frames_at_report = 0;
    double total_mb = 0.0;
    double limit_pct = DEFAULT_LIMIT_PCT;

    // Measures on the first step.
    GuardState(Clock::time_point now, double total_mb, double limit_pct);
};

// What a due measurement found.
struct GuardTick {
    double rss = 0.0;  // MiB
    bool over = false;
    bool report = false;
    double fps = 0.0;  // frames per second since the last report; 0 for the first
};

// One frame of the guard over its record: counts the frame, and when a
// second has passed since the last measurement takes `rss` (MiB) and says
// whether a report is due and whether the limit is passed. Nothing between
// measurements.
template <class Measure>
std::optional<GuardTick> guard_step(GuardState& s, Clock::time_point now, Measure&& rss_mb);

// The report line: "geheugen: {rss} MB van {total} MB ({pct}%), heap {heap}
// MB, {fps} fps, scherm {mode} | gpu {gpu}" with the over suffix when over.
std::string report_line(double rss, double total_mb, double heap_mb, double fps,
                        std::string_view mode, std::string_view gpu, bool over);

// The renderer's resource figures for the report; empty without a renderer.
std::string gpu_summary(const App& app);

// The frame's guard step under the process-wide record (made on first use
// from the machine's memory and MIRT_MEM_GUARD_PCT). Whether the frame must
// end: then the exit request is set.
bool memory_guard(App& app, std::string_view mode);

// --- Template body ------------------------------------------------------------

template <class Measure>
std::optional<GuardTick> guard_step(GuardState& s, Clock::time_point now, Measure&& rss_mb) {
    s.frames += 1;
    if (std::chrono::duration<double>(now - s.last_check).count() < CHECK_PERIOD) return std::nullopt;
    s.last_check = now;
    GuardTick t;
    t.rss = rss_mb();
    const double limit = s.total_mb * s.limit_pct / 100.0;
    t.over = t.rss > 0.0 && limit > 0.0 && t.rss > limit;
    const bool due = t.over || !s.last_report ||
                     std::chrono::duration<double>(now - *s.last_report).count() >= REPORT_PERIOD;
    if (!due) return t;
    t.report = true;
    if (s.last_report) {
        const double seconds = std::chrono::duration<double>(now - *s.last_report).count();
        t.fps = static_cast<double>(s.frames - s.frames_at_report) / seconds;
    }
    s.last_report = now;
    s.frames_at_report = s.frames;
    return t;
}

}  // namespace mirt::app::memstat
