#pragma once
// The Haven's moving interior parts (binnen = inside): the two sliding outer
// doors and the lift platform, their procedural meshes and where they stand
// on the station for an open fraction or a lift height.

#include <array>
#include <optional>

#include <glm/vec3.hpp>

#include "core/haven/romp.h"
#include "core/mesh_data.h"

namespace mirt::core::haven {

// What the walk shows of the doors and the lift.
struct HavenWalkState {
    std::array<double, HAVEN_DOORS.size()> door_open{};  // 0 closed .. 1 open
    double lift_height = 0.0;                            // platform top above the deck plane, metres
};

// The station's axes: right = up x forward, all made unit length.
struct StationBasis {
    glm::dvec3 pos{0.0};
    glm::dvec3 right{1.0, 0.0, 0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    glm::dvec3 fwd{0.0, 0.0, 1.0};
};
StationBasis station_basis(const glm::dvec3& pos, const glm::dvec3& up, const glm::dvec3& fwd);

// One leaf of a procedural door of width w and height h, with its handle.
MeshData door_leaf_mesh(double width, double height);
// The procedural lift platform: a rim, its top at y = 0.3 and a glowing band.
MeshData lift_mesh();
inline constexpr double PROCEDURAL_LIFT_TOP = 0.3;

// The two procedural leaves of a door at open fraction p; none once the
// door is (nearly) fully open.
std::optional<std::array<Mat4, 2>> door_leaf_matrices(const StationBasis& b, const HavenDoor& door, double p);
// A door cut from the station model, slid 2.6 p along the door's tangent.
Mat4 model_door_matrix(const StationBasis& b, const HavenDoor& door, double p);
// The lift at its height; the procedural platform's origin sits 0.3 below its top.
Mat4 lift_matrix(const StationBasis& b, double lift_height, bool procedural);

}  // namespace mirt::core::haven
