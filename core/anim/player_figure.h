#pragma once
// The procedural player figure: a humanoid of 28 bones with a skinned body
// in the figure key colours and the clips the player animation plays
// ("idle", "walk", "jog", "run", "jump", "fly", "land"). The content tool
// writes it as the player model; tests pose it directly.

#include <vector>

#include "core/mesh_data.h"
#include "core/skeleton.h"

namespace mirt::core::anim {

// Vertex key colours of figure models (linear RGB): skin, hair, clothing
// and light accents, which the skinned material recolours per figure.
inline constexpr Rgb SKIN_KEY{0.86316f, 0.43966f, 0.24620f};
inline constexpr Rgb HAIR_KEY{0.04185f, 0.02290f, 0.00904f};
inline constexpr Rgb CLOTH_KEY{0.054902f, 0.203922f, 0.435294f};
inline constexpr Rgb ACCENT_KEY{0.8f, 0.839216f, 0.854902f};

struct PlayerFigure {
    Skeleton skeleton;  // bones in parent-first order, each a joint
    SkinnedMeshData body;
    std::vector<AnimClip> clips;
};

// About 1.8 m tall, standing on y = 0, facing +z, its left at -x.
PlayerFigure build_player_figure();

}  // namespace mirt::core::anim
