// The cinematics' start, anchors, playback and end.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

#include <glm/geometric.hpp>

#include "app/app.h"
#include "app/audio/audio.h"
#include "app/cinematics/cinematic_run.h"
#include "app/cinematics/story_beats.h"
#include "app/colony_scene/colony_scene.h"
#include "app/hud/cinematic_overlay.h"
#include "app/hud/prompt_keys.h"
#include "app/opening_scene/opening_scene.h"
#include "app/play/play_core.h"
#include "app/ruimte/ruimte_modus.h"
#include "core/base/log.h"
#include "core/base/vec.h"
#include "core/cinematics/opening_ground.h"
#include "core/cinematics/opening_timeline.h"
#include "core/planet/planet.h"
#include "core/planet/planet_ground.h"
#include "core/prompt/prompt.h"
#include "core/sim/obstacles/obstacles.h"

namespace mirt::app::cinematics {

namespace {

namespace cn = core::cinematics;

constexpr std::string_view LOG_TARGET = "mirt_app::app::cinematics";

constexpr double MAX_FREE_ALTITUDE = 0.3;      // m above the ground
constexpr double WAKE_HEADING_TURN = 0.9;      // rad about the crash point
constexpr std::array<double, 6> WAKE_DISTANCES = {10.0, 12.0, 15.0, 19.0, 25.0, 35.0};
constexpr int WAKE_ANGLES = 24;
constexpr double WAKE_SEA_MARGIN = 0.4;        // m above sea level
constexpr double WAKE_FURROW_MARGIN = 3.0;     // m
constexpr double WAKE_OBSTACLE_CLEARANCE = 4.5; // m
constexpr double WAKE_SPOT_MARGIN = 6.0;       // m from buildings
constexpr double STAGE_SPOT_MARGIN = 2.0;      // m from buildings
constexpr double STAGE_OBSTACLE_CLEARANCE = 0.9; // m
constexpr int STAGE_RING_STEPS = 12;
constexpr int STAGE_CANDIDATES = 36;
constexpr double STAGE_FIRST_RING = 6.0;       // m; rings every 4 m
constexpr double STAGE_RING_STEP = 4.0;        // m
constexpr double BUILDING_RADIUS_UNKNOWN = 5.6; // m: no model bounds for the building
constexpr double WAKE_AHEAD_REACH = 70.4;      // m: first pass keeps behind the wreck within this
constexpr double WAKE_AHEAD_LIMIT = -2.0;      // m along the crash axis
constexpr double WAKE_FALLBACK = 10.0;         // m
constexpr double LOW_CAMERA = 8.0;             // m above the surface: the eye slides out of obstacles
constexpr double CAMERA_CLEARANCE = 0.65;      // m
constexpr double CAMERA_OBSTACLE_RADIUS = 0.55; // m
constexpr double HAND_OFF_START = 37.7;        // s into "wake"
constexpr double HAND_OFF_LENGTH = 2.0;        // s
constexpr double VOICE_GATE = 8.0;             // s of story clock in which voices must be ready
constexpr float VOICE_VOLUME = 1.0f;
constexpr std::array<std::string_view, 4> SKIP_KEYS = {"Enter", "Space", "NumpadEnter", "Escape"};
constexpr float CUE_VOLUME = 0.65f;

// The surface direction at d toward p; none when it has no length.
std::optional<glm::dvec3> toward(const glm::dvec3& d, const glm::dvec3& p) {
    const glm::dvec3 t = p - glm::dot(p, d) * d;
    const double len = glm::length(t);
    if (len < 1e-9) return std::nullopt;
    return t / len;
}

// d moved `metres` along the unit tangent h on a sphere of `radius`.
glm::dvec3 step_along(const glm::dvec3& d, const glm::dvec3& h, double metres, double radius) {
    const double a = metres / std::max(radius, 1.0);
    return glm::normalize(d * std::cos(a) + h * std::sin(a));
}

void face(play::PlayCore& play, const glm::dvec3& at, const glm::dvec3& fallback, const glm::dvec3& target) {
    core::locomotion::PlayerController& p = play.player.controller;
    p.up = at;
    const glm::dvec3 f = toward(at, target).value_or(fallback);
    p.facing = f;
    p.forward = f;
}

// The wake-up spot near the crash: two passes over six distances and
// 24 angles about the reference heading; the first pass also keeps behind
// the wreck's front within 70.4 m.
void place_for_waking(App& app, const CrashSiteRecord& crash) {
    play::PlayCore& play = *app.play;
    const core::PlanetGround& g = play.ground;
    const glm::dvec3 c = crash.dir;
    const glm::dvec3 tangent = cn::reference_tangent(c);
    glm::dvec3 h = tangent;
    if (crash.has_heading) {
        if (const auto t = toward(c, c + crash.heading)) h = cn::rotate_about(*t, c, WAKE_HEADING_TURN);
    } else if (const auto t = toward(c, play.player.controller.up)) {
        h = *t;
    }
    const std::optional<double> sea = g.planet ? g.planet->sea_level() : std::nullopt;
    const core::CrashSite* site = g.crash_site.get();
    const glm::dvec3 axis = site ? site->along : h;
    const auto accepted = [&](const glm::dvec3& p, bool first) {
        if (sea && g.surface_height_at(p) < g.radius + *sea + WAKE_SEA_MARGIN) return false;
        if (cinematic_spot_blocked(app, p, WAKE_SPOT_MARGIN)) return false;
        if (g.obstacles && g.obstacles->is_blocked(p, WAKE_OBSTACLE_CLEARANCE)) return false;
        if (site && site->near_furrow(p, WAKE_FURROW_MARGIN)) return false;
        if (first && cn::surface_distance(p, c, g.radius) <= WAKE_AHEAD_REACH) {
            const double along = g.radius * glm::dot(axis, p) / glm::dot(c, p);
            if (along >= WAKE_AHEAD_LIMIT) return false;
        }
        return true;
    };
    std::optional<glm::dvec3> chosen;
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
        for (const double dist : WAKE_DISTANCES) {
            for (int k = 0; k < WAKE_ANGLES && !chosen; ++k) {
                // n = 0, −1, +1, −2, +2, …, −11, +11, −12
                const int n = k == 0 ? 0 : (k % 2 == 1 ? -(k + 1) / 2 : k / 2);
                const double angle = n * 2.0 * std::numbers::pi / WAKE_ANGLES;
                const glm::dvec3 p = step_along(c, cn::rotate_about(h, c, angle), dist, g.radius);
                if (accepted(p, pass == 0)) chosen = p;
            }
            if (chosen) break;
        }
    }
    const glm::dvec3 spot = chosen.value_or(step_along(c, h, WAKE_FALLBACK, g.radius));
    face(play, spot, h, c);
}

void take_motion(StoryBeats& sb, play::PlayCore& play) {
    core::locomotion::PlayerController& p = play.player.controller;
    sb.saved_motion = PlayerMotion{p.velocity, p.jet_thrusting};
    p.velocity = glm::dvec3(0.0);
    p.jet_thrusting = false;
}

void give_motion_back(StoryBeats& sb, play::PlayCore& play) {
    if (!sb.saved_motion) return;
    play.player.controller.velocity = sb.saved_motion->velocity;
    play.player.controller.jet_thrusting = sb.saved_motion->thrusting;
    sb.saved_motion.reset();
}

// The text of a held line with its input placeholders named by the
// player's current keys or buttons.
std::string expanded_line(const App& app, std::string_view text) { return expand_prompt_text(text, app.pad_in_use); }

// The end without marking the beat: the run dropped, the cue state
// cleared, the retry cooldown set, sounds and input let go.
void quiet_end(App& app) {
    StoryBeats& sb = *app.story_beats;
    give_motion_back(sb, *app.play);
    app.cinematic.reset();
    sb.dezo_scan_target.reset();
    sb.faro_approaching = false;
    app.cinematic_paused = false;
    if (app.audio) app.audio->set_voice_paused(false);
    sb.retry_cooldown = FINISHED_COOLDOWN;
    if (sb.opening && app.renderer) sb.opening->hide(*app.renderer);
    if (app.audio) {
        app.audio->stop_cinematic_line();
        app.audio->stop_cinematic_cues();
    }
    app.play->input.clear_all();
}

void end_cinematic(App& app, const std::string& id, bool skipped) {
    StoryBeats& sb = *app.story_beats;
    play::PlayCore& play = *app.play;
    give_motion_back(sb, play);
    if (id == "wake") set_furrow_reveal(app, std::numeric_limits<double>::infinity());
    sb.played.insert(id);
    quiet_end(app);
    if (play.dezo_line_after_cutscene) {
        play.dezo_line = play::DezoLine{expanded_line(app, play.dezo_line_after_cutscene->text),
                                        play.play_clock + play.dezo_line_after_cutscene->seconds};
        play.dezo_line_after_cutscene.reset();
    }
    MIRT_INFO(LOG_TARGET, "cinematic finished: {} skipped={}", id, skipped ? "true" : "false");
}

void cue_action(App& app, const std::string& name) {
    StoryBeats& sb = *app.story_beats;
    if (name == "dezo_sat") {
        sb.dezo_scan_target.reset();  // no grounded satellite in this world
    } else if (name == "dezo_tree") {
        sb.dezo_scan_target = sb.tree_anchor;
    } else if (name == "faro_approach") {
        sb.faro_approaching = true;
    } else if (name == "gate_rise" || name == "fly_dive" || name == "wolf_attack") {
        // Their scenes (the gate, the wolf rescue) are not part of this world.
    } else {
        MIRT_WARN(LOG_TARGET, "unknown cinematic action {}", name);
    }
}

// The follow camera's pose for the player as he stands now.
core::camera::FollowCamera follow_pose(const play::PlayCore& play) {
    core::camera::FollowCamera cam;
    cam.view_fov = play.camera.settings.fov;
    cam.update(play.camera.settings, play.ground, core::camera::follow_subject(play.player.controller), 0.0);
    return cam;
}

}  // namespace

