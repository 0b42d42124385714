#pragma once
// The twelve graphics switches: their file in the home folder, the
// environment overrides and the renderer's summary line.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mirt::app {

struct GfxSettings {
    bool clouds = true;
    bool godrays = true;
    bool shadows = true;
    bool grass = true;
    bool tall_grass = true;
    bool ferns = true;
    bool insects = true;
    bool bloom = true;
    bool dof = true;
    bool msaa = true;
    bool night_glow = true;
    bool wet_reflections = true;

    friend bool operator==(const GfxSettings&, const GfxSettings&) = default;
};

// One switch: its field, file key and environment variable, in file order.
struct GfxSwitch {
    bool GfxSettings::*field;
    std::string_view key;
    std::string_view env;
};
extern const std::array<GfxSwitch, 12> GFX_SWITCHES;

// Every switch on, msaa the inverse of `msaa_off_by_default`.
GfxSettings default_gfx_settings(bool msaa_off_by_default);

// The file's path: "{HOME}/.mirt-city-gfx"; nothing without a usable HOME.
std::optional<std::filesystem::path> gfx_settings_path();

// Applies the lines of a settings file to `settings`: "key=value" per line
// (a final carriage return dropped, key and value trimmed); a known key is
// on for "1", "on", "ja", "aan", "true" and off for anything else; other
// lines are skipped and a later line wins.
void apply_gfx_file(GfxSettings& settings, std::string_view text);

// The file's text: twelve "key=1" / "key=0" lines in table order.
std::string gfx_file_text(const GfxSettings& settings);

// Defaults, then the file (when HOME is set and the file reads as UTF-8),
// then each MIRT_GFX_* variable that is set to an on or off word.
GfxSettings load_gfx_settings(bool msaa_off_by_default);

// Writes the file when HOME is set; failures are ignored.
void save_gfx_settings(const GfxSettings& settings);

// "gfx: wolken=aan godrays=aan … msaa=4× natte-spiegeling=aan".
std::string gfx_summary(const GfxSettings& settings);

}  // namespace mirt::app
