// Cinematic playback: advancing the scene clock with its events, and the
// frame of the present moment.
#include "core/cinematics/cinematic_player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

namespace mirt::core::cinematics {

namespace {

constexpr double SLACK = 1e-9;  // s: a cue or shot end this close counts as reached

glm::dvec3 lerp(const glm::dvec3& a, const glm::dvec3& b, double s) { return a + (b - a) * s; }

std::optional<glm::dvec3> place(const Anchors& anchors, const Point& p) {
    const auto it = anchors.find(p.anchor);
    if (it == anchors.end()) return std::nullopt;
    const AnchorFrame& f = it->second;
    return f.origin + p.offset.x * f.x + p.offset.y * f.y + p.offset.z * f.z;
}

const glm::dvec3* angles_of(const BoneAngles& bones, const std::string& name) {
    for (const auto& [bone, angles] : bones) {
        if (bone == name) return &angles;
    }
    return nullptr;
}

}  // namespace

void CinematicPlayer::advance(double dt) {
    if (finished || !std::isfinite(dt) || dt < 0.0) return;
    double r = dt;
    while (shot_index < scene.shots.size()) {
        const Shot& shot = scene.shots[shot_index];
        if (!shot_entered) {
            events.emplace_back(ShotStart{shot.line});
            shot_entered = true;
        }
        const double left = shot.duration - shot_time;
        const double step = std::isnan(left) ? r : std::min(r, left);
        shot_time += step;
        scene_time += step;
        while (next_cue < shot.cues.size() && shot.cues[next_cue].at <= shot_time + SLACK) {
            events.emplace_back(CueFired{shot.cues[next_cue].cue});
            ++next_cue;
        }
        if (shot_time + SLACK < shot.duration) return;
        if (shot_index + 1 < scene.shots.size()) {
            ++shot_index;
            shot_time = 0.0;
            next_cue = 0;
            shot_entered = false;
            r -= step;
            if (r > 0.0) continue;
            return;
        }
        finished = true;
        events.emplace_back(SceneEnd{scene.id, false});
        return;
    }
}

void CinematicPlayer::skip() {
    if (finished) return;
    finished = true;
    events.emplace_back(SceneEnd{scene.id, true});
}

double scene_length(const Scene& scene) {
    double total = 0.0;
    for (const Shot& shot : scene.shots) total += shot.duration;
    return total;
}

std::set<std::string, std::less<>> cinematic_required_anchors(const Scene& scene) {
    std::set<std::string, std::less<>> out;
    for (const Shot& shot : scene.shots) {
        out.insert(shot.eye.anchor);
        out.insert(shot.eye_end.anchor);
        out.insert(shot.look.anchor);
        if (shot.look_end) out.insert(shot.look_end->anchor);
        if (shot.depth_of_field.focus) out.insert(shot.depth_of_field.focus->anchor);
        if (shot.depth_of_field.focus_end) out.insert(shot.depth_of_field.focus_end->anchor);
    }
    return out;
}

std::optional<std::string> validate_cinematic_scene(const Scene& scene) {
    if (scene.version != 1 || scene.id.empty() || scene.shots.empty()) return "invalid cinematic header";
    const auto fade_ok = [](double f) { return std::isfinite(f) && f >= 0.0; };
    if (!fade_ok(scene.fade_in) || !fade_ok(scene.fade_out)) return "invalid fade";
    const auto finite3 = [](const glm::dvec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    const auto point_ok = [&](const Point& p) { return !p.anchor.empty() && finite3(p.offset); };
    const auto pose_ok = [&](const ActorPose& p) {
        if (!finite3(p.offset) || !finite3(p.rotation)) return false;
        return std::all_of(p.bones.begin(), p.bones.end(), [&](const auto& b) { return finite3(b.second); });
    };
    for (const Shot& s : scene.shots) {
        if (!(std::isfinite(s.duration) && s.duration > 0.0 && std::isfinite(s.fov) && s.fov >= 15.0 &&
              s.fov <= 100.0)) {
            return scene.id + ": invalid duration/lens";
        }
        const double f = s.depth_of_field.f_stop;
        if (!(std::isfinite(f) && f >= 0.7 && f <= 32.0)) return "invalid depth of field aperture";
        if (!point_ok(s.eye) || !point_ok(s.look) || !point_ok(s.eye_end) || (s.look_end && !point_ok(*s.look_end)) ||
            (s.depth_of_field.focus && !point_ok(*s.depth_of_field.focus))) {
            return "invalid anchor";
        }
        double previous = 0.0;
        for (const TimedCue& c : s.cues) {
            if (!(std::isfinite(c.at) && c.at >= 0.0 && c.at >= previous && c.at < s.duration)) {
                return "invalid cue order/time";
            }
            previous = c.at;
        }
        for (const PoseTrack& track : s.poses) {
            if (track.from.actor.empty() || track.from.actor != track.to.actor) return "pose actor mismatch";
            if (!pose_ok(track.from) || !pose_ok(track.to)) return "invalid pose";
        }
    }
    return std::nullopt;
}

std::optional<CinematicFrame> CinematicPlayer::frame(const Anchors* anchors) const {
    if (finished || anchors == nullptr || shot_index >= scene.shots.size()) return std::nullopt;
    const Shot& shot = scene.shots[shot_index];
    const double p = std::clamp(shot_time / shot.duration, 0.0, 1.0);
    const double s = (3.0 - 2.0 * p) * p * p;

    const auto eye0 = place(*anchors, shot.eye);
    const auto eye1 = place(*anchors, shot.eye_end);
    const auto look0 = place(*anchors, shot.look);
    const auto look1 = place(*anchors, shot.look_end.value_or(shot.look));
    if (!eye0 || !eye1 || !look0 || !look1) return std::nullopt;
    CinematicFrame out;
    out.eye = lerp(*eye0, *eye1, s);
    out.look = lerp(*look0, *look1, s);

    const DepthOfField& dof = shot.depth_of_field;
    if (dof.enabled) {
        const Point& start = dof.focus.value_or(shot.look);
        const Point& end = dof.focus_end ? *dof.focus_end
                           : dof.focus   ? *dof.focus
                                         : shot.look_end.value_or(shot.look);
        const auto a = place(*anchors, start);
        const auto b = place(*anchors, end);
        if (!a || !b) return std::nullopt;
        out.depth_of_field = FocusFrame{lerp(*a, *b, s), dof.f_stop};
    }
    out.up = anchors->find(shot.eye.anchor)->second.y;
    out.fov = shot.fov;

    double fade = 0.0;
    if (scene.fade_in > 0.0) fade = std::max(0.0, 1.0 - scene_time / scene.fade_in);
    if (scene.fade_out > 0.0) {
        double total = 0.0;
        for (const Shot& sh : scene.shots) total += sh.duration;
        const double f = std::max(fade, 1.0 - (total - scene_time) / scene.fade_out);
        if (!std::isnan(f)) fade = f;
    }
    out.fade = std::min(fade, 1.0);

    for (const PoseTrack& track : shot.poses) {
        PoseFrame pose;
        pose.actor = track.from.actor;
        pose.offset = lerp(track.from.offset, track.to.offset, s);
        pose.rotation = lerp(track.from.rotation, track.to.rotation, s);
        const auto add = [&](const std::string& name) {
            const glm::dvec3* a = angles_of(track.from.bones, name);
            const glm::dvec3* b = angles_of(track.to.bones, name);
            pose.bones.emplace_back(name, lerp(a ? *a : glm::dvec3(0.0), b ? *b : glm::dvec3(0.0), s));
        };
        for (const auto& [name, angles] : track.from.bones) add(name);
        for (const auto& [name, angles] : track.to.bones) add(name);
        out.poses.push_back(std::move(pose));
    }
    out.line = shot.line;
    out.shot_index = shot_index;
    return out;
}

glm::dmat4 actor_local_transform(const PoseFrame& pose) {
    const glm::dvec3 a = glm::radians(pose.rotation);
    glm::dmat4 m = glm::translate(glm::dmat4(1.0), pose.offset);
    m = glm::rotate(m, a.x, glm::dvec3(1.0, 0.0, 0.0));
    m = glm::rotate(m, a.y, glm::dvec3(0.0, 1.0, 0.0));
    return glm::rotate(m, a.z, glm::dvec3(0.0, 0.0, 1.0));
}

}  // namespace mirt::core::cinematics
