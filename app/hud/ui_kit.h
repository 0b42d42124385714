#pragma once
// The widget kit: immediate-mode buttons, hover sweeps, tab strips, chips
// and cards drawn onto the Hud each frame. Widgets own nothing; their
// animation values live in the Hud under keys hashed from their actions.
// Coordinates are logical pixels; a corner radius above 5 draws as 5.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "app/hud/hud.h"

namespace mirt::app::ui_kit {

using hud::Color;
using hud::HudAction;

// The look of a button body.
enum class ButtonStyle : std::uint8_t { Blue = 0, Ghost = 1, Red = 2, Green = 3, Amber = 4 };

// FNV-1a over the action's text form and the eight little-endian bytes of
// 0x4849.
std::uint64_t widget_key(const HudAction& action);
// FNV-1a over "sweep" and the eight little-endian bytes of a widget key.
std::uint64_t sweep_key(std::uint64_t widget);

// The complete button: body, hover glow and sweep, label (upper-cased and
// spaced when it fits, else shrunk in its own case), hit area while enabled
// and the hover pop. Returns w.
float button(hud::Hud& hud, float x, float y, float w, float h, std::string_view label,
             const HudAction& action, ButtonStyle style, bool enabled, float size);
// A button body without label; registers nothing.
void draw_button(hud::Hud& hud, float x, float y, float w, float h, float radius, ButtonStyle style,
                 bool hovered, bool enabled);
// One shine pass of 0.7 s at once and every 3.6 s while drawn.
void hover_sweep(hud::Hud& hud, std::uint64_t key, float x, float y, float w, float h, float radius,
                 float strength);
// A row of tabs with a sliding selection pill; one hit area per tab.
void tab_strip(hud::Hud& hud, float x, float y, float h, float size, std::string_view key_text,
               std::span<const std::string_view> labels, std::size_t selected,
               const std::function<HudAction(std::size_t)>& action_of);
// A tinted label 20 px high; returns its width.
float chip(hud::Hud& hud, float x, float y, std::string_view text, Color color);
// A panel background with a soft shadow.
void draw_card(hud::Hud& hud, float x, float y, float w, float h, float radius);

}  // namespace mirt::app::ui_kit
