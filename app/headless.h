#pragma once
// The headless capture jobs: with MIRT_HEADLESS "1" the run opens no window
// and runs exactly one job on the main thread: a trailer recording
// (MIRT_TRAILER), the loading-screen preview (MIRT_LOADING_PREVIEW "beam")
// or a screenshot after a number of play frames (MIRT_SHOT). Each job builds
// its own application state, the capture state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/switches.h"
#include "core/base/result.h"

namespace mirt::app::headless {

// The stage text and progress the loading preview shows.
inline constexpr std::string_view PREVIEW_STAGE = "WAKING THE WILDLIFE";
inline constexpr float PREVIEW_PROGRESS = 0.55f;

// Highest shot frame of a screenshot job: 6000 with MIRT_DEMO_GRASSRUN, else 600.
std::uint64_t shot_frame_limit(bool grassrun);

// The file of the intermediate capture at frame n: `dir` + "/frame-" + the
// number n / 6 - 1 in four digits with leading zeros + ".png".
std::string capture_file_name(std::string_view dir, std::uint64_t n);

// The screenshot request of frame n (from 1) while intermediate captures go
// to `dir`: the shot itself at its frame, the capture file at multiples of 6
// below it, nothing otherwise.
std::optional<ShotRequest> capture_request(const ShotRequest& shot, std::string_view dir,
                                           std::uint64_t n);

// The trailer output folder: MIRT_TRAILER_OUT, else "trailer-out" joined
// with the shot's id.
std::filesystem::path trailer_out_dir(const std::optional<std::string>& trailer_out,
                                      std::string_view shot_id);

// Runs the job the switches choose to its end; its capture state gets the
// run's data folder. The error is the job's report, which the run logs after
// "headless render: " before it ends the process with status 1.
core::Result<void> run_job(const StartSwitches& switches,
                           const core::Result<std::filesystem::path>& data_dir);

}  // namespace mirt::app::headless
