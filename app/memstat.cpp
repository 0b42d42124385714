// The memory guard: measuring, the report line and "geheugen.log".
#include "app/memstat.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "app/alloc.h"
#include "app/app.h"
#include "app/gpu/counters.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/parse.h"
#include "core/base/text.h"
#include "core/base/utf8.h"

namespace mirt::app::memstat {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::memstat";
constexpr std::string_view APP_TARGET = "mirt_app::app";
constexpr double PAGE_BYTES = 4096.0;
constexpr double MIB = 1'048'576.0;

// The n-th (0-based) field of a text split at Unicode white space.
std::optional<std::string_view> field(std::string_view text, std::size_t n) {
    std::size_t index = 0;
    std::size_t start = std::string_view::npos;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        bool space = true;
        std::size_t len = 1;
        if (pos < text.size()) {
            const core::utf8::Decoded d = core::utf8::decode(text, pos);
            space = core::utf8::is_white_space(d.code_point);
            len = d.length;
        }
        if (space && start != std::string_view::npos) {
            if (index == n) return text.substr(start, pos - start);
            ++index;
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = pos;
        }
        pos += len;
    }
    return std::nullopt;
}

}  // namespace

double resident_from_statm(std::string_view statm) {
    const std::optional<std::string_view> pages = field(statm, 1);
    if (!pages) return 0.0;
    const std::optional<double> n = core::parse::f64(*pages);
    return n ? *n * PAGE_BYTES / MIB : 0.0;
}

double resident_bytes() {
    std::ifstream in("/proc/self/statm", std::ios::binary);
    if (!in) return 0.0;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return resident_from_statm(text);
}

double total_memory_mb() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0.0;
    return static_cast<double>(info.totalram) * static_cast<double>(info.mem_unit) / MIB;
}

double limit_pct_from(const std::optional<std::string>& text) {
    if (!text) return DEFAULT_LIMIT_PCT;
    return core::parse::f64(*text).value_or(DEFAULT_LIMIT_PCT);
}

void append_log(const core::Result<std::filesystem::path>& data_dir, std::string_view line) {
    if (!data_dir) return;
    const std::filesystem::path path = *data_dir / LOG_FILE;
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > LOG_FILE_LIMIT && !ec) {
        std::filesystem::remove(path, ec);
    }
    std::filesystem::create_directories(*data_dir, ec);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "ab"), &std::fclose);
    if (!file) return;
    const std::time_t now = std::time(nullptr);
    const std::string text = std::to_string(now > 0 ? static_cast<std::uint64_t>(now) : 0) + " " +
                             std::string(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), file.get());
    std::fflush(file.get());
    ::fsync(::fileno(file.get()));
}

GuardState::GuardState(Clock::time_point now, double total, double pct)
    : last_check(now - std::chrono::seconds(2)), total_mb(total), limit_pct(pct) {}

std::string report_line(double rss, double total_mb, double heap_mb, double fps,
                        std::string_view mode, std::string_view gpu, bool over) {
    const double used_pct = total_mb > 0.0 ? rss / total_mb * 100.0 : 0.0;
    return "geheugen: " + core::text::fixed(rss, 0) + " MB van " + core::text::fixed(total_mb, 0) + " MB (" +
           core::text::fixed(used_pct, 0) + "%), heap " + core::text::fixed(heap_mb, 0) + " MB, " +
           core::text::fixed(fps, 0) + " fps, scherm " + std::string(mode) + " | gpu " + std::string(gpu) +
           std::string(over ? OVER_SUFFIX : "");
}

std::string gpu_summary(const App& app) {
    if (!app.renderer) return {};
    const gpu::ResourceCounts c = gpu::resource_counts();
    const renderer::RendererState& r = renderer::state_of(*app.renderer);
    const std::uint64_t drawables = r.slots.meshes.size() - r.slots.free_slots.size();
    return "buffers " + std::to_string(c.buffers) + " (" +
           core::text::fixed(static_cast<double>(c.buffer_bytes) / MIB, 0) + " MB), texturen " +
           std::to_string(c.textures) + " (" + core::text::fixed(static_cast<double>(c.texture_bytes) / MIB, 0) +
           " MB), views " + std::to_string(c.views) + ", bindgroups " + std::to_string(c.bind_groups) +
           ", encoders " + std::to_string(c.encoders) + ", drawables " + std::to_string(drawables);
}

bool memory_guard(App& app, std::string_view mode) {
    static std::mutex guard_mutex;
    static std::optional<GuardState> guard;

    const Clock::time_point now = Clock::now();
    std::optional<GuardTick> tick;
    double total_mb = 0.0;
    {
        const std::lock_guard<std::mutex> lock(guard_mutex);
        if (!guard) {
            // Created with its first frame counted by the step below.
            guard.emplace(now, total_memory_mb(), limit_pct_from(core::env_var("MIRT_MEM_GUARD_PCT")));
        }
        tick = guard_step(*guard, now, resident_bytes);
        total_mb = guard->total_mb;
        if (tick && tick->report) {
            const double heap_mb = static_cast<double>(LIVE_BYTES.load()) / MIB;
            const std::string line =
                report_line(tick->rss, total_mb, heap_mb, tick->fps, mode, gpu_summary(app), tick->over);
            if (tick->over) {
                MIRT_ERROR(LOG_TARGET, line);
            } else {
                MIRT_INFO(LOG_TARGET, line);
            }
            append_log(app.data_dir, line);
        }
    }
    if (!tick || !tick->over) return false;
    MIRT_ERROR(APP_TARGET, "geheugen loopt weg ({} van {} MB) — Mirt Dizi stopt om de Mac niet vast te laten lopen",
               core::text::fixed(tick->rss, 0), core::text::fixed(total_mb, 0));
    app.exit_requested = true;
    return true;
}

}  // namespace mirt::app::memstat
