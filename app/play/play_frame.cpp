// The play frame on the home world. The order of the calls is a contract:
// later steps read what earlier ones wrote in the same frame (the player's
// position after movement, the camera after the weather section). A step
// whose feature is not part of the game yet keeps its place as a comment,
// or as its condition over the feature's absent state with an empty body,
// and fills in place when the feature is built.
#include "app/play/play_frame.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>

#include "app/alloc.h"
#include "app/anim/player_rig.h"
#include "app/app.h"
#include "app/audio/ambient_events.h"
#include "app/cinematics/story_beats.h"
#include "app/controller_actions.h"
#include "app/hud/hud.h"
#include "app/hud/hud_overlay.h"
#include "app/memstat.h"
#include "app/menu/menu_actions.h"
#include "app/menu/menu_input.h"
#include "app/nature/flora_scene.h"
#include "app/nature/grass_scene.h"
#include "app/perf.h"
#include "app/physics/physics_world.h"
#include "app/platform/gamepad.h"
#include "app/play/dezo_line.h"
#include "app/play/play_core.h"
#include "app/play/play_step.h"
#include "app/renderer/capture.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/post.h"
#include "app/renderer/prepare.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/ruimte/ruimte_modus.h"
#include "app/save_game.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/base/vec.h"

namespace mirt::app::play {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::app";

constexpr double NOCLIP_NOTICE_WINDOW = 5.0;  // s of play in which the noclip line shows
constexpr double NOCLIP_NOTICE_SECONDS = 5.0;
constexpr std::string_view NOCLIP_NOTICE = "Cheat active: walking through walls (noclip). F9 to turn it off.";
constexpr double SLOW_MOTION_FACTOR = 0.15;
constexpr double FRONT_CAMERA_HEAD = 1.45;     // m above the feet
constexpr double FRONT_CAMERA_DISTANCE = 2.2;  // m in front of the head
constexpr double FRONT_CAMERA_RISE = 0.15;     // m
constexpr std::uint64_t DIAGNOSTIC_PERIOD = 300;  // frames
constexpr std::uint64_t MEM_LINE_FRAME = 5;       // remainder of the "mem:" line
constexpr double MIB = 1'048'576.0;

// What the frame carries from the time step through the sections.
struct PlayFrame {
    FrameClock::time_point start;
    double dt = FIRST_FRAME_STEP;
    double frame_ms = 1000.0 / 60.0;
    bool locked = false;  // a cinematic or the story holds the controls
    // The pad reading the controller actions left for locomotion and tools.
    std::optional<platform::PadReading> controller;
    perf::FrameProfiler profiler;
};

// The player is at one of the five space-side places (space flight, the
// moon landing, the moon walk, the Haven walk, the derelict).
bool space_side_busy(const App& app) {
    return app.play && app.play->space && ruimte::whereabouts(*app.play->space).in_space();
}

// --- Time step and input phase --------------------------------------------------

void step_and_input(App& app, PlayFrame& f) {
    PlayCore& play = *app.play;
    const FrameStep step = time_step(app.last_frame_at, f.start);
    f.dt = step.dt;
    f.frame_ms = step.frame_ms;
    // Windowless captures step a steady 1/60 s, so that a capture frame
    // shows the same world however long the frames took to draw.
    if (core::env_flag("MIRT_HEADLESS")) f.dt = FIRST_FRAME_STEP;
    app.frame_counter += 1;

    // The scripted demos and the trailer may replace dt; the story beats
    // advance and, around a cinematic, lock the input and limit dt.
    const bool cinematic_before = app.cinematic != nullptr;
    cinematics::update_story_beats(app, f.dt);
    const bool cinematic_after = app.cinematic != nullptr;
    const bool wake_pending = cinematics::wake_pending(app);
    if (cinematic_before || cinematic_after || wake_pending) {
        f.locked = true;
        if (cinematic_after) f.dt = app.cinematic_paused ? 0.0 : std::min(f.dt, 0.1);
    } else {
        f.locked = false;  // the story's input lock, once the story exists
    }
    play.input_locked = f.locked;

    // A slot switch queued by the pause menu runs down on the frame's time.
    menu::run_slot_switch(app, f.dt);

    // Input phase: the gamepad frame and the controller actions, the look
    // delta for the space and station views.
    const std::optional<platform::PadReading> pad = app.gamepad ? app.gamepad->read() : std::nullopt;
    f.controller = handle_controller_actions(app, pad, f.dt, f.locked);
    if (f.locked) {
        // A jump or confirm press skips the running cinematic.
        if (play.input.take_pressed("springen") || play.input.take_pressed("menu_confirm")) {
            cinematics::release_input(app);
        }
        play.input.clear_all();
    }
    // The scan focus, story dialogue, DNA analysis and combat hit-stop may
    // shrink dt.
    if (play.slow_motion) f.dt *= SLOW_MOTION_FACTOR;
    // The sleep hint; the build wheel's input; the pause menu's input.
    menu::handle_input(app);
    if (app.pause_menu_open && space_side_busy(app)) f.dt = 0.0;
    // Build wheel, build mode, space view, scan mode and the mount keys.
    if (play.input.take_pressed("bouwen")) {
        if (!app.build) {
            dezo_say(app, "No colony loaded. Building needs a colony first. (no colony)", 6.0);
        }
    }
    // The build controls and the build anchor.
    f.profiler.mark("input");
}

// --- Timed sections ---------------------------------------------------------------

// Player and vehicle movement, traffic and collisions.
void movement_collision(App& app, PlayFrame& f) {
    PlayCore& play = *app.play;
    // The deep-mine entrance, the city interiors, the energy saber, the
    // temple entrances, the planner notice and the orbital view come first;
    // a temple run or the deep world started here ends the frame.
    if (app.deep_world || app.temple) return;
    core::locomotion::PlayerController& p = play.player.controller;
    if (f.locked) {
        p.velocity = glm::dvec3(0.0);
    }
    // Flight, the space view's clock and riding a mount come before walking.
    if (f.locked) {
        // The locomotion clock advances without input.
    } else if (!ruimte::space_input_step(app, f.dt)) {
        player_walk_step(app, f.dt);
    }
    // Pedestrian push, building collisions, obstacle push-out, grounding.
    f.profiler.mark("movement_collision");
}

// MIRT_FRONTCAM: the camera looks back at the player's face from 2.2 m in
// front of the head.
void front_camera(PlayCore& play) {
    const core::locomotion::PlayerController& p = play.player.controller;
    const glm::dvec3 up = core::vec::normalise(p.up);
    const glm::dvec3 forward = core::vec::normalise(p.facing);
    const glm::dvec3 ground = up * (p.altitude + play.ground.surface_height_at(up));
    const glm::dvec3 head = ground + up * FRONT_CAMERA_HEAD;
    core::camera::FollowCamera& cam = play.camera.camera;
    cam.eye_pos = head + forward * FRONT_CAMERA_DISTANCE + up * FRONT_CAMERA_RISE;
    cam.look_at = head;
    cam.up_dir = up;
}

// The camera front switch, player animation, pick-ups, build and tool
// updates, the tutorial.
void interactions(App& app, PlayFrame& f) {
    PlayCore& play = *app.play;
    // Space proximity, the player's ship, the demo orbit, the command view,
    // the player's moves, the arcline.
    if (core::env_var("MIRT_FRONTCAM")) front_camera(play);
    // Trailer path, the player's animation, screens, farm work pose.
    if (play.physics) play.physics->step(f.dt);
    anim::animate_player(app, f.dt);
    // Picks, companions (not while locked), water veins (not while busy),
    // creature selection, build mode, arcline preview, terraforming, the
    // part-assembly hand, the wolf rescue, the forest props demo, tutorial and
    // story sites (not while busy).
    if (app.build) {
    }
    f.profiler.mark("interactions");
}

// Combat, war runtimes and the bosses.
void war(App&, PlayFrame& f) {
    // Shooting range, the war update and raids run only while not locked;
    // the dune and frost bosses always.
    f.profiler.mark("war");
}

// Story scenes, ships, stations and sound cues.
void story_audio(App&, PlayFrame& f) {
    // Mechanics, companion combat, vehicles, herbs, farm, clone bay, ships,
    // gear pick-ups, the satellite, orbital and moon bases, the Haven, street
    // life, expeditions, the story and sound cues, swimming.
    f.profiler.mark("story_audio");
}

// Grass and the player's pose. Without a renderer the frame ends here:
// false.
bool vegetation(App& app, PlayFrame& f) {
    // Melee pose, water tilt, the space-side standing frame and the hijacked
    // seat come first.
    if (!app.renderer) return false;
    // Dunes, sandstone, willows and flora; then the player's model matrix
    // and rig, the snow and water contact, grass and herbs.
    place_player_figure(app);
    PlayCore& play = *app.play;
    if (play.flora) {
        nature::RendererFloraSlots slots(*app.renderer);
        play.flora->update(glm::vec3(play.camera.camera.eye_pos), slots);
    }
    if (play.grass) {
        const core::locomotion::PlayerController& p = play.player.controller;
        const double speed = glm::length(p.velocity);
        const double q = std::clamp((speed - 6.0) / 10.0, 0.0, 1.0);
        nature::RendererGrassSlots slots(*app.renderer);
        play.grass->update(play.ground, core::vec::normalise(p.up), std::max(p.altitude, 0.0), q * q * (3.0 - 2.0 * q),
                           f.dt, play.play_clock, slots);
        play.grass->warm_start = false;
    }
    f.profiler.mark("vegetation");
    return true;
}

// Autosave and the ambient updates.
void ambient(App& app, PlayFrame& f) {
    PlayCore& play = *app.play;
    // The whale demo and the insects.
    audio::drain_ambient_events(play.ambient_events, app.audio.get());
    play.autosave_timer += f.dt;
    if (autosave_due(play, app.save_doc != nullptr)) {
        // The save command resets the timer on success and sets the retry
        // time 15 s ahead on failure.
        (void)save_game(app);
    }
    f.profiler.mark("ambient");
}

// Colony residents and clones, city services.
void colony_clones(App& app, PlayFrame& f) {
    if (app.colony) {
        // The residents' step, rock sizes, the mine, spawn points, figures,
        // traffic reactions and the crowd.
    }
    // Visitors, screens, freight, emergencies, accidents, city voices,
    // street life, fires and the horns.
    f.profiler.mark("colony_clones");
}

// Wood chopping, wildlife, farms, ranch and sea garden.
void roda_wildlife_farms(App&, PlayFrame& f) {
    f.profiler.mark("roda_wildlife_farms");
}

// Weather, camera, scene sync and lights; fills the frame's render input.
void weather_camera(App& app, PlayFrame& f, renderer::FrameInput& input) {
    // Weather, lightning, camp, willow and snow demos, the clone bay.
    // The follow camera was stepped with the player; the space-mode update
    // may carry it on its way back from space; the frame's matrices, sun
    // and planet come from it.
    ruimte::update_space_mode(app);
    fill_frame_input(app, input);
    cinematics::add_opening_light(app, input);
    // Sky level, desert factor, scene sync and lights, depth of field and
    // the cliff scene follow as their scenes exist.
    f.profiler.mark("weather_camera");
}

// --- Render phase ------------------------------------------------------------------

// The scene and the HUD into the requested file. The exposure settles on a
// first pass that is thrown away.
core::Result<void> capture_scene_png(App& app, const renderer::FrameInput& f,
                                     const std::filesystem::path& path) {
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    r.post->exposure_reset = true;
    std::vector<std::uint8_t> pixels;
    for (int pass = 0; pass < 2; ++pass) {
        r.prepare_frame(f);
        renderer::Shot shot(r.device.get(), r.config.width, r.config.height, r.config.view_format);
        r.record_passes(shot.encoder(), shot.view(), f);
        if (pass == 1) r.hud->render(r.device.get(), r.queue.get(), shot.encoder(), shot.view());
        core::Result<std::vector<std::uint8_t>> read = shot.finish(r.instance, r.device.get(), r.queue.get());
        if (!read) return core::Err(read.error());
        pixels = std::move(*read);
    }
    return renderer::write_rgba_png(path, r.config.width, r.config.height, pixels);
}

void render_phase(App& app, PlayFrame& f, const renderer::FrameInput& input) {
    PlayCore& play = *app.play;
    renderer::RendererState& r = renderer::state_of(*app.renderer);
    perf::PerfCounters& perf = play.perf;
    perf.drawables_visible = app.renderer->visible_mesh_count();
    perf.drawables_total = r.slots.meshes.size() - r.slots.free_slots.size();
    if (app.frame_counter % DIAGNOSTIC_PERIOD == MEM_LINE_FRAME) {
        MIRT_INFO(LOG_TARGET, "mem: heap {} MB, RSS {} MB, drawables {}/{} (vrij {}), gras-cpu {} pollen, hoog gras {}, varens {}, insecten {}",
                  core::text::fixed(static_cast<double>(LIVE_BYTES.load()) / MIB, 1),
                  core::text::fixed(memstat::resident_bytes(), 1), perf.drawables_visible, perf.drawables_total,
                  r.slots.free_slots.size(), 0, 0, 0, 0);
    }
    // The city scene (and the cinematic scene step while locked).
    app.renderer->update_instance_culling(input);

    const bool headless = core::env_flag("MIRT_HEADLESS");
    if (!app.trailer && !(headless && core::env_flag("MIRT_CAPTURE_CLEAN"))) {
        const float sun_height = std::clamp(input.sun_up, -1.0f, 1.0f);
        hud_overlay::draw_hud_overlay(app, input.view_proj, sun_height);
        // The underground, clone bay and signal hints, the pause menu, the
        // performance meter, dialogue, command layer, panels, tool, melee and
        // combat HUDs, temple hint and weapon wheel follow as they exist.
    } else if (!app.trailer) {
        // A clean capture shows no overlay.
        r.hud->begin_frame(r.config.width, r.config.height, 1.0f, 0.0f, std::nullopt);
    }
    const renderer::DrawStats stats = app.renderer->scene_draw_stats();
    perf.triangles = stats.triangles;
    perf.batches = stats.draws;
    f.profiler.finish(app.frame_counter);

    if (headless && core::env_present("MIRT_CPU_PROFILE")) {
        // The geometry by model on frames 1 and 40 once the renderer keeps it.
        MIRT_INFO(LOG_TARGET, "CPU-only geometry frame {}: ({}, {}); city LOD [{}, {}, {}, {}]", app.frame_counter,
                  stats.triangles, stats.draws, perf.roda_full, perf.roda_lod1, perf.roda_far, perf.roda_culled);
        r.submit_empty();
        r.instance.process_events();
        return;
    }
    if (headless && core::env_flag("MIRT_CAPTURE_FAST") && app.shot_request &&
        app.frame_counter < app.shot_request->frame) {
        r.submit_empty();
        return;
    }
    // The trailer player records the frame while a trailer runs.
    if (app.trailer) return;

    if (app.shot_request && app.frame_counter == app.shot_request->frame) {
        const core::Result<void> written = capture_scene_png(app, input, app.shot_request->path);
        if (written) {
            MIRT_INFO(LOG_TARGET, "screenshot geschreven: {}", app.shot_request->path);
        } else {
            MIRT_ERROR(LOG_TARGET, "screenshot mislukt: {}", written.error());
        }
        app.exit_requested = true;
        return;
    }
    const double cpu_ms = std::chrono::duration<double, std::milli>(FrameClock::now() - f.start).count();
    const FrameClock::time_point render_start = FrameClock::now();
    const renderer::FrameStatus status = app.renderer->render_frame(input);
    const double render_ms = std::chrono::duration<double, std::milli>(FrameClock::now() - render_start).count();
    perf.history.push(f.frame_ms, cpu_ms, render_ms);
    handle_frame_status(app, status);
}

}  // namespace

