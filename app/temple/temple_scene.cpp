// The temple scene: its build from the run, the slot list, the per-frame
// update and the teardown.
//
// Sections: [SECTION] Helpers, [SECTION] Build, [SECTION] Slots and teardown,
// [SECTION] Update
#include "app/temple/temple_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/temple/temple_space.h"
#include "app/temple/temple_textures.h"
#include "core/mesh_data.h"
#include "core/temple/masonry.h"
#include "core/temple/run.h"
#include "core/temple/walls.h"

namespace mirt::app::temple {

namespace ct = core::temple;

namespace {

// [SECTION] Helpers

constexpr float WALL_TORCH_RISE = 2.0f;  // m of flame above the base that makes a wall torch
constexpr core::Rgb BRONZE{0.3f, 0.17f, 0.07f};
constexpr core::Rgb WOOD{0.22f, 0.12f, 0.05f};
constexpr float ENERGY_THICKNESS = 0.03f;  // m, the platform's glowing trim

renderer::MeshSlot& slot(renderer::Renderer& r, renderer::MeshHandle h) {
    return renderer::slot_at(renderer::state_of(r).slots, h);
}

void place(renderer::Renderer& r, renderer::MeshHandle h, const glm::vec3& at) {
    renderer::MeshSlot& s = slot(r, h);
    s.transform = renderer::IDENTITY_MAT4;
    s.transform[12] = at.x;
    s.transform[13] = at.y;
    s.transform[14] = at.z;
}

// The fixed quarter turn of the flame volumes, scaled along its columns.
glm::mat3 quarter_turn(float sx, float sy, float sz) {
    return glm::mat3(glm::vec3(0.0f, 0.0f, sx), glm::vec3(0.0f, sy, 0.0f), glm::vec3(-sz, 0.0f, 0.0f));
}

// A flame this high above its base hangs on a wall.
bool on_wall(const ct::Torch& t) {
    return static_cast<float>(t.flame.y) - static_cast<float>(t.base.y) > WALL_TORCH_RISE;
}

// The turn of a wall torch toward its flame in plan.
glm::mat3 wall_torch_turn(const ct::Vec3& base, const ct::Vec3& flame) {
    glm::vec2 d(static_cast<float>(flame.x - base.x), static_cast<float>(flame.z - base.z));
    const float inv = 1.0f / std::sqrt(d.x * d.x + d.y * d.y);
    d = (std::isfinite(inv) && inv > 0.0f) ? d * inv : glm::vec2(0.0f, 1.0f);
    return turn_z_onto(glm::vec3(d.x, 0.0f, d.y));
}

core::MeshData translated(core::MeshData mesh, const glm::vec3& by) {
    for (core::MeshVertex& v : mesh.vertices) {
        v.pos[0] += by.x;
        v.pos[1] += by.y;
        v.pos[2] += by.z;
    }
    return mesh;
}

const ct::SolidProbe NOTHING = [](const glm::vec3&) { return false; };

// A box's stone around its own centre.
ct::MasonryMesh free_stone(const ct::Box& box, std::uint8_t style, ct::TempleSurface surface) {
    const ct::Vec3 c = box.centre();
    return ct::temple_masonry_box(ct::Box{box.min - c, box.max - c}, style, surface, glm::vec3(0.0f), NOTHING,
                                  NOTHING);
}

}  // namespace

FirePlaceInstances fire_place_instances(const ct::TempleLevel& level) {
    FirePlaceInstances out;
    const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 0.0f};
    for (const ct::Torch& t : level.torches) {
        const glm::vec3 at = placed(t.base);
        if (t.kind >= 2) {
            out.standing.push_back(instance(glm::mat3(1.0f), at, white));
        } else if (t.kind == 0 && on_wall(t)) {
            out.wall.push_back(instance(wall_torch_turn(t.base, t.flame), at, white));
        } else {
            out.bowls.push_back(instance(glm::mat3(1.0f), at, white));
        }
    }
    return out;
}

