// The story beats: the record, the catalog's scenes, save and restore, the
// beat due next and the per-frame entry.
#include "app/cinematics/story_beats.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/anim/player_rig.h"
#include "app/app.h"
#include "app/app_catalogs.h"
#include "app/audio/audio.h"
#include "app/boot/booted_world.h"
#include "app/cinematics/cinematic_run.h"
#include "app/opening_scene/opening_scene.h"
#include "app/play/play_core.h"
#include "app/renderer/prepare.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/parse.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::app::cinematics {

namespace {

namespace cn = core::cinematics;
namespace json = save::json;

constexpr std::string_view LOG_TARGET = "mirt_app::app::cinematics";

constexpr double WAKE_PENDING_WINDOW = 8.0;  // s of story clock in which "wake" holds the props back
constexpr double FAST_FORWARD_STEP = 1.0 / 60.0;
constexpr double DEFAULT_F_STOP = 2.0;

// --- Catalog reading ------------------------------------------------------------

core::Result<glm::dvec3> read_vec3(const json::Value* v, std::string_view what) {
    const json::Array* a = v ? v->as_array() : nullptr;
    if (!a || a->size() != 3) return core::Err(std::string(what) + ": expected three numbers");
    glm::dvec3 out;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto x = (*a)[i].as_f64();
        if (!x) return core::Err(std::string(what) + ": expected three numbers");
        out[static_cast<glm::length_t>(i)] = *x;
    }
    return out;
}

const std::string* text_of(const json::Value& o, std::string_view key) {
    const json::Value* v = o.find(key);
    return v ? v->as_string() : nullptr;
}

double number_or(const json::Value& o, std::string_view key, double fallback) {
    const json::Value* v = o.find(key);
    return v && v->as_f64() ? *v->as_f64() : fallback;
}

core::Result<cn::Point> read_point(const json::Value* v, std::string_view what) {
    if (!v || !v->is_object()) return core::Err(std::string(what) + ": expected a point");
    const std::string* anchor = text_of(*v, "anchor");
    if (!anchor) return core::Err(std::string(what) + ": missing field `anchor`");
    auto offset = read_vec3(v->find("offset"), what);
    if (!offset) return core::Err(offset.error());
    return cn::Point{*anchor, *offset};
}

core::Result<cn::ActorPose> read_pose(const json::Value* v) {
    if (!v || !v->is_object()) return core::Err("pose: expected an object");
    cn::ActorPose p;
    const std::string* actor = text_of(*v, "actor");
    if (!actor) return core::Err("pose: missing field `actor`");
    p.actor = *actor;
    if (v->find("offset")) {
        auto o = read_vec3(v->find("offset"), "pose offset");
        if (!o) return core::Err(o.error());
        p.offset = *o;
    }
    if (v->find("rotation")) {
        auto r = read_vec3(v->find("rotation"), "pose rotation");
        if (!r) return core::Err(r.error());
        p.rotation = *r;
    }
    if (const json::Value* bones = v->find("bones")) {
        const json::Object* o = bones->as_object();
        if (!o) return core::Err("pose bones: expected an object");
        for (const auto& [name, angles] : *o) {
            auto a = read_vec3(&angles, "pose bone");
            if (!a) return core::Err(a.error());
            p.bones.emplace_back(std::string(name), *a);
        }
    }
    return p;
}

