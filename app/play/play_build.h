#pragma once
// The play-world build's own stages: the start state (renderer hand-back,
// audio, window size, start hour), the player's start on the planet, and the
// props and player models with the physics terrain and the planet surface;
// with the pure rules they apply.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "app/play/play_core.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::sim {
struct RoadNetwork;
}

namespace mirt::save {
struct PlacementsFileJson;
struct RodaConfig;
struct Save;
}

namespace mirt::app {
struct App;
}

namespace mirt::app::boot {
struct BootedWorld;
}

namespace mirt::app::play {

// [SECTION] Rules

// The clock of a start hour text (the whole text a number, no trimming):
// ((h mod 24) + 24) mod 24 × day_length / 24; nothing for other text or a
// number that is not finite.
std::optional<double> start_hour_clock(std::string_view text, double day_length);

// The numbers of comma-separated pieces, each trimmed, unparsable pieces
// skipped; a direction when exactly three remain (a zero vector stays zero).
std::optional<glm::dvec3> direction_from_text(std::string_view text);

// The HUD's world counts of a save: residents, clones, buildings and
// animals, each only when above 0.
std::vector<std::pair<std::string, std::string>> world_counts(const save::Save& save);

// The string elements of the configuration's "scannedSpecies" array, or
// nothing when the key is absent or not an array.
std::optional<std::vector<std::string>> scanned_species(const save::Save& save);

// The road network of the save's roads over the ground, typed by the city
// configuration (its defaults without one); nothing when the save has no
// roads.
std::shared_ptr<const core::sim::RoadNetwork> saved_road_network(const core::PlanetGround& ground,
                                                                 const save::Save& save,
                                                                 const save::RodaConfig* city);

// The first placed "proto.wrak" gives the wreck's position and heading.
WreckPose wreck_pose(const save::PlacementsFileJson* placements);

// [SECTION] Stages

// Start state: the wreck pose, the boot's renderer and the render scale,
// the audio, the window size and MIRT_HOUR.
void build_start_state(App& app, boot::BootedWorld& world);

// The player on the planet: the ground context, the controller, what a
// save restores, MIRT_SPAWN, MIRT_FACE and the follow camera. Only with a
// planet.
void place_player(App& app, boot::BootedWorld& world);

// The physics terrain, the planet surface, the scatter and the player's
// figure. Only with a renderer.
void build_props_and_player_models(App& app, boot::BootedWorld& world);

}  // namespace mirt::app::play