FireInstances fire_instances(const ct::TempleRun& run, float t) {
    const ct::TempleLevel& level = run.level;
    FireInstances out;
    for (std::size_t i = 0; i < level.torches.size(); ++i) {
        const ct::Torch& torch = level.torches[i];
        const ct::TorchState& state = ct::checked_at(run.torch_states, i);
        if (!state.lit) continue;
        const ct::Vec3& f = torch.flame;
        if (const std::optional<double> water = run.water_level_at(f); water && *water > f.y) continue;
        float w = 0.8f, h = 1.0f;
        if (torch.kind == 2) {
            w = 0.5f;
            h = 0.8f;
        } else if (torch.kind == 1) {
            w = 0.95f;
            h = 1.2f;
        } else if (on_wall(torch)) {
            w = 0.42f;
            h = 0.62f;
        }
        const float u = 2.399f * static_cast<float>(i);
        const auto a = static_cast<float>(state.timer);
        const float flare = 0.6f * (1.0f - std::clamp(a / 0.8f, 0.0f, 1.0f));
        const float grow = std::clamp(2.0f * a, 0.2f, 1.0f);
        const float flicker = 1.0f + 0.07f * std::sin(5.3f * t + u) + 0.04f * std::sin(2.3f * u + 11.7f * t);
        const glm::vec3 p = placed(f);
        out.flames.push_back(instance(quarter_turn(1.2f * w, 1.5f * h, 1.2f * w), p + glm::vec3(0.0f, 1.25f * h, 0.0f),
                                {2.0f, u, 1.0f, 0.2f}));
        const float rad = w * grow * (1.0f + flare);
        const float fh = h * grow * (1.0f + flare) * flicker;
        out.flames.push_back(instance(quarter_turn(rad, fh, rad), p + glm::vec3(0.0f, 0.5f * fh, 0.0f),
                                {0.0f, u, 1.0f, 0.94f}));
        for (int n = 0; n < 3; ++n) {
            const float x = static_cast<float>(n) / 3.0f + 0.43f * t + u;
            const float e = x - std::trunc(x);
            const float size = 0.02f * (1.0f - e);
            const glm::vec3 at = p + glm::vec3(0.2f * std::sin(9.0f * e + u) * e, 0.3f + 1.4f * e,
                                               0.16f * std::cos(7.0f * e + u) * e);
            out.sparks.push_back(instance(glm::mat3(size), at, {2.0f, 0.45f, 0.025f, 0.8f * (1.0f - e)}));
        }
    }
    return out;
}

// [SECTION] Build

TempleScene TempleScene::build(const ct::TempleRun& run, renderer::Renderer& r, bool edge_relief) {
    const ct::TempleLevel& level = run.level;
    const std::uint8_t style = level.kind;
    TempleScene scene;

    // Walls, floors and ceilings by surface; glowing blocks become runes.
    ct::WallMasonry walls = ct::build_wall_masonry(level);
    for (const ct::WallGroup& g : walls.groups) {
        const std::string label = std::string("tempel-") + ct::surface_name(g.surface);
        const renderer::MeshHandle h = register_temple_mesh_with_edges(r, g.mesh, g.edges, style, g.surface, label,
                                                                       edge_relief);
        slot(r, h).layer = TEMPLE_LAYER;
        scene.masonry_slots.push_back(h);
    }
    {
        auto [vb, ib] = r.create_mesh_buffers(walls.runes, "tempel-runes");
        const auto count = static_cast<std::uint32_t>(walls.runes.indices.size());
        scene.runes = r.insert_mesh(std::move(vb), std::move(ib), count, renderer::MeshKind{}, "tempel-runes");
        r.set_mesh_bounds(scene.runes, walls.runes.vertices, {});
        renderer::MeshSlot& s = slot(r, scene.runes);
        s.emissive = true;
        s.tint = {ct::RUNE_GLOW[0], ct::RUNE_GLOW[1], ct::RUNE_GLOW[2], 1.0f};
        s.layer = TEMPLE_LAYER;
    }

    // Platforms: the slab around its own centre and its glowing trim.
    for (const ct::Platform& p : level.platforms) {
        const ct::Box own{-p.half, p.half};
        const ct::MasonryMesh stone = free_stone(own, style, ct::TempleSurface::Platform);
        const renderer::MeshHandle body = register_temple_mesh_with_edges(
            r, stone.mesh, stone.edges, style, ct::TempleSurface::Platform, "tempel-platform", edge_relief);
        const core::MeshData trim = translated(
            core::box_mesh(static_cast<float>(p.half.x) + 0.02f, ENERGY_THICKNESS,
                           static_cast<float>(p.half.z) + 0.02f, {1.0f, 1.0f, 1.0f}),
            glm::vec3(0.0f, static_cast<float>(p.half.y) - ENERGY_THICKNESS, 0.0f));
        const renderer::MeshHandle energy = r.add_mesh(trim, "tempel-platform-energie");
        slot(r, energy).emissive = true;
        scene.platform_slots.emplace_back(body, energy);
    }

    // Gates: each door's panel around its own centre.
    for (const ct::Door& d : level.doors) {
        const ct::MasonryMesh stone = free_stone(d.closed, style, ct::TempleSurface::Dark);
        scene.gate_slots.push_back(register_temple_mesh_with_edges(r, stone.mesh, stone.edges, style,
                                                                   ct::TempleSurface::Dark, "tempel-poort",
                                                                   edge_relief));
    }

    // Fire places: the fixtures once, the flames and sparks every frame.
    const core::MeshData bowl = translated(core::box_mesh(0.4f, 0.12f, 0.4f, BRONZE), glm::vec3(0.0f, 0.12f, 0.0f));
    const core::MeshData pole = translated(core::box_mesh(0.05f, 0.6f, 0.05f, WOOD), glm::vec3(0.0f, 0.6f, 0.0f));
    const core::MeshData bracket =
        translated(core::box_mesh(0.05f, 0.05f, 0.25f, BRONZE), glm::vec3(0.0f, 0.0f, 0.25f));
    scene.fire_bowls = r.add_instanced_mesh(bowl, {}, "tempel-vuurschalen");
    scene.torches = r.add_instanced_mesh(pole, {}, "tempel-fakkels");
    scene.wall_torches = r.add_instanced_mesh(bracket, {}, "tempel-wandfakkels");
    const core::MeshData volume = core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f});
    scene.flames = r.add_fire_instances(volume, {}, "tempel-vuur");
    scene.sparks = r.add_particle_instances(core::quad_mesh(), {}, "tempel-vonken");

    for (const ct::SolidBox& b : level.zudadi) {
        if (b.solid == 1) scene.debris_floor.push_back(b.box);
    }
    scene.props = build_temple_props(run, r);
    scene.snow_motes = style == ct::STYLE_ICE;
    scene.fast_motes = style == ct::STYLE_TIDE;

    for (const renderer::MeshHandle h : scene.mesh_slots()) slot(r, h).layer = TEMPLE_LAYER;

    const FirePlaceInstances fixtures = fire_place_instances(level);
    r.set_instances(scene.fire_bowls, fixtures.bowls);
    r.set_instances(scene.torches, fixtures.standing);
    r.set_instances(scene.wall_torches, fixtures.wall);
    return scene;
}

