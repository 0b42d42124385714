// The play-world build's own stages and the rules they apply.
//
// [SECTION] Rules
// [SECTION] Start state
// [SECTION] Player start
// [SECTION] Props, physics terrain and planet surface
#include "app/play/play_build.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include <glm/geometric.hpp>

#include "app/anim/player_rig.h"
#include "app/app.h"
#include "app/audio/audio.h"
#include "app/boot/booted_world.h"
#include "app/nature/flora_scene.h"
#include "app/nature/grass_scene.h"
#include "app/physics/physics_world.h"
#include "app/play/dezo_line.h"
#include "app/platform/window.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/panic.h"
#include "core/base/parse.h"
#include "core/base/text.h"
#include "core/base/vec.h"
#include "core/mesh_data.h"
#include "core/planet/cliff_faces.h"
#include "core/planet/planet_mesh.h"
#include "core/procmesh/figures.h"
#include "core/procmesh/scatter.h"
#include "core/sim/obstacles/obstacles.h"
#include "core/sim/road_network/road_network.h"
#include "save/placements.h"
#include "save/road_type.h"
#include "save/colony_people.h"
#include "save/roda_config.h"
#include "save/roda_sim.h"
#include "save/demo.h"
#include "save/save_doc.h"

namespace mirt::app::play {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app::scene_build";

constexpr double DEGREES = 0.017453292519943295;  // radians per degree
constexpr float MIN_RENDER_SCALE = 0.25f;
constexpr float MAX_RENDER_SCALE = 1.0f;
constexpr double MIN_DAY_LENGTH = 20.0;           // s
constexpr std::uint32_t PHYSICS_LEVEL = 6;        // icosphere subdivisions of the collider
constexpr std::uint32_t PLANET_LEVEL = 7;         // of the drawn planet
constexpr std::uint64_t SCATTER_ATTEMPTS = 520;
constexpr std::uint64_t SCATTER_SEED = 42;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

// ============================================================================
// [SECTION] Rules
// ============================================================================

std::optional<double> start_hour_clock(std::string_view text, double day_length) {
    const std::optional<double> h = core::parse::f64(text);
    // A non-finite hour would make the clock NaN.
    if (!h || !std::isfinite(*h)) return std::nullopt;
    const double hour = std::fmod(std::fmod(*h, 24.0) + 24.0, 24.0);
    return hour * day_length / 24.0;
}

std::optional<glm::dvec3> direction_from_text(std::string_view text) {
    std::vector<double> numbers;
    while (true) {
        const std::size_t comma = text.find(',');
        if (const auto n = core::parse::f64(trim(text.substr(0, comma)))) numbers.push_back(*n);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (numbers.size() != 3) return std::nullopt;
    return core::vec::normalise(glm::dvec3(numbers[0], numbers[1], numbers[2]));
}

std::vector<std::pair<std::string, std::string>> world_counts(const save::Save& save) {
    const double buildings =
        static_cast<double>(save.cfg.placedServices.size() + save.cfg.placedBlueprints.size());
    const double residents = save.runtime.sim ? std::round(save.runtime.sim->population) : 0.0;
    const double clones = save.cfg.workforce ? static_cast<double>(save.cfg.workforce->colonists.size()) : 0.0;
    const double animals = static_cast<double>(save.cfg.tamed.size());
    const std::pair<double, const char*> rows[] = {
        {residents, "residents"}, {clones, "clones"}, {buildings, "buildings"}, {animals, "animals"}};
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [count, label] : rows) {
        if (count > 0.0) out.emplace_back(label, std::to_string(static_cast<std::int64_t>(count)));
    }
    return out;
}

std::optional<std::vector<std::string>> scanned_species(const save::Save& save) {
    const auto key = save.cfg.extras.find("scannedSpecies");
    if (key == save.cfg.extras.end() || !key->second.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const save::json::Value& v : *key->second.as_array()) {
        if (const std::string* s = v.as_string()) out.push_back(*s);
    }
    return out;
}

WreckPose wreck_pose(const save::PlacementsFileJson* placements) {
    WreckPose pose;
    if (placements == nullptr) return pose;
    const save::Placement* wreck = placements->first_of("proto.wrak");
    if (wreck == nullptr) return pose;
    const glm::dvec3 u((*wreck)[1], (*wreck)[2], (*wreck)[3]);
    pose.position = std::array<double, 3>{u.x, u.y, u.z};
    const glm::dvec3 h = std::abs(u.y) < 0.99 ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(1.0, 0.0, 0.0);
    const glm::dvec3 t = core::vec::normalise(glm::cross(h, u));
    const double theta = (*wreck)[4] * DEGREES;
    const glm::dvec3 heading = core::vec::normalise(t * std::cos(theta) + glm::cross(u, t) * std::sin(theta) +
                                                 u * glm::dot(u, t) * (1.0 - std::cos(theta)));
    pose.has_heading = true;
    pose.heading = {heading.x, heading.y, heading.z};
    return pose;
}

std::shared_ptr<const core::sim::RoadNetwork> saved_road_network(const core::PlanetGround& ground,
                                                                 const save::Save& save,
                                                                 const save::RodaConfig* city) {
    if (save.cfg.roads.empty()) return nullptr;
    return std::make_shared<const core::sim::RoadNetwork>(
        save::build_road_network(ground, save.cfg, city ? *city : save::RodaConfig{}));
}

// ============================================================================
// [SECTION] Start state
// ============================================================================

void build_start_state(App& app, boot::BootedWorld& world) {
    PlayCore& play = *app.play;

    // Wreck pose, kept until the cinematics hold it.
    play.wreck = wreck_pose(world.placements ? &*world.placements : nullptr);

    // Renderer hand-back and render scale.
    if (world.renderer) {
        app.renderer.reset();
        app.renderer = std::move(world.renderer);
    }
    if (app.renderer) {
        renderer::RendererState& r = renderer::state_of(*app.renderer);
        const float s = std::clamp(app.render_scale, MIN_RENDER_SCALE, MAX_RENDER_SCALE);
        if (!(std::fabs(s - r.render_scale) < 0.0001f)) {
            r.render_scale = s;
            r.resize(r.config.width, r.config.height);
        }
    }

    // Audio: each play world gets a new one; the old one closes its output.
    app.audio.reset();
    app.audio = std::make_unique<audio::Audio>();

    // Window size.
    if (app.window) {
        if (!app.renderer) mirt::panic("play-world build: a window without a renderer");
        const auto [w, h] = app.window->size_in_pixels();
        app.renderer->resize(static_cast<std::uint32_t>(std::max(w, 1)),
                             static_cast<std::uint32_t>(std::max(h, 1)));
    }

    // Start hour, with the day length held now.
    if (const auto hour = core::env_var("MIRT_HOUR")) {
        if (const auto clock = start_hour_clock(*hour, play.day_length)) play.clock = *clock;
    }
}

// ============================================================================
// [SECTION] Player start
// ============================================================================


// The demo worlds' staging from their markers: the scenes' flags, Dezo's
// greeting, and the hangar's look direction for the player and camera.
static void stage_demo_world(App& app, const save::Save& s) {
    PlayCore& play = *app.play;
    DemoFlags& demo = play.demo;
    demo.outpost = save::has_buitenpost_marker(s);
    demo.companions = save::has_companion_demo_marker(s);
    demo.hangar = save::has_hangar_demo_marker(s);
    demo.sandbound = save::has_sandbound_demo_marker(s);
    demo.frost_world = save::has_rimeling_demo_marker(s);
    if (demo.companions) dezo_say(app, "Companion demo: raider camps are burning nearby. Bring your team.", 8.0);
    if (demo.outpost) {
        dezo_say(app, "Outpost: F7 = attack wave \xc2\xb7 F6 = the Dominion lands with Skarrs and Dreadsteps.", 12.0);
    }
    if (demo.hangar) {
        if (const auto look = save::hangar_demo_look(s)) {
            core::locomotion::PlayerController& c = play.player.controller;
            const glm::dvec3 d((*look)[0], (*look)[1], (*look)[2]);
            const glm::dvec3 v = d - glm::dot(d, c.up) * c.up;
            if (glm::length(v) >= 1e-9) c.forward = c.facing = v / glm::length(v);
        }
        dezo_say(app, "Hangar: every ship we can fly, lined up. Walk up to one and press E to board.", 10.0);
    }
}
void place_player(App& app, boot::BootedWorld& world) {
    if (!world.planet) return;
    PlayCore& play = *app.play;
    Player& player = play.player;

    // Ground context: the planet, with its cliff faces when the boot has them.
    play.ground = core::PlanetGround{};
    play.ground.radius = world.planet->radius();
    play.ground.planet = world.planet;
    if (world.cliff_faces) {
        play.ground.cliffs = std::make_shared<const core::CliffFaces>(
            core::CliffFaces::build(world.cliff_faces->faces, play.ground.radius));
    }
    if (world.save) play.ground.roads = saved_road_network(play.ground, *world.save, world.city ? &*world.city : nullptr);
    player.controller = core::locomotion::PlayerController::new_on_sphere(glm::dvec3(0.0, 1.0, 0.0), player.tuning);

    if (world.save) {
        const save::Save& s = *world.save;
        play.world_name = s.name;
        if (auto species = scanned_species(s)) play.scanned_species = std::move(*species);
        play.world_counts = world_counts(s);
        if (const auto say = core::env_var("MIRT_SAY")) dezo_say(app, *say, 60.0);
        if (const auto& dir = s.runtime.playerDir) {
            player.controller = core::locomotion::PlayerController::new_on_sphere(
                core::vec::normalise(glm::dvec3((*dir)[0], (*dir)[1], (*dir)[2])), player.tuning);
        }
        stage_demo_world(app, s);
        if (world.city) {
            const double len = world.city->day_length;
            play.day_length = std::isnan(len) ? MIN_DAY_LENGTH : std::max(len, MIN_DAY_LENGTH);
        }
        if (s.runtime.clock && !core::env_var("MIRT_HOUR")) {
            const double c = *s.runtime.clock;
            play.clock = std::isnan(c) ? 0.0 : std::max(c, 0.0);
        }
        play.day = s.runtime.day && *s.runtime.day > 1 ? static_cast<std::uint64_t>(*s.runtime.day) : 1;
    }

    if (const auto spawn = core::env_var("MIRT_SPAWN")) {
        if (const auto dir = direction_from_text(*spawn)) {
            player.controller = core::locomotion::PlayerController::new_on_sphere(*dir, player.tuning);
        }
    }
    if (const auto face = core::env_var("MIRT_FACE")) {
        if (const auto d = direction_from_text(*face)) {
            const glm::dvec3 up = player.controller.up;
            const glm::dvec3 v = *d - glm::dot(*d, up) * up;
            if (glm::length(v) >= 1e-9) {
                player.controller.forward = player.controller.facing = v / glm::length(v);
            }
        }
    }
    place_follow_camera(play);
}

// ============================================================================
// [SECTION] Props, physics terrain and planet surface
// ============================================================================

namespace {

// A plain static mesh (pipeline kind 0) registered under `label`.
renderer::MeshHandle insert_static_mesh(renderer::Renderer& r, const core::MeshData& mesh,
                                        std::string_view label) {
    auto [vertices, indices] = r.create_mesh_buffers(mesh, label);
    const renderer::MeshHandle slot =
        r.insert_mesh(std::move(vertices), std::move(indices), static_cast<std::uint32_t>(mesh.indices.size()),
                      renderer::MeshKind::plain(), label);
    r.set_mesh_bounds(slot, mesh.vertices, {});
    return slot;
}

}  // namespace

namespace {

// The flora scene on spots off roads, their 5 m margins and obstacles; the
// trunks join the ground's obstacles.
void build_flora(PlayCore& play, renderer::Renderer& r) {
    const core::PlanetGround& ground = play.ground;
    const auto spot_ok = [&](const glm::dvec3& d, double clearance) {
        return !ground.on_road_or_park_path(d, 0.0) &&
               !core::sim::within_road_margin_filtered(ground.roads.get(), nullptr, d, 5.0) &&
               !(ground.obstacles && ground.obstacles->is_blocked(d, clearance));
    };
    std::optional<nature::FloraScene> flora = nature::build_flora_scene(ground, spot_ok, r);
    if (!flora) return;
    play.flora = std::make_unique<nature::FloraScene>(std::move(*flora));
    auto obstacles = ground.obstacles ? std::make_shared<core::sim::Obstacles>(*ground.obstacles)
                                      : std::make_shared<core::sim::Obstacles>(ground.radius);
    nature::add_trunk_obstacles(*play.flora, *obstacles);
    play.ground.obstacles = std::move(obstacles);
}

}  // namespace

void build_props_and_player_models(App& app, boot::BootedWorld& world) {
    if (!app.renderer) return;
    PlayCore& play = *app.play;
    renderer::Renderer& r = *app.renderer;
    const bool info = log::enabled(log::Level::info, LOG_TARGET);

    // Physics terrain on the coarser sphere.
    const core::PlanetGround snapshot = play.ground;
    const auto t0 = std::chrono::steady_clock::now();
    {
        core::UnitIcosphere sphere = core::unit_icosphere(PHYSICS_LEVEL);
        const core::MeshData terrain =
            core::ground_mesh_from_directions(snapshot, std::move(sphere.directions), std::move(sphere.indices));
        play.physics = std::make_unique<physics::PhysicsWorld>(terrain);
        if (info) {
            MIRT_INFO(LOG_TARGET, "physics: terrein-trimesh {} tris in {} ms", terrain.indices.size() / 3,
                      core::text::fixed(ms_since(t0), 0));
        }
    }

    // The drawn planet on the finer sphere.
    const auto t1 = std::chrono::steady_clock::now();
    const core::MeshData planet = core::planet_ground_mesh(snapshot, PLANET_LEVEL);
    play.planet_slot = r.add_terrain_mesh(planet, "planeet");

    // Scatter round the player, unless nature was placed.
    core::MeshData scatter;
    if (!play.nature_placed) {
        scatter = core::procmesh::scatter_rocks_trees_mesh(snapshot, play.player.controller.up,
                                                           SCATTER_ATTEMPTS, SCATTER_SEED);
        if (!scatter.indices.empty()) insert_static_mesh(r, scatter, "verstrooiing");
    }

    // Flora off roads and obstacles, its trunks then obstacles themselves.
    build_flora(play, r);

    // Grass round the player; its first frame builds near chunks grown in.
    play.grass = std::make_unique<nature::GrassScene>(
        nature::GrassScene::create(snapshot.radius, app.quality_level, nature::GRASS_DENSITY));
    play.grass->warm_start = true;

    // The player's figure: the skinned rig, or the placeholder without a
    // usable player model.
    if (!anim::build_player_rig(app, world)) {
        const core::MeshData figure = core::procmesh::placeholder_figure_mesh();
        play.placeholder_slot = insert_static_mesh(r, figure, "mirt-placeholder");
    }
    world.player_model.reset();

    if (info) {
        MIRT_INFO(LOG_TARGET, "scene gebouwd: planeet {} tris, verstrooiing {} tris, {} ms",
                  planet.indices.size() / 3, scatter.indices.size() / 3, core::text::fixed(ms_since(t1), 0));
    }
}

}  // namespace mirt::app::play
