#pragma once
// The overlay shader's WGSL source ("hud.wgsl").

#include <string_view>

namespace mirt::app::hud {

// Entry points vs_hud and fs_hud; bindings: 0 screen uniform, 1 glyph
// atlas, 2 sampler, 3 preview pictures (or the loading photograph).
extern const std::string_view HUD_WGSL;

}  // namespace mirt::app::hud
