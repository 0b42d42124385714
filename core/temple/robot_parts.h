#pragma once
// The temple's security robots as six rigid parts (two arms, two legs, the
// body and its glowing eye parts): their meshes and their pose from the
// robot's state.

#include <array>

#include <glm/mat4x4.hpp>

#include "core/mesh_data.h"
#include "core/temple/foe.h"

namespace mirt::core::temple {

// The body with its head: origin on the floor between the feet, +z forward.
MeshData robot_body_mesh();
// The visor, chest crystal and strips, white; same origin as the body.
MeshData robot_eye_mesh();
// Hanging along -y from the shoulder joint.
MeshData robot_arm_mesh();
// Hanging along -y from the hip joint.
MeshData robot_leg_mesh();

constexpr std::size_t ROBOT_PARTS = 6;
// The order of a robot's parts.
constexpr std::size_t ROBOT_ARM_LEFT = 0;  // on its -x side
constexpr std::size_t ROBOT_ARM_RIGHT = 1;
constexpr std::size_t ROBOT_LEG_LEFT = 2;
constexpr std::size_t ROBOT_LEG_RIGHT = 3;
constexpr std::size_t ROBOT_BODY = 4;
constexpr std::size_t ROBOT_EYE = 5;

struct RobotPose {
    std::array<glm::mat4, ROBOT_PARTS> parts{};  // model matrices, render space
    std::array<float, 4> part_tint{};            // arms, legs and body
    std::array<float, 4> eye_tint{};
};

// The pose of `robot` placed at `at` (render space) at temple clock `t`.
// No knock-down record is kept: a falling robot topples toward its own -z.
RobotPose robot_pose(const Creature& robot, const glm::vec3& at, float t);

}  // namespace mirt::core::temple
