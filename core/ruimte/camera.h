#pragma once
// The space chase camera: the distances for the flown craft, the eye and
// target that follow from them, the camera's speed and bank feel, and the
// blend that carries the camera from space back to the planet camera.

#include <optional>

#include <glm/vec3.hpp>

#include "core/ruimte/vlucht.h"

namespace mirt::core::ruimte {

// The length a built craft flies as: its record length × 4/3, or 10 × 4/3
// when the record is missing or empty.
double built_craft_length(std::optional<double> record_length);

// Back distance r = 1.1 L + 9 and height o = 0.28 L + 2.5; none on foot.
struct ChaseDistances {
    double back = 0.0;
    double rise = 0.0;
};
std::optional<ChaseDistances> chase_distances(std::optional<double> craft_length);

// With a craft: eye = p − r f + o u, target = p + 0.7 r f + 0.55 o u; on
// foot: eye = p − 9 f + 2.5 u, target = p + 4 f.
CameraPose chase_camera(const glm::dvec3& position, const glm::dvec3& forward, const glm::dvec3& up,
                        std::optional<ChaseDistances> d);

struct CameraFeel {
    double speed_feel = 0.0;  // 0..1.25
    double bank_angle = 0.0;  // −0.85..0.85
    double feel_speed = 0.0;
    double feel_extra = 0.0;
    std::optional<glm::dvec3> last_forward;
};

struct FeelMotion {
    glm::dvec3 velocity{0.0};
    glm::dvec3 forward{0.0, 0.0, 1.0};
    double thrust = 0.0;
    bool stopped = false;
};

// Speed feel rises on foot with the jetpack's speed and decays in a craft;
// the bank follows the craft's yaw rate.
void camera_feel(CameraFeel& feel, const FeelMotion& motion, bool on_foot, const glm::dvec3& up, double dt);

// The return blend from space to the planet camera: the start eye and
// target as offsets from the player's planet position.
struct ReturnBlend {
    bool active = false;
    glm::dvec3 start_eye{0.0};
    glm::dvec3 start_target{0.0};
    glm::dvec3 start_up{0.0, 1.0, 0.0};
    double elapsed = 0.0;
};

// One step: cancelled when `cancel`; otherwise eases the camera from the
// start over 1.2 s of frame time (each frame counts at most 0.05 s).
void camera_return_blend(ReturnBlend& blend, CameraPose& camera, const glm::dvec3& planet_position, bool cancel,
                         double dt);

}  // namespace mirt::core::ruimte
