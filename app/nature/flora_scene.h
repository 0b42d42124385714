#pragma once
// The flora scene: plants from prototype models placed on the planet, one
// instanced slot per prototype level (plus a textured crown slot), refreshed
// by distance with cross-faded levels of detail.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/mesh_data.h"
#include "core/planet/flora_layout.h"

namespace mirt::core {
struct PlanetGround;
}

namespace mirt::core::sim {
struct Obstacles;
}

namespace mirt::app {
struct GltfModel;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::boot {
struct FloraProto;
}

namespace mirt::app::nature {

struct FloraKind {
    std::string_view name;
    std::uint8_t category;  // 0 large trees, 1 small conifers, 2 shrubs, 3 ground cover
    double sink;            // m the foot is set below the walkable surface
    double trunk_factor;    // trunk radius per unit of scale; 0 = no trunk
};
inline constexpr std::size_t FLORA_KIND_COUNT = 12;
const FloraKind& flora_kind(std::uint8_t index);

// A placement of the flora layout.
using FloraPlacement = core::FloraPlacement;

struct CrownColourSpec {
    bool enabled = false;
    std::array<float, 3> a{1.0f, 1.0f, 1.0f};
    std::array<float, 3> b{1.0f, 1.0f, 1.0f};
    std::vector<std::pair<float, std::array<float, 3>>> gradient;  // ascending keys
};

std::array<float, 3> flora_crown_tint(const CrownColourSpec& spec, const FloraPlacement& placement);

struct FloraInstance {
    bool has_trunk = false;
    double trunk_radius = 0.0;
    std::array<float, 16> model{};
    std::uint64_t proto = 0;
    glm::dvec3 dir{};
    glm::vec3 cull_centre{};
    float top_radius = 0.0f;
    std::array<float, 3> crown_tint{1.0f, 1.0f, 1.0f};
    float snow = 0.0f;
    bool hidden = false;
    std::uint8_t category = 0;
};

struct FloraProtoSlots {
    std::array<std::optional<std::uint64_t>, 3> main;
    std::array<std::optional<std::uint64_t>, 3> crown;
};

// What a prototype offers the build: its name, level models and crown colours.
struct FloraProtoView {
    std::string_view name;
    std::array<const GltfModel*, 3> levels{};
    CrownColourSpec crown;
};

// Views of the registry's prototypes: the levels present, the crown colours
// ("kroon_srgb" as base A and B, "tint_per_A" as gradient keys).
std::vector<FloraProtoView> flora_proto_views(std::span<const boot::FloraProto> protos);

// The slot operations of the flora scene; the renderer's are in flora_scene.cpp.
struct FloraSlots {
    virtual ~FloraSlots() = default;
    // An instanced slot of the level's static mesh with no instances.
    virtual std::uint64_t add_main(const core::MeshData& mesh, std::string_view label, float tint_alpha,
                                   bool no_shadow, const glm::vec3& cull_centre, float cull_radius) = 0;
    // A textured instanced slot of a crown mesh with no instances.
    virtual std::uint64_t add_crown(const GltfModel& model, std::size_t part, std::string_view label, bool no_shadow,
                                    const glm::vec3& cull_centre, float cull_radius) = 0;
    virtual void set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) = 0;
};

// Flora slots of the renderer: instanced slots culled per instance with the
// level's cull sphere (kept by the slot); tint alpha switches wind sway on.
struct RendererFloraSlots final : FloraSlots {
    explicit RendererFloraSlots(renderer::Renderer& r) : r(r) {}
    std::uint64_t add_main(const core::MeshData& mesh, std::string_view label, float tint_alpha, bool no_shadow,
                           const glm::vec3& cull_centre, float cull_radius) override;
    std::uint64_t add_crown(const GltfModel& model, std::size_t part, std::string_view label, bool no_shadow,
                            const glm::vec3& cull_centre, float cull_radius) override;
    void set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) override;
    renderer::Renderer& r;
};

struct FloraScene {
    std::vector<FloraInstance> instances;
    std::vector<FloraProtoSlots> proto_slots;
    std::vector<std::vector<core::InstanceData>> slot_lists;
    std::vector<std::uint8_t> uploaded_empty;
    bool has_last = false;
    glm::vec3 last_camera{};
    std::array<std::uint64_t, 3> level_counts{};
    float occluder_radius = 0.0f;

    // No scene without a planet heightfield or without prototypes.
    static std::optional<FloraScene> build(const core::PlanetGround& ground,
                                           std::span<const FloraPlacement> placements,
                                           std::span<const FloraProtoView> protos, FloraSlots& slots);
    // The same from the flora layout's placements where `spot_ok` lets plants stand.
    static std::optional<FloraScene> build(const core::PlanetGround& ground, const core::FloraSpotTest& spot_ok,
                                           std::span<const FloraProtoView> protos, FloraSlots& slots);

    // Picks levels for every visible plant and uploads the slot lists; does
    // nothing until the camera has moved 3 m.
    void update(const glm::vec3& camera, FloraSlots& slots);
};

// The flora scene of the prototype registry, its slots in the renderer; the
// registry stays locked for the build.
std::optional<FloraScene> build_flora_scene(const core::PlanetGround& ground, const core::FloraSpotTest& spot_ok,
                                            renderer::Renderer& r);

// A collision circle of trunk radius for every plant with a trunk that is
// not hidden.
void add_trunk_obstacles(const FloraScene& scene, core::sim::Obstacles& obstacles);

}  // namespace mirt::app::nature
