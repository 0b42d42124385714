// The trailer shot as the headless trailer job reads it, and the recorder's
// frame budget.
#include "app/trailer/trailer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/base/num.h"
#include "save/record.h"

namespace mirt::app::trailer {

namespace rec = save::record;

void read_json(rec::Source& s, TrailerShot& out) {
    // Field order is the array form's order; unknown keys are refused.
    static const rec::Record<TrailerShot> r{"struct Shot",
                                            {
                                                rec::req("id", &TrailerShot::id),
                                                rec::opt("note", &TrailerShot::note),
                                                rec::req("duration", &TrailerShot::duration),
                                                rec::def("fps", &TrailerShot::fps),
                                                rec::def("warmup", &TrailerShot::warmup),
                                                rec::def("motion_blur", &TrailerShot::motion_blur),
                                                rec::def("shutter", &TrailerShot::shutter),
                                                rec::def("ease", &TrailerShot::ease),
                                                rec::def("keys", &TrailerShot::keys),
                                                rec::def("input", &TrailerShot::input),
                                                rec::def("fov", &TrailerShot::fov),
                                                rec::opt("f_stop", &TrailerShot::f_stop),
                                                rec::def("env", &TrailerShot::env),
                                            },
                                            rec::Unknown::Reject};
    r.read(s, out);
}

namespace {

bool valid_shot_id(std::string_view id) {
    if (id.empty()) return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The checks on the shot's own numbers; the camera and input keys are
// checked by the trailer player that reads them. The id names the output
// folder, so it never holds a path separator.
core::Result<void> check_shot(const TrailerShot& shot) {
    if (!valid_shot_id(shot.id)) {
        return core::Err("shot-id '" + shot.id + "': alleen letters, cijfers, - en _");
    }
    if (!(shot.duration > 0.0 && shot.duration <= 120.0)) {
        return core::Err("duration moet tussen 0 en 120 s liggen");
    }
    if (shot.fps < 1 || shot.fps > 240) return core::Err("fps moet tussen 1 en 240 liggen");
    if (!(shot.warmup >= 0.0 && shot.warmup <= 120.0)) {
        return core::Err("warmup moet tussen 0 en 120 s liggen");
    }
    if (shot.motion_blur < 1 || shot.motion_blur > 64) {
        return core::Err("motion_blur moet tussen 1 en 64 liggen");
    }
    if (!(shot.shutter > 0.0 && shot.shutter <= 1.0)) return core::Err("shutter moet in (0, 1] liggen");
    if (shot.f_stop && !(*shot.f_stop >= 0.7 && *shot.f_stop <= 32.0)) {
        return core::Err("f_stop moet tussen 0.7 en 32 liggen");
    }
    return {};
}

}  // namespace

core::Result<TrailerShot> read_trailer_shot(std::string_view text) {
    auto r = rec::from_text<TrailerShot>(text);
    if (!r) return core::Err("shot-json: " + r.error().to_string());
    if (auto checked = check_shot(r.value()); !checked) return core::Err(checked.error());
    return std::move(r.value());
}

TrailerRecorder trailer_recorder(TrailerShot shot, std::filesystem::path out_dir) {
    TrailerRecorder rec;
    rec.fps = shot.fps;
    rec.sub_frames = shot.motion_blur;
    rec.warmup_frames = core::num::sat_cast<std::uint64_t>(
        std::round(static_cast<double>(shot.motion_blur) * shot.warmup * static_cast<double>(shot.fps)));
    rec.shot = std::move(shot);
    rec.out_dir = std::move(out_dir);
    return rec;
}

std::uint64_t trailer_frame_limit(const TrailerRecorder& recorder) {
    const double frames = std::round(static_cast<double>(recorder.fps) * recorder.shot.duration);
    const std::uint64_t main = std::max<std::uint64_t>(1, core::num::sat_cast<std::uint32_t>(frames));
    // Wrapping arithmetic; the factors are 32-bit, so it cannot wrap in practice.
    const std::uint64_t expected = main * recorder.sub_frames + recorder.warmup_frames;
    return 2 * expected + 20;
}

}  // namespace mirt::app::trailer
