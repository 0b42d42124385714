#pragma once
// Figures in seats: the car-seat pose of a driver or passenger, the rider
// astride a motorbike with feet on the pegs and hands on the grips, and the
// choice between them for the player's ride. Each returns the root
// transform that carries the posed rig into its seat frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/skeleton.h"

namespace mirt::core::anim {

using Point3 = std::array<float, 3>;

// The model-space position of the first bone of that name under the pose.
std::optional<Point3> bone_model_position(const Skeleton& skeleton, const Pose& pose, std::string_view name);

enum class SeatVariant : std::uint8_t { Driver = 0, Passenger = 1 };

// Legs bent, arms reaching for the controls (driver) or resting in the lap
// (passenger, whose head looks slowly about over an 8 s cycle at time t).
// The root transform leans the body back 40° and puts the hips 0.45 m above
// the figure's origin.
Mat4 apply_seated_pose(const Skeleton& skeleton, Pose& pose, SeatVariant variant, float t);

// How a rider sits: the body's forward lean (degrees about x), the share of
// it that neck (0.6) and head (0.4) take back, and the feet's pitch on the
// pegs (degrees).
struct RiderStyle {
    float lean = 0.0f;
    float head_hold = 0.0f;
    float foot_pitch = 0.0f;
};

// Seats the rig astride a motorbike: seat, grips and pegs in the vehicle's
// frame, the +x side's grip and peg first. The result M maps the rider's
// model space into the vehicle frame shifted by seat - (0, 0.45, 0).
Mat4 pose_motorbike_rider(const Skeleton& skeleton, Pose& pose, const RiderStyle& style, Point3 seat,
                          const std::array<Point3, 2>& grips, const std::array<Point3, 2>& pegs);

// The rider points of one motorbike model (model space, metres); pillion
// points stand on the saddle when the model has none.
struct MotorSockets {
    bool duo = false;
    Point3 duo_seat{};
    bool knees = false;
    std::array<Point3, 2> knee{};
    bool thruster = false;
    Point3 thruster_point{};
    Point3 saddle{};
    std::array<Point3, 2> grips{};  // left, right
    std::array<Point3, 2> pegs{};   // left, right
    std::array<Point3, 2> duo_feet{};
    std::array<Point3, 2> duo_hands{};
};

// Rider styles of the motorbike kinds 8, 9 and 10.
inline constexpr std::array<RiderStyle, 3> MOTORBIKE_RIDER_STYLES{{
    {12.0f, 0.8f, 0.0f},
    {-12.0f, 0.6f, -10.0f},
    {62.0f, 0.9f, 35.0f},
}};

// What the player sits in: a hijacked sky vehicle, or a hover ride of a
// vehicle kind with that kind's motorbike sockets when it has them.
struct PlayerSeat {
    bool hijacked = false;
    std::uint8_t hover_kind = 0;
    std::optional<MotorSockets> sockets;
};

// The player's seated pose: the rider pose on a motorbike (kinds 8 to 10,
// not hijacked, sockets known), else the driver's seat at time 0. Returns
// the figure's transform within its seat frame.
Mat4 pose_seated_player(const Skeleton& skeleton, Pose& pose, const PlayerSeat& seat);

}  // namespace mirt::core::anim