// [SECTION] Start

bool cinematic_spot_blocked(const App& app, const glm::dvec3& p, double margin) {
    if (!app.colony) return false;
    const double radius = app.play->ground.radius;
    // The colony keeps no model bounds of its buildings: each counts with
    // the radius of a building whose model is missing.
    for (const core::sim::ColonyBuilding& b : app.colony->colony_buildings) {
        if (cn::surface_distance(p, b.dir, radius) < BUILDING_RADIUS_UNKNOWN + margin) return true;
    }
    return false;
}

std::optional<glm::dvec3> nearest_tree(const App& app) {
    if (!app.colony) return std::nullopt;
    const glm::dvec3 player = core::vec::normalise(app.play->player.controller.up);
    std::optional<glm::dvec3> best;
    double best_dot = -2.0;
    for (const auto& [index, pos] : app.colony->standing_trees) {
        const glm::dvec3 d(pos[0], pos[1], pos[2]);
        const double dot = glm::dot(player, d);
        if (dot > best_dot) {
            best_dot = dot;
            best = d;
        }
    }
    return best;
}

namespace {

// What a developer's cinematic is staged round. The story scene, the
// satellite and the wolf rescue, where the other scenes are staged, are
// not part of this world.
std::optional<glm::dvec3> staging_anchor(const App& app, std::string_view id) {
    if (id == "bomen") return nearest_tree(app);
    return std::nullopt;
}

}  // namespace

