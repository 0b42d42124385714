// Camera matrices from the frame camera, and the ground pick along a
// screen ray.
#include "core/camera/camera_matrices.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include "core/planet/planet_ground.h"

namespace mirt::core::camera {

namespace {

constexpr double PICK_STEP = 0.5;  // m between ground tests before refining
constexpr int PICK_REFINE = 24;    // bisection rounds

// Height of p above the walkable ground.
double clearance(const PlanetGround& ground, const glm::dvec3& p) {
    const double n = glm::length(p);
    return n - ground.surface_height_at(p / n);
}

}  // namespace

double command_view_far_plane(double planet_radius, const glm::dvec3& eye) {
    return std::max(FOOT_FAR_PLANE, 1.1 * planet_radius + glm::length(eye));
}

CameraMatrices camera_matrices(const CameraView& v) {
    const glm::vec3 eye(v.eye);
    const glm::vec3 target(v.target);
    const glm::vec3 up(v.up);
    const float far = static_cast<float>(v.far_plane);
    const float height = v.height > 0.0 ? static_cast<float>(v.height) : 1.0f;
    const float aspect = static_cast<float>(v.width) / height;
    const float focal = 1.0f / std::tan(glm::radians(static_cast<float>(v.fov)) * 0.5f);

    CameraMatrices m;
    m.projection = glm::mat4(0.0f);
    m.projection[0][0] = focal / aspect;
    m.projection[1][1] = focal;
    m.projection[2][2] = far / (NEAR_PLANE - far);
    m.projection[2][3] = -1.0f;
    m.projection[3][2] = NEAR_PLANE * far / (NEAR_PLANE - far);
    if (v.height > 0.0 && v.lens_offset > 0.001f) {
        m.projection[2][1] = -2.0f * v.lens_offset * v.scale_factor / height;
    }
    m.view = glm::lookAtRH(eye, target, up);
    return m;
}

Ray screen_ray(const CameraMatrices& m, const glm::dvec2& ndc) {
    const glm::dmat4 inv = glm::inverse(glm::dmat4(m.projection) * glm::dmat4(m.view));
    const glm::dvec4 near = inv * glm::dvec4(ndc.x, ndc.y, 0.0, 1.0);
    const glm::dvec4 far = inv * glm::dvec4(ndc.x, ndc.y, 1.0, 1.0);
    const glm::dvec3 a = glm::dvec3(near) / near.w;
    const glm::dvec3 b = glm::dvec3(far) / far.w;
    return Ray{a, glm::normalize(b - a)};
}

std::optional<glm::dvec3> pick_ground(const PlanetGround& ground, const Ray& ray, double max_distance) {
    double t0 = 0.0;
    if (clearance(ground, ray.origin) <= 0.0) return ray.origin;
    for (double t1 = PICK_STEP; t0 < max_distance; t1 += PICK_STEP) {
        t1 = std::min(t1, max_distance);
        if (clearance(ground, ray.origin + t1 * ray.dir) <= 0.0) {
            for (int i = 0; i < PICK_REFINE; ++i) {
                const double mid = 0.5 * (t0 + t1);
                (clearance(ground, ray.origin + mid * ray.dir) <= 0.0 ? t1 : t0) = mid;
            }
            return ray.origin + t1 * ray.dir;
        }
        t0 = t1;
    }
    return std::nullopt;
}

}  // namespace mirt::core::camera
