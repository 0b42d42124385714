// The temple's water surfaces and bubbles.
#include "app/temple/temple_water_scene.h"

#include <array>
#include <cmath>

#include "app/renderer/mesh_registry.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/temple/temple_space.h"
#include "core/base/log.h"
#include "core/mesh_data.h"
#include "core/temple/run.h"
#include "core/temple/water_flora.h"

namespace mirt::app::temple {

namespace ct = core::temple;

namespace {

constexpr std::uint8_t LAYER = 1;
constexpr std::string_view FLORA_LOG = "mirt_app::temple_water_flora";

renderer::MeshSlot& slot(renderer::Renderer& r, renderer::MeshHandle h) {
    return renderer::slot_at(renderer::state_of(r).slots, h);
}

std::array<renderer::Wave, 4> tide_waves(bool calm) {
    struct Row {
        float angle, length, omega, phase, calm, rough;
    };
    constexpr Row ROWS[4] = {{0.5f, 5.0f, 1.7546399f, 0.0f, 0.0042f, 0.035f},
                             {2.3f, 3.1f, 2.2283947f, 1.3f, 0.003f, 0.025f},
                             {4.1f, 1.9f, 2.8464017f, 2.6f, 0.0018f, 0.015f},
                             {5.4f, 7.5f, 1.4326575f, 3.9f, 0.0036f, 0.03f}};
    std::array<renderer::Wave, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Row& w = ROWS[i];
        out[i] = renderer::Wave{{std::cos(w.angle), std::sin(w.angle)}, 6.2831853f / w.length, calm ? w.calm : w.rough,
                                w.omega, w.phase, 0.3f, 0.0f};
    }
    return out;
}

renderer::WaterParams tide_params() {
    return water_params({0.0011748358f, 0.16359058f, 0.22312668f, 0.82f}, {0.068086736f, 1.4000769f, 1.3450142f, 0.3f},
                        {2.6058557f, 3.2921023f, 3.2051256f, 0.6f}, {1.2f, 0.03f, 0.6f, 4.0f}, {0.4f, 0.4f, 0.2f, 0.0f});
}

}  // namespace

std::vector<renderer::MeshHandle> build_water_flora(const ct::TempleRun& run, renderer::Renderer& r) {
    const std::vector<ct::FloraPlacement> plants = ct::flora_placements(run);
    std::vector<renderer::MeshHandle> out;
    for (std::uint8_t kind = 0; kind < ct::FLORA_KINDS; ++kind) {
        for (std::uint32_t v = 0; v < 2; ++v) {
            std::vector<core::InstanceData> instances;
            for (std::size_t i = 0; i < plants.size(); ++i) {
                if (plants[i].kind != kind || i % 2 != v) continue;
                const glm::mat4& m = plants[i].matrix;
                core::InstanceData d;
                d.m0 = {m[0][0], m[0][1], m[0][2], m[0][3]};
                d.m1 = {m[1][0], m[1][1], m[1][2], m[1][3]};
                d.m2 = {m[2][0], m[2][1], m[2][2], m[2][3]};
                d.m3 = {m[3][0], m[3][1], m[3][2], m[3][3]};
                d.tint = ct::flora_tint(kind, i);
                instances.push_back(d);
            }
            if (instances.empty()) continue;
            const renderer::MeshHandle h =
                r.add_foliage_instances(ct::flora_mesh(kind, v), instances, {55.0f, 70.0f, -2.0f, -1.0f}, "tempel-zeeleven");
            const std::array<float, 3> look = ct::flora_look(kind);
            renderer::MeshSlot& s = slot(r, h);
            s.fx = {2.0f, look[0], look[1], look[2]};
            s.layer = LAYER;
            s.no_shadow = true;
            out.push_back(h);
        }
    }
    MIRT_INFO(FLORA_LOG, "tempel: {} planten in {} drawables", plants.size(), out.size());
    return out;
}

TideWater build_tide_water(const ct::TempleRun& run, renderer::Renderer& r) {
    TideWater water;
    const ct::TempleLevel& level = run.level;
    if (level.water_volumes.empty()) return water;
    const renderer::WaterParams params = tide_params();
    for (std::size_t i = 0; i < level.water_volumes.size(); ++i) {
        const ct::Box& box = level.water_volumes[i].box;
        const std::array<renderer::Wave, 4> waves = tide_waves(ct::calm_water(level, box));
        const renderer::MeshHandle h = r.upload_water_mesh(ct::tide_surface_mesh(box), waves, params, "tempel-getijwater");
        slot(r, h).layer = LAYER;
        water.surfaces.emplace_back(i, h);
    }
    const renderer::MeshHandle bubbles = r.add_particle_instances(core::quad_mesh(), {}, "tempel-bellen");
    slot(r, bubbles).layer = LAYER;
    water.bubbles_slot = bubbles;
    water.flora_slots = build_water_flora(run, r);
    return water;
}

void TideWater::spawn_bubble_burst(const glm::vec3& at, std::size_t count, float strength) {
    ct::bubble_burst(bubbles, at, count, strength);
}

void TideWater::update(const ct::TempleRun& run, float dt, float t, renderer::Renderer& r) {
    if (!bubbles_slot) return;
    for (const auto& [i, h] : surfaces) {
        const ct::WaterVolume& v = ct::checked_at(run.level.water_volumes, i);
        const double level = run.tide_surface(v);
        renderer::MeshSlot& s = slot(r, h);
        s.visible = v.box.max.y - 0.05 > level && level > v.box.min.y + 0.02;
        s.transform = renderer::IDENTITY_MAT4;
        s.transform[13] = static_cast<float>(level);
    }
    ct::step_bubbles(bubbles, run, dt, t);
    r.set_instances(*bubbles_slot, ct::bubble_instances(bubbles, run, t));
}

std::vector<renderer::MeshHandle> tide_water_mesh_slots(const TideWater& water) {
    std::vector<renderer::MeshHandle> out;
    if (water.bubbles_slot) out.push_back(*water.bubbles_slot);
    for (const auto& surface : water.surfaces) out.push_back(surface.second);
    out.insert(out.end(), water.flora_slots.begin(), water.flora_slots.end());
    return out;
}

}  // namespace mirt::app::temple