bool autosave_due(const PlayCore& play, bool slot_open) {
    return play.autosave_timer > AUTOSAVE_PERIOD && slot_open && play.play_clock >= play.autosave_retry_at;
}

FrameStep time_step(std::optional<FrameClock::time_point>& last, FrameClock::time_point now) {
    FrameStep s;
    if (last) {
        const double raw = std::max(std::chrono::duration<double>(now - *last).count(), 0.0);
        s.frame_ms = raw * 1000.0;
        s.dt = raw > STALL_STEP ? FIRST_FRAME_STEP : std::min(raw, MAX_FRAME_STEP);
    }
    last = now;
    return s;
}

void apply_cheats(App& app) {
    PlayCore& play = *app.play;
    const Cheats& c = app.cheats;
    if (c.noclip && !play.noclip_before && play.play_clock < NOCLIP_NOTICE_WINDOW) {
        dezo_say(app, NOCLIP_NOTICE, NOCLIP_NOTICE_SECONDS);
    }
    play.noclip_before = c.noclip;
    core::locomotion::PlayerController& p = play.player.controller;
    const core::locomotion::LocomotionTuning& tuning = play.player.tuning;
    if (c.lucht) p.breath = tuning.swim.breath_capacity;
    if (c.stamina && tuning.jetpack && tuning.jet_capacity > 0.0) p.jet_fuel = tuning.jet_capacity;
    // The war runtime, the temple run, the build state and the colony take
    // their switches once they exist.
    if (app.temple) {
    }
    if (app.build) {
    }
    if (app.colony) {
    }
}

void play_frame(App& app, FrameClock::time_point now) {
    PlayFrame f;
    f.start = now;
    f.profiler = perf::FrameProfiler::start_at(core::env_present("MIRT_CPU_PROFILE"), now);
    step_and_input(app, f);
    movement_collision(app, f);
    if (app.deep_world || app.temple) return;
    interactions(app, f);
    war(app, f);
    story_audio(app, f);
    if (!vegetation(app, f)) return;
    ambient(app, f);
    colony_clones(app, f);
    roda_wildlife_farms(app, f);
    renderer::FrameInput input;
    weather_camera(app, f, input);
    render_phase(app, f, input);
}

}  // namespace mirt::app::play
