#pragma once
// The meshes of one temple visit: built once from the run when the player
// enters, moved every frame as the run says, and given back when the player
// leaves. Everything is drawn on the temple layer, in render space (temple
// space moved by the temple origin).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/renderer/renderer_types.h"
#include "app/temple/temple_core_scene.h"
#include "app/temple/temple_props.h"
#include "app/temple/temple_water_scene.h"
#include "core/mesh_data.h"
#include "core/temple/levels/level.h"
#include "core/temple/masonry.h"
#include "core/temple/particles.h"

namespace mirt::core::temple {
struct TempleRun;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::temple {

// The draw layer of every temple slot.
constexpr std::uint8_t TEMPLE_LAYER = 1;

// The fixtures of the fire places: fire bowls, standing torches and wall
// torches, in the run's order.
struct FirePlaceInstances {
    std::vector<core::InstanceData> bowls;
    std::vector<core::InstanceData> standing;
    std::vector<core::InstanceData> wall;
};
FirePlaceInstances fire_place_instances(const core::temple::TempleLevel& level);

// The flames (fire volumes) and sparks of the lit fire places at clock `t`.
struct FireInstances {
    std::vector<core::InstanceData> flames;
    std::vector<core::InstanceData> sparks;
};
FireInstances fire_instances(const core::temple::TempleRun& run, float t);

// The item in the player's hand this frame, in render space; none when empty.
struct HeldItemPose {
    std::optional<glm::mat4> matrix;
};

// The held stick's burning end and the flame and spark it adds at clock `t`.
struct HeldStick {
    glm::vec3 light{0.0f};
    std::vector<core::InstanceData> flames;
    std::vector<core::InstanceData> sparks;
};
HeldStick held_stick(const glm::mat4& hand, double burn_left, float t);

// The six crystals that circle the sword stone while the sword is in it.
std::vector<core::InstanceData> sword_crystals(const core::temple::TempleRun& run, float t);

// Whether the held sword's swing is in its hitting window.
bool sword_hit_window(const core::temple::TempleRun& run);

// A burnable as the run has it: its placement and tint, and whether it shows.
struct BurnableLook {
    glm::mat4 matrix{1.0f};
    std::array<float, 4> tint{1.0f, 1.0f, 1.0f, 1.0f};
    bool visible = true;
};
BurnableLook burnable_look(const core::temple::TempleRun& run, std::size_t index);
// The flames over a burning web.
void web_flames(const core::temple::TempleRun& run, std::vector<core::InstanceData>& flames);

// A robot's slots: its creature in the run, then two arms, two legs, body and eye.
struct RobotSlots {
    std::size_t creature = 0;
    std::array<renderer::MeshHandle, 6> parts{};
};

// A wall group's close-range relief: its slot and the cells it may draw.
struct ReliefGroup {
    renderer::MeshHandle slot = 0;
    std::vector<core::temple::MasonryCell> cells;
};

struct TempleScene {
    std::vector<renderer::MeshHandle> masonry_slots;  // wall groups in order of first use, then the columns
    std::vector<ReliefGroup> relief_groups;
    std::vector<core::InstanceData> relief_scratch;
    std::vector<renderer::MeshHandle> quicksand_slots;
    std::optional<renderer::MeshHandle> sand_drifts;  // "tempel-zandhopen", the sand temple only
    std::vector<std::array<float, 6>> sun_shafts;  // the light-shaft boxes in render space
    std::vector<std::pair<renderer::MeshHandle, renderer::MeshHandle>> platform_slots;  // platform, energy trim
    std::vector<renderer::MeshHandle> gate_slots;      // one per door
    std::vector<renderer::MeshHandle> burnable_slots;  // one per barricade
    std::vector<renderer::MeshHandle> beam_slots;      // per light shaft its beam, then its spot
    std::vector<RobotSlots> robots;
    std::optional<CoreChamber> core_chamber;  // the Core Cathedral only
    TideWater tide_water;
    renderer::MeshHandle runes = 0;
    renderer::MeshHandle dust = 0;      // "tempel-stof"
    renderer::MeshHandle crystals = 0;  // "tempel-kristallen"
    TempleProps props;
    renderer::MeshHandle fire_bowls = 0;   // "tempel-vuurschalen"
    renderer::MeshHandle torches = 0;      // "tempel-fakkels"
    renderer::MeshHandle wall_torches = 0; // "tempel-wandfakkels"
    renderer::MeshHandle flames = 0;       // "tempel-vuur"
    renderer::MeshHandle sparks = 0;       // "tempel-vonken"
    renderer::MeshHandle pots = 0;
    renderer::MeshHandle hearts = 0;
    renderer::MeshHandle shards = 0;
    renderer::MeshHandle stick = 0;
    renderer::MeshHandle stick_pot = 0;
    renderer::MeshHandle sword_hilt = 0;
    renderer::MeshHandle sword_blade = 0;
    renderer::MeshHandle sword_aura = 0;
    renderer::MeshHandle sword_glow = 0;
    renderer::MeshHandle portal_ring = 0;
    renderer::MeshHandle portal_light = 0;
    std::vector<core::temple::Box> debris_floor;  // the level's solid boxes
    std::vector<core::temple::ShardParticle> shard_particles;
    std::uint32_t debris_rng = core::temple::SHARD_SEED;
    std::uint32_t held_light = 0;  // 0 none, 1 the held stick
    std::array<float, 3> held_light_position{};
    bool sword_hit = false;  // the held sword's swing can hit this frame
    bool snow_motes = false;
    bool fast_motes = false;

    // Registers the temple's meshes; `edge_relief` wears the stone's free edges.
    static TempleScene build(const core::temple::TempleRun& run, renderer::Renderer& renderer, bool edge_relief);
    // Every slot of the scene.
    std::vector<renderer::MeshHandle> mesh_slots() const;
    // Moves the meshes to the run's state at the temple clock `t` (s). A held
    // item other than the sword is cleared from `held`.
    void update(const core::temple::TempleRun& run, HeldItemPose& held, float dt, float t,
                renderer::Renderer& renderer);
    // Shards flying from `origin` (render space).
    void spawn_shards(const glm::vec3& origin, const core::temple::ShardSpray& spray);
    // The burst of a thing breaking at `point` (temple space).
    void shatter_burst(const core::temple::Vec3& point, bool icy_look);
    // Moves the shards on by `dt` and draws them.
    void step_shards(float dt, renderer::Renderer& renderer);
    // The dust motes around the viewer at `eye` (render space).
    void update_motes(const glm::vec3& eye, float t, renderer::Renderer& renderer);
    // Hands every relief slot the cells near `viewer` (render space).
    void update_near_relief(const glm::vec3& viewer, renderer::Renderer& renderer);
    // Gives every slot back and switches the temple atmosphere off.
    void destroy(renderer::Renderer& renderer) &&;
};

}  // namespace mirt::app::temple
