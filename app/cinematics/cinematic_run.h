#pragma once
// The cutscene being played: its player with the scene's clock and events,
// and the frame sampled last (camera, line, poses, fade).

#include <optional>
#include <utility>

#include "core/cinematics/cinematic_player.h"

namespace mirt::app::cinematics {

struct CinematicRun {
    core::cinematics::CinematicPlayer player;
    // The line state: what the HUD shows and the actors' poses; none before
    // the first sample.
    std::optional<core::cinematics::CinematicFrame> line_state;

    explicit CinematicRun(core::cinematics::Scene scene) : player(std::move(scene)) {}
};

}  // namespace mirt::app::cinematics
