#pragma once
// The trailer recorder: the trailer shot as the headless trailer job reads
// it, and the recording that the trailer player advances frame by frame.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "save/json.h"

namespace mirt::app::trailer {

// A trailer shot as the headless trailer job reads it. The trailer player
// gives the camera keys, input keys and lens fields their meaning; until it
// exists they are kept as read.
struct TrailerShot {
    std::string id;
    std::optional<std::string> note;
    double duration = 0.0;          // s
    std::uint32_t fps = 60;
    double warmup = 4.0;            // s
    std::uint32_t motion_blur = 1;  // sub-frames per output frame
    double shutter = 0.5;
    save::json::Value ease;   // "smooth" when absent
    save::json::Value keys;   // camera keys
    save::json::Value input;  // input keys
    double fov = 45.0;        // degrees
    std::optional<double> f_stop;
    save::json::Value env;
};

// Errors: "shot-json: " and the reader's text; then the first failed check
// of the id (letters, digits, "-" and "_" only: it names the output folder)
// and of the numbers' ranges, with its own text.
core::Result<TrailerShot> read_trailer_shot(std::string_view text);

// The recording of a headless trailer job; the trailer player advances it
// from inside each frame and sets `done` (and the exit request) after the
// last frame.
struct TrailerRecorder {
    TrailerShot shot;
    std::filesystem::path out_dir;
    std::uint32_t fps = 60;
    std::uint32_t sub_frames = 1;     // motion_blur
    std::uint64_t warmup_frames = 0;  // round(motion_blur × warmup × fps)
    std::uint64_t written = 0;
    bool done = false;
};

TrailerRecorder trailer_recorder(TrailerShot shot, std::filesystem::path out_dir);

// Frames a trailer job may run before it counts as not finishing:
// 2 × (main × motion_blur + warm-up sub-frames) + 20, where main is
// round(fps × duration), at least 1 and at most 4294967295.
std::uint64_t trailer_frame_limit(const TrailerRecorder& recorder);

}  // namespace mirt::app::trailer
