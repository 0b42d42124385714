#pragma once
// What the player may look at this frame: the companion drone and the wild
// animals of the herds round the player within 46 m along the ground.

#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/anim/face_animator.h"

namespace mirt::core::sim {
struct Wildlife;
}

namespace mirt::core::anim {

inline constexpr std::uint8_t GAZE_ANIMAL = 1;
inline constexpr std::uint8_t GAZE_DRONE = 2;

// The companion drone: her planet direction and height above the radius.
struct GazeDrone {
    glm::dvec3 dir{0.0, 1.0, 0.0};
    double height = 0.0;
};

// One animal of a herd: its planet direction and whether the herd marks it
// as out.
struct HerdAnimal {
    glm::dvec3 dir{0.0, 1.0, 0.0};
    bool out = false;
};

// The drone (unless `drone_suppressed`, a one-frame switch that is read and
// cleared here), then every animal not out whose great-circle distance from
// the player's direction is below 46 m.
std::vector<GazeCandidate> gaze_candidates(const std::optional<GazeDrone>& drone, bool& drone_suppressed,
                                           std::span<const HerdAnimal> animals, const glm::dvec3& player_dir,
                                           double radius);

// The animals of the wildlife world; those removed or under control are out.
std::vector<HerdAnimal> herd_animals(const sim::Wildlife& wildlife);

}  // namespace mirt::core::anim
