#pragma once
// A world's open water: the sea's shore grid and sea ice published as the
// active ones, the sea-ice mesh and the ocean surface registered with the
// renderer, and a water cap for every lake; and random directions inside a
// cap.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "app/renderer/renderer_types.h"

namespace mirt::core {
struct MeshData;
struct PlanetGround;
}  // namespace mirt::core

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::nature {

inline constexpr std::size_t SHORE_GRID_TEXELS = 1024;
inline constexpr std::uint32_t LAKE_RINGS = 26;
inline constexpr std::uint32_t LAKE_SEGMENTS = 56;

// The slots it registered: the sea ice's (when it has triangles) and the
// ocean's (when the planet has a sea), then one per lake in feature order;
// none without a planet.
std::vector<renderer::MeshHandle> build_ocean_scene(const core::PlanetGround& ground, renderer::Renderer& renderer);

// The water cap of a lake at `level` metres above the base radius.
core::MeshData lake_water_mesh(const core::PlanetGround& ground, const glm::dvec3& centre, double angular_radius,
                               double level);
renderer::MeshHandle build_lake_water(const core::PlanetGround& ground, const glm::dvec3& centre,
                                      double angular_radius, double level, std::string_view label,
                                      renderer::Renderer& renderer);

// A direction inside the cap, uniform over its area for small caps; advances
// the MMIX generator twice.
glm::dvec3 random_dir_in_cap(const glm::dvec3& centre, double angular_radius, std::uint64_t& state);

}  // namespace mirt::app::nature
