#pragma once
// The player model document: the procedural player figure as the GLB the
// game loads as "mirt.glb" (scene "AuxScene", root node "speler", one node
// per bone, the skinned body "mirt" and the clips).

#include "tools/glb/glb.h"

namespace mirt::tools::mirtgen {

glb::Document player_model_document();

}  // namespace mirt::tools::mirtgen
