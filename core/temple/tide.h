#pragma once
// The temple's open water: the flat surface grid of each water volume, the
// calm of the water in the mirror boss's arena, and the bubbles (breath
// bubbles, bursts and the endless columns over the bubble vents).
// Everything drawn is in render space.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

struct TempleRun;

constexpr std::uint32_t BUBBLE_SEED = 11;
constexpr std::size_t MAX_BURST_BUBBLES = 400;

struct Bubble {
    glm::vec3 position{0.0f};  // render space
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float size = 0.0f;
};

// The bubbles of the water and what spawns them between frames.
struct BubbleField {
    std::vector<Bubble> bubbles;
    float owed = 0.0f;  // breath bubbles still to come
    std::uint32_t rng = BUBBLE_SEED;
};

// A water volume's sheet at render height 600, cells of at most 1 m.
MeshData tide_surface_mesh(const Box& volume);

// The water lies still where the mirror boss fights.
bool calm_water(const TempleLevel& level, const Box& volume);

// `count` bubbles thrown up at `at` (render space); none beyond 400 live.
void bubble_burst(BubbleField& field, const glm::vec3& at, std::size_t count, float strength);

// One frame: breath bubbles from the player's head, the rise of every
// bubble and the removal of those that surfaced, left the water or grew old.
void step_bubbles(BubbleField& field, const TempleRun& run, float dt, float t);

// The bubbles and the vent columns as instances.
std::vector<InstanceData> bubble_instances(const BubbleField& field, const TempleRun& run, float t);

}  // namespace mirt::core::temple
