// Gathering the gaze candidates.
#include "core/anim/gaze.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/sim/wildlife_world/wildlife.h"

namespace mirt::core::anim {

namespace {

constexpr double GAZE_RANGE = 46.0;  // m along the ground

// Angle between two directions, steady at small angles.
double angle_between(const glm::dvec3& a, const glm::dvec3& b) {
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

}  // namespace

std::vector<GazeCandidate> gaze_candidates(const std::optional<GazeDrone>& drone, bool& drone_suppressed,
                                           std::span<const HerdAnimal> animals, const glm::dvec3& player_dir,
                                           double radius) {
    std::vector<GazeCandidate> out;
    if (drone && !drone_suppressed) out.push_back({GAZE_DRONE, drone->dir, drone->height});
    drone_suppressed = false;
    for (const HerdAnimal& a : animals) {
        if (a.out || !(angle_between(a.dir, player_dir) * radius < GAZE_RANGE)) continue;
        out.push_back({GAZE_ANIMAL, a.dir, 0.0});
    }
    return out;
}

std::vector<HerdAnimal> herd_animals(const sim::Wildlife& wildlife) {
    std::vector<HerdAnimal> out;
    for (const sim::WildGroup& g : wildlife.groups) {
        for (const sim::WildAnimal& a : g.animals) out.push_back({a.pos, !a.active()});
    }
    return out;
}

}  // namespace mirt::core::anim
