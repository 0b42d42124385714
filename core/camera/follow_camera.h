#pragma once
// The third-person camera that follows the player: a base pose behind and
// above the player, blended toward orbit, jetpack-flight and over-the-
// shoulder poses, smoothed over time, kept above the ground and on the right
// side of the water surface.

#include <optional>
#include <utility>

#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::locomotion {
struct PlayerController;
}

namespace mirt::core::camera {

struct CameraSettings {
    double back_distance = 6.6;  // m behind the player
    double height = 2.3;         // m above the player before the pitch term
    double side_offset = 0.0;    // m sideways (70 % applied to the look-at point)
    double fov = 55.0;           // degrees
    double sprint_fov = 9.0;     // degrees of widening while sprinting
    double pivot_height = 0.0;   // m, extra height of the flight pivot
};

// The boom that pulls the eye in front of terrain and buildings.
struct CameraBoom {
    bool active = false;
};

// What the camera reads of the player.
struct FollowSubject {
    glm::dvec3 up{0.0, 1.0, 0.0};      // P: the player's unit position
    glm::dvec3 facing{0.0, 0.0, -1.0};  // F: unit tangent
    double feet_height = 0.0;          // feet above the walkable ground
    double floor_height = 0.0;         // what the player stands on, above the walkable ground
    double pitch = 0.0;                // radians, positive looking down
    double orbit_blend = 0.0;
    int swim_state = 0;
    double impulse_a = 0.0;
    double impulse_b = 0.0;
    double bank = 0.0;
    double speed = 0.0;  // m/s
    double water_level = 0.0;
    int water_kind = 2;  // 2: no water that counts
    double speed_ratio = 0.0;
    bool jetpack = false;
    bool sprinting = false;
    // The shoulder camera's eye and target, when the owner has one.
    std::optional<std::pair<glm::dvec3, glm::dvec3>> shoulder;
};

// The subject of the locomotion controller: feet and floor are its altitude
// and support, the flight impulses its jetpack boost and kick, the bank its
// jetpack roll and the speed its horizontal speed.
FollowSubject follow_subject(const locomotion::PlayerController& p);

struct FollowCamera {
    std::optional<glm::dvec3> wide_view;  // present: higher, farther, no sprint widening
    int water_mode = 0;
    double clock = 0.0;
    CameraBoom boom;
    glm::dvec3 eye_pos{0.0};
    glm::dvec3 look_at{0.0};
    glm::dvec3 up_dir{0.0};
    double view_fov = 0.0;  // degrees, smoothed
    double zoom = 0.0;      // m of extra distance
    double flight_blend = 0.0;
    double shoulder_blend = 0.0;
    glm::dvec3 last_eye{0.0};
    glm::dvec3 eye_copy{0.0};
    double floor_smoothed = 0.0;
    bool boom_applied = false;
    bool initialised = false;

    // One frame; the first places the eye at once.
    void update(const CameraSettings& settings, const PlanetGround& ground,
                const FollowSubject& subject, double dt);
};

}  // namespace mirt::core::camera
