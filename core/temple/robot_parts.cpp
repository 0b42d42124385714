// Temple robot meshes and poses.
#include "core/temple/robot_parts.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>

#include "core/procmesh/mesh_math.h"
#include "core/procmesh/shapes.h"

namespace mirt::core::temple {

namespace {

constexpr Rgb DARK{0.0399472f, 0.0302565f, 0.0209511f};
constexpr Rgb BRASS{0.329729f, 0.176774f, 0.0477758f};
constexpr Rgb STONE{0.271577f, 0.197516f, 0.106156f};
constexpr Rgb WHITE{1.0f, 1.0f, 1.0f};
constexpr float PIVOT = 0.85f;  // m above the origin that the body tilts about

void put(MeshData& into, const MeshData& part, float x, float y, float z) {
    Mesh::append_transformed(into, part, procmesh::translation({x, y, z}));
}

float smooth(float n) { return (3.0f - 2.0f * n) * n * n; }

glm::mat4 move(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

glm::mat4 rot_x(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(1.0f, 0.0f, 0.0f)); }
glm::mat4 rot_z(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0.0f, 0.0f, 1.0f)); }

}  // namespace

MeshData robot_body_mesh() {
    MeshData m;
    put(m, box_mesh(0.3f, 0.12f, 0.22f, DARK), 0.0f, 0.88f, 0.0f);
    put(m, box_mesh(0.42f, 0.3f, 0.3f, BRASS), 0.0f, 1.2f, 0.0f);
    put(m, box_mesh(0.34f, 0.06f, 0.32f, STONE), 0.0f, 1.02f, 0.0f);
    put(m, box_mesh(0.18f, 0.12f, 0.05f, STONE), 0.0f, 1.25f, 0.31f);
    const MeshData shoulder = uv_sphere_mesh(0.16f, 10, 6, STONE);
    for (const float side : {-1.0f, 1.0f}) put(m, shoulder, 0.45f * side, 1.42f, 0.0f);
    put(m, tube_mesh(0.09f, 0.12f, 8, DARK), 0.0f, 1.55f, 0.0f);
    put(m, box_mesh(0.22f, 0.17f, 0.2f, BRASS), 0.0f, 1.75f, 0.0f);
    put(m, box_mesh(0.24f, 0.04f, 0.22f, STONE), 0.0f, 1.93f, 0.0f);
    put(m, procmesh::cone_mesh(0.05f, 0.22f, 6, STONE), 0.0f, 2.05f, 0.0f);
    return m;
}

MeshData robot_eye_mesh() {
    MeshData m;
    put(m, box_mesh(0.13f, 0.045f, 0.03f, WHITE), 0.0f, 1.78f, 0.21f);
    put(m, procmesh::crystal_bicone_mesh(0.1f, 0.16f), 0.0f, 1.22f, 0.33f);
    const MeshData strip = box_mesh(0.02f, 0.18f, 0.02f, WHITE);
    for (const float side : {-1.0f, 1.0f}) put(m, strip, 0.3f * side, 1.2f, 0.31f);
    return m;
}

MeshData robot_arm_mesh() {
    MeshData m;
    put(m, tube_mesh(0.08f, 0.38f, 8, DARK), 0.0f, -0.38f, 0.0f);
    put(m, uv_sphere_mesh(0.09f, 8, 5, BRASS), 0.0f, -0.4f, 0.0f);
    put(m, box_mesh(0.1f, 0.22f, 0.1f, BRASS), 0.0f, -0.62f, 0.0f);
    put(m, box_mesh(0.13f, 0.1f, 0.13f, STONE), 0.0f, -0.9f, 0.0f);
    return m;
}

MeshData robot_leg_mesh() {
    MeshData m;
    put(m, tube_mesh(0.1f, 0.42f, 8, DARK), 0.0f, -0.42f, 0.0f);
    put(m, box_mesh(0.12f, 0.2f, 0.12f, BRASS), 0.0f, -0.58f, 0.0f);
    put(m, box_mesh(0.14f, 0.05f, 0.2f, STONE), 0.0f, -0.82f, 0.04f);
    return m;
}

