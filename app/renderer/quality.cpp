// Render quality: preference readers for the quality level and the render
// scale, and the graphics toggles' environment override.
#include "app/renderer/quality.h"

#include <cmath>
#include <string>

#include "app/preference_files.h"
#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/parse.h"
#include "core/base/utf8.h"

namespace mirt::app::renderer {

namespace {

// The one-value preference file in the HOME folder, when HOME is set and
// valid UTF-8 and the file reads as UTF-8 text.
std::optional<std::string> read_home_preference(std::string_view name) {
    return read_preference_file(core::env_var("HOME"), name);
}

constexpr float RENDER_SCALE_STEPS[] = {0.5f, 0.75f, 1.0f};

}  // namespace

// [SECTION] Environment overrides

bool env_flag(std::string_view name, bool fallback) {
    const std::optional<std::string> v = core::env_var(name);
    if (!v) return fallback;
    if (*v == "0" || *v == "off" || *v == "nee" || *v == "uit" || *v == "false") return false;
    if (*v == "1" || *v == "on" || *v == "ja" || *v == "aan" || *v == "true") return true;
    return fallback;
}

// [SECTION] Quality level

std::string_view quality_level_name(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return "low";
        case QualityLevel::Medium: return "medium";
        case QualityLevel::High: return "high";
    }
    return "medium";
}

std::optional<QualityLevel> parse_quality_level(std::string_view text) {
    const std::optional<std::uint8_t> level = parse_level_word(text);
    if (!level) return std::nullopt;
    return static_cast<QualityLevel>(*level);
}

QualityLevel read_quality_level() {
    if (const auto v = core::env_var("MIRT_QUALITY")) {
        if (const auto level = parse_quality_level(*v)) return *level;
    }
    if (const auto text = read_home_preference(QUALITY_FILE)) {
        if (const auto level = parse_quality_level(*text)) return *level;
    }
    return QualityLevel::Medium;
}

// [SECTION] Render scale

std::optional<float> parse_render_scale(std::string_view text) {
    const std::optional<float> v = core::parse::f32(core::utf8::trim(text));
    if (!v) return std::nullopt;
    for (float step : RENDER_SCALE_STEPS) {
        if (*v == step) return *v;
    }
    return std::nullopt;
}

std::optional<float> read_render_scale() {
    if (const auto v = core::env_var("MIRT_RENDER_SCALE")) {
        if (const auto scale = parse_render_scale(*v)) return scale;
    }
    if (const auto text = read_home_preference(RENDER_SCALE_FILE)) {
        if (const auto scale = parse_render_scale(*text)) return scale;
    }
    return std::nullopt;
}

float requested_render_scale(std::optional<float> preference,
                             std::optional<double> window_scale_factor) {
    if (preference) return *preference;
    if (window_scale_factor && static_cast<float>(*window_scale_factor) >= 1.75f) return 0.75f;
    return 1.0f;
}

std::optional<float> render_scale_change(float requested, float applied) {
    float s = requested;
    if (s < MIN_RENDER_SCALE) s = MIN_RENDER_SCALE;
    if (s > MAX_RENDER_SCALE) s = MAX_RENDER_SCALE;
    if (std::fabs(s - applied) < 0.0001f) return std::nullopt;
    return s;
}

float step_render_scale(float current, bool up) {
    std::size_t i = 2;
    if (std::fabs(current - 0.5f) < 0.001f) {
        i = 0;
    } else if (std::fabs(current - 0.75f) < 0.001f) {
        i = 1;
    }
    if (up) {
        i = i < 2 ? i + 1 : 2;
    } else {
        i = i > 0 ? i - 1 : 0;
    }
    return RENDER_SCALE_STEPS[i];
}

ScaledSize scaled_target_size(std::uint32_t width, std::uint32_t height, float scale) {
    const auto side = [scale](std::uint32_t n) {
        const auto v = core::num::sat_cast<std::uint32_t>(std::roundf(static_cast<float>(n) * scale));
        return v < 1 ? 1u : v;
    };
    return ScaledSize{side(width), side(height)};
}

}  // namespace mirt::app::renderer
