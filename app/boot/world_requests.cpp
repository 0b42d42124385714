// Ready-made world requests, the world steps of the boot that may replace
// the save document, and the metropolis step.
//
// [SECTION] Requests
// [SECTION] Builders
// [SECTION] Save tests
// [SECTION] World steps
// [SECTION] Metropolis
#include "app/boot/world_requests.h"

#include <chrono>
#include <cmath>

#include "app/colony_scene/colony_scene.h"
#include "app/storage.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/panic.h"
#include "core/base/text.h"
#include "core/planet/planet.h"
#include "save/json.h"

namespace mirt::app::boot {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

// ============================================================================
// [SECTION] Requests
// ============================================================================

namespace {

thread_local std::array<bool, READY_WORLD_COUNT> title_flags{};

bool env_contains(std::string_view name, std::string_view part) {
    if (!core::env_world_switch(name)) return false;
    const std::optional<std::string> v = core::env_var(name);
    return v && v->find(part) != std::string::npos;
}

}  // namespace

void set_title_request(ReadyWorld world, bool on) { title_flags[static_cast<std::size_t>(world)] = on; }

bool title_request(ReadyWorld world) { return title_flags[static_cast<std::size_t>(world)]; }

bool buitenpost_requested() {
    return title_request(ReadyWorld::Buitenpost) || core::env_world_switch("MIRT_BUITENPOST");
}

bool orbital_requested() {
    return title_request(ReadyWorld::Orbital) || core::env_world_switch("MIRT_ORBITAL");
}

bool orbital_fresh_requested() { return env_contains("MIRT_ORBITAL", "nieuw"); }

bool metropool_requested() {
    return title_request(ReadyWorld::Metropool) || core::env_world_switch("MIRT_METROPOOL");
}

bool metropool_generator_requested() { return env_contains("MIRT_METROPOOL", "generator"); }

bool take_request(ReadyWorld world, std::string_view env) {
    if (title_request(world)) {
        set_title_request(world, false);
        return true;
    }
    return core::env_world_switch(env);
}

// ============================================================================
// [SECTION] Builders
// ============================================================================

WorldParams world_params(const std::shared_ptr<core::Planet>& planet) {
    WorldParams p;
    p.radius = planet ? planet->radius() : 0.0;
    p.planet = planet;
    return p;
}

const ReadyWorldBuilders& ready_world_builders() {
    // No ready-made world has a builder in this program yet.
    static const ReadyWorldBuilders builders{};
    return builders;
}

// ============================================================================
// [SECTION] Save tests
// ============================================================================

bool is_empty_save(const save::Save& s) {
    if (!s.cfg.placedServices.empty() || !s.cfg.zones.empty() || !s.cfg.roads.empty() ||
        !s.cfg.placedBlueprints.empty()) {
        return false;
    }
    return !s.cfg.workforce || s.cfg.workforce->colonists.empty();
}

std::optional<std::uint64_t> marker_versie(const save::Save& s, std::string_view key) {
    const auto it = s.extras.find(key);
    if (it == s.extras.end() || !it->second.is_object()) return std::nullopt;
    const save::json::Value* versie = it->second.find("versie");
    return versie != nullptr ? versie->as_u64() : std::nullopt;
}

bool has_marker(const save::Save& s, std::string_view key) { return marker_versie(s, key).has_value(); }

void adopt_identity(save::Save& world, const save::Save* replaced, bool take) {
    world.projectId.reset();
    world.slotId.reset();
    if (replaced != nullptr && take) {
        world.projectId = replaced->projectId;
        world.slotId = replaced->slotId;
    }
}

// ============================================================================
// [SECTION] World steps
// ============================================================================

namespace {

std::size_t colonist_count(const save::Save& s) {
    return s.cfg.workforce ? s.cfg.workforce->colonists.size() : 0;
}

// Riderovir: the living megacity on a 5 km planet.
void riderovir_step(std::optional<save::Save>& save, std::optional<save::RodaConfig>& city,
                    std::shared_ptr<core::Planet>& planet, const WorldBuilder& build) {
    constexpr std::string_view TARGET = "mirt_app::app::riderovir";
    const bool is_riderovir = save && save->extras.find("riderovir") != save->extras.end();
    if (!take_request(ReadyWorld::Riderovir, "MIRT_RIDEROVIR") && !is_riderovir) return;
    if (save && !is_riderovir && !is_empty_save(*save)) {
        MIRT_WARN(TARGET, "Riderovir: ander gevuld potje blijft intact");
        return;
    }
    if (!city || !planet) return;
    if (planet.use_count() > 1) {
        MIRT_ERROR(TARGET, "Riderovir: terrein al gedeeld");
        return;
    }
    // The planet keeps its radius: core::Planet offers no way to change it
    // in place yet. The city takes the Riderovir size.
    city->radius = 5000.0;
    city->extra["stadskit"] = true;
    if (is_riderovir) {
        const save::json::Value& marker = save->extras.find("riderovir")->second;
        const save::json::Value* version = marker.is_object() ? marker.find("version") : nullptr;
        if (version != nullptr && version->as_u64() == std::optional<std::uint64_t>(1)) return;
    }
    if (!build) return;
    const Clock::time_point t0 = Clock::now();
    BuiltWorld built = build(world_params(planet), *city);
    adopt_identity(built.save, save ? &*save : nullptr, true);
    const auto marker = built.save.extras.find("riderovir");
    if (marker == built.save.extras.end()) panic("Riderovir zonder \"riderovir\"-sleutel");
    MIRT_INFO(TARGET, "Riderovir gebouwd in {} s: {}", core::text::fixed(ms_since(t0) / 1000.0, 1),
              save::json::to_string(marker->second));
    const core::Result<std::string> stored = storage::store_save(built.save.write_json());
    if (!stored) MIRT_INFO(TARGET, "Riderovir in geheugen: {}", stored.error());
    save = std::move(built.save);
}

// One demo world of the common procedure.
struct DemoStep {
    std::string_view target;
    std::string_view name;  // the prefix of its messages
    std::string_view marker;
    ReadyWorld world;
    std::string_view env;
};

constexpr DemoStep DEMO_STEPS[] = {
    {"mirt_app::app::buitenpost", "buitenpost", "buitenpost", ReadyWorld::Buitenpost, "MIRT_BUITENPOST"},
    {"mirt_app::app::companion_demo", "companion-demo", "companionDemo", ReadyWorld::Companion,
     "MIRT_COMPANION_DEMO"},
    {"mirt_app::app::hangar_demo", "hangar-demo", "hangarDemo", ReadyWorld::Hangar, "MIRT_HANGAR_DEMO"},
    {"mirt_app::app::sandbound_demo", "sandbound-demo", "sandboundDemo", ReadyWorld::Sandbound,
     "MIRT_SANDBOUND_DEMO"},
    {"mirt_app::app::rimeling_demo", "rimeling-demo", "rimelingDemo", ReadyWorld::Rimeling,
     "MIRT_RIMELING_DEMO"},
};

// Builds, stores and puts the world in place of `save`.
void build_and_store(const DemoStep& step, std::optional<save::Save>& save,
                     const save::RodaConfig& city, const std::shared_ptr<core::Planet>& planet,
                     const WorldBuilder& build, bool outpost_lines) {
    const Clock::time_point t0 = Clock::now();
    BuiltWorld built = build(world_params(planet), city);
    if (outpost_lines) {
        for (const std::string& w : built.warnings) MIRT_WARN(step.target, "{}: {}", step.name, w);
    }
    if (save) {
        built.save.projectId = save->projectId;
        built.save.slotId = save->slotId;
    }
    if (step.world == ReadyWorld::Buitenpost) {
        MIRT_INFO(step.target, "buitenpost: gebouwd in {} ms ({} diensten, {} klonen)",
                  core::text::fixed(ms_since(t0), 0), built.save.cfg.placedServices.size(),
                  colonist_count(built.save));
    } else if (step.world == ReadyWorld::Orbital) {
        MIRT_INFO(step.target, "orbital-demo: gebouwd in {} ms", core::text::fixed(ms_since(t0), 0));
    }
    const core::Result<std::string> stored = storage::store_save(built.save.write_json());
    if (stored) {
        MIRT_INFO(step.target, "{}: bewaard → {}", step.name, *stored);
    } else {
        MIRT_WARN(step.target, "{}: bewaren mislukt ({})", step.name, stored.error());
    }
    save = std::move(built.save);
}

void refuse(const DemoStep& step, const save::Save& save) {
    MIRT_WARN(step.target, "{}: potje '{}' is niet leeg en geen {} — niets aangeraakt", step.name, save.name,
              step.world == ReadyWorld::Buitenpost ? "Buitenpost" : "demo");
}

void demo_step(const DemoStep& step, std::optional<save::Save>& save, const std::optional<save::RodaConfig>& city,
               const std::shared_ptr<core::Planet>& planet, const WorldBuilder& build) {
    const bool marked = save && has_marker(*save, step.marker);
    const bool requested = take_request(step.world, step.env);
    if (!planet || !city || !(requested || marked)) return;
    if (save && !is_empty_save(*save) && !marked) {
        refuse(step, *save);
        return;
    }
    if (!build) return;
    build_and_store(step, save, *city, planet, build, step.world == ReadyWorld::Buitenpost);
}

void orbital_step(std::optional<save::Save>& save, const std::optional<save::RodaConfig>& city,
                  const std::shared_ptr<core::Planet>& planet, const WorldBuilder& build) {
    const DemoStep step{"mirt_app::app::orbital_demo", "orbital-demo", "orbitalDemo", ReadyWorld::Orbital,
                        "MIRT_ORBITAL"};
    const std::optional<std::uint64_t> versie = save ? marker_versie(*save, step.marker) : std::nullopt;
    const bool outdated = versie && *versie != 2;
    const bool requested = orbital_requested();
    set_title_request(ReadyWorld::Orbital, false);
    if (!planet || !city || !(requested || outdated)) return;
    const bool marked = versie.has_value();
    const bool builds = !save || is_empty_save(*save) || (marked && (orbital_fresh_requested() || *versie != 2));
    if (!builds) {
        if (!marked) refuse(step, *save);
        return;
    }
    if (!build) return;
    const Clock::time_point t0 = Clock::now();
    BuiltWorld built = build(world_params(planet), *city);
    for (const std::string& w : built.warnings) MIRT_WARN(step.target, "orbital-demo: {}", w);
    if (save) {
        built.save.projectId = save->projectId;
        built.save.slotId = save->slotId;
    }
    MIRT_INFO(step.target, "orbital-demo: gebouwd in {} ms", core::text::fixed(ms_since(t0), 0));
    const core::Result<std::string> stored = storage::store_save(built.save.write_json());
    if (stored) {
        MIRT_INFO(step.target, "orbital-demo: bewaard → {}", *stored);
    } else {
        MIRT_WARN(step.target, "orbital-demo: bewaren mislukt ({})", stored.error());
    }
    save = std::move(built.save);
}

void industrie_step(std::optional<save::Save>& save, const std::optional<save::RodaConfig>& city,
                    const std::shared_ptr<core::Planet>& planet, const WorldBuilder& build) {
    constexpr std::string_view TARGET = "mirt_app::app::industrie";
    const std::optional<std::string> demo = core::env_var("MIRT_DEMO");
    const bool requested = demo && (*demo == "industrie" || *demo == "industry");
    const std::optional<std::uint64_t> versie = save ? marker_versie(*save, "industrieDemo") : std::nullopt;
    const bool outdated = versie && *versie != 1;
    if (!requested && !outdated) {
        if (versie) MIRT_INFO(TARGET, "industrie-demo: bestaand demo-potje");
        return;
    }
    if (!planet || !city) return;
    if (save && !is_empty_save(*save) && !versie) {
        MIRT_WARN(TARGET,
                  "industrie-demo: potje '{}' is niet leeg en geen demo — niets aangeraakt (start een nieuw "
                  "potje met MIRT_DEMO=industrie)",
                  save->name);
        return;
    }
    if (!build) return;
    const Clock::time_point t0 = Clock::now();
    BuiltWorld built = build(world_params(planet), *city);
    if (save) {
        built.save.projectId = save->projectId;
        built.save.slotId = save->slotId;
    }
    MIRT_INFO(TARGET, "industrie-demo: gebouwd in {} ms ({} wegen, {} zones)", core::text::fixed(ms_since(t0), 0),
              built.save.cfg.roads.size(), built.save.cfg.zones.size());
    save = std::move(built.save);
}

}  // namespace

void run_ready_world_steps(std::optional<save::Save>& save, std::optional<save::RodaConfig>& city,
                           std::shared_ptr<core::Planet>& planet, const ReadyWorldBuilders& builders) {
    riderovir_step(save, city, planet, builders.riderovir);
    const WorldBuilder* demo_builders[] = {&builders.buitenpost, &builders.companion, &builders.hangar,
                                           &builders.sandbound, &builders.rimeling};
    for (std::size_t i = 0; i < std::size(DEMO_STEPS); ++i) {
        demo_step(DEMO_STEPS[i], save, city, planet, *demo_builders[i]);
    }
    orbital_step(save, city, planet, builders.orbital);
    industrie_step(save, city, planet, builders.industrie);
}

// ============================================================================
// [SECTION] Metropolis
// ============================================================================

bool accepts_metropool(const save::Save& s) {
    if (is_empty_save(s)) return true;
    const std::optional<std::uint64_t> versie = marker_versie(s, "metropool");
    if (!versie) return false;
    if (*versie != METROPOOL_VERSIE) return true;
    return env_contains("MIRT_METROPOOL", "nieuw") || env_contains("MIRT_METROPOOL", "generator");
}

std::vector<std::array<double, 3>> tree_positions(const save::PlacementsFileJson* placements) {
    std::vector<std::array<double, 3>> out;
    if (placements == nullptr) return out;
    for (const save::Placement& item : placements->items) {
        const std::optional<std::size_t> index = placements->proto_index(item);
        if (!index) continue;
        const std::string& name = placements->protos[*index];
        for (const std::string& tree : placements->tree_protos) {
            if (tree == name) {
                out.push_back({item[1], item[2], item[3]});
                break;
            }
        }
    }
    return out;
}

double prerun_duration(double day_length, std::optional<double> clock) {
    const double d = std::fmax(day_length, 1.0);
    const double c = clock.value_or(0.0);
    double h = std::fmod(c / d * 24.0, 24.0);
    if (h < 0.0) h += 24.0;
    double u = std::fmod(7.0 - h, 24.0);
    if (u < 0.0) u += 24.0;
    return 4.0 * d + u / 24.0 * d;
}

namespace {

bool needs_prerun(const save::Save& s) {
    const auto it = s.extras.find("metropool");
    if (it == s.extras.end() || !it->second.is_object()) return false;
    const save::json::Value* versie = it->second.find("versie");
    const save::json::Value* done = it->second.find("voorgedraaid");
    return versie != nullptr && versie->as_u64() == std::optional<std::uint64_t>(METROPOOL_VERSIE) &&
           done != nullptr && done->as_bool() == std::optional<bool>(false);
}

}  // namespace

void run_metropool_step(std::optional<save::Save>& save, const std::optional<save::RodaConfig>& city,
                        const std::shared_ptr<core::Planet>& planet,
                        const save::PlacementsFileJson* placements, const ReadyWorldBuilders& builders) {
    constexpr std::string_view TARGET = "mirt_app::app::metropool";
    constexpr std::string_view PRERUN_TARGET = "mirt_app::metropool_voordraai";
    if (!city || !planet) return;
    const std::optional<std::uint64_t> versie = save ? marker_versie(*save, "metropool") : std::nullopt;
    const bool marked = versie && *versie != METROPOOL_VERSIE;
    if (marked || metropool_requested()) {
        if (save && !accepts_metropool(*save)) {
            MIRT_WARN(TARGET, "metropool: potje '{}' is niet leeg en geen Metropool — niets aangeraakt", save->name);
        } else {
            const WorldBuilder& build =
                metropool_generator_requested() ? builders.metropool_generated : builders.metropool_demo;
            if (build) {
                const Clock::time_point t0 = Clock::now();
                BuiltWorld built = build(world_params(planet), *city);
                for (const std::string& w : built.warnings) MIRT_WARN(TARGET, "metropool: {}", w);
                if (save) {
                    built.save.projectId = save->projectId;
                    built.save.slotId = save->slotId;
                }
                MIRT_INFO(TARGET, "metropool: gebouwd in {} ms ({} diensten, {} klonen)",
                          core::text::fixed(ms_since(t0), 0), built.save.cfg.placedServices.size(),
                          colonist_count(built.save));
                save = std::move(built.save);
            }
        }
    }
    // The pre-run starts from the colony built headless from the document;
    // without one it is skipped. The Arcline check and the stepping (over
    // tree_positions(placements) for prerun_duration) belong to the
    // metropolis simulation, which this program does not have yet: a
    // document that needs its pre-run is played as it is, unmarked, so a
    // later boot still runs it ahead.
    if (save && needs_prerun(*save)) {
        app::colony_scene::ColonyBuildWorld world;
        world.planet = planet;
        world.tree_positions = tree_positions(placements);
        if (!app::colony_scene::colony_build(*save, *city, world))
            MIRT_WARN(PRERUN_TARGET, "metropool: geen kolonie te bouwen — voordraai overgeslagen");
    }
}

}  // namespace mirt::app::boot