// [SECTION] Slots and teardown

std::vector<renderer::MeshHandle> TempleScene::mesh_slots() const {
    std::vector<renderer::MeshHandle> out = masonry_slots;
    out.push_back(runes);
    out.insert(out.end(), props.all_slots.begin(), props.all_slots.end());
    for (const auto& [body, energy] : platform_slots) {
        out.push_back(body);
        out.push_back(energy);
    }
    out.insert(out.end(), gate_slots.begin(), gate_slots.end());
    for (const renderer::MeshHandle h : {fire_bowls, torches, wall_torches, flames, sparks}) out.push_back(h);
    return out;
}

void TempleScene::destroy(renderer::Renderer& r) && {
    renderer::state_of(r).temple.atmos.reset();
    for (const renderer::MeshHandle h : mesh_slots()) r.remove_mesh(h);
}

// [SECTION] Update

void TempleScene::update(const ct::TempleRun& run, float, float t, renderer::Renderer& r) {
    const ct::TempleLevel& level = run.level;

    // Platforms follow the run; a sunk platform's trim dims.
    for (std::size_t j = 0; j < platform_slots.size(); ++j) {
        const ct::Box b = run.platform_position(j);
        const glm::vec3 centre = placed(b.centre());
        place(r, platform_slots[j].first, centre);
        place(r, platform_slots[j].second, centre);
        const double sink = ct::checked_at(run.platform_sink, j).depth;
        const float g = (0.8f + 0.2f * std::sin(1.7f * static_cast<float>(j) + 2.1f * t)) *
                        std::clamp(1.0f - 0.5f * static_cast<float>(sink), 0.15f, 1.0f);
        slot(r, platform_slots[j].second).tint = {0.35f * g, 1.6f * g, 2.6f * g, 1.0f};
    }

    const float k = 0.82f + 0.18f * std::sin(1.3f * t);
    slot(r, runes).tint = {0.35f * k, 1.6f * k, 2.6f * k, 1.0f};

    // Gates slide by their openness; some vanish open or shut.
    for (std::size_t j = 0; j < gate_slots.size(); ++j) {
        const ct::Door& d = ct::checked_at(level.doors, j);
        const double w = ct::checked_at(run.door_states, j).open;
        renderer::MeshSlot& s = slot(r, gate_slots[j]);
        s.visible = !((w >= 0.999 && d.open_gone) || (d.closed_gone && w <= 0.0));
        if (s.visible) place(r, gate_slots[j], placed(d.closed.centre() + w * d.slide));
    }

    const FireInstances fire = fire_instances(run, t);
    r.set_instances(flames, fire.flames);
    r.set_instances(sparks, fire.sparks);
}

}  // namespace mirt::app::temple
