#pragma once
// The temple's particle effects: the shards flying from things that break
// (a small simulation of tumbling boxes that bounce on the floor and fade)
// and the dust motes hanging around the viewer and rising in sun shafts (a
// pure function of index, clock and viewer). Everything is in render space.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/temple/levels/level.h"

namespace mirt::core::temple {

constexpr std::size_t MAX_SHARDS = 160;
constexpr std::uint32_t SHARD_SEED = 7;

struct ShardParticle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 spin{0.0f};  // rad/s about x, y and z
    float size = 0.0f;     // edge length at birth, m
    Rgb colour{};
    float age = 0.0f;
    float life = 0.0f;
};

struct ShardSpray {
    std::size_t count = 0;
    Rgb colour{};
    float speed = 0.0f;  // m/s
    float size = 0.0f;   // m
};

// An instance of matrix `m` at `at` with `tint` and no snow.
InstanceData temple_instance(const glm::mat3& m, const glm::vec3& at, const std::array<float, 4>& tint);

// Adds up to `spray.count` shards at `origin`; the random state advances for
// every shard asked for, also when the list is full.
void spawn_shards(std::vector<ShardParticle>& shards, std::uint32_t& rng, const glm::vec3& origin,
                  const ShardSpray& spray);

// The chunks and bright chips of a thing breaking at `point` (temple space).
void shatter_burst(std::vector<ShardParticle>& shards, std::uint32_t& rng, const Vec3& point, bool icy_look);

// One step of `dt` s: the shards fall, bounce on the highest floor box under
// them (temple space) and shrink; the spent ones go after being drawn.
std::vector<InstanceData> step_shards(std::vector<ShardParticle>& shards, std::span<const Box> floors, float dt);

// The ambient motes around `eye` and the motes rising in the sun shafts
// near it at clock `t`.
std::vector<InstanceData> dust_motes(const glm::vec3& eye, float t, bool snow, bool fast,
                                     std::span<const std::array<float, 6>> shafts);

}  // namespace mirt::core::temple
