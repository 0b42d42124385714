// The graphics switches: defaults, the ".mirt-city-gfx" file in the home
// folder, the MIRT_GFX_* overrides and the renderer's summary line.
#include "app/gfx_settings.h"

#include <fmt/format.h>

#include "app/preference_files.h"
#include "app/renderer/quality.h"
#include "core/base/env.h"
#include "desktop/atomic_write.h"

namespace mirt::app {

const std::array<GfxSwitch, 12> GFX_SWITCHES = {{
    {&GfxSettings::clouds, "clouds", "MIRT_GFX_CLOUDS"},
    {&GfxSettings::godrays, "godrays", "MIRT_GFX_GODRAYS"},
    {&GfxSettings::shadows, "shadows", "MIRT_GFX_SHADOWS"},
    {&GfxSettings::grass, "grass", "MIRT_GFX_GRASS"},
    {&GfxSettings::tall_grass, "tall_grass", "MIRT_GFX_TALLGRASS"},
    {&GfxSettings::ferns, "ferns", "MIRT_GFX_FERNS"},
    {&GfxSettings::insects, "insects", "MIRT_GFX_INSECTS"},
    {&GfxSettings::bloom, "bloom", "MIRT_GFX_BLOOM"},
    {&GfxSettings::dof, "dof", "MIRT_GFX_DOF"},
    {&GfxSettings::msaa, "msaa", "MIRT_GFX_MSAA"},
    {&GfxSettings::night_glow, "night_glow", "MIRT_GFX_NIGHTGLOW"},
    {&GfxSettings::wet_reflections, "wet_reflections", "MIRT_GFX_WETREFL"},
}};

namespace {

constexpr std::string_view FILE_NAME = ".mirt-city-gfx";

bool is_on_word(std::string_view v) {
    return v == "1" || v == "on" || v == "ja" || v == "aan" || v == "true";
}

}  // namespace

GfxSettings default_gfx_settings(bool msaa_off_by_default) {
    GfxSettings s;
    s.msaa = !msaa_off_by_default;
    return s;
}

std::optional<std::filesystem::path> gfx_settings_path() {
    const std::optional<std::string> home = core::env_var("HOME");
    if (!home) return std::nullopt;
    return std::filesystem::path(*home + "/" + std::string(FILE_NAME));
}

void apply_gfx_file(GfxSettings& settings, std::string_view text) {
    for (const SettingLine& line : setting_lines(text)) {
        for (const GfxSwitch& sw : GFX_SWITCHES) {
            if (line.key == sw.key) settings.*sw.field = is_on_word(line.value);
        }
    }
}

std::string gfx_file_text(const GfxSettings& settings) {
    std::string out;
    for (const GfxSwitch& sw : GFX_SWITCHES) {
        out += sw.key;
        out += settings.*sw.field ? "=1\n" : "=0\n";
    }
    return out;
}

GfxSettings load_gfx_settings(bool msaa_off_by_default) {
    GfxSettings s = default_gfx_settings(msaa_off_by_default);
    if (const auto text = read_preference_file(core::env_var("HOME"), FILE_NAME)) {
        apply_gfx_file(s, *text);
    }
    for (const GfxSwitch& sw : GFX_SWITCHES) {
        s.*sw.field = renderer::env_flag(sw.env, s.*sw.field);
    }
    return s;
}

void save_gfx_settings(const GfxSettings& settings) {
    const auto path = gfx_settings_path();
    // Only into an existing home folder; replaced atomically, so a failed
    // write leaves the old file.
    std::error_code ec;
    if (!path || !std::filesystem::is_directory(path->parent_path(), ec)) return;
    (void)desktop::atomic_write(*path, gfx_file_text(settings));
}

std::string gfx_summary(const GfxSettings& s) {
    auto word = [](bool on) { return on ? "aan" : "uit"; };
    return fmt::format(
        "gfx: wolken={} godrays={} schaduw={} gras={} hooggras={} varens={} insecten={} "
        "bloom={} dof={} msaa={}× natte-spiegeling={}",
        word(s.clouds), word(s.godrays), word(s.shadows), word(s.grass), word(s.tall_grass),
        word(s.ferns), word(s.insects), word(s.bloom), word(s.dof), s.msaa ? 4 : 1,
        word(s.wet_reflections));
}

}  // namespace mirt::app