void stage_for_developer(App& app, std::string_view id) {
    const std::optional<glm::dvec3> anchor = staging_anchor(app, id);
    if (!anchor) return;
    const core::PlanetGround& g = app.play->ground;
    const glm::dvec3 d = *anchor;
    const glm::dvec3 t0 = cn::reference_tangent(d);
    std::optional<glm::dvec3> chosen;
    for (int k = 0; k < STAGE_CANDIDATES && !chosen; ++k) {
        const double ring = STAGE_FIRST_RING + STAGE_RING_STEP * (k / STAGE_RING_STEPS);
        const double azimuth = (k % STAGE_RING_STEPS) * 2.0 * std::numbers::pi / STAGE_RING_STEPS;
        const glm::dvec3 p = step_along(d, cn::rotate_about(t0, d, azimuth), ring, g.radius);
        const bool blocked = cinematic_spot_blocked(app, p, STAGE_SPOT_MARGIN) ||
                             (g.obstacles && g.obstacles->is_blocked(p, STAGE_OBSTACLE_CLEARANCE));
        if (!blocked) chosen = p;
    }
    face(*app.play, chosen.value_or(step_along(d, t0, STAGE_FIRST_RING, g.radius)), t0, d);
}

bool player_free(const App& app) {
    const core::locomotion::PlayerController& p = app.play->player.controller;
    if (app.play->space && ruimte::whereabouts(*app.play->space).in_space()) return false;
    return p.altitude <= MAX_FREE_ALTITUDE && !p.jet_thrusting && !p.hoverboard_on;
}

