// The companion's on-screen lines. Nothing takes the player off the home
// planet yet, so every line passes the off-world filter; no voice clips are
// looked up yet.
#include "app/play/dezo_line.h"

#include <string>

#include "app/app.h"
#include "app/play/play_core.h"
#include "core/base/log.h"

namespace mirt::app::play {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app";

}  // namespace

void dezo_say(App& app, std::string_view text, double seconds, std::source_location caller) {
    PlayCore& play = *app.play;
    if (app.cinematic) {
        play.dezo_line_after_cutscene = HeldDezoLine{std::string(text), seconds};
        return;
    }
    MIRT_DEBUG(LOG_TARGET, "dezo: {} ({}:{})", text, caller.file_name(), caller.line());
    play.dezo_line = DezoLine{std::string(text), play.play_clock + seconds};
}

}  // namespace mirt::app::play
