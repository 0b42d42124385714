#pragma once
// Small helpers of the temple meshes: temple points in render space,
// instance records and the shortest turn of +z onto a direction.

#include <array>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::app::renderer {
struct WaterParams;
}

namespace mirt::app::temple {

// A temple point in render space, in single precision.
glm::vec3 placed(const core::temple::Vec3& p);

// An instance of matrix `m` at `at` with `tint` and no snow.
core::InstanceData instance(const glm::mat3& m, const glm::vec3& at, const std::array<float, 4>& tint);

// The shortest turn taking +z onto the unit vector `t`: none when they agree,
// a half turn about +y when opposite.
glm::mat3 turn_z_onto(const glm::vec3& t);

// Water parameters with east along +x and north along +z.
renderer::WaterParams water_params(const std::array<float, 4>& deep, const std::array<float, 4>& shallow,
                                   const std::array<float, 4>& foam, const std::array<float, 4>& misc,
                                   const std::array<float, 4>& misc2);

// The rotation about +y by `a`: +z goes to (sin a, 0, cos a).
glm::mat3 turn_y(float a);

}  // namespace mirt::app::temple
