// Start switches and the prefixed environment reader.
#include "app/switches.h"

#include <utility>

#include "core/base/env.h"
#include "core/base/parse.h"
#include "core/base/text.h"

namespace mirt::app {

std::optional<std::string> prefixed_env_var(std::string_view name) {
    std::string full = "MIRT_";
    full.reserve(full.size() + name.size());
    for (const char c : name) {
        full.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return core::env_var(full);
}

ShotRequest parse_shot(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return ShotRequest{std::string(text), DEFAULT_SHOT_FRAME};
    }
    const auto frame = core::parse::integer<std::uint64_t>(text.substr(colon + 1));
    return ShotRequest{std::string(text.substr(0, colon)), frame.value_or(DEFAULT_SHOT_FRAME)};
}

StartSwitches read_start_switches() {
    StartSwitches s;
    s.demo = core::env_flag("MIRT_DEMO");
    if (const auto shot = core::env_var("MIRT_SHOT")) {
        s.shot = parse_shot(*shot);
    }
    s.drukte = core::env_var("MIRT_DRUKTE");
    s.home = core::env_var("HOME");
    s.pom = prefixed_env_var("pom") != "0";
    s.temple = prefixed_env_var("temple");
    s.quality = core::env_var("MIRT_QUALITY");
    s.render_scale = core::env_var("MIRT_RENDER_SCALE");
    s.headless = core::env_flag("MIRT_HEADLESS");
    s.slot = core::env_var("MIRT_SLOT");
    for (const std::string_view name : WORLD_SWITCHES) {
        s.world_switch = s.world_switch || core::env_world_switch(name);
    }
    if (auto open = core::env_var("MIRT_OPEN_SLOT"); open && !open->empty()) {
        s.open_slot = std::move(open);
    }
    s.trailer = core::env_var("MIRT_TRAILER");
    s.trailer_out = core::env_var("MIRT_TRAILER_OUT");
    s.loading_preview = core::env_var("MIRT_LOADING_PREVIEW") == "beam";
    s.demo_grassrun = core::env_var("MIRT_DEMO_GRASSRUN").has_value();
    s.capture_dir = core::env_var("MIRT_CAPTURE_DIR");
    s.demo_snow = core::env_flag("MIRT_DEMO_SNOW");
    s.cpu_profile = core::env_present("MIRT_CPU_PROFILE");
    return s;
}

}  // namespace mirt::app

namespace mirt::app {

std::vector<std::string> switch_warnings() {
    std::vector<std::string> out;
    for (const std::string& name : core::env_invalid_names("MIRT_")) {
        if (name == "MIRT_DATA_DIR" || name == "MIRT_SLOT" || name == "MIRT_CPU_PROFILE") continue;
        out.push_back(name + " is not valid UTF-8 and counts as unset");
    }
    if (const auto shot = core::env_var("MIRT_SHOT")) {
        const std::size_t colon = shot->rfind(':');
        if (colon != std::string::npos &&
            !core::parse::integer<std::uint64_t>(std::string_view(*shot).substr(colon + 1))) {
            out.push_back("MIRT_SHOT: frame " + core::text::debug(shot->substr(colon + 1)) +
                          " is not a number; frame " + std::to_string(DEFAULT_SHOT_FRAME) +
                          " is used");
        }
    }
    return out;
}

}  // namespace mirt::app
