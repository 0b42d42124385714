#pragma once
// The shared menu widgets drawn straight onto the Hud every frame: the
// animated frame behind a menu row, the meter bar, the on/off switch, the
// key hint, the key tile beside the tab bar and the word wrapper for running
// text. They keep no state: animated values live in the Hud under the
// caller's 64-bit id, which must stay the same from frame to frame.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::menu_widgets {

using Color = std::array<float, 4>;

// What a menu row's frame returns so that the caller can "pop" the row:
// scale every vertex added after `first_vertex` about (cx, cy) by `scale`
// when |scale − 1| ≥ 0.0001 (see pop_vertices).
struct MenuItemPop {
    std::uint64_t first_vertex = 0;
    float cx = 0.0f, cy = 0.0f;
    float scale = 1.0f;  // 1 + the row's spring value
};

// Meter styles: 0 accent blue, 1 faint ghost, 2 red, 3 green, 4 amber.
inline constexpr std::uint8_t METER_STYLE_COUNT = 5;
// The fill gradient's (left end, right end) colours of a style (0 to 4).
std::array<Color, 2> meter_style_colours(std::uint8_t style);

// The background of one menu row (radius limited to 5); the caller draws
// the row's text on top.
MenuItemPop menu_item_frame(hud::Hud& hud, std::uint64_t id, float x, float y, float w, float h,
                            float radius, bool selected, bool hovered);

// Scales the vertices added since the pop's first vertex about its centre;
// nothing when the scale is within 0.0001 of 1.
void pop_vertices(hud::Hud& hud, const MenuItemPop& pop);

// A horizontal meter eased towards clamp(fraction, 0, 1); any positive
// value shows at least an h-wide nub.
void meter_bar(hud::Hud& hud, std::uint64_t id, float x, float y, float w, float h,
               float fraction, std::uint8_t style);

// An on/off switch 46 × 26 with its top-left corner at (x, y); returns 46.
float toggle_switch(hud::Hud& hud, std::uint64_t id, float x, float y, bool on);

// A key cap with `key` and, right of it, `caption` in capitals; returns the
// total width.
float key_hint(hud::Hud& hud, float x, float y, std::string_view key, std::string_view caption);

// A tile 1.3 × size wide and size high with the text centred in bold;
// returns 1.3 × size.
float glyph_tile(hud::Hud& hud, float x, float y, std::string_view text, float size);

// Breaks a text at white space into lines that fit `max_width` (logical
// pixels, regular font at `size`) where a break is possible. A word wider
// than the width stands alone; a blank text gives no lines.
std::vector<std::string> wrap_text(const hud::Hud& hud, std::string_view text, float size,
                                   float max_width);

}  // namespace mirt::app::menu_widgets
