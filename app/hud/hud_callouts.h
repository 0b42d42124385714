#pragma once
// The play HUD's boxes hung over world points: the two boxed labels, speech
// callouts, name tags with rating pips and the dialogue box with its
// clickable choices.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::app::hud {

class Hud;
struct PlayHudView;

using WorldPoint = std::array<float, 3>;
using ClipMatrix = std::array<float, 16>;  // column-major

// The HudAction variant of a dialogue choice; its value is the choice index.
inline constexpr std::uint8_t DIALOGUE_TAG = 57;
// Choices after this many are neither drawn nor clickable.
inline constexpr std::size_t DIALOGUE_MAX_CHOICES = 3;

struct HudSpeech {
    std::string text;
    std::string speaker;
    WorldPoint pos{};
};

struct HudNameTag {
    std::string first;
    std::string second;
    std::uint64_t rating = 0;  // 0 to 10, two per pip
    WorldPoint pos{};
};

struct HudDialogue {
    bool keyboard = false;      // choices picked with keys or a gamepad
    std::uint64_t selected = 0;  // the keyboard choice
    std::string title;
    std::string body;  // may hold placeholders
    std::vector<std::string> choices;
    WorldPoint pos{};
};

// The screen point of a world point on a w × h screen; nothing when the
// point is behind the camera (clip w ≤ 0.001). Off-screen points are kept.
std::optional<std::array<float, 2>> project_to_screen(const ClipMatrix& view_proj, const WorldPoint& p, float w,
                                                      float h);

// A wrapped box anchored above a screen point: its rectangle, the tail's x
// and the lines it holds.
struct CalloutBox {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    float tail_x = 0.0f;
    float line_height = 0.0f;
    std::vector<std::string> lines;
};
CalloutBox speech_callout_box(Hud& hud, float sx, float sy, std::string_view text);
CalloutBox dialogue_box(Hud& hud, float sx, float sy, const HudDialogue& dialogue);

// The dark panel behind callouts and the dialogue, with an optional tail
// pointing down at tail_x.
void callout_panel(Hud& hud, float x, float y, float w, float h, bool tail, float tail_x);
// One speech callout; nothing for a point behind the camera.
void speech_callout(Hud& hud, const ClipMatrix& view_proj, const WorldPoint& p, std::string_view speaker,
                    std::string_view text);
void draw_name_tag(Hud& hud, const ClipMatrix& view_proj, const HudNameTag& tag);
// The dialogue box; pushes one Dialogue hit area per visible choice.
void draw_dialogue(Hud& hud, const ClipMatrix& view_proj, const HudDialogue& dialogue);

// The labels, Zodu's and Duz's callouts and the name tags.
void draw_world_labels(Hud& hud, const PlayHudView& view);
// The speech list, then the dialogue.
void draw_speech_and_dialogue(Hud& hud, const PlayHudView& view);

}  // namespace mirt::app::hud
