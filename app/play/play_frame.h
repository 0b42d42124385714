#pragma once
// The play frame on the home world: the cheats, the time step and the
// input phase, the timed sections in their fixed order, and the render
// phase with the HUD, the capture and the renderer's frame.

#include <chrono>
#include <optional>

namespace mirt::app {
struct App;
}

namespace mirt::app::play {

using FrameClock = std::chrono::steady_clock;

inline constexpr double FIRST_FRAME_STEP = 1.0 / 60.0;  // s
inline constexpr double MAX_FRAME_STEP = 0.25;          // s: a slow frame advances this far
inline constexpr double STALL_STEP = 1.0;               // s: a longer gap counts as one frame

// The game's step and the wall-clock milliseconds since the previous play
// frame.
struct FrameStep {
    double dt = FIRST_FRAME_STEP;
    double frame_ms = 1000.0 / 60.0;
};

// The first play frame steps 1/60 s; later ones the wall clock since the
// previous one, where more than 1 s counts as 1/60 s and more than 0.25 s
// as 0.25 s. `last` becomes `now`.
FrameStep time_step(std::optional<FrameClock::time_point>& last, FrameClock::time_point now);

struct PlayCore;

inline constexpr double AUTOSAVE_PERIOD = 45.0;  // s of play between automatic saves

// The automatic save is due: more than 45 s of play since the last save, a
// save slot open and the retry time after a failed save reached.
bool autosave_due(const PlayCore& play, bool slot_open);

// The cheat switches applied to the player and the worlds' states, every
// frame before the temple, visit and play branches.
void apply_cheats(App& app);

// One play frame on the home world at the instant `now`.
void play_frame(App& app, FrameClock::time_point now);

}  // namespace mirt::app::play
