#pragma once
// Leaving the title for play: a chosen entry becomes a start, the start
// opens its slot, tears the title scene down and runs the world boot; a
// failed boot brings the title back with a fresh renderer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/boot/boot.h"
#include "app/hud/hud_action.h"

namespace mirt::app {
struct App;
}

namespace mirt::app::title {

// The temple entries' indices run below this; a larger one enters temple 0.
inline constexpr std::uint8_t TEMPLE_COUNT = 5;

// Runs the world boot over the title's renderer; the window's UI scale is
// passed for its loading screen.
using WorldBoot = std::function<boot::BootResult(std::unique_ptr<renderer::Renderer>, float ui_scale)>;

// The boot the title uses: boot::boot_world driven to its end.
boot::BootResult run_world_boot(std::unique_ptr<renderer::Renderer> renderer, float ui_scale);

// A chosen entry: the confirm cue (quiet kinds excepted), then its start.
void activate(App& app, const hud::HudAction& key);

// Continues the slot `id`, or starts a new game in the next free slot.
void start_slot(App& app, const std::optional<std::string>& id);

// Opens the slot and boots the world into play. A slot that does not open
// leaves the title as it was with the message in its error box; a boot that
// fails logs "laden mislukt: {}", gives the slot back, makes a new renderer
// and brings the title back on its loading path with the message.
void start_game(App& app, std::string_view id, const std::optional<std::string>& name);
void start_game_with(App& app, std::string_view id, const std::optional<std::string>& name,
                     const WorldBoot& boot);

// The pending open of a title frame: starts the slot named at start; while
// another instance holds it (the message says "already open") and the
// title clock is below 8 s, the open is kept for the next frame after a
// 100 ms pause. True when the frame had a pending open (and ends there).
bool run_pending_open(App& app);

}  // namespace mirt::app::title
