#pragma once
// The moon in the space scene: its surface ("maan") in a rewritable vertex
// buffer and the four instanced rock shapes ("maan-rots"), with what
// regrading needs later: the uploaded surface and its vertex directions.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/maan/oppervlak.h"
#include "core/mesh_data.h"

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::ruimte {

struct MoonScene {
    std::vector<std::uint64_t> rock_slots;  // the shapes in order
    core::MeshData surface;                 // as uploaded
    std::vector<glm::dvec3> dirs;           // per surface vertex
    std::vector<core::maan::MaanKei> rocks;  // the boulder scatter of seed 11
    std::uint64_t moon_slot = 0;

    // Registers the surface and the rock shapes with the boulders placed,
    // all hidden; showing them is the space mode's decision.
    static MoonScene build(renderer::Renderer& renderer, const core::maan::MaanTerrein& terrain);

    // Rewrites the rock instances over the terrain's graded ground.
    void place_rocks(renderer::Renderer& renderer, const core::maan::MaanTerrein& terrain) const;

    // Recomputes the surface round the sites (the terrain already graded
    // with them) and writes the changed stretches of the vertex buffer.
    void refresh_graded_area(renderer::Renderer& renderer, const core::maan::MaanTerrein& terrain,
                             std::span<const core::GradedSite> sites);
};

// The seed of rock shape j.
constexpr std::uint32_t moon_rock_seed(std::uint32_t j) { return j * 7919u + 13u; }

}  // namespace mirt::app::ruimte
