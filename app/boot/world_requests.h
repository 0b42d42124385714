#pragma once
// Ready-made worlds: how one is asked for (a start switch or the title
// screen's one-shot flag on this thread), the parameters every builder
// takes, and the steps of the world boot that decide whether one replaces
// the save document (the worlds under "OPENING SAVE" and the metropolis).
//
// [SECTION] Requests
// [SECTION] Builders
// [SECTION] World steps
// [SECTION] Metropolis

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/placements.h"
#include "save/roda_config.h"
#include "save/save_doc.h"

namespace mirt::core {
class Planet;
}

namespace mirt::app::boot {

// ============================================================================
// [SECTION] Requests
// ============================================================================

// The worlds the title screen can ask for, each with its own flag per thread.
enum class ReadyWorld : std::uint8_t {
    Riderovir, Buitenpost, Companion, Hangar, Sandbound, Rimeling, Orbital, Metropool,
};
inline constexpr std::size_t READY_WORLD_COUNT = 8;

// The title screen's one-shot request on this thread.
void set_title_request(ReadyWorld world, bool on);
bool title_request(ReadyWorld world);

bool buitenpost_requested();
bool orbital_requested();
bool orbital_fresh_requested();  // MIRT_ORBITAL set and containing "nieuw"
bool metropool_requested();
bool metropool_generator_requested();  // MIRT_METROPOOL set and containing "generator"

// The flag when set (then cleared), else the start switch; the flag is
// cleared on every path.
bool take_request(ReadyWorld world, std::string_view env);

// ============================================================================
// [SECTION] Builders
// ============================================================================

// What every ready-made world builder takes.
struct WorldParams {
    double radius = 0.0;  // metres
    double second = 0.0;
    std::shared_ptr<core::Planet> planet;
};

WorldParams world_params(const std::shared_ptr<core::Planet>& planet);

// A built world and the builder's warning texts.
struct BuiltWorld {
    save::Save save;
    std::vector<std::string> warnings;
};

using WorldBuilder = std::function<BuiltWorld(const WorldParams&, const save::RodaConfig&)>;

// The builders of the worlds, in the order the boot tests them. A world
// whose builder is empty is not built.
struct ReadyWorldBuilders {
    WorldBuilder riderovir, buitenpost, companion, hangar, sandbound, rimeling, orbital,
        industrie;
    WorldBuilder metropool_demo, metropool_generated;
};

// The builders this program has.
const ReadyWorldBuilders& ready_world_builders();

// ============================================================================
// [SECTION] World steps
// ============================================================================

// A save without placed services, zones, roads or placed blueprints, and
// without a workforce or one without colonists.
bool is_empty_save(const save::Save& save);

// Whether the save carries `key` as an object with a non-negative integer
// "versie".
bool has_marker(const save::Save& save, std::string_view key);
std::optional<std::uint64_t> marker_versie(const save::Save& save, std::string_view key);

// Sets `world`'s projectId and slotId to absent, then, when `replaced` is
// given and `take` is on, to copies of the replaced save's.
void adopt_identity(save::Save& world, const save::Save* replaced, bool take);

// The worlds under "OPENING SAVE", in order: Riderovir, outpost, companion,
// hangar, sandbound, rimeling, orbital, industry. A built world replaces
// `save` and is stored into the open slot (except the industry world).
void run_ready_world_steps(std::optional<save::Save>& save, std::optional<save::RodaConfig>& city,
                           std::shared_ptr<core::Planet>& planet, const ReadyWorldBuilders& builders);

// ============================================================================
// [SECTION] Metropolis
// ============================================================================

inline constexpr std::uint64_t METROPOOL_VERSIE = 13;

bool accepts_metropool(const save::Save& save);

// Positions of the placements whose prototype is a tree.
std::vector<std::array<double, 3>> tree_positions(const save::PlacementsFileJson* placements);

// Four whole days and on to the next 07:00, for a clock `clock` (seconds)
// and a day length `day_length` (seconds, at least 1).
double prerun_duration(double day_length, std::optional<double> clock);

// The metropolis step at the start of "BUILDING THE RODA".
void run_metropool_step(std::optional<save::Save>& save, const std::optional<save::RodaConfig>& city,
                        const std::shared_ptr<core::Planet>& planet,
                        const save::PlacementsFileJson* placements, const ReadyWorldBuilders& builders);

}  // namespace mirt::app::boot
