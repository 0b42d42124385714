#pragma once
// The temple's props: glowing climbing grips, hook crystals with their rings
// and the hook's chain, the treasure chests with lid and loot, the sand
// shards and the heart container. Built once around their own origins and
// placed every frame from the run.

#include <array>
#include <optional>
#include <vector>

#include "app/renderer/prepare.h"
#include "app/renderer/renderer_types.h"
#include "core/mesh_data.h"
#include "core/temple/traverse.h"

namespace mirt::core::temple {
struct TempleLevel;
struct TempleRun;
}

namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::temple {

struct ChestSlots {
    renderer::MeshHandle body = 0;
    renderer::MeshHandle lid = 0;
    renderer::MeshHandle loot = 0;
};

struct TempleProps {
    std::vector<ChestSlots> chests;  // one per chest of the run
    std::vector<renderer::MeshHandle> all_slots;  // in registration order
    renderer::MeshHandle grips = 0;
    renderer::MeshHandle hook_crystals = 0;
    renderer::MeshHandle hook_rings = 0;
    renderer::MeshHandle chain = 0;
    renderer::MeshHandle shards = 0;
    renderer::MeshHandle heart_container = 0;
};

// The loot's glow by the chest's content kind.
std::array<float, 4> loot_tint(std::uint8_t item);

// The key in a chest; a big key is the small one 1.6 times larger.
core::MeshData temple_key_mesh(bool big);
// The Mirror Shield, facing +z.
core::MeshData mirror_shield_mesh();
// The grips on the level's climbing walls, in render space.
core::MeshData temple_grips_mesh(const core::temple::TempleLevel& level);

TempleProps build_temple_props(const core::temple::TempleRun& run, renderer::Renderer& renderer);

struct HookInstances {
    std::vector<core::InstanceData> crystals;
    std::vector<core::InstanceData> rings;
};

// The hook crystals at clock `t` (s): a usable one glows, spins and wears a
// tilting ring, and swells when it is `aimed` at; an unusable one is a dim
// crystal at its base point, or nothing when it rides a platform.
HookInstances hook_instances(const core::temple::TempleRun& run, std::optional<core::temple::Anchor> aimed,
                             float t);
// The hook's chain from the player's hand to the hook, in links of 80 % of
// each 0.35 m share; empty while no hook is out.
std::vector<core::InstanceData> chain_instances(const core::temple::TempleRun& run);

// Every prop as the run has it at clock `t` (s), the hook crystal `aimed` at
// swollen.
void update_temple_props(const TempleProps& props, const core::temple::TempleRun& run, float t,
                         renderer::Renderer& renderer, std::optional<core::temple::Anchor> aimed = std::nullopt);

// The lights of the usable hook crystals, the shards, the bosses' hook points
// and the heart container.
std::vector<renderer::PointLight> temple_prop_lights(const core::temple::TempleRun& run, float t,
                                                     std::optional<core::temple::Anchor> aimed = std::nullopt);

}  // namespace mirt::app::temple