cn::Anchors cinematic_anchors(const App& app) {
    const play::PlayCore& play = *app.play;
    const core::PlanetGround& g = play.ground;
    const core::locomotion::PlayerController& p = play.player.controller;
    cn::Anchors a;
    const glm::dvec3 up = core::vec::normalise(p.up);
    a["player"] = cn::surface_frame(up, p.facing, g.surface_height_at(up));
    if (app.story_beats && app.story_beats->tree_anchor) {
        const glm::dvec3 d = *app.story_beats->tree_anchor;
        a["tree"] = cn::surface_frame(d, toward(d, up).value_or(p.facing), g.surface_height_at(d));
    }
    if (app.story_beats && app.story_beats->opening && app.cinematic && app.cinematic->player.scene.id == "wake") {
        for (auto& [name, frame] : app.story_beats->opening->anchors(app.cinematic->player.scene_time)) {
            a[name] = frame;
        }
    }
    return a;
}

bool start_cinematic(App& app, std::string_view id) {
    if (app.cinematic || !app.story_beats) return false;
    StoryBeats& sb = *app.story_beats;
    play::PlayCore& play = *app.play;
    const cn::Scene* found = sb.find(id);
    if (!found) {
        MIRT_WARN(LOG_TARGET, "unknown cinematic {}", id);
        return false;
    }
    cn::Scene scene = *found;
    // In the first seconds of play a scene waits until its voices are decoded.
    if (sb.story_clock < VOICE_GATE && app.audio) {
        for (const cn::Shot& shot : scene.shots) {
            if (shot.line && shot.line->voice && !app.audio->bank.is_loaded(*shot.line->voice)) return false;
        }
    }

    const bool wake = id == "wake";
    // Without the opening its anchors cannot exist: refused before the
    // player is moved, so a retry never carries him off.
    if (wake && !(sb.opening && app.renderer)) {
        MIRT_WARN(LOG_TARGET, "cinematic {}: actors unavailable", id);
        return false;
    }
    if (wake) set_furrow_reveal(app, -std::numeric_limits<double>::infinity());
    if (wake && sb.crash_site) place_for_waking(app, *sb.crash_site);
    sb.tree_anchor = nearest_tree(app);

    cn::Anchors anchors = cinematic_anchors(app);
    if (wake) {
        const core::locomotion::PlayerController& p = play.player.controller;
        const glm::dvec3 up = core::vec::normalise(p.up);
        const cn::AnchorFrame clearing = cn::surface_frame(up, p.facing, play.ground.surface_height_at(up));
        const glm::dvec3 cd = sb.crash_site ? sb.crash_site->dir : up;
        const glm::dvec3 heading = sb.crash_site && sb.crash_site->has_heading ? sb.crash_site->heading : p.facing;
        const cn::AnchorFrame crash = cn::surface_frame(cd, heading, play.ground.surface_height_at(cd));
        if (sb.opening && app.renderer) {
            sb.opening->begin(clearing, crash, play.ground, *app.renderer);
            for (auto& [name, frame] : sb.opening->anchors(0.0)) anchors[name] = frame;
        }
    }
    for (const std::string& name : cn::cinematic_required_anchors(scene)) {
        if (!anchors.contains(name)) {
            MIRT_WARN(LOG_TARGET, "cinematic {}: actors unavailable", id);
            return false;
        }
    }
    if (cn::validate_cinematic_scene(scene)) return false;

    app.cinematic = std::make_unique<CinematicRun>(std::move(scene));
    take_motion(sb, play);
    play.input.clear_all();
    play.dezo_line.reset();
    if (app.audio) app.audio->stop_dialogue_line();
    MIRT_INFO(LOG_TARGET, "cinematic start: {}", id);
    return true;
}