RobotPose robot_pose(const Creature& robot, const glm::vec3& at, float t) {
    const float tau = static_cast<float>(robot.state_timer);
    const float flicker = 0.5f + 0.5f * std::sin(25.0f * t);
    const bool blink = std::sin(18.0f * t) > -0.3f;
    const glm::mat4 B = glm::rotate(glm::translate(glm::mat4(1.0f), at),
                                    std::atan2(static_cast<float>(robot.facing.x), static_cast<float>(robot.facing.z)),
                                    glm::vec3(0.0f, 1.0f, 0.0f));
    // Without a knock-down record the robot topples toward its own -z.
    const float kx = 0.0f, kz = -1.0f;

    glm::vec4 m(0.0f);
    float e = 0.0f, w = 0.0f;
    bool topple = false;
    const glm::vec4 rest(0.25f, 0.25f, 0.32f, 0.5f);
    switch (robot.state) {
        case 0: m = rest; break;
        case 1: {
            const float n = std::clamp(tau / 1.3f, 0.0f, 1.0f);
            m = (1.0f - smooth(n)) * rest;
            e = n > 0.4f ? 1.0f : (0.5f + 0.5f * std::sin(30.0f * n)) * 2.0f * n;
            break;
        }
        case 2:
            m = glm::vec4(0.0f, 0.0f, 0.0f, 0.06f);
            e = 1.0f;
            break;
        case 3: {
            const float n = std::min(tau / 0.65f, 1.0f);
            m = n * glm::vec4(-2.5f, 0.5f, 0.05f, -0.12f);
            e = 1.0f;
            w = n;
            break;
        }
        case 4: {
            const float n = std::clamp(tau / 0.2f, 0.0f, 1.0f);
            m = glm::vec4(1.9f * n - 2.5f, 0.5f, 0.08f, 0.25f * n);
            e = 1.0f;
            w = 1.0f;
            break;
        }
        case 5: {
            const float n = std::clamp(tau / 0.85f, 0.0f, 1.0f);
            m = (1.0f - n) * glm::vec4(-0.6f, 0.5f, 0.08f, 0.25f);
            e = 1.0f;
            break;
        }
        case 6:
            m = glm::vec4(0.6f, -0.4f, 0.0f, 0.05f * std::sin(40.0f * t) - 0.3f);
            e = 0.6f;
            break;
        case 7: {
            const float n = std::clamp(tau / 1.1f, 0.0f, 1.0f);
            m = glm::vec4(0.9f * n, 0.9f * n, 0.2f * n, -1.45f * n * n);
            e = (1.0f - n) * flicker;
            topple = true;
            break;
        }
        default:
            m = glm::vec4(0.9f, 0.9f, 0.2f, -1.45f);
            topple = true;
            break;
    }
    float s = 0.0f, b = 0.0f;
    if (robot.state == 2 || robot.state == 4) {
        const auto walk = static_cast<float>(robot.walked);
        s = 0.55f * std::sin(2.4f * walk);
        b = 0.04f * std::abs(std::sin(4.8f * walk));
    }
    glm::mat4 L = rot_x(m.w);
    float sx = 0.0f, sz = 0.0f;
    if (topple) {
        L = glm::rotate(glm::mat4(1.0f), std::abs(m.w), glm::vec3(kz, 0.0f, -kx));
        sx = 0.4f * std::abs(m.w) / 1.45f * kx;
        sz = 0.4f * std::abs(m.w) / 1.45f * kz;
    }
    const glm::mat4 body = B * move(sx, -m.z, sz) * move(0.0f, PIVOT, 0.0f) * L * move(0.0f, -PIVOT, 0.0f) *
                           move(0.0f, b, 0.0f);
    RobotPose pose;
    pose.parts[ROBOT_BODY] = body;
    pose.parts[ROBOT_EYE] = body;
    pose.parts[ROBOT_ARM_LEFT] = body * move(-0.52f, 1.4f, 0.0f) * rot_x(m.y + 0.6f * s) * rot_z(-0.12f);
    pose.parts[ROBOT_ARM_RIGHT] = body * move(0.52f, 1.4f, 0.0f) * rot_x(m.x - 0.6f * s) * rot_z(0.12f);
    if (topple) {
        pose.parts[ROBOT_LEG_LEFT] = body * move(-0.2f, 0.86f, 0.0f);
        pose.parts[ROBOT_LEG_RIGHT] = body * move(0.2f, 0.86f, 0.0f);
    } else {
        const float fold = (robot.state == 0 || (robot.state == 1 && tau < 0.65f)) ? 0.9f : 0.0f;
        const glm::mat4 legs = B * move(0.0f, -0.6f * m.z, 0.0f);
        pose.parts[ROBOT_LEG_LEFT] = legs * move(-0.2f, 0.86f, 0.0f) * rot_x(s - fold);
        pose.parts[ROBOT_LEG_RIGHT] = legs * move(0.2f, 0.86f, 0.0f) * rot_x(0.2f * fold - s);
    }
    const float phi = static_cast<float>(robot.hit_flash) / 0.18f;
    pose.part_tint = {1.0f + 1.6f * phi, 1.0f + 1.2f * phi, 1.0f + 1.2f * phi, 1.0f};
    if (w > 0.0f && (w > 0.8f || blink)) {
        pose.eye_tint = {2.8f * e, 0.15f * e, 0.08f * e, 1.0f};
    } else {
        pose.eye_tint = {0.02f + 0.15f * e, 0.02f + 1.4f * e, 0.03f + 2.0f * e, 1.0f};
    }
    return pose;
}

}  // namespace mirt::core::temple
