#pragma once
// The process-wide logger: filter and style from MIRT_LOG / MIRT_LOG_STYLE,
// one line per record on standard error.
//
// Each source declares its target once:
//     namespace { constexpr std::string_view LOG_TARGET = "mirt_app::renderer"; }
// and logs with the macros below, which evaluate their arguments only when the
// level is enabled for that target:
//     MIRT_INFO(LOG_TARGET, "adapter: {}", name);
//     MIRT_INFO(LOG_TARGET, "frame: {} ms", text::fixed(ms, 2));
//     MIRT_WARN(LOG_TARGET, message);   // one argument: the message as is, braces and all
// The "{}" form takes text, integers, bools and chars, checked at compile time
// against the argument count; floats go through text::plain / text::debug /
// text::fixed first, so no float is ever printed raw.
//
// Sections:
//   [SECTION] Levels and filter
//   [SECTION] Record text
//   [SECTION] Logger
//   [SECTION] Process-wide logger
//   [SECTION] Message formatting
//   [SECTION] Macros

#include <atomic>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mirt::log {

// [SECTION] Levels and filter -------------------------------------------------

// Ordered from quiet to verbose: a record passes when its level is at most the
// level its target is enabled at.
enum class Level : std::uint8_t { off = 0, error, warn, info, debug, trace };

// The filter used when MIRT_LOG is unset or not valid UTF-8.
inline constexpr std::string_view DEFAULT_FILTER = "info,dawn=warn,tint=warn";

// "off", "error", ..., "trace" in any ASCII case.
std::optional<Level> parse_level(std::string_view text);

class Filter {
public:
    struct Directive {
        std::string target;  // prefix of the targets it applies to; "" for all
        Level level;
    };

    // Parses a comma list of `level`, `target` and `target=level` directives.
    // Every refused directive adds its reason ("invalid logging spec 'x'") to
    // `warnings`. A value without any valid directive passes errors only.
    static Filter parse(std::string_view spec, std::vector<std::string>* warnings = nullptr);

    // The longest directive whose target starts the record's target decides;
    // a target that no directive matches is off.
    bool enabled(Level level, std::string_view target) const;

    // The most verbose level any target is enabled at.
    Level max_level() const { return max_level_; }

    const std::vector<Directive>& directives() const { return directives_; }

private:
    std::vector<Directive> directives_;  // ascending target length
    Level max_level_ = Level::off;
};

enum class Style : std::uint8_t { automatic, always, never };

// "always" and "never"; anything else is automatic (colour on a terminal).
Style parse_style(std::string_view text);

// [SECTION] Record text --------------------------------------------------------

// "[2026-12-17T17:53:00Z INFO  target] message\n"; the lines after the first
// are indented by four spaces. `unix_seconds` is the record's time (UTC).
std::string format_record(Level level, std::string_view target, std::string_view message,
                          std::int64_t unix_seconds, bool colour);

// [SECTION] Logger -------------------------------------------------------------

// The two variables as read from the environment; nullopt when unset or not
// valid UTF-8.
struct Settings {
    std::optional<std::string> filter;
    std::optional<std::string> style;
};

Settings read_settings();

class Logger {
public:
    using Sink = std::function<void(std::string_view)>;   // receives whole records
    using Clock = std::function<std::int64_t()>;          // Unix seconds

    // Builds the logger; each refused filter directive writes
    // "warning: <reason>, ignoring it" to the sink. Without a sink, records go
    // to standard error; without a clock, the system clock is used.
    explicit Logger(const Settings& settings, Sink sink = {}, Clock clock = {});

    bool enabled(Level level, std::string_view target) const {
        return level <= filter_.max_level() && filter_.enabled(level, target);
    }
    Level max_level() const { return filter_.max_level(); }
    bool colour() const { return colour_; }

    // Writes one record, whole, even when several threads log at once.
    void write(Level level, std::string_view target, std::string_view message) const;

private:
    Filter filter_;
    bool colour_ = false;
    Sink sink_;
    Clock clock_;
};

// Writes all of `text` to standard error, retrying interrupted writes; any
// other failure drops the rest. Takes no lock, so the failure path can use it.
void write_stderr(std::string_view text) noexcept;

// [SECTION] Process-wide logger -------------------------------------------------

// Reads MIRT_LOG and MIRT_LOG_STYLE and installs the process-wide logger.
// Only the first call has an effect. Until then nothing is logged.
void init();

namespace detail {
extern std::atomic<Level> g_max_level;
bool enabled_slow(Level level, std::string_view target);
}  // namespace detail