// [SECTION] Playback

void set_furrow_reveal(App& app, double x) {
    core::PlanetGround& g = app.play->ground;
    if (!g.crash_site || g.crash_site->furrow_front == x) return;
    // A copy, so readers holding the old record keep a consistent value.
    auto site = std::make_shared<core::CrashSite>(*g.crash_site);
    site->furrow_front = x;
    g.crash_site = std::move(site);
    // The terrain tiles, the site grading and the terrain shader keep the
    // furrow they were built with: none of them reads the front yet.
}

glm::dvec3 clear_of_ground(const core::PlanetGround& ground, const glm::dvec3& eye) {
    const double r = glm::length(eye);
    if (!(r > 0.0)) return eye;
    glm::dvec3 d = eye / r;
    if (r - ground.surface_height_at(d) < LOW_CAMERA && ground.obstacles) {
        d = ground.obstacles->slide(d, CAMERA_OBSTACLE_RADIUS, {});
    }
    return d * std::max(r, ground.surface_height_at(d) + CAMERA_CLEARANCE);
}

std::string expand_prompt_text(std::string_view text, bool pad) {
    static constexpr std::array<std::string_view, 3> MOUSE_WORDS = {"click", "right-click", "the mouse"};
    const hud::ActionKeySource& keys = hud::action_key_source();
    std::string out;
    for (const core::prompt::PromptSegment& s : core::prompt::expand_placeholders(
             text, [](std::string_view name) { return hud::action_key_source().action_named(name); })) {
        switch (s.kind) {
            case core::prompt::PromptSegment::Kind::Text: out += s.text; break;
            case core::prompt::PromptSegment::Kind::Pad: out += core::prompt::pad_label(s.value); break;
            case core::prompt::PromptSegment::Kind::Action: {
                const hud::ActionKeys group = keys.action_keys(s.value, pad);
                for (std::size_t i = 0; i < group.tokens.size(); ++i) {
                    if (i > 0) out += group.combination == hud::KEYS_TOGETHER ? "+" : "/";
                    const hud::KeyToken& t = group.tokens[i];
                    switch (t.kind) {
                        case hud::KeyToken::Kind::Key: out += t.name; break;
                        case hud::KeyToken::Kind::Mouse: out += MOUSE_WORDS[t.id % MOUSE_WORDS.size()]; break;
                        case hud::KeyToken::Kind::Pad: out += core::prompt::pad_label(t.id); break;
                    }
                }
                break;
            }
        }
    }
    return out;
}