core::Result<cn::Shot> read_shot(const json::Value& v) {
    if (!v.is_object()) return core::Err("shot: expected an object");
    cn::Shot s;
    s.duration = number_or(v, "duration", 0.0);
    s.fov = number_or(v, "fov", 0.0);
    auto eye = read_point(v.find("eye"), "eye");
    if (!eye) return core::Err(eye.error());
    s.eye = *eye;
    auto eye_end = v.find("eye_end") ? read_point(v.find("eye_end"), "eye_end") : core::Result<cn::Point>(s.eye);
    if (!eye_end) return core::Err(eye_end.error());
    s.eye_end = *eye_end;
    auto look = read_point(v.find("look"), "look");
    if (!look) return core::Err(look.error());
    s.look = *look;
    if (const json::Value* le = v.find("look_end"); le && !le->is_null()) {
        auto p = read_point(le, "look_end");
        if (!p) return core::Err(p.error());
        s.look_end = *p;
    }
    s.depth_of_field.enabled = true;
    s.depth_of_field.f_stop = DEFAULT_F_STOP;
    if (const json::Value* dof = v.find("depth_of_field")) {
        if (const auto e = dof->find("enabled") ? dof->find("enabled")->as_bool() : std::nullopt) {
            s.depth_of_field.enabled = *e;
        }
        s.depth_of_field.f_stop = number_or(*dof, "f_stop", DEFAULT_F_STOP);
        for (const auto& [key, field] : {std::pair{"focus", &cn::DepthOfField::focus},
                                         std::pair{"focus_end", &cn::DepthOfField::focus_end}}) {
            if (const json::Value* f = dof->find(key); f && !f->is_null()) {
                auto p = read_point(f, key);
                if (!p) return core::Err(p.error());
                s.depth_of_field.*field = *p;
            }
        }
    }
    if (const json::Value* line = v.find("line"); line && !line->is_null()) {
        const std::string* who = text_of(*line, "who");
        const std::string* text = text_of(*line, "text");
        if (!who || !text) return core::Err("line: expected who and text");
        cn::Line l{*who, *text, std::nullopt};
        if (const std::string* voice = text_of(*line, "voice"); voice && !voice->empty()) l.voice = *voice;
        s.line = std::move(l);
    }
    if (const json::Value* cues = v.find("cues")) {
        const json::Array* a = cues->as_array();
        if (!a) return core::Err("cues: expected an array");
        for (const json::Value& c : *a) {
            const json::Value* cue = c.find("cue");
            const std::string* kind = cue ? text_of(*cue, "kind") : nullptr;
            if (!kind) return core::Err("cue: missing field `kind`");
            cn::TimedCue tc;
            tc.at = number_or(c, "at", 0.0);
            if (*kind == "sound" && text_of(*cue, "file")) {
                tc.cue = cn::SoundCue{*text_of(*cue, "file")};
            } else if (*kind == "action" && text_of(*cue, "name")) {
                tc.cue = cn::ActionCue{*text_of(*cue, "name")};
            } else {
                return core::Err("cue: unknown kind " + *kind);
            }
            s.cues.push_back(std::move(tc));
        }
    }
    if (const json::Value* poses = v.find("poses")) {
        const json::Array* a = poses->as_array();
        if (!a) return core::Err("poses: expected an array");
        for (const json::Value& p : *a) {
            auto from = read_pose(p.find("from"));
            if (!from) return core::Err(from.error());
            auto to = read_pose(p.find("to"));
            if (!to) return core::Err(to.error());
            s.poses.push_back(cn::PoseTrack{std::move(*from), std::move(*to)});
        }
    }
    return s;
}

bool flag_true(const json::Object& extras, std::string_view key) {
    const auto it = extras.find(key);
    return it != extras.end() && it->second.as_bool() == true;
}

// --- Restore --------------------------------------------------------------------------