inline bool enabled(Level level, std::string_view target) {
    return level != Level::off && level <= detail::g_max_level.load(std::memory_order_relaxed) &&
           detail::enabled_slow(level, target);
}

// Level::off when no logger is installed yet.
inline Level max_level() { return detail::g_max_level.load(std::memory_order_relaxed); }

// Writes through the installed logger (nothing without one). Callers check
// enabled() first; the macros do.
void write(Level level, std::string_view target, std::string_view message);

// [SECTION] Message formatting ------------------------------------------------

namespace detail {

// Counts the "{}" placeholders of a format string; -1 when it holds anything
// else between braces or a lone brace ("{{" and "}}" are literal braces).
consteval int count_placeholders(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '{') {
                ++i;
            } else if (i + 1 < text.size() && text[i + 1] == '}') {
                ++count;
                ++i;
            } else {
                return -1;
            }
        } else if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
            } else {
                return -1;
            }
        }
    }
    return count;
}

// A format string checked at compile time against its argument count.
template <typename... Args>
struct FormatString {
    std::string_view text;

    template <typename S>
        requires std::convertible_to<const S&, std::string_view>
    consteval FormatString(const S& s) : text(s) {
        if (count_placeholders(text) != static_cast<int>(sizeof...(Args))) {
            // Not a constant expression: reports the mismatch at compile time.
            format_string_does_not_match_its_arguments();
        }
    }

private:
    static void format_string_does_not_match_its_arguments() {}
};

template <typename T>
void append_value(std::string& out, const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_floating_point_v<V>) {
        static_assert(!std::is_floating_point_v<V>,
                      "floats are not logged raw: write text::plain(x) or text::debug(x)");
    } else if constexpr (std::is_same_v<V, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<V, char>) {
        out += value;
    } else if constexpr (std::is_integral_v<V>) {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, res.ptr);
    } else {
        static_assert(std::is_convertible_v<const V&, std::string_view>,
                      "log arguments are text, integers, bools or chars (enumerations by name)");
        out += std::string_view(value);
    }
}

void append_literal(std::string& out, std::string_view text);  // un-doubles "{{" and "}}"

template <typename... Args>
std::string format_message(FormatString<std::type_identity_t<Args>...> fmt, const Args&... args) {
    std::string out;
    out.reserve(fmt.text.size() + 16 * sizeof...(Args));
    std::string_view rest = fmt.text;
    auto one = [&](const auto& value) {
        // The next "{}" that is not part of a "{{".
        std::size_t i = 0;
        while (i < rest.size()) {
            if (rest[i] == '{' && i + 1 < rest.size() && rest[i + 1] == '{') {
                i += 2;
            } else if (rest[i] == '{') {
                break;
            } else {
                ++i;
            }
        }
        append_literal(out, rest.substr(0, i));
        append_value(out, value);
        rest.remove_prefix(i + 2);
    };
    (one(args), ...);
    append_literal(out, rest);
    return out;
}

// One argument is the whole message, braces and all.
inline std::string message(const char* text) { return std::string(text); }
inline std::string message(std::string_view text) { return std::string(text); }
inline std::string message(std::string text) { return text; }

template <typename... Args>
    requires(sizeof...(Args) > 0)
std::string message(FormatString<std::type_identity_t<Args>...> fmt, const Args&... args) {
    return format_message<Args...>(fmt, args...);
}

}  // namespace detail

}  // namespace mirt::log

// [SECTION] Macros -------------------------------------------------------------

#define MIRT_LOG_AT(level, target, ...)                                                   \
    do {                                                                                  \
        if (::mirt::log::enabled((level), (target))) {                                    \
            ::mirt::log::write((level), (target), ::mirt::log::detail::message(__VA_ARGS__)); \
        }                                                                                 \
    } while (false)

#define MIRT_ERROR(target, ...) MIRT_LOG_AT(::mirt::log::Level::error, target, __VA_ARGS__)
#define MIRT_WARN(target, ...) MIRT_LOG_AT(::mirt::log::Level::warn, target, __VA_ARGS__)
#define MIRT_INFO(target, ...) MIRT_LOG_AT(::mirt::log::Level::info, target, __VA_ARGS__)
#define MIRT_DEBUG(target, ...) MIRT_LOG_AT(::mirt::log::Level::debug, target, __VA_ARGS__)
#define MIRT_TRACE(target, ...) MIRT_LOG_AT(::mirt::log::Level::trace, target, __VA_ARGS__)
