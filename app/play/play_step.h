#pragma once
// The play frame's player and camera work: the walking step, the camera
// matrices, the renderer's frame input and the player's figure.

namespace mirt::core::camera {
struct CameraMatrices;
}

namespace mirt::app {
struct App;
}

namespace mirt::app::renderer {
struct FrameInput;
}

namespace mirt::app::play {

inline constexpr double MAX_WALK_STEP = 0.05;  // s: a longer frame moves this far

struct PlayCore;

// Advances the play clock, the time of day and the day count by dt.
void advance_game_clock(PlayCore& play, double dt);

// The player's walking and hoverboard step: the clock and the day count,
// the locomotion controller over the held actions, then the follow camera.
void player_walk_step(App& app, double dt);

// The frame camera as view and projection, at the renderer's output size.
core::camera::CameraMatrices camera_matrices(const App& app);

// The renderer's frame input: camera, sun at the world's time, planet.
void fill_frame_input(const App& app, renderer::FrameInput& frame);

// Stands the player's figure where the player is.
void place_player_figure(App& app);

}  // namespace mirt::app::play
