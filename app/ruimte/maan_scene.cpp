// The moon scene's registration and its regrading uploads.
#include "app/ruimte/maan_scene.h"

#include "app/gpu/webgpu.h"
#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/mesh_data.h"

namespace mirt::app::ruimte {

MoonScene MoonScene::build(renderer::Renderer& renderer, const core::maan::MaanTerrein& terrain) {
    MoonScene scene;
    scene.surface = core::maan::moon_surface_mesh(terrain);
    // One identity instance, white, no snow.
    const core::InstanceData one[] = {renderer::placeholder_instance()};
    scene.moon_slot = renderer.add_instanced_mesh(scene.surface, one, "maan");
    renderer.replace_mesh_dynamic(scene.moon_slot, scene.surface);
    scene.rocks = terrain.scatter_boulders(11);
    for (std::uint32_t j = 0; j < core::maan::MOON_ROCK_SHAPES; ++j) {
        scene.rock_slots.push_back(
            renderer.add_instanced_mesh(core::maan::moon_rock_mesh(moon_rock_seed(j)), {}, "maan-rots"));
    }
    scene.dirs = core::maan::moon_surface_dirs();
    scene.place_rocks(renderer, terrain);
    renderer::RendererState& r = renderer::state_of(renderer);
    // Moon rock: drawn with the moon material, after the water while a
    // see-through amount is set.
    const auto moon_rock = [&r](std::uint64_t s) {
        r.slots.meshes[s].moon_surface = true;
        r.slots.meshes[s].visible = false;
    };
    moon_rock(scene.moon_slot);
    for (const std::uint64_t s : scene.rock_slots) moon_rock(s);
    return scene;
}

void MoonScene::place_rocks(renderer::Renderer& renderer, const core::maan::MaanTerrein& terrain) const {
    const auto instances = core::maan::moon_rock_instances(terrain, rocks);
    for (std::size_t i = 0; i < rock_slots.size() && i < instances.size(); ++i) renderer.set_instances(rock_slots[i], instances[i]);
}

void MoonScene::refresh_graded_area(renderer::Renderer& renderer, const core::maan::MaanTerrein& terrain,
                                    std::span<const core::GradedSite> sites) {
    const std::vector<core::maan::VertexRun> runs = core::maan::regrade_surface(surface.vertices, dirs, terrain, sites);
    if (runs.empty()) return;
    renderer::RendererState& r = renderer::state_of(renderer);
    renderer::MeshSlot& slot = r.slots.meshes[moon_slot];
    for (const core::maan::VertexRun& run : runs) {
        slot.local_bounds.reset();
        slot.cull_bounds.reset();
        slot.grass_bounds.reset();
        const std::size_t count = static_cast<std::size_t>(run.last - run.first) + 1;
        wgpuQueueWriteBuffer(r.queue.get(), slot.vertex_buffer.get(), std::uint64_t{run.first} * sizeof(core::MeshVertex),
                             &surface.vertices[run.first], count * sizeof(core::MeshVertex));
    }
}

}  // namespace mirt::app::ruimte
