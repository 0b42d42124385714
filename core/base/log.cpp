#include "core/base/log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "core/base/env.h"
#include "core/base/utf8.h"

namespace mirt::log {

namespace {

constexpr std::string_view LEVEL_NAMES[] = {"off", "error", "warn", "info", "debug", "trace"};
// Upper-cased and padded to five, as the record line shows them.
constexpr std::string_view LEVEL_LABELS[] = {"OFF  ", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};
constexpr std::string_view LEVEL_COLOURS[] = {"", "\x1b[1;31m", "\x1b[33m", "\x1b[32m", "\x1b[34m",
                                              "\x1b[36m"};
constexpr std::string_view DIM = "\x1b[90m";
constexpr std::string_view RESET = "\x1b[0m";

// ASCII white space only: the filter keeps other characters (a no-break
// space, say) as part of a directive.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Records from several threads never interleave.
std::mutex& stderr_mutex() {
    static std::mutex m;
    return m;
}

void stderr_sink(std::string_view text) {
    std::lock_guard lock(stderr_mutex());
    write_stderr(text);
}

std::int64_t system_clock() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

// [SECTION] Levels and filter -------------------------------------------------

std::optional<Level> parse_level(std::string_view text) {
    const std::string lower = core::utf8::to_ascii_lowercase(text);
    for (std::size_t i = 0; i < std::size(LEVEL_NAMES); ++i) {
        if (lower == LEVEL_NAMES[i]) return static_cast<Level>(i);
    }
    return std::nullopt;
}

Filter Filter::parse(std::string_view spec, std::vector<std::string>* warnings) {
    Filter f;
    auto add = [&f](std::string_view target, Level level) {
        for (Directive& d : f.directives_) {
            if (d.target == target) {  // a later directive replaces an earlier one
                d.level = level;
                return;
            }
        }
        f.directives_.push_back({std::string(target), level});
    };
    auto refuse = [warnings](std::string_view what) {
        if (warnings != nullptr) {
            warnings->push_back("invalid logging spec '" + std::string(what) + "'");
        }
    };

    while (true) {
        const std::size_t comma = spec.find(',');
        const std::string_view item = trim(spec.substr(0, comma));
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                // A bare level applies to every target; a bare target enables all levels.
                if (const auto level = parse_level(item)) {
                    add("", *level);
                } else {
                    add(item, Level::trace);
                }
            } else {
                const std::string_view target = trim(item.substr(0, eq));
                const std::string_view rest = item.substr(eq + 1);
                if (rest.find('=') != std::string_view::npos) {
                    refuse(item);
                } else if (const std::string_view level_text = trim(rest); level_text.empty()) {
                    add(target, Level::trace);
                } else if (const auto level = parse_level(level_text)) {
                    add(target, *level);
                } else {
                    refuse(level_text);
                }
            }
        }
        if (comma == std::string_view::npos) break;
        spec.remove_prefix(comma + 1);
    }

    if (f.directives_.empty()) {
        f.directives_.push_back({"", Level::error});
    }
    std::stable_sort(f.directives_.begin(), f.directives_.end(),
                     [](const Directive& a, const Directive& b) { return a.target.size() < b.target.size(); });
    for (const Directive& d : f.directives_) {
        f.max_level_ = std::max(f.max_level_, d.level);
    }
    return f;
}

bool Filter::enabled(Level level, std::string_view target) const {
    if (level == Level::off) return false;
    // Longest first.
    for (auto it = directives_.rbegin(); it != directives_.rend(); ++it) {
        if (target.starts_with(it->target)) return level <= it->level;
    }
    return false;
}

Style parse_style(std::string_view text) {
    if (text == "always") return Style::always;
    if (text == "never") return Style::never;
    return Style::automatic;
}

// [SECTION] Record text --------------------------------------------------------

std::string format_record(Level level, std::string_view target, std::string_view message,
                          std::int64_t unix_seconds, bool colour) {
    const auto index = static_cast<std::size_t>(level);
    char stamp[32];
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const int n = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);

    std::string out;
    out.reserve(message.size() + target.size() + 48);
    if (colour) out += DIM;
    out += '[';
    if (colour) out += RESET;
    out.append(stamp, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof stamp) - 1)));
    out += ' ';
    if (colour) out += LEVEL_COLOURS[index];
    out += LEVEL_LABELS[index];
    if (colour) out += RESET;
    out += ' ';
    out += target;
    if (colour) out += DIM;
    out += ']';
    if (colour) out += RESET;
    out += ' ';
    for (const char c : message) {
        out += c;
        if (c == '\n') out += "    ";
    }
    out += '\n';
    return out;
}

// [SECTION] Logger -------------------------------------------------------------

Settings read_settings() { return {core::env_var("MIRT_LOG"), core::env_var("MIRT_LOG_STYLE")}; }

Logger::Logger(const Settings& settings, Sink sink, Clock clock)
    : sink_(sink ? std::move(sink) : Sink(stderr_sink)), clock_(clock ? std::move(clock) : Clock(system_clock)) {
    std::vector<std::string> warnings;
    filter_ = Filter::parse(settings.filter ? std::string_view(*settings.filter) : DEFAULT_FILTER, &warnings);
    for (const std::string& reason : warnings) {
        sink_("warning: " + reason + ", ignoring it\n");
    }
    switch (parse_style(settings.style.value_or(""))) {
        case Style::always: colour_ = true; break;
        case Style::never: colour_ = false; break;
        case Style::automatic: colour_ = ::isatty(STDERR_FILENO) == 1; break;
    }
}

void Logger::write(Level level, std::string_view target, std::string_view message) const {
    if (level == Level::off) return;
    sink_(format_record(level, target, message, clock_(), colour_));
}

void write_stderr(std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// [SECTION] Process-wide logger -------------------------------------------------

namespace detail {

std::atomic<Level> g_max_level{Level::off};

namespace {
std::atomic<const Logger*> g_logger{nullptr};
}

bool enabled_slow(Level level, std::string_view target) {
    const Logger* logger = g_logger.load(std::memory_order_acquire);
    return logger != nullptr && logger->enabled(level, target);
}

void append_literal(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) ++i;
    }
}

}  // namespace detail

void init() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Lives to the end of the process: threads may log while it exits.
        const Logger* logger = new Logger(read_settings());
        detail::g_logger.store(logger, std::memory_order_release);
        detail::g_max_level.store(logger->max_level(), std::memory_order_relaxed);
    });
}

void write(Level level, std::string_view target, std::string_view message) {
    if (const Logger* logger = detail::g_logger.load(std::memory_order_acquire)) {
        logger->write(level, target, message);
    }
}

}  // namespace mirt::log
