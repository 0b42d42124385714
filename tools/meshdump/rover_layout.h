#pragma once
// A rover laid out from the rover-kit parts, for viewing the part meshes
// together: ladder frame, four wheels on their suspension, fenders, body
// parts and the cage. The wheel is scaled to 0.6.

#include <array>

namespace mirt::tools::meshdump {

struct PlacedPart {
    const char* kind;  // rover part id
    std::array<float, 3> at;
    float yaw;  // about y, radians
    float scale;
};

inline constexpr std::array<PlacedPart, 24> ROVER_LAYOUT{{
    {"chassis", {0.0f, 0.55f, 0.0f}, 0.0f, 1.0f},
    {"wheel", {-1.2f, 0.475f, 1.65f}, 0.0f, 0.6f},
    {"wheel", {1.2f, 0.475f, 1.65f}, 0.0f, 0.6f},
    {"wheel", {-1.2f, 0.475f, -1.65f}, 0.0f, 0.6f},
    {"wheel", {1.2f, 0.475f, -1.65f}, 0.0f, 0.6f},
    {"suspension", {0.6f, 0.55f, 1.65f}, 0.0f, 1.0f},
    {"suspension", {-0.6f, 0.55f, 1.65f}, 3.1415927f, 1.0f},
    {"suspension", {0.6f, 0.55f, -1.65f}, 0.0f, 1.0f},
    {"suspension", {-0.6f, 0.55f, -1.65f}, 3.1415927f, 1.0f},
    {"fender", {-1.2f, 1.05f, 1.65f}, 0.0f, 1.0f},
    {"fender", {1.2f, 1.05f, 1.65f}, 0.0f, 1.0f},
    {"fender", {-1.2f, 1.05f, -1.65f}, 0.0f, 1.0f},
    {"fender", {1.2f, 1.05f, -1.65f}, 0.0f, 1.0f},
    {"battery", {0.0f, 0.83f, 0.2f}, 0.0f, 1.0f},
    {"motor", {0.0f, 0.55f, -1.65f}, 0.0f, 1.0f},
    {"hood", {0.0f, 1.05f, 1.75f}, 0.0f, 1.0f},
    {"bumper", {0.0f, 0.75f, 2.75f}, 0.0f, 1.0f},
    {"cage", {0.0f, 1.0f, -0.15f}, 0.0f, 1.0f},
    {"seat", {-0.45f, 1.1f, -0.1f}, 0.0f, 1.0f},
    {"passenger", {0.45f, 1.1f, -0.1f}, 0.0f, 1.0f},
    {"lamp", {0.0f, 2.42f, 0.62f}, 0.0f, 1.0f},
    {"bed", {0.0f, 1.02f, -1.95f}, 0.0f, 1.0f},
    {"scanner", {0.7f, 1.1f, -2.3f}, 0.0f, 1.0f},
    {"thruster", {0.0f, 1.45f, -2.95f}, 0.0f, 1.0f},
}};

}  // namespace mirt::tools::meshdump
