#pragma once
// The opening as a pure function of its clock t (seconds): the ship's
// flight path and pose, its engines and light strips, the deer and the
// butterflies, the camera's blackout and shake, and every effect instance
// of the frame. Nothing is kept between frames, so any t can be shown,
// replayed or scrubbed.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "core/cinematics/cinematic_player.h"
#include "core/cinematics/opening_ground.h"
#include "core/mesh_data.h"

namespace mirt::core::cinematics {

// [SECTION] Shared formulas

// Smoothstep of v clamped to 0..1.
double ss(double v);

// A 32-bit multiply-xorshift hash of (n, salt) mapped to [0, 1).
float hash01(std::uint32_t n, std::uint32_t salt);

// The flicker bucket of time t at k steps per second: u32(clamp(k·t)).
std::uint32_t flicker_bucket(double k, double t);

// [SECTION] Timeline

inline constexpr double FLIGHT_START = 9.0;   // s: the ship comes into view
inline constexpr double TOUCH_DOWN = 17.6;    // s
inline constexpr double SKID_START = 18.2;
inline constexpr double IMPACT = 20.6;
inline constexpr double FLIGHT_END = 21.0;    // s: the world's wreck takes over

// Inside one of the engine burn windows.
bool in_burn_window(double t);
// In a burn window and the 30 Hz flicker says on.
bool engines_burning(double t);
// Light strips: steady before 15.5 s, then a 9 Hz flicker on 65 % of steps.
bool light_strips_on(double t);
// The re-entry plasma's strength, 0 before 9 s.
double plasma_strength(double t);
// The fade to black around the wake-up: 0 before 25.6 s, 1 from 26.5 to
// 27.7 s, 0 again from 28.95 s.
double opening_blackout(double t);
// The camera shake amplitude, m: the skid's rumble and the impact's jolt,
// 0 outside 17.6 to 23.1 s.
double opening_shake_amount(double t);

// The descent in crash-frame (z, y) before touch-down, times clamped to
// 9..17.6 s; the height follows the ground near the end.
glm::dvec2 opening_flight_path(double t, const OpeningGround& ground);

// The ship's position, forward and up in crash-frame coordinates (x across,
// y up, z along the furrow); none outside 9 ≤ t < 21.
struct FlightPose {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};
std::optional<FlightPose> opening_flight_pose(double t, const OpeningGround& ground);

// How far along the crash axis the furrow shows at opening time t (local
// z, metres): nothing before the touch-down, −34 m until 18.2 s, then the
// sliding ship's nose position + 3.4 m (at least −34; all of it without a
// pose), and all of it from 20.6 s on.
double wake_furrow_reveal(double t, const OpeningGround& ground);

// [SECTION] The deer

struct DeerState {
    bool visible = false;  // 3 ≤ t < 18.5
    double along_x = 0.0;  // clearing-frame offsets, m
    double along_z = 0.0;
    std::string_view clip;  // "walk", "idle" or "run"
    double clip_time = 0.0; // before the modulo of the clip's length
    double heading = 0.0;   // rad
    double ears = 0.0;      // weight of the pricked ears
    double head = 0.0;      // weight of the raised head
};
DeerState opening_deer(double t);

// [SECTION] The ship's description

struct RaketMotor {
    glm::vec3 pos{0.0f};                     // nozzle point, rocket-model coordinates
    glm::vec3 richting{0.0f, 0.0f, -1.0f};  // exhaust direction
    float straal = 0.0f;                     // nozzle radius, m
};

// Rocket-model coordinates: +Y up, nose +Z, engines at the back (−Z).
struct RaketInfo {
    float lengte = 9.19f;
    glm::vec3 neus{0.0f, 0.63f, 4.6f};
    glm::vec3 hitteschild{0.0f, 0.48f, 3.7f};
    std::vector<RaketMotor> motoren{
        {{0.0f, 0.5f, -4.12f}, {0.0f, 0.0f, -1.0f}, 0.16f},
        {{1.6f, 1.62f, -4.57f}, {0.0f, 0.0f, -1.0f}, 0.5f},
        {{-1.6f, 1.62f, -4.57f}, {0.0f, 0.0f, -1.0f}, 0.5f},
    };
};

// The ship's model matrix in world space for a pose, through the crash frame.
glm::mat4 rocket_matrix(const FlightPose& pose, const AnchorFrame& crash);

// [SECTION] The frame's effects

struct OpeningLight {
    glm::vec3 position{0.0f};
    glm::vec3 colour{0.0f};
    float radius = 0.0f;
    float intensity = 0.0f;
};

// A tuft of the foreground grass at rest.
struct GrassTuft {
    glm::vec3 point{0.0f};  // on the ground, world
    InstanceData rest;
};

struct OpeningFrame {
    bool deer_visible = false;
    bool butterflies_visible = false;
    bool grass_visible = false;
    DeerState deer;
    std::vector<InstanceData> butterflies;
    // The ship: present from 9 to 21 s.
    std::optional<glm::mat4> rocket;
    bool engine_burning = false;
    bool strips_on = false;
    // The four effect lists: fire volumes, smoke, glow, solid pieces.
    std::vector<InstanceData> fire;
    std::vector<InstanceData> smoke;
    std::vector<InstanceData> glow;
    std::vector<InstanceData> pieces;
    std::optional<OpeningLight> light;
    // The grass to upload this frame; none leaves the grass slot alone.
    std::optional<std::vector<InstanceData>> grass;
};

// Everything the opening shows at time t.
OpeningFrame opening_frame(double t, const AnchorFrame& clearing, const AnchorFrame& crash, const RaketInfo& info,
                           const OpeningGround& ground, const std::vector<GrassTuft>& grass);

// The foreground grass of the clearing: 1500 hashed candidates, those on
// the crash furrow (0.5 m margin) left out.
std::vector<GrassTuft> scatter_opening_grass(const PlanetGround& ground, const AnchorFrame& clearing);

}  // namespace mirt::core::cinematics
