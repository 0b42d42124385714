#pragma once
// Start switches: the "MIRT_" environment variables that the start-up reads,
// and `prefixed_env_var`, the reader that features use for their own switches.
//
// The environment is never written by the program, so reading a switch twice
// gives the same answer; `read_start_switches` reads them all at the moment
// it is called.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::app {

// [SECTION] Reader

// The text of "MIRT_" + `name` with a..z upper-cased (other bytes unchanged),
// when it is set and valid UTF-8 (the empty text included).
std::optional<std::string> prefixed_env_var(std::string_view name);

// [SECTION] Screenshot request

inline constexpr std::uint64_t DEFAULT_SHOT_FRAME = 200;

struct ShotRequest {
    std::string path;
    std::uint64_t frame = DEFAULT_SHOT_FRAME;
};

// "file:frame", split at the last ":". Without ":", or with a frame part that
// is not an unsigned decimal number (one leading "+" allowed), the frame is
// DEFAULT_SHOT_FRAME; the path is the text before the colon either way.
ShotRequest parse_shot(std::string_view text);

// [SECTION] Start switches

// The world switches that open a demo world at start instead of the title
// screen (set, valid UTF-8, not empty and not "0"). MIRT_HANGAR_DEMO is not
// one of them.
inline constexpr std::string_view WORLD_SWITCHES[] = {
    "MIRT_METROPOOL", "MIRT_RIDEROVIR",      "MIRT_BUITENPOST",    "MIRT_COMPANION_DEMO",
    "MIRT_ORBITAL",   "MIRT_SANDBOUND_DEMO", "MIRT_RIMELING_DEMO",
};

// Flags pass only for exactly "1"; "text" fields hold the variable when it
// is set and valid UTF-8; a value that is not valid UTF-8 counts as unset
// except for `cpu_profile`.
struct StartSwitches {
    bool demo = false;                       // MIRT_DEMO flag: demo mode
    std::optional<ShotRequest> shot;         // MIRT_SHOT text
    std::optional<std::string> drukte;       // MIRT_DRUKTE text: crowd level word
    std::optional<std::string> home;         // HOME text: folder of the preference files
    bool pom = true;                         // MIRT_POM: off only for "0"
    std::optional<std::string> temple;       // MIRT_TEMPLE text: temple at start
    std::optional<std::string> quality;      // MIRT_QUALITY text
    std::optional<std::string> render_scale; // MIRT_RENDER_SCALE text
    bool headless = false;                   // MIRT_HEADLESS flag
    std::optional<std::string> slot;         // MIRT_SLOT: set, valid UTF-8 (may be empty)
    bool world_switch = false;               // one of WORLD_SWITCHES passes
    std::optional<std::string> open_slot;    // MIRT_OPEN_SLOT text, not empty
    std::optional<std::string> trailer;      // MIRT_TRAILER text: trailer description file
    std::optional<std::string> trailer_out;  // MIRT_TRAILER_OUT text: trailer output folder
    bool loading_preview = false;            // MIRT_LOADING_PREVIEW is "beam"
    bool demo_grassrun = false;              // MIRT_DEMO_GRASSRUN: set, valid UTF-8
    std::optional<std::string> capture_dir;  // MIRT_CAPTURE_DIR text
    bool demo_snow = false;                  // MIRT_DEMO_SNOW flag
    bool cpu_profile = false;                // MIRT_CPU_PROFILE: set, any value

    // Demo mode, headless, a named slot or a world switch: the run goes
    // straight into a world instead of showing the title screen.
    bool skips_title_screen() const { return demo || headless || slot || world_switch; }
};

// Reads every start switch now, in the start-up's order.
StartSwitches read_start_switches();

// The warnings about switches whose values cannot be used, each naming its
// switch: every "MIRT_" variable that is not valid UTF-8 (and so counts as
// unset; MIRT_DATA_DIR and MIRT_SLOT are refused elsewhere, MIRT_CPU_PROFILE
// takes any value), and a MIRT_SHOT frame that is not a number.
std::vector<std::string> switch_warnings();

}  // namespace mirt::app
