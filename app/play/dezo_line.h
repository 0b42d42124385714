#pragma once
// The companion's on-screen lines: one entry that shows, logs and holds
// back Dezo's lines.

#include <source_location>
#include <string_view>

namespace mirt::app {
struct App;
}

namespace mirt::app::play {

// Shows `text` as Dezo's line for `seconds` of play, replacing the current
// one; while a cutscene runs the line is held back for its end instead.
void dezo_say(App& app, std::string_view text, double seconds,
              std::source_location caller = std::source_location::current());

}  // namespace mirt::app::play