void restore(App& app, StoryBeats& sb) {
    if (app.save_doc) {
        const json::Object& extras = app.save_doc->extras;
        sb.played = cn::restore_played_beats(saved_beat_ids(extras), story_flags(extras), is_fresh_world(app));
    }
    sb.restored = true;
    // The crash site as the play world placed the wreck.
    if (!sb.crash_site && app.play->wreck.position) {
        const play::WreckPose& w = app.play->wreck;
        CrashSiteRecord c;
        c.dir = glm::dvec3((*w.position)[0], (*w.position)[1], (*w.position)[2]);
        c.has_heading = w.has_heading;
        c.heading = glm::dvec3(w.heading[0], w.heading[1], w.heading[2]);
        sb.crash_site = c;
    }
    // Every voice and sound of the catalog starts decoding now.
    if (app.audio) {
        for (const cn::Scene& scene : sb.catalog) {
            for (const cn::Shot& shot : scene.shots) {
                if (shot.line && shot.line->voice) app.audio->preload(*shot.line->voice);
                for (const cn::TimedCue& c : shot.cues) {
                    const auto* sound = std::get_if<cn::SoundCue>(&c.cue);
                    if (sound && !sound->file.starts_with("music-")) app.audio->preload(sound->file);
                }
            }
        }
    }
}

// MIRT_CUTSCENE_TIME in developer mode, while the running scene is at 0:
// steps of 1/60 s up to that time (at most the scene's length − 0.05 s).
void fast_forward(App& app, const StoryBeats& sb) {
    if (!sb.developer_mode || !app.cinematic || app.cinematic->player.scene_time != 0.0) return;
    const auto text = core::env_var("MIRT_CUTSCENE_TIME");
    if (!text) return;
    const auto value = core::parse::f64(*text);
    if (!value || !std::isfinite(*value) || *value < 0.0) return;
    const double length = cn::scene_length(app.cinematic->player.scene) - 0.05;
    const double n = std::floor(60.0 * std::min(*value, length));
    for (double i = 0.0; i < n && app.cinematic; i += 1.0) {
        step_cinematic(app, FAST_FORWARD_STEP);
        anim::animate_player(app, FAST_FORWARD_STEP);
    }
}

}  // namespace

// [SECTION] Record

StoryBeats::StoryBeats() = default;
StoryBeats::StoryBeats(StoryBeats&&) noexcept = default;
StoryBeats& StoryBeats::operator=(StoryBeats&&) noexcept = default;
StoryBeats::~StoryBeats() = default;

StoryBeats StoryBeats::make(const CinematicCatalog& catalog) {
    StoryBeats sb;
    for (const CinematicScene& scene : catalog.scenes) {
        sb.catalog.push_back(scene_from_catalog(scene).expect("validated cinematic catalog"));
    }
    sb.developer_mode = core::env_present("MIRT_CUTSCENE");
    sb.demo = core::env_var("MIRT_DEMO") == "1";
    return sb;
}

