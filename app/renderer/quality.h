#pragma once
// Render quality: the quality level and the render scale with their
// preference readers, and the boolean environment overrides of the graphics
// toggles.
//
// Preferences come from an environment variable, then a one-value file in
// the folder named by HOME, then a built-in default. The readers read afresh
// on every call and report no errors.

#include <cstdint>
#include <optional>
#include <string_view>

namespace mirt::app::renderer {

// [SECTION] Environment overrides

// The graphics toggles' override: "0", "off", "nee", "uit", "false" give
// false; "1", "on", "ja", "aan", "true" give true (whole value, case-
// sensitive); unset, not valid UTF-8 or any other value gives `fallback`.
bool env_flag(std::string_view name, bool fallback);

// [SECTION] Quality level

// 0 low, 1 medium, 2 high.
enum class QualityLevel : std::uint8_t { Low = 0, Medium = 1, High = 2 };

inline constexpr std::string_view QUALITY_FILE = ".mirt-city-kwaliteit";
inline constexpr std::string_view RENDER_SCALE_FILE = ".mirt-city-resolutie";

// The name written to the quality file: "low", "medium", "high".
std::string_view quality_level_name(QualityLevel level);

// Trimmed, lower-cased and compared whole with "low"/"laag",
// "medium"/"middel", "high"/"hoog"; anything else is nothing.
std::optional<QualityLevel> parse_quality_level(std::string_view text);

// MIRT_QUALITY when it parses, else the quality file when it parses, else
// medium.
QualityLevel read_quality_level();

// The value of the overridable shader constants TERRAIN_Q and ROCK_Q.
constexpr double quality_shader_constant(QualityLevel level) {
    return static_cast<double>(static_cast<std::uint8_t>(level));
}

// Index of the pipeline variant drawn for a level: min(level, 2).
constexpr std::uint32_t quality_variant_index(QualityLevel level) {
    const auto v = static_cast<std::uint32_t>(level);
    return v < 2 ? v : 2;
}

// [SECTION] Render scale

inline constexpr float MIN_RENDER_SCALE = 0.25f;
inline constexpr float MAX_RENDER_SCALE = 1.0f;

// A trimmed decimal number that equals 1.0, 0.75 or 0.5 exactly; nothing
// otherwise ("0.50" passes, "0.8", "2" and "75%" do not).
std::optional<float> parse_render_scale(std::string_view text);

// MIRT_RENDER_SCALE when it passes, else the render-scale file when it
// passes, else nothing.
std::optional<float> read_render_scale();

// The render scale a play world asks for: the preference, else 0.75 on a
// high-density window (scale factor at least 1.75), else 1.0. Without a
// window (`window_scale_factor` empty) the default is 1.0.
float requested_render_scale(std::optional<float> preference,
                             std::optional<double> window_scale_factor);

// The scale to apply for a request: the request clamped to 0.25..1.0 when
// it differs from the applied scale by 0.0001 or more; nothing when the
// targets can stay as they are.
std::optional<float> render_scale_change(float requested, float applied);

// One step through 0.5, 0.75 and 1.0 from the current request (a value
// within 0.001 of neither 0.5 nor 0.75 counts as 1.0), down or up, staying
// within the steps.
float step_render_scale(float current, bool up);

// Size of the scene's render targets for an output size: each side times
// the scale, rounded to the nearest integer, at least 1.
struct ScaledSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};
ScaledSize scaled_target_size(std::uint32_t width, std::uint32_t height, float scale);

}  // namespace mirt::app::renderer