void step_cinematic(App& app, double dt) {
    if (!app.cinematic || !app.story_beats) return;
    if (app.cinematic_paused && !app.cinematic->player.finished) return;
    StoryBeats& sb = *app.story_beats;
    play::PlayCore& play = *app.play;

    app.cinematic->player.advance(dt);
    std::vector<cn::CinematicEvent> events = std::move(app.cinematic->player.events);
    app.cinematic->player.events.clear();
    for (const cn::CinematicEvent& e : events) {
        if (const auto* start = std::get_if<cn::ShotStart>(&e)) {
            if (app.audio) {
                app.audio->stop_cinematic_line();
                if (start->line && start->line->voice) app.audio->play_cinematic_line(*start->line->voice, VOICE_VOLUME);
            }
        } else if (const auto* cue = std::get_if<cn::CueFired>(&e)) {
            if (const auto* sound = std::get_if<cn::SoundCue>(&cue->cue)) {
                if (app.audio) app.audio->play_cinematic_cue(sound->file, CUE_VOLUME);
            } else {
                cue_action(app, std::get<cn::ActionCue>(cue->cue).name);
            }
        } else {
            const auto& end = std::get<cn::SceneEnd>(e);
            end_cinematic(app, end.id, end.skipped);
            return;
        }
    }

    CinematicRun& run = *app.cinematic;
    const bool wake = run.player.scene.id == "wake";
    const double t = run.player.scene_time;
    if (wake && sb.opening && app.renderer) sb.opening->update(t, *app.renderer);
    if (wake && sb.opening) set_furrow_reveal(app, cn::wake_furrow_reveal(t, sb.opening->ground));

    const cn::Anchors anchors = cinematic_anchors(app);
    std::optional<cn::CinematicFrame> frame = run.player.frame(&anchors);
    if (!frame) {
        quiet_end(app);
        return;
    }
    frame->eye = clear_of_ground(play.ground, frame->eye);
    double fov = frame->fov;
    if (wake) {
        frame->fade = std::max(frame->fade, cn::opening_blackout(t));
        const double shake = cn::opening_shake_amount(t);
        if (shake > 0.0) {
            const glm::dvec3 right = core::vec::normalise(glm::cross(frame->look - frame->eye, frame->up));
            const glm::dvec3 offset = right * (0.7 * shake * std::sin(53.0 * t)) +
                                      frame->up * (shake * (std::sin(71.0 * t) + 0.4 * std::sin(29.0 * t)));
            frame->eye += offset;
            frame->look -= 0.5 * offset;
        }
        if (t > HAND_OFF_START) {
            const core::camera::FollowCamera follow = follow_pose(play);
            const double h = cn::ss((t - HAND_OFF_START) / HAND_OFF_LENGTH);
            frame->eye += (follow.eye_pos - frame->eye) * h;
            frame->look += (follow.look_at - frame->look) * h;
            fov += (follow.view_fov - fov) * h;
        }
    }
    core::camera::FollowCamera& cam = play.camera.camera;
    cam.eye_pos = frame->eye;
    cam.look_at = frame->look;
    cam.up_dir = frame->up;
    cam.view_fov = fov;
    run.line_state = std::move(frame);
}

const cn::PoseFrame* actor_pose(const App& app, std::string_view actor) {
    if (!app.cinematic || !app.cinematic->line_state) return nullptr;
    for (const cn::PoseFrame& p : app.cinematic->line_state->poses) {
        if (p.actor == actor) return &p;
    }
    return nullptr;
}

hud::CinematicOverlayView cinematic_overlay_view(const App& app) {
    hud::CinematicOverlayView v;
    if (!app.cinematic) return v;
    const CinematicRun& run = *app.cinematic;
    v.running = true;
    v.id = run.player.scene.id;
    v.title = run.player.scene.title;
    v.time = run.player.scene_time;
    v.paused = app.cinematic_paused;
    if (!run.line_state) return v;
    v.has_shot = true;
    if (run.line_state->line) v.subtitle = hud::CinematicSubtitle{run.line_state->line->who, run.line_state->line->text};
    v.fade = run.line_state->fade;
    return v;
}

void release_input(App& app) {
    if (app.cinematic) app.cinematic->player.skip();
    app.play->input.clear_all();
}

namespace {

void set_paused(App& app, bool paused) {
    app.cinematic_paused = paused;
    if (app.audio) app.audio->set_voice_paused(paused);
}

}  // namespace

bool cinematic_key(App& app, std::string_view code, bool pressed, bool repeat) {
    if (!app.cinematic) return false;
    if (!pressed || repeat) return code == "KeyP" || std::find(SKIP_KEYS.begin(), SKIP_KEYS.end(), code) != SKIP_KEYS.end();
    if (code == "KeyP") {
        set_paused(app, !app.cinematic_paused);
        return true;
    }
    if (std::find(SKIP_KEYS.begin(), SKIP_KEYS.end(), code) == SKIP_KEYS.end()) return false;
    release_input(app);
    return true;
}

void cinematic_focus(App& app, bool gained) {
    if (app.cinematic) set_paused(app, !gained);
}

}  // namespace mirt::app::cinematics
