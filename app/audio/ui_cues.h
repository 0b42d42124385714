#pragma once
// Interface sound cues: the seven short menu sounds and their play entry.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace mirt::app::audio {

struct Audio;

enum class UiCue : std::uint8_t { Hover = 0, Move = 1, Confirm = 2, Tab = 3, Open = 4, Close = 5, Back = 6 };

struct UiCueSound {
    std::string_view file;  // under the sound root
    float volume;
};

// By cue value.
inline constexpr std::array<UiCueSound, 7> UI_CUES = {{
    {"ui-hover.mp3", 0.22f},
    {"ui-move.mp3", 0.30f},
    {"ui-confirm.mp3", 0.38f},
    {"ui-tab.mp3", 0.38f},
    {"ui-open.mp3", 0.42f},
    {"ui-close.mp3", 0.42f},
    {"ui-back.mp3", 0.38f},
}};

// Every interface sound, requested together on the first cue of the run.
inline constexpr std::array<std::string_view, 10> UI_SOUND_FILES = {
    "ui-hover.mp3", "ui-move.mp3", "ui-confirm.mp3",     "ui-tab.mp3",       "ui-open.mp3",
    "ui-close.mp3", "ui-back.mp3", "ui-deny.mp3", "ui-toggle_on.mp3", "ui-toggle_off.mp3",
};

// What the watcher reads of the pause menu each frame.
struct MenuCueState {
    bool open = false;
    std::uint32_t tab = 0;
    std::uint32_t clones_row = 0;
    std::uint32_t missions_row = 0;
    bool designer = false;  // the clone designer is open
    friend bool operator==(const MenuCueState&, const MenuCueState&) = default;
};

// The cue for the menu's change from `before` to `now`, when the menu was
// seen before: open or close when it opened or closed; with the menu open
// on both frames a tab change, else the designer opening (confirm) or
// closing (back), else a moved clones or missions row. At most one.
std::optional<UiCue> menu_cue(const std::optional<MenuCueState>& before, const MenuCueState& now);

// Plays one cue as a non-positional effect on the interface bus, creating
// the audio when there is none yet. The first call of the run (while
// `ui_sounds_requested` is false) asks the bank for all ten interface
// sounds so that they load in the background.
void play_ui_cue(std::unique_ptr<Audio>& audio, bool& ui_sounds_requested, UiCue cue);

}  // namespace mirt::app::audio
