#pragma once
// The demo worlds' shared save pieces: the table of worlds with their slots,
// names, start switches and markers; the probes that read a document's
// markers (kept members of its configuration part, so inside "cfg"); the
// story seed every demo world starts from; and the saved building of a point
// of the demo city's local plane.

#include <array>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>

#include "core/stadsgen/geo.h"
#include "save/json.h"
#include "save/placed.h"
#include "save/tamed.h"

namespace mirt::save {

struct Save;

// [SECTION] Worlds and markers

// A demo world. The marker is an object under `marker_key` whose
// `version_key` holds the world's current version.
struct DemoWorld {
    std::string_view slot_id;       // empty: the industry district, any slot
    std::string_view name;          // display name and the document's "name"
    std::string_view start_switch;  // the industry district: MIRT_DEMO = "industrie" or "industry"
    std::string_view marker_key;
    std::string_view version_key;
    std::uint64_t version;
};

// In the order the boot sequence considers them.
inline constexpr std::array<DemoWorld, 9> DEMO_WORLDS{{
    {"riderovir", "Riderovir — living megacity", "MIRT_RIDEROVIR", "riderovir", "version", 1},
    {"buitenpost", "Outpost (RTS demo)", "MIRT_BUITENPOST", "buitenpost", "versie", 3},
    {"companions", "Companions (combat demo)", "MIRT_COMPANION_DEMO", "companionDemo", "versie", 1},
    {"hangar", "Hangar (flight demo)", "MIRT_HANGAR_DEMO", "hangarDemo", "versie", 1},
    {"sandbound", "Sandbound (desert fight demo)", "MIRT_SANDBOUND_DEMO", "sandboundDemo", "versie", 1},
    {"rimeling", "Rimeling (snow fight demo)", "MIRT_RIMELING_DEMO", "rimelingDemo", "versie", 1},
    {"orbital", "Orbital (demo)", "MIRT_ORBITAL", "orbitalDemo", "versie", 2},
    {"", "Industry district (demo)", "MIRT_DEMO", "industrieDemo", "versie", 1},
    {"metropool", "Metropolis (demo)", "MIRT_METROPOOL", "metropool", "versie", 13},
}};

// The document name of the metropolis's generator variant.
inline constexpr std::string_view METROPOOL_GENERATOR_NAME = "New city (generator)";

// The world whose marker key this is; nothing for another key.
const DemoWorld* demo_world_by_marker(std::string_view marker_key);

// Replaces the world's marker with {version_key: version} and the members of
// `extra` (the hangar's "kijk", the orbital's "prime" and "twee", ...).
void write_demo_marker(Save& doc, const DemoWorld& world, json::Object extra = {});

// The probes look only in the configuration part's kept members and never
// fail: any unexpected shape counts as no marker. A presence marker is an
// object whose "versie" is a non-negative JSON integer (1.0 is not one).
bool has_buitenpost_marker(const Save& doc);
bool has_companion_demo_marker(const Save& doc);
bool has_hangar_demo_marker(const Save& doc);
bool has_orbital_demo_marker(const Save& doc);
bool has_rimeling_demo_marker(const Save& doc);
bool has_industrie_demo_marker(const Save& doc);
bool has_sandbound_demo_marker(const Save& doc);
// The key "riderovir" present, whatever its value.
bool has_riderovir_marker(const Save& doc);

// The marker's "versie" when it is a non-negative integer.
std::optional<std::uint64_t> orbital_demo_version(const Save& doc);
std::optional<std::uint64_t> industrie_demo_version(const Save& doc);
std::optional<std::uint64_t> metropool_demo_version(const Save& doc);
// The orbital marker's "prime" station id, cut to its low 32 bits.
std::optional<std::uint32_t> orbital_demo_prime(const Save& doc);
// The hangar marker's "kijk": its first three elements as numbers, finite
// and of length above 1e-6, returned unchanged (not normalised).
std::optional<std::array<double, 3>> hangar_demo_look(const Save& doc);

// No placed services, zones, roads or placed blueprints and no workforce
// colonists: a slot the boot may fill with a demo world.
bool demo_document_empty(const Save& doc);

// [SECTION] Boot rules

// What the start-up knows of one world's request.
struct DemoRequest {
    std::optional<std::string_view> start_switch;  // the switch's value; none when unset
    bool title = false;                            // the title screen asked for the world
};

// A start switch counts as set when present, not empty and not "0".
bool demo_switch_set(std::optional<std::string_view> value);

enum class DemoBootAction : std::uint8_t {
    None,            // not requested: the document stays as it is
    Build,           // build the world into a fresh document
    BuildGenerator,  // the metropolis's generator variant
    Keep,            // the document is this world's current build: play on
    Refuse,          // a filled document that is not this world's: untouched
};

struct DemoBootStep {
    DemoBootAction action = DemoBootAction::None;
    std::string log;       // the line to log, empty for none
    bool warning = false;  // log at warning level, else information
};

// The boot's decision for one world against the document the earlier worlds
// left (`doc` null: no document). Presence-marker worlds rebuild a marked
// slot every time; the orbital, industry and metropolis worlds keep a marker
// of their current version, riderovir a "version" of 1; a filled document
// without the marker is never replaced.
DemoBootStep demo_boot_step(const DemoWorld& world, const Save* doc, const DemoRequest& request);

// The world whose slot the start-up opens when switches are set: the first
// set of outpost, companions, sandbound, frost world, hangar, orbital,
// riderovir, metropolis (`env` gives a variable's value, none when unset).
const DemoWorld* demo_start_world(const std::function<std::optional<std::string>(std::string_view)>& env);

// [SECTION] Story seed

// The wolf "Faro", species "proto.beest.wolf".
StarterCompanion demo_starter_companion();

// ["wake", "bomen", "sat-signaal"].
json::Value demo_story_beats();

// Writes the story state every demo world starts with: the starter
// companion (granted), "storyBeats", "spaceUnlocked" and "satRepaired";
// "energySaber" ({"version": 1, "unlocked": true, "equipped": true}) when
// `energy_saber`, else that key is removed.
void seed_demo_story(Save& doc, bool energy_saber);

// [SECTION] Local-plane records

// A finished building (yaw 0, no floors, no build progress) at local point
// (x, y) of the frame.
PlacedService make_placed_service(const core::stadsgen::SurfaceFrame& frame, std::string_view id,
                                  std::string_view kind, double x, double y);

}  // namespace mirt::save
