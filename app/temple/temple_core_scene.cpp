// The Core Cathedral's chamber: build, per-frame placing and its slots.
#include "app/temple/temple_core_scene.h"

#include <algorithm>
#include <cmath>

#include "app/renderer/mesh_registry.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/temple/temple_space.h"
#include "app/temple/temple_textures.h"
#include "core/temple/core_chamber_meshes.h"
#include "core/temple/run.h"

namespace mirt::app::temple {

namespace ct = core::temple;

namespace {

constexpr std::uint8_t LAYER = 1;

renderer::MeshSlot& slot(renderer::Renderer& r, renderer::MeshHandle h) {
    return renderer::slot_at(renderer::state_of(r).slots, h);
}

void put(renderer::Renderer& r, renderer::MeshHandle h, float x, float y, float z) {
    renderer::MeshSlot& s = slot(r, h);
    s.transform = renderer::IDENTITY_MAT4;
    s.transform[12] = x;
    s.transform[13] = y;
    s.transform[14] = z;
}

std::array<renderer::Wave, 3> lava_waves() {
    return {{{{0.921061f, 0.389418f}, 0.483322f, 0.1f, 0.35f, 0.0f, 0.28f, 0.0f},
             {{-0.666276f, 0.745705f}, 0.897598f, 0.055f, 0.54f, 1.7f, 0.28f, 0.0f},
             {{-0.574824f, -0.818277f}, 1.65347f, 0.025f, 0.73f, 3.4f, 0.28f, 0.0f}}};
}

renderer::WaterParams lava_params() {
    return water_params({1.25f, 0.024f, 0.002f, 1.0f}, {2.8f, 0.2f, 0.008f, 0.0f}, {3.5f, 0.48f, 0.014f, 0.5f},
                        {4.0f, 0.18f, 0.5f, 3.0f}, {0.22f, 0.35f, 0.0f, 1.0f});
}

}  // namespace

renderer::MeshHandle register_core_textured_mesh(renderer::Renderer& r, const core::MeshData& mesh,
                                                 ct::TempleSurface surface, const char* label) {
    const renderer::MeshHandle h =
        register_temple_mesh(r, ct::core_textured(mesh, surface), ct::STYLE_CORE, surface, label, false);
    slot(r, h).layer = LAYER;
    return h;
}

renderer::MeshHandle register_core_emissive_mesh(renderer::Renderer& r, const core::MeshData& mesh, const char* label) {
    const renderer::MeshHandle h = r.add_mesh(mesh, label);
    slot(r, h).layer = LAYER;
    slot(r, h).emissive = true;
    return h;
}

CoreChamber build_core_chamber(renderer::Renderer& r) {
    CoreChamber c;
    for (const ct::DriveRing& ring : ct::DRIVE_RINGS) {
        c.drive_rings.push_back(
            {register_core_textured_mesh(r, ct::drive_ring_mesh(ring.radius), ct::TempleSurface::Pillar, "core-drive-ring"),
             ring.height, ring.turn});
    }
    for (renderer::MeshHandle& s : c.sockets) s = register_core_emissive_mesh(r, ct::magnetic_socket_mesh(), "core-magnetic-socket");
    c.jet_flames = build_jetpack_flame(r);
    slot(r, c.jet_flames.slot).layer = LAYER;
    const std::array<renderer::Wave, 3> waves = lava_waves();
    c.lava = r.upload_water_mesh(ct::lava_mesh(), waves, lava_params(), "core-molten-water");
    slot(r, c.lava).layer = LAYER;
    c.steam = r.add_fire_instances(core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}), ct::lava_steam(),
                                   "core-lava-steam");
    slot(r, c.steam).layer = LAYER;
    c.moving_marker = register_core_emissive_mesh(r, ct::moving_marker_mesh(), "core-moving-alignment-marker");
    c.fixed_marker = register_core_emissive_mesh(r, ct::fixed_marker_mesh(), "core-fixed-alignment-marker");
    c.service_lamps = register_core_emissive_mesh(r, ct::service_lamp_mesh(), "core-blue-service-lamps");
    c.frame = register_core_textured_mesh(r, ct::core_frame_mesh(), ct::TempleSurface::Pillar,
                                          "core-iris-frame-and-conduits");
    c.basalt = register_core_textured_mesh(r, ct::basalt_mesh(), ct::TempleSurface::Wall, "core-fractured-basalt");
    return c;
}

void update_core_chamber(const CoreChamber& c, const ct::TempleRun& run, renderer::Renderer& r) {
    const auto angle = static_cast<float>(run.rotor_angle);
    for (const CoreDriveRing& ring : c.drive_rings) {
        const float a = -ring.turn * angle;
        renderer::MeshSlot& s = slot(r, ring.slot);
        s.transform = renderer::IDENTITY_MAT4;
        s.transform[0] = std::cos(a);
        s.transform[2] = -std::sin(a);
        s.transform[8] = std::sin(a);
        s.transform[10] = std::cos(a);
        s.transform[13] = ring.height + 600.0f;
        s.transform[14] = -66.0f;
    }
    const std::array<float, 4> loose{0.25f, 1.2f, 2.0f, 1.0f};
    const std::array<float, 4> docked{0.15f, 2.0f, 0.7f, 1.0f};
    put(r, c.sockets[0], -22.0f, 624.2f, -70.0f);
    put(r, c.sockets[1], 22.0f, 650.2f, -39.0f);
    for (std::size_t i = 0; i < 2; ++i) {
        slot(r, c.sockets[i]).tint = run.counterweight_progress[i] >= 1.0 ? docked : loose;
    }
    const double z = 12.0 - 30.0 * static_cast<double>(std::cos(angle));
    put(r, c.moving_marker, 30.0f * std::sin(angle), 633.0f, static_cast<float>(z) - 78.0f);
    put(r, c.fixed_marker, 34.0f, 633.0f, -66.0f);
}

void update_core_effects(CoreChamber& c, const ct::TempleRun& run, const std::array<FlameEmitter, 2>& jets, float dt,
                         renderer::Renderer& r) {
    const float rise = static_cast<float>(run.body.vel.y);
    const float intensity = std::clamp(0.45f + 0.055f * std::max(rise, 0.0f), 0.45f, 1.0f);
    build_flame_billboards(c.jet_flames, jets, run.jetpack_on, intensity, 0.0f, dt, r);
    for (std::size_t i = 0; i < 2; ++i) {
        c.jet_present[i] = run.jetpack_on ? jets[i].state : 0u;
        if (run.jetpack_on) c.jet_position[i] = jets[i].position;
    }
}

std::vector<renderer::MeshHandle> core_chamber_mesh_slots(const CoreChamber& c) {
    std::vector<renderer::MeshHandle> out;
    for (const CoreDriveRing& ring : c.drive_rings) out.push_back(ring.slot);
    out.insert(out.end(), c.sockets.begin(), c.sockets.end());
    for (const renderer::MeshHandle h : {c.jet_flames.slot, c.basalt, c.lava, c.steam, c.moving_marker, c.fixed_marker,
                                         c.frame, c.service_lamps}) {
        out.push_back(h);
    }
    return out;
}

}  // namespace mirt::app::temple
