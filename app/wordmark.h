#pragma once
// The game's wordmark "K3STRO" as animated Hud text: a soft glow, letters
// sliding in one after another with a white-to-blue gradient and a drop
// shadow, and an underline growing out from the centre.

#include <string_view>

namespace mirt::app::hud {
class Hud;
}

namespace mirt::app::wordmark {

inline constexpr std::string_view WORDMARK = "K3STRO";

// Letter spacing for a letter size: 0.14 × size.
inline float letter_spacing(float size) { return 0.14f * size; }

// The wordmark's width at `size` (bold, letter-spaced), in logical pixels.
float wordmark_width(const hud::Hud& hud, float size);

// Draws one frame centred on cx with the letters' top at `top`; t is the
// seconds since the wordmark appeared (finished from 0.8 s on). Returns the
// block's height, 1.2 × size; callers put the next line 6 px below it.
float draw_wordmark(hud::Hud& hud, float cx, float top, float size, float t);

}  // namespace mirt::app::wordmark
