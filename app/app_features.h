#pragma once
// States that the application holds for features whose own modules do not
// exist yet. Each is an empty record standing in for its feature's state;
// the feature replaces it with its real record (and its own header) when it
// is built. The application keeps them absent or default until then.

#include <cstdint>

namespace mirt::app {

// Sound playback, created by the boot.
struct Audio {};

// Modes and overlays, each absent until its feature starts it.
struct TempleRun {};    // a temple run being played
struct PauseMenu {};    // the pause menu with its tabs
struct FilmMode {};     // film mode with its running export
struct CinematicRun {}; // the running cutscene
struct Visit {};        // the visit to the second world
struct DeepWorld {};    // the deep mine's underground world
struct BuildMode {};    // build mode
struct CarryScene {};   // the carry-and-scan scene

// Scenes of the loaded world, filled by the play-world construction.
struct RodaScene {};    // the city
struct ColonyScene {};  // the colony

// The snow-trail test of the snow demo.
struct SnowTest {};

// The play core's parts.
struct Player {};        // the player record
struct InputState {};    // actions, held keys and the default key bindings
struct FollowCamera {};  // the camera that follows the player
struct Basissen {};      // the settlement sites

}  // namespace mirt::app
