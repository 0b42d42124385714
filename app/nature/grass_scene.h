#pragma once
// The grass scene: streams instanced grass chunks round the viewer, two
// layers per chunk (the carpet "gras" and the near detail "gras-detail"),
// with grow-in, fade-out and recycled renderer slots.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/grass/grass_field.h"
#include "core/mesh_data.h"
#include "core/planet/planet_ground.h"

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::core::sim {
struct TrailSet;
}

namespace mirt::app::nature {

// Seconds a fading layer stays before its slot is freed.
inline constexpr double GRASS_FADE_SECONDS = 0.6;
inline constexpr double GRASS_DENSITY = 18.0;  // tufts per square metre

// The slot operations the scene needs; the renderer's are in RendererGrassSlots.
struct GrassSlots {
    virtual ~GrassSlots() = default;
    // A new grass slot; `layer` 0 carpet, 1 detail.
    virtual std::uint64_t add(const core::MeshData& mesh, std::span<const core::InstanceData> instances,
                              float layer, std::string_view label) = 0;
    virtual void set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) = 0;
    // Grow-in time and fade-out start (0 = not fading), game seconds; shows the slot.
    virtual void set_timing(std::uint64_t slot, double grow_in, double fade_out) = 0;
    virtual void hide(std::uint64_t slot) = 0;
};

// Writes grass slots of the renderer: timing in the slot's first spare
// uniform vector (x grow-in, y fade-out start), which the grass shader reads.
struct RendererGrassSlots final : GrassSlots {
    explicit RendererGrassSlots(renderer::Renderer& r) : r(r) {}
    std::uint64_t add(const core::MeshData& mesh, std::span<const core::InstanceData> instances, float layer,
                      std::string_view label) override;
    void set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) override;
    void set_timing(std::uint64_t slot, double grow_in, double fade_out) override;
    void hide(std::uint64_t slot) override;
    renderer::Renderer& r;
};

struct GrassChunk {
    std::optional<std::uint64_t> detail_slot;
    bool carpet_fading = false;
    double carpet_fade_start = 0.0;
    bool detail_fading = false;
    double detail_fade_start = 0.0;
    std::vector<core::grass::GrassInstance> detail_tufts;
    std::uint64_t carpet_slot = 0;
    std::uint64_t carpet_count = 0;
    std::uint64_t detail_count = 0;
    double carpet_grow_in = 0.0;
    double detail_grow_in = 0.0;
};

// A spherical cap where no grass grows: unit direction, radius in metres.
struct GrassCap {
    glm::dvec3 dir{};
    double radius = 0.0;
};

struct GrassScene {
    core::grass::GrassField field;
    std::uint64_t chunks_per_edge = 8;
    std::vector<GrassCap> exclusion_caps;
    std::shared_ptr<const core::sim::TrailSet> trails;  // no grass on forest trails
    std::vector<std::uint64_t> build_queue;
    core::MeshData carpet_mesh;
    core::MeshData detail_mesh;
    std::vector<std::uint64_t> free_carpet_slots;
    std::vector<std::uint64_t> free_detail_slots;
    std::vector<core::InstanceData> scratch;
    core::grass::GrassParams params;
    // Maps a tuft to its replacement, or drops it.
    std::function<std::optional<core::grass::GrassInstance>(const core::grass::GrassInstance&)> instance_hook;
    std::map<std::uint64_t, GrassChunk> chunks;
    std::uint64_t builds_allowed = 2;
    std::uint64_t total_instances = 0;
    bool warm_start = false;

    static GrassScene create(double planet_radius, std::uint8_t quality, double density);

    // One frame: radii from altitude (m above ground) and speed factor
    // (0..1), the chunk plan round `view` (unit direction), fades, expiry,
    // a budget of chunk builds and the detail layers.
    void update(const core::PlanetGround& ground, const glm::dvec3& view, double altitude, double speed_factor,
                double dt, double time, GrassSlots& slots);

    // The tufts of chunk `id` after the blocked tests, parks and the hook.
    core::grass::GrassChunkTufts chunk_tufts(const core::PlanetGround& ground, std::uint64_t id) const;

private:
    void build_chunk(const core::PlanetGround& ground, std::uint64_t id, double t0, GrassSlots& slots);
    // The park-planted layer of a chunk near a park, and park lushness.
    void add_park_grass(const core::PlanetGround& ground, std::span<const core::Clearing> clearings, std::uint64_t id,
                        const glm::dvec3& centre, const core::grass::GrassCallbacks& wild,
                        core::grass::GrassChunkTufts& tufts) const;
};

// The blocked test of wild grass at unit direction p: exclusion caps, forest
// trails, roads and park paths, graded sites, the crash scar, the chunk's clearings, the
// sea and its shore, lakes.
bool grass_blocked(const GrassScene& scene, const core::PlanetGround& ground,
                   std::span<const core::Clearing> clearings, const glm::dvec3& p);

// The blocked test of park grass: free only where a park within 19.11 m
// plants and the wild test leaves the point free; blocked without parks.
bool grass_park_blocked(const GrassScene& scene, const core::PlanetGround& ground,
                        std::span<const core::Clearing> clearings, const glm::dvec3& p);

// One instance per tuft: the tuft's frame on the planet, yawed and tilted,
// sunk 2 cm; tint = its colour, alpha 0.
void grass_instances_to_gpu(std::span<const core::grass::GrassInstance> tufts,
                            std::vector<core::InstanceData>& out);

// n tufts scattered in a disc of radius r; colours are packed sRGB.
core::MeshData grass_tuft_cluster_mesh(std::uint32_t tufts, float disc_radius, std::uint32_t seed,
                                       std::uint32_t base_packed, std::uint32_t tip_packed, std::uint32_t blades,
                                       std::uint32_t segments, float root_radius);

}  // namespace mirt::app::nature
