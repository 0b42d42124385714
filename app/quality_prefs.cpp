// The quality level and render scale setters of the settings.
#include "app/quality_prefs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/renderer/quality.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "desktop/atomic_write.h"

namespace mirt::app {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::perf";
constexpr const char* QUALITY_WORDS[] = {"Low", "Medium", "High"};

// Replaces the preference file in HOME; failures are silent.
void write_preference(std::string_view name, std::string_view text) {
    const std::optional<std::string> home = core::env_var("HOME");
    if (!home) return;
    (void)desktop::atomic_replace_file(std::filesystem::path(*home) / name, text);
}

}  // namespace

void set_quality(App& app, std::uint8_t level) {
    if (level == app.quality_level) return;
    app.quality_level = level;
    const auto q = static_cast<renderer::QualityLevel>(std::min<std::uint8_t>(level, 2));
    write_preference(renderer::QUALITY_FILE, renderer::quality_level_name(q));
    // The renderer's grass density levels and the tall grass and insect
    // scenes follow the level once grass is drawn; regular grass follows
    // when the world is next loaded.
    MIRT_INFO(LOG_TARGET, "kwaliteit: {} (gewoon gras volgt bij herladen)",
              QUALITY_WORDS[std::min<std::uint8_t>(level, 2)]);
}

void set_render_scale(App& app, float scale) {
    if (std::fabs(scale - app.render_scale) < 0.001f) return;
    app.render_scale = scale;
    write_preference(renderer::RENDER_SCALE_FILE, core::text::plain(scale));
    if (app.renderer) {
        renderer::RendererState& r = renderer::state_of(*app.renderer);
        const float s = std::clamp(scale, renderer::MIN_RENDER_SCALE, renderer::MAX_RENDER_SCALE);
        if (std::fabs(s - r.render_scale) >= 0.0001f) {
            r.render_scale = s;
            r.resize(r.config.width, r.config.height);
        }
    }
    MIRT_INFO(LOG_TARGET, "resolutie: {}%", core::text::fixed(static_cast<double>(scale) * 100.0, 0));
}

}  // namespace mirt::app
