// Frame performance records: the CPU profile, the frame history and the
// overlay's lines.
#include "app/perf.h"

#include <algorithm>
#include <cmath>

#include "app/renderer/renderer.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/text.h"

namespace mirt::app::perf {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::perf";
constexpr std::array<std::string_view, 3> QUALITY_WORDS = {"Low", "Medium", "High"};

}  // namespace

FrameProfiler FrameProfiler::start() {
    return start_at(core::env_present("MIRT_CPU_PROFILE"), Clock::now());
}

FrameProfiler FrameProfiler::start_at(bool on, Clock::time_point now) {
    FrameProfiler p;
    if (on) p.sections.emplace();
    p.last_mark = now;
    return p;
}

void FrameProfiler::mark(std::string_view name) {
    if (!sections) return;
    mark_at(name, Clock::now());
}

void FrameProfiler::mark_at(std::string_view name, Clock::time_point now) {
    if (!sections) return;
    const double seconds = std::max(std::chrono::duration<double>(now - last_mark).count(), 0.0);
    sections->emplace_back(name, seconds * 1000.0);
    last_mark = now;
}

std::string FrameProfiler::line(std::uint64_t frame) const {
    std::string out = "CPU frame " + std::to_string(frame) + ": [";
    if (sections) {
        for (std::size_t i = 0; i < sections->size(); ++i) {
            if (i > 0) out += ", ";
            out += "(" + core::text::debug((*sections)[i].first) + ", " +
                   core::text::debug((*sections)[i].second) + ")";
        }
    }
    return out + "]";
}

void FrameProfiler::finish(std::uint64_t frame) {
    mark("hud");
    if (!sections) return;
    MIRT_INFO(LOG_TARGET, line(frame));
}

void FrameHistory::push(double frame, double cpu, double render) {
    for (auto [series, value] : {std::pair{&frame_ms, frame}, {&cpu_ms, cpu}, {&render_ms, render}}) {
        series->push_back(value);
        if (series->size() > HISTORY_LENGTH) series->pop_front();
    }
}

double mean(const std::deque<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double worst(const std::deque<double>& values) {
    double w = 0.0;
    for (double v : values) {
        if (!std::isnan(v)) w = std::max(w, v);
    }
    return w;
}

std::vector<std::string> overlay_lines(const PerfCounters& p, std::uint8_t quality,
                                       double tall_grass_distance) {
    using core::text::fixed;
    const double frame = mean(p.history.frame_ms);
    const double fps = frame > 0.0 ? 1000.0 / frame : 0.0;
    std::vector<std::string> lines = {
        "frame " + fixed(frame, 1) + " ms  (" + fixed(fps, 0) + " fps)  worst " + fixed(worst(p.history.frame_ms), 0) +
            " ms",
        "sim+scene " + fixed(mean(p.history.cpu_ms), 1) + " ms · render " + fixed(mean(p.history.render_ms), 1) +
            " ms (cpu side)",
        "drawables " + std::to_string(p.drawables_visible) + " visible / " + std::to_string(p.drawables_total) +
            " total",
        "geometry: " + fixed(static_cast<double>(p.triangles) / 1'000'000.0, 2) + " million triangles · " +
            std::to_string(p.batches) + " batches",
        "roda: " + std::to_string(p.roda_full) + " full · " + std::to_string(p.roda_lod1) + " LOD1 · " +
            std::to_string(p.roda_far) + " far · " + std::to_string(p.roda_culled) + " culled/shadow",
        "crowd: " + std::to_string(p.crowd_full) + " full · " + std::to_string(p.crowd_mid) + " mid · " +
            std::to_string(p.crowd_impostor) + " impostor · " + std::to_string(p.crowd_gone) + " gone",
        "quality " + std::string(QUALITY_WORDS[std::min<std::size_t>(quality, 2)]) + " · tall grass to " +
            fixed(tall_grass_distance, 0) + " m · resolution " + fixed(static_cast<double>(p.render_scale) * 100.0, 0) +
            "%",
    };
    const auto insert_at = [&lines](std::size_t pos, const std::string& text) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(pos, lines.size())), text);
    };
    if (p.extra[0]) insert_at(6, *p.extra[0]);
    if (p.extra[1]) {
        std::size_t pos = 7;
        insert_at(pos, *p.extra[1]);
        for (std::size_t i = 2; i < 6; ++i) {
            if (!p.extra[i]) continue;
            pos += 1;
            insert_at(pos, *p.extra[i]);
        }
    }
    for (std::size_t i = 6; i < 8; ++i) {
        if (p.extra[i]) lines.push_back(*p.extra[i]);
    }
    return lines;
}

std::string status_line(const renderer::RendererStatus& st) {
    using core::text::fixed;
    static constexpr std::array<std::string_view, 3> MODES = {"new", "old", "flat"};
    static constexpr std::array<std::string_view, 3> LEVELS = {"low", "medium", "high"};
    const std::string_view mode = st.terrain_mode < MODES.size() ? MODES[st.terrain_mode] : "old";
    const std::string size = st.material_size > 0 ? std::to_string(st.material_size) + "px" : "fallback";
    std::string timing = "gpu timing unavailable";
    if (st.forward_ms) {
        timing = "forward pass " + fixed(*st.forward_ms, 2);
        if (st.shadow_ms && st.shadows) timing += " ms \xc2\xb7 shadows " + fixed(*st.shadow_ms, 2);
        timing += " ms gpu";
    }
    return "terrain " + std::string(mode) + " (" + std::string(LEVELS[std::min<std::size_t>(st.quality, 2)]) + ", " + size + ") \xc2\xb7 " + timing;
}

std::string perf_status_line(const renderer::Renderer& renderer) { return status_line(renderer.status()); }

}  // namespace mirt::app::perf
