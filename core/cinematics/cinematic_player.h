#pragma once
// Cinematic scene playback: the scene clock moves through the shots and
// queues what the owner acts on (shot starts with their lines, cues, the
// end), and the frame of the present moment gives the camera, depth of
// field, actor poses, line and fade. Positions are offsets in named anchor
// frames that the owner supplies each frame.

#include <array>
#include <cstdint>
#include <set>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace mirt::core::cinematics {

// [SECTION] Scene

// A point in an anchor's frame.
struct Point {
    std::string anchor;
    glm::dvec3 offset{0.0};
};

struct DepthOfField {
    bool enabled = false;
    double f_stop = 0.0;
    std::optional<Point> focus;
    std::optional<Point> focus_end;
};

struct Line {
    std::string who;
    std::string text;
    std::optional<std::string> voice;
};

struct SoundCue {
    std::string file;
};
struct ActionCue {
    std::string name;
};
using Cue = std::variant<SoundCue, ActionCue>;

struct TimedCue {
    double at = 0.0;  // s from the shot's start
    Cue cue;
};

// Bone rotations in Euler degrees, by bone name, in the order given.
using BoneAngles = std::vector<std::pair<std::string, glm::dvec3>>;

struct ActorPose {
    std::string actor;
    glm::dvec3 offset{0.0};
    glm::dvec3 rotation{0.0};
    BoneAngles bones;
};

struct PoseTrack {
    ActorPose from;
    ActorPose to;
};

struct Shot {
    double duration = 0.0;  // s
    Point eye;
    Point eye_end;
    Point look;
    std::optional<Point> look_end;
    double fov = 0.0;  // degrees
    DepthOfField depth_of_field;
    std::optional<Line> line;
    std::vector<TimedCue> cues;  // by time
    std::vector<PoseTrack> poses;
};

struct Scene {
    std::string id;
    double fade_in = 0.0;   // s
    double fade_out = 0.0;  // s
    std::vector<Shot> shots;
    std::uint32_t version = 1;
    std::string title;
};

// The summed shot durations, s.
double scene_length(const Scene& scene);

// Every anchor name the shots use: eye, eye end, look, and when present
// look end and the depth of field's focus and focus end.
std::set<std::string, std::less<>> cinematic_required_anchors(const Scene& scene);

// Nothing for a playable scene, else the first fault: "invalid cinematic
// header" (version other than 1, empty id or no shots), "invalid fade",
// "<id>: invalid duration/lens", "invalid depth of field aperture" (an
// f-stop outside 0.7 to 32, enabled or not), "invalid anchor", "invalid cue
// order/time", "pose actor mismatch", "invalid pose".
std::optional<std::string> validate_cinematic_scene(const Scene& scene);

// [SECTION] Playback

// A named anchor: a point (x, y, z) stands at origin + x·X + y·Y + z·Z.
struct AnchorFrame {
    glm::dvec3 origin{0.0};
    glm::dvec3 x{1.0, 0.0, 0.0};
    glm::dvec3 y{0.0, 1.0, 0.0};
    glm::dvec3 z{0.0, 0.0, 1.0};
};
using Anchors = std::map<std::string, AnchorFrame, std::less<>>;

struct ShotStart {
    std::optional<Line> line;
};
struct CueFired {
    Cue cue;
};
struct SceneEnd {
    std::string id;
    bool skipped = false;
};
using CinematicEvent = std::variant<ShotStart, CueFired, SceneEnd>;

struct PoseFrame {
    std::string actor;
    glm::dvec3 offset{0.0};
    glm::dvec3 rotation{0.0};
    BoneAngles bones;  // from's names, then to's (a name in both twice)
};

// The figure's frame of a posed actor: moved by the pose's offset, then
// turned by Rx · Ry · Rz of its rotation (degrees), in the figure's own
// axes (x right, y up, z forward).
glm::dmat4 actor_local_transform(const PoseFrame& pose);

struct FocusFrame {
    glm::dvec3 focus{0.0};
    double f_stop = 0.0;
};

struct CinematicFrame {
    std::optional<FocusFrame> depth_of_field;
    std::vector<PoseFrame> poses;
    std::optional<Line> line;
    glm::dvec3 eye{0.0};
    glm::dvec3 look{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    double fov = 0.0;
    double fade = 0.0;  // 0 clear, 1 black
    std::size_t shot_index = 0;
};

struct CinematicPlayer {
    Scene scene;
    std::vector<CinematicEvent> events;  // drained by the owner
    double scene_time = 0.0;
    std::size_t shot_index = 0;
    double shot_time = 0.0;
    std::size_t next_cue = 0;
    bool shot_entered = false;
    bool finished = false;

    explicit CinematicPlayer(Scene s) : scene(std::move(s)) {}

    // Moves the clock by dt seconds (nothing for a negative or non-finite
    // dt, or once finished), possibly across several shots.
    void advance(double dt);
    // Ends the scene at once: when not finished, marks it finished and
    // queues the end with the skipped flag.
    void skip();
    // The present moment; none once finished, without anchors, or when an
    // anchor the frame needs is missing.
    std::optional<CinematicFrame> frame(const Anchors* anchors) const;
};

}  // namespace mirt::core::cinematics
