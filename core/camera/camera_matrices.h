#pragma once
// The frame camera's view and projection matrices, and the aim pick: the
// ground point under a point of the screen.

#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::camera {

inline constexpr float NEAR_PLANE = 0.1f;          // m
inline constexpr double FOOT_FAR_PLANE = 2500.0;   // m

// The camera as the frame sees it, planet-centred.
struct CameraView {
    glm::dvec3 eye{0.0};
    glm::dvec3 target{0.0, 0.0, -1.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    double fov = 55.0;  // degrees
    double width = 1.0;   // surface pixels
    double height = 1.0;  // surface pixels; 0 counts as 1
    float lens_offset = 0.0f;   // logical pixels the image moves up
    float scale_factor = 1.0f;  // window scale
    double far_plane = FOOT_FAR_PLANE;
};

// Column-major, right-handed, depth 0..1.
struct CameraMatrices {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
};

// The far plane in the command view: at least the on-foot one, and far
// enough to hold the whole planet behind the eye.
double command_view_far_plane(double planet_radius, const glm::dvec3& eye);

CameraMatrices camera_matrices(const CameraView& view);

// The world ray through normalised device coordinates (x right, y up, -1..1).
struct Ray {
    glm::dvec3 origin{0.0};
    glm::dvec3 dir{0.0};  // unit
};
Ray screen_ray(const CameraMatrices& m, const glm::dvec2& ndc);

// The first point where the ray meets the walkable ground within
// `max_distance` metres, or nothing.
std::optional<glm::dvec3> pick_ground(const PlanetGround& ground, const Ray& ray, double max_distance);

}  // namespace mirt::core::camera