const cn::Scene* StoryBeats::find(std::string_view id) const {
    for (const cn::Scene& s : catalog) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

void build_opening_scene(App& app, const boot::BootedWorld& world) {
    if (!app.story_beats) return;
    app.story_beats->opening.reset();
    const auto deer = world.wildlife_models.find(OPENING_DEER);
    if (!app.renderer || deer == world.wildlife_models.end()) return;
    app.story_beats->opening = opening_scene::OpeningScene::make(deer->second, *app.renderer);
}

bool wake_pending(const App& app) { return app.story_beats && app.story_beats->wake_pending; }

void add_opening_light(const App& app, renderer::FrameInput& frame) {
    if (!app.story_beats || !app.story_beats->opening || !app.cinematic) return;
    if (app.cinematic->player.scene.id != "wake") return;
    const auto& light = app.story_beats->opening->light;
    if (!light) return;
    renderer::PointLight p;
    p.position = light->position;
    p.colour = light->colour;
    p.range = light->radius;
    p.intensity = light->intensity;
    frame.lights.push_back(p);
}

// [SECTION] Catalog

core::Result<cn::Scene> scene_from_catalog(const CinematicScene& scene) {
    cn::Scene out;
    out.id = scene.id;
    out.title = scene.title;
    out.version = scene.version;
    out.fade_in = scene.fade_in;
    out.fade_out = scene.fade_out;
    for (const json::Value& v : scene.shots) {
        auto shot = read_shot(v);
        if (!shot) return core::Err(scene.id + ": " + shot.error());
        out.shots.push_back(std::move(*shot));
    }
    return out;
}

// [SECTION] Save

cn::StoryFlags story_flags(const json::Object& extras) {
    cn::StoryFlags f;
    f.ode_known = flag_true(extras, "odeKnown");
    if (const auto it = extras.find("odeKlus"); it != extras.end() && it->second.is_integer()) {
        const auto n = it->second.as_i64();
        f.ode_klus = !n || *n > 0;  // an unsigned beyond the signed range is above 0 too
    }
    f.scherf = flag_true(extras, "scherf");
    f.sat_repaired = flag_true(extras, "satRepaired");
    f.space_unlocked = flag_true(extras, "spaceUnlocked");
    f.poort_open = flag_true(extras, "poortOpen");
    return f;
}

std::vector<std::string> saved_beat_ids(const json::Object& extras) {
    std::vector<std::string> out;
    const auto it = extras.find("storyBeats");
    if (it == extras.end() || !it->second.is_array()) return out;
    for (const json::Value& v : *it->second.as_array()) {
        if (const std::string* s = v.as_string()) out.push_back(*s);
    }
    return out;
}

void write_story_beats(const App& app, save::Save& doc) {
    if (!app.story_beats) return;
    json::Array ids;
    for (const std::string& id : app.story_beats->played) ids.push_back(json::Value(id));
    doc.extras["storyBeats"] = json::Value(std::move(ids));
}

// [SECTION] Beats

bool is_fresh_world(const App& app) {
    // The colony scene keeps no building catalogue or harvest count yet: an
    // existing colony counts as untouched.
    return app.colony != nullptr;
}

cn::BeatWorld beat_world(const App& app) {
    cn::BeatWorld w;
    const play::PlayCore& play = *app.play;
    w.player = play.player.controller.up;
    w.radius = play.ground.radius;
    const StoryBeats* sb = app.story_beats.get();
    w.crash_site_known = sb && sb->crash_site.has_value();
    w.fresh_world = is_fresh_world(app);
    w.signal_clock = sb ? sb->signal_clock : 0.0;
    if (app.colony) w.colony = cn::BeatWorld::Colony{};
    return w;
}

std::optional<std::string_view> next_story_beat(const App& app) {
    if (!app.story_beats) return std::nullopt;
    return cn::next_story_beat(beat_world(app), app.story_beats->played);
}

void update_story_beats(App& app, double dt) {
    if (!app.renderer) return;
    run_story_beats(app, dt);
}

void run_story_beats(App& app, double dt) {
    if (!app.story_beats) return;
    StoryBeats& sb = *app.story_beats;
    if (!sb.restored) restore(app, sb);

    // Clocks.
    const double step = app.cinematic_paused ? 0.0 : std::clamp(dt, 0.0, MAX_STORY_STEP);
    sb.story_clock += step;
    sb.retry_cooldown -= step;

    // Start.
    if (sb.retry_cooldown <= 0.0 && !app.cinematic && player_free(app)) {
        std::optional<std::string> id;
        if (!sb.developer_mode && !sb.demo) {
            if (const auto next = next_story_beat(app)) id = std::string(*next);
        } else if (sb.developer_mode && !sb.start_requested) {
            id = core::env_var("MIRT_CUTSCENE");
        }
        if (id) {
            sb.start_requested = true;
            if (sb.developer_mode) stage_for_developer(app, *id);
            if (!start_cinematic(app, *id)) {
                sb.retry_cooldown = FAILED_START_COOLDOWN;
                sb.start_requested = false;
            }
        }
    }

    // "wake" is due in the first seconds of a new world.
    sb.wake_pending = !app.cinematic && !sb.developer_mode && !sb.demo && sb.story_clock < WAKE_PENDING_WINDOW &&
                      sb.opening && next_story_beat(app) == "wake";

    fast_forward(app, sb);
    step_cinematic(app, step);
}

}  // namespace mirt::app::cinematics
