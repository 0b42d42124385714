#pragma once
// The title menu: its column drawn on the HUD (wordmark, prompt, entries,
// scroll bar) and its input rules for keys, wheel, clicks and the pad.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "app/hud/hud_action.h"

namespace mirt::app::hud {
class Hud;
struct HitArea;
}  // namespace mirt::app::hud

namespace mirt::app::platform {
struct PadNav;
}

namespace mirt::app::title {

struct TitleState;

inline constexpr float KEY_STEP = 80.0f;       // W/S and arrows
inline constexpr float WHEEL_LINE = 70.0f;     // per wheel line
inline constexpr float PAD_SCROLL = 120.0f;    // a pad direction past the first or last entry
inline constexpr float NO_RENDERER_PAGE = 600.0f;

// Clamps the scroll target and eases the drawn offset toward it over the
// frame time; returns the scene's scroll amount S (smoothstep, 0 to 1).
float ease_scroll(TitleState& title, float dt);

// A pressed key (auto-repeats included) with its page size: the prompt is
// dismissed, else the column scrolls.
void title_key(TitleState& title, std::string_view code, float page);

// A wheel turn of `lines` (positive away from the user).
void title_wheel(TitleState& title, float lines);

// A left press at `pointer` (HUD pixels; none when unknown or no renderer)
// against last frame's hit areas: the prompt is dismissed, else the entry
// under the pointer is returned.
std::optional<hud::HudAction> title_click(TitleState& title, std::span<const hud::HitArea> areas,
                                          std::optional<std::array<float, 2>> pointer);

// One frame of pad navigation over last frame's hit areas on a HUD of
// `height` pixels: returns the entry A chose.
std::optional<hud::HudAction> title_pad(TitleState& title, const platform::PadNav& nav,
                                        std::span<const hud::HitArea> areas, float height);

struct TitleDrawInput {
    double clock = 0.0;
    bool has_scene = false;
    bool pad_in_use = false;
    float ui_scale = 1.0f;
};

// Draws the menu into the HUD's begun frame and sets the title's largest
// scroll offset.
void draw_title_menu(TitleState& title, hud::Hud& hud, const TitleDrawInput& in);

}  // namespace mirt::app::title
