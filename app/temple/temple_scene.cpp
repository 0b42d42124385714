// The temple scene: its build from the run, the slot list, the per-frame
// update and the teardown.
//
// Sections: [SECTION] Helpers, [SECTION] Build, [SECTION] Slots and teardown,
// [SECTION] Update
#include "app/temple/temple_scene.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <tuple>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "app/renderer/mesh_registry.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/temple/temple_space.h"
#include "app/temple/temple_textures.h"
#include "core/mesh_data.h"
#include "core/procmesh/shapes.h"
#include "core/temple/columns.h"
#include "core/temple/cut_stone.h"
#include "core/temple/drifts.h"
#include "core/temple/fixture_meshes.h"
#include "core/temple/gate_meshes.h"
#include "core/temple/masonry.h"
#include "core/temple/platform_meshes.h"
#include "core/temple/quicksand.h"
#include "core/temple/relief.h"
#include "core/temple/robot_parts.h"
#include "core/temple/run.h"
#include "core/temple/walls.h"

namespace mirt::app::temple {

namespace ct = core::temple;

namespace {

// [SECTION] Helpers

constexpr float WALL_TORCH_RISE = 2.0f;  // m of flame above the base that makes a wall torch
constexpr std::array<float, 4> GLOW_TINT{ct::RUNE_GLOW[0], ct::RUNE_GLOW[1], ct::RUNE_GLOW[2], 1.0f};
constexpr float BURN_TIME = 1.2f;  // s a burnable takes to go
constexpr float HALF_TURN = 3.14159265f;

// The column tint of each style.
constexpr core::Rgb COLUMN_TINTS[5] = {
    {0.95f, 0.90f, 0.86f}, {0.92f, 0.98f, 1.06f}, {0.85f, 0.95f, 1.00f}, {0.95f, 0.96f, 0.98f}, {1.0f, 1.0f, 1.0f}};

renderer::MeshSlot& slot(renderer::Renderer& r, renderer::MeshHandle h) {
    return renderer::slot_at(renderer::state_of(r).slots, h);
}

void set_matrix(renderer::Renderer& r, renderer::MeshHandle h, const glm::mat4& m) {
    const float* v = glm::value_ptr(m);
    std::copy(v, v + 16, slot(r, h).transform.begin());
}

glm::mat4 affine(const glm::mat3& m, const glm::vec3& at) {
    glm::mat4 out(m);
    out[3] = glm::vec4(at, 1.0f);
    return out;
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

const ct::SolidProbe NOTHING = [](const glm::vec3&) { return false; };

// A box's stone around its own centre, every face lit.
core::MeshData free_stone(const ct::Box& box, std::uint8_t style, ct::TempleSurface surface) {
    const ct::Vec3 h = 0.5 * (box.max - box.min);
    return ct::temple_masonry_box(ct::Box{-h, h}, style, surface, glm::vec3(0.0f), NOTHING, NOTHING).mesh;
}

glm::vec3 half_extents(const ct::Box& b) {
    const ct::Vec3 h = 0.5 * (b.max - b.min);
    return glm::vec3(static_cast<float>(h.x), static_cast<float>(h.y), static_cast<float>(h.z));
}

// A plain mesh drawn once with its slot's transform.
renderer::MeshHandle add_plain(renderer::Renderer& r, const core::MeshData& mesh, const char* label) {
    return r.add_mesh(mesh, label);
}

// The flame column of a fire: the fixed quarter turn scaled, its foot at `foot`.
core::InstanceData flame(float w, float h, const glm::vec3& centre, const std::array<float, 4>& tint) {
    return instance(quarter_turn(w, h, w), centre, tint);
}

ct::TempleSurface gate_surface(std::uint8_t look) {
    if (look == ct::GATE_ICE_SPAN) return ct::TempleSurface::Ice;
    if (look == ct::GATE_SAND_WALL) return ct::TempleSurface::Sand;
    return ct::TempleSurface::Floor;
}

const char* gate_label(std::uint8_t look) {
    switch (look) {
        case ct::GATE_GRATE: return "tempel-rooster";
        case ct::GATE_SPAN: return "tempel-brug";
        case ct::GATE_ICE_SPAN: return "tempel-ijsbrug";
        case ct::GATE_LOCK_DOOR: return "tempel-slotdeur";
        case ct::GATE_SAND_WALL: return "tempel-zandmuur";
        default: return "tempel-poort";
    }
}

renderer::MeshHandle build_gate(renderer::Renderer& r, const ct::Door& d, std::uint8_t style, bool edge_relief) {
    const glm::vec3 h = half_extents(d.closed);
    const char* label = gate_label(d.look);
    switch (d.look) {
        case ct::GATE_GRATE: return add_plain(r, ct::grate_mesh(h), label);
        case ct::GATE_LOCK_DOOR: return add_plain(r, ct::lock_door_mesh(h, d.lock == ct::LOCK_BIG_KEY), label);
        case ct::GATE_SPAN:
        case ct::GATE_ICE_SPAN:
        case ct::GATE_SAND_WALL: {
            const ct::TempleSurface surface = gate_surface(d.look);
            return register_temple_mesh(r, free_stone(d.closed, style, surface), style, surface, label, edge_relief);
        }
        default: return add_plain(r, ct::wooden_gate_mesh(h), label);
    }
}

bool is_robot(const ct::Creature& c) { return c.kind == ct::BODY_ROBOT; }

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

HeldStick held_stick(const glm::mat4& hand, double burn_left, float t) {
    HeldStick out;
    const glm::vec3 A(hand[1]);
    const glm::vec3 P = glm::vec3(hand[3]) + 1.02f * A;
    out.light = P;
    if (!(burn_left > 0.0)) return out;
    const float a = glm::length(A);
    glm::vec3 d(0.0f, 1.0f, 0.0f);
    if (a > 0.0f && std::isfinite(a)) d = glm::normalize(0.4f * A / a + glm::vec3(0.0f, 0.6f, 0.0f));
    const float J = std::clamp(static_cast<float>(burn_left) / 2.0f, 0.3f, 1.0f);
    const float W = 0.26f * J;
    const float H = 0.5f * J * (1.0f + 0.07f * std::sin(5.3f * t + 1.3f) + 0.04f * std::sin(11.7f * t + 2.99f));
    const glm::vec3 ref = std::abs(d.y) < 0.9f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 e1 = glm::normalize(glm::cross(ref, d));
    const glm::vec3 e2 = glm::cross(e1, d);
    out.flames.push_back(instance(glm::mat3(W * e1, H * d, W * e2), P - 0.05f * d + 0.5f * H * d, {0.0f, 1.3f, 1.0f, 0.95f}));
    const float x = 1.7f * t;
    const float e = x - std::trunc(x);
    out.sparks.push_back(instance(glm::mat3(0.018f * (1.0f - e)), P + glm::vec3(0.0f, 0.2f + 0.6f * e, 0.0f),
                                  {2.0f, 0.5f, 0.03f, 1.0f - e}));
    return out;
}

std::vector<core::InstanceData> sword_crystals(const ct::TempleRun& run, float t) {
    std::vector<core::InstanceData> out;
    if (!run.level.sword_spot || run.sword_taken) return out;
    const glm::vec3 stone = placed(*run.level.sword_spot);
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<float>(i);
        const float a = k + 1.1f * t;
        const float b = 2.0f * HALF_TURN * k / 6.0f + 0.4f * t;
        const float c = k + 1.5f * t;
        out.push_back(instance(turn_y(c),
                               stone + glm::vec3(2.3f * std::cos(b), 1.2f + 0.35f * std::sin(a), 2.3f * std::sin(b)),
                               {0.4f, 1.8f, 2.8f, 0.0f}));
    }
    return out;
}

bool sword_hit_window(const ct::TempleRun& run) {
    const ct::MeleeDefence& m = run.player_defence;
    if (run.held_weapon != 2 || m.phase > ct::MELEE_HEAVY) return false;
    double lo = 0.1, hi = 0.15;
    if (m.phase == ct::MELEE_HEAVY) {
        lo = 0.34;
        hi = 0.4;
    } else if (m.combo_step == 2) {
        lo = 0.13;
        hi = 0.19;
    } else if (m.combo_step == 1) {
        lo = 0.07;
        hi = 0.12;
    }
    return m.swing_timer >= lo && m.swing_timer < hi;
}

BurnableLook burnable_look(const ct::TempleRun& run, std::size_t index) {
    const ct::Barricade& b = ct::checked_at(run.level.barricades, index);
    const ct::BarricadeState& state = ct::checked_at(run.barricade_states, index);
    BurnableLook out;
    float f = 0.0f;
    if (state.state == ct::BARRICADE_RELEASED) {
        f = static_cast<float>(state.timer) / BURN_TIME;
    } else if (state.state != ct::BARRICADE_STANDING) {
        out.visible = false;
        f = 1.0f;
    }
    const glm::vec3 c = placed(b.box.centre());
    const float h = half_extents(b.box).y;
    const float bottom = placed(b.box.min).y;
    const float top = placed(b.box.max).y;
    if (b.ice) {
        // No heat is kept per barricade: the block melts by its own burning alone.
        const float s = std::max(1.0f - 0.85f * f, 0.05f);
        const float r = std::sqrt(s);
        out.matrix = affine(glm::mat3(glm::vec3(r, 0, 0), glm::vec3(0, s, 0), glm::vec3(0, 0, r)),
                            glm::vec3(c.x, bottom + h * s, c.z));
        out.tint = {1.0f + f, 1.0f + f, 1.0f + 0.5f * f, 1.0f};
    } else {
        const float s = 1.0f - 0.8f * f;
        out.matrix = affine(glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, s)),
                            glm::vec3(c.x, top - 0.04f, c.z));
        if (f > 0.0f) out.tint = {3.0f - 2.0f * f, 0.5f, 0.25f, 1.0f};
    }
    return out;
}

void web_flames(const ct::TempleRun& run, std::vector<core::InstanceData>& flames) {
    for (std::size_t j = 0; j < run.level.barricades.size(); ++j) {
        const ct::Barricade& b = run.level.barricades[j];
        const ct::BarricadeState& state = ct::checked_at(run.barricade_states, j);
        if (state.state != ct::BARRICADE_RELEASED || b.ice) continue;
        const float q = static_cast<float>(state.timer) / BURN_TIME;
        const glm::vec3 h = half_extents(b.box);
        const float R = 0.5f * std::min(h.x, h.z);
        const float V = 0.9f * (1.0f - 0.7f * q);
        const glm::vec3 c = placed(b.box.centre());
        const float top = placed(b.box.max).y;
        for (int n = 0; n < 9; ++n) {
            const float a = 2.399f * static_cast<float>(n);
            const float r = (1.5f * std::fmod(0.37f * static_cast<float>(n) + q, 1.0f) + 0.4f) * R;
            flames.push_back(flame(0.55f, V, glm::vec3(c.x + r * std::cos(a), top + 0.5f * V, c.z + r * std::sin(a)),
                                   {0.0f, a, 1.0f, 0.9f}));
        }
    }
}

// [SECTION] Build

namespace {

// The close-range relief of one wall group just registered as `wall`.
void build_relief(TempleScene& scene, renderer::MeshHandle wall, ct::WallGroup& group, std::uint8_t style,
                  const core::MeshData& patch, renderer::Renderer& r, bool edge_relief) {
    const std::optional<float> depth = temple_relief_depth(style, group.surface);
    if (group.surface == ct::TempleSurface::Ice || !depth || !(*depth > 0.0f) || !edge_relief || group.cells.empty()) {
        return;
    }
    const ct::StyleTint look = ct::temple_style_tint(style, group.surface);
    const std::string label = std::string("tempel-reli\xc3\xab" "f-") + ct::surface_name(group.surface);
    const renderer::MeshHandle h = r.add_textured_instanced_mesh(
        patch, {}, temple_surface_texture(style, group.surface), 0.0f, label);
    renderer::MeshSlot& s = slot(r, h);
    s.temple_displacement = true;
    s.no_shadow = true;
    s.tint = {look.tint[0], look.tint[1], look.tint[2], -*depth};
    s.fx[1] = temple_drift_sand(style, group.surface);
    if (style == ct::STYLE_CORE) s.fx[2] = group.surface == ct::TempleSurface::Wall ? -2.0f : -1.0f;
    s.layer = TEMPLE_LAYER;
    slot(r, wall).fx[3] = 8.0f;
    scene.relief_groups.push_back(ReliefGroup{h, std::move(group.cells)});
}

// Columns, wall groups, column slot and runes.
void build_masonry(TempleScene& scene, const ct::TempleLevel& level, renderer::Renderer& r, bool edge_relief) {
    const std::uint8_t style = level.kind;
    const std::vector<ct::TempleColumn> columns =
        style == ct::STYLE_SAND ? ct::find_temple_columns(level) : std::vector<ct::TempleColumn>{};
    ct::WallMasonry walls = ct::build_wall_masonry(level, columns);
    const ct::ColumnMeshes turned = ct::temple_column_mesh(columns, COLUMN_TINTS[style <= ct::STYLE_CORE ? style : 0]);
    core::Mesh::append_transformed(walls.runes, turned.rings, core::Mat4{});
    const core::MeshData patch = ct::relief_grid_mesh();
    for (ct::WallGroup& g : walls.groups) {
        const std::string label = std::string("tempel-") + ct::surface_name(g.surface);
        const renderer::MeshHandle h = register_temple_mesh_with_edges(r, g.mesh, g.edges, style, g.surface, label,
                                                                       edge_relief);
        slot(r, h).layer = TEMPLE_LAYER;
        scene.masonry_slots.push_back(h);
        build_relief(scene, h, g, style, patch, r, edge_relief);
    }
    if (!turned.columns.vertices.empty()) {
        const renderer::MeshHandle h = register_temple_mesh(r, turned.columns, style, ct::TempleSurface::Pillar,
                                                            "tempel-zuilen", edge_relief);
        renderer::MeshSlot& s = slot(r, h);
        if (s.has_edges) s.tint[3] = -0.02f;
        s.layer = TEMPLE_LAYER;
        scene.masonry_slots.push_back(h);
    }
    if (style == ct::STYLE_SAND) {
        core::MeshData stones, beds;
        ct::arch_stones(level, stones);
        ct::floor_paving(level, stones, beds);
        const struct {
            const core::MeshData& mesh;
            ct::TempleSurface surface;
            const char* label;
            float relief;
        } cut[2] = {{stones, ct::TempleSurface::Floor, "tempel-sluitstenen-plavuizen", -0.012f},
                    {beds, ct::TempleSurface::Sand, "tempel-zandvoegen", -0.006f}};
        for (const auto& c : cut) {
            const renderer::MeshHandle h = register_temple_mesh(r, c.mesh, style, c.surface, c.label, edge_relief);
            renderer::MeshSlot& s = slot(r, h);
            if (s.has_edges) s.tint[3] = c.relief;
            s.layer = TEMPLE_LAYER;
            scene.masonry_slots.push_back(h);
        }
    }
    auto [vb, ib] = r.create_mesh_buffers(walls.runes, "tempel-runes");
    const auto count = static_cast<std::uint32_t>(walls.runes.indices.size());
    scene.runes = r.insert_mesh(std::move(vb), std::move(ib), count, renderer::MeshKind{}, "tempel-runes");
    r.set_mesh_bounds(scene.runes, walls.runes.vertices, {});
    renderer::MeshSlot& s = slot(r, scene.runes);
    s.emissive = true;
    s.tint = GLOW_TINT;
    s.layer = TEMPLE_LAYER;
}

// The waves of a liquid pit.
std::array<renderer::Wave, 5> pit_waves() {
    struct Row {
        float angle, length, amplitude, phase;
    };
    constexpr Row ROWS[5] = {{0.4f, 9.0f, 0.09f, 0.0f},
                             {2.1f, 6.0f, 0.07f, 1.7f},
                             {3.6f, 4.2f, 0.05f, 3.4f},
                             {5.2f, 13.0f, 0.08f, 5.1f},
                             {1.1f, 2.6f, 0.025f, 6.8f}};
    std::array<renderer::Wave, 5> out{};
    for (std::size_t i = 0; i < 5; ++i) {
        const float k = 2.0f * HALF_TURN / ROWS[i].length;
        out[i] = renderer::Wave{{std::cos(ROWS[i].angle), std::sin(ROWS[i].angle)}, k, ROWS[i].amplitude,
                                0.28f * std::sqrt(9.8f * k), ROWS[i].phase, 0.25f, 0.0f};
    }
    return out;
}

// Cold blue in the ice temple, hot orange elsewhere.
renderer::WaterParams pit_water(std::uint8_t style) {
    if (style == ct::STYLE_ICE) {
        return water_params({0.003374f, 0.1308f, 0.2802f, 1.0f}, {0.1693f, 1.064f, 1.681f, 0.6f},
                            {3.249f, 3.696f, 4.0f, 0.95f}, {1.2f, 0.05f, 0.3f, 5.0f}, {0.3f, 0.35f, 0.0f, 0.0f});
    }
    return water_params({1.385f, 0.5356f, 0.04367f, 1.0f}, {3.374f, 1.995f, 0.4450f, 0.55f},
                        {4.288f, 3.459f, 1.837f, 0.9f}, {1.6f, 0.09f, 0.45f, 5.0f}, {0.3f, 0.35f, 0.0f, 0.0f});
}

// The level's pits: quicksand in the sand temple, a liquid elsewhere.
void build_quicksand(TempleScene& scene, const ct::TempleLevel& level, renderer::Renderer& r) {
    const std::array<renderer::Wave, 5> waves = pit_waves();
    const renderer::WaterParams water = pit_water(level.kind);
    for (const ct::Box& pit : level.liquid_surfaces) {
        renderer::MeshHandle h = 0;
        if (level.kind == ct::STYLE_SAND) {
            h = add_plain(r, ct::quicksand_mesh(level, pit), "tempel-drijfzand");
            slot(r, h).quicksand = true;
            slot(r, h).no_shadow = true;
        } else {
            h = r.upload_water_mesh(ct::liquid_pit_mesh(level, pit), waves, water, "tempel-drijfzand");
        }
        slot(r, h).layer = TEMPLE_LAYER;
        scene.quicksand_slots.push_back(h);
    }
    if (level.kind != ct::STYLE_SAND) return;
    const core::InstanceData one = instance(glm::mat3(1.0f), glm::vec3(0.0f), {1.0f, 1.0f, 1.0f, 0.0f});
    const renderer::MeshHandle drifts =
        r.add_textured_instanced_mesh(ct::sand_drifts(level), std::span(&one, 1),
                                      temple_surface_texture(level.kind, ct::TempleSurface::Sand), 0.0f,
                                      "tempel-zandhopen");
    slot(r, drifts).sand = true;
    slot(r, drifts).no_shadow = true;
    slot(r, drifts).layer = TEMPLE_LAYER;
    scene.sand_drifts = drifts;
}

// Sun shafts, the temple atmosphere, dust and crystals.
void build_haze(TempleScene& scene, const ct::TempleLevel& level, renderer::Renderer& r) {
    for (const ct::Box& b : level.shafts) {
        const glm::vec3 lo = placed(b.min), hi = placed(b.max);
        scene.sun_shafts.push_back({lo.x, lo.y, lo.z, hi.x, hi.y, hi.z});
    }
    std::optional<renderer::TempleAtmos>& atmos = renderer::state_of(r).temple.atmos;
    atmos.reset();
    if (level.kind == ct::STYLE_SAND) {
        renderer::TempleAtmos a;
        for (const auto& b : scene.sun_shafts) a.shafts.push_back({{b[0], b[1], b[2]}, {b[3], b[4], b[5]}});
        a.shaft_colour = {2.3f, 1.75f, 1.1f};
        a.fog_colour = {0.08f, 0.055f, 0.03f};
        a.fog_density = 0.018f;
        atmos = std::move(a);
    } else if (level.kind == ct::STYLE_CORE) {
        renderer::TempleAtmos a;
        a.fog_colour = {0.026f, 0.044f, 0.064f};
        a.fog_density = 0.0028f;
        atmos = std::move(a);
    }
    scene.dust = r.add_particle_instances(core::quad_mesh(), {}, "tempel-stof");
    scene.crystals = r.add_instanced_mesh(core::procmesh::crystal_bicone_mesh(0.22f, 0.42f), {}, "tempel-kristallen");
    slot(r, scene.crystals).emissive = true;
}

void build_platforms(TempleScene& scene, const ct::TempleLevel& level, renderer::Renderer& r, bool edge_relief) {
    const std::uint8_t style = level.kind;
    for (const ct::Platform& p : level.platforms) {
        const ct::TempleSurface surface = ct::platform_surface(p.icy);
        const ct::MasonryMesh stone = ct::platform_body_mesh(p.half, style, surface);
        const renderer::MeshHandle body =
            register_temple_mesh_with_edges(r, stone.mesh, stone.edges, style, surface, "tempel-platform", edge_relief);
        const renderer::MeshHandle energy = add_plain(r, ct::platform_energy_mesh(p.half), "tempel-platform-energie");
        slot(r, energy).emissive = true;
        slot(r, energy).tint = GLOW_TINT;
        slot(r, body).layer = TEMPLE_LAYER;
        slot(r, energy).layer = TEMPLE_LAYER;
        scene.platform_slots.emplace_back(body, energy);
    }
}

void build_gates_and_burnables(TempleScene& scene, const ct::TempleLevel& level, renderer::Renderer& r,
                               bool edge_relief) {
    for (const ct::Door& d : level.doors) scene.gate_slots.push_back(build_gate(r, d, level.kind, edge_relief));
    for (const ct::Barricade& b : level.barricades) {
        if (b.ice) {
            scene.burnable_slots.push_back(register_temple_mesh(r, free_stone(b.box, level.kind, ct::TempleSurface::Ice),
                                                                level.kind, ct::TempleSurface::Ice, "tempel-ijsblok",
                                                                edge_relief));
        } else {
            const glm::vec3 h = half_extents(b.box);
            scene.burnable_slots.push_back(add_plain(r, ct::web_mesh(h.x, h.z), "tempel-web"));
        }
    }
}

void build_fixtures(TempleScene& scene, const ct::TempleLevel& level, renderer::Renderer& r) {
    scene.fire_bowls = r.add_instanced_mesh(ct::fire_bowl_mesh(), {}, "tempel-vuurschalen");
    scene.torches = r.add_instanced_mesh(ct::standing_torch_mesh(), {}, "tempel-fakkels");
    scene.wall_torches = r.add_instanced_mesh(ct::wall_torch_mesh(), {}, "tempel-wandfakkels");
    scene.flames = r.add_fire_instances(core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}), {}, "tempel-vuur");
    scene.sparks = r.add_particle_instances(core::quad_mesh(), {}, "tempel-vonken");

    scene.pots = r.add_instanced_mesh(ct::pot_mesh(), {}, "tempel-potten");
    scene.hearts = r.add_instanced_mesh(ct::heart_mesh(), {}, "tempel-harten");
    scene.shards = r.add_instanced_mesh(core::box_mesh(0.5f, 0.5f, 0.5f, {1.0f, 1.0f, 1.0f}), {}, "tempel-scherven");
    scene.stick = add_plain(r, ct::temple_stick_mesh(), "tempel-stok");
    scene.stick_pot = add_plain(r, ct::stick_pot_mesh(), "tempel-stokkenpot");

    scene.sword_hilt = add_plain(r, ct::saber_hilt_mesh(), "tempel-zwaard-greep");
    scene.sword_blade = add_plain(r, ct::saber_blade_mesh(), "tempel-zwaard-kling");
    scene.sword_aura = add_plain(r, ct::saber_aura_mesh(), "tempel-zwaard-aura");
    slot(r, scene.sword_aura).fx_kind = renderer::FxKind::Bolt;
    scene.sword_glow = add_plain(r, core::tube_mesh(0.9f, 0.04f, 32, {0.2f, 0.8f, 1.0f}), "tempel-zwaard-gloed");
    slot(r, scene.sword_blade).emissive = true;
    slot(r, scene.sword_glow).fx_kind = renderer::FxKind::Light;
    slot(r, scene.hearts).emissive = true;
    slot(r, scene.hearts).tint = {2.2f, 0.18f, 0.22f, 1.0f};
    if (level.kind != ct::STYLE_SAND) {
        for (const ct::Box& b : level.shafts) {
            const glm::vec3 h = half_extents(b);
            const glm::vec3 c = placed(b.centre());
            const renderer::MeshHandle beam = add_plain(r, ct::shaft_beam_mesh(h), "tempel-lichtbundel");
            const renderer::MeshHandle spot = add_plain(r, ct::shaft_spot_mesh(h), "tempel-lichtvlek");
            for (const auto& [handle, at, alpha] : {std::tuple{beam, c, 0.035f},
                                                   std::tuple{spot, glm::vec3(c.x, placed(b.min).y + 0.035f, c.z),
                                                              0.22f}}) {
                renderer::MeshSlot& s = slot(r, handle);
                s.fx_kind = renderer::FxKind::Flat;
                s.tint = {1.0f, 0.9f, 0.7f, alpha};
                s.layer = TEMPLE_LAYER;
                place(r, handle, at);
                scene.beam_slots.push_back(handle);
            }
        }
    }
    scene.portal_ring = add_plain(r, ct::portal_ring_mesh(), "tempel-portaal-ring");
    scene.portal_light = add_plain(r, ct::portal_light_mesh(), "tempel-portaal-licht");
    slot(r, scene.portal_ring).emissive = true;
    slot(r, scene.portal_ring).tint = {0.2f, 1.4f, 2.2f, 1.0f};
    slot(r, scene.portal_light).fx_kind = renderer::FxKind::BeamGlow;
}

void build_robots(TempleScene& scene, const ct::TempleRun& run, renderer::Renderer& r) {
    const core::MeshData body = ct::robot_body_mesh();
    const core::MeshData eye = ct::robot_eye_mesh();
    const core::MeshData arm = ct::robot_arm_mesh();
    const core::MeshData leg = ct::robot_leg_mesh();
    for (std::size_t i = 0; i < run.creatures.size(); ++i) {
        if (!is_robot(run.creatures[i])) continue;
        RobotSlots g;
        g.creature = i;
        g.parts[ct::ROBOT_BODY] = add_plain(r, body, "tempel-robot");
        g.parts[ct::ROBOT_EYE] = add_plain(r, eye, "tempel-robot-oog");
        slot(r, g.parts[ct::ROBOT_EYE]).emissive = true;
        g.parts[ct::ROBOT_ARM_LEFT] = add_plain(r, arm, "tempel-robot-arm");
        g.parts[ct::ROBOT_ARM_RIGHT] = add_plain(r, arm, "tempel-robot-arm");
        g.parts[ct::ROBOT_LEG_LEFT] = add_plain(r, leg, "tempel-robot-been");
        g.parts[ct::ROBOT_LEG_RIGHT] = add_plain(r, leg, "tempel-robot-been");
        scene.robots.push_back(g);
    }
}

}  // namespace

TempleScene TempleScene::build(const ct::TempleRun& run, renderer::Renderer& r, bool edge_relief) {
    const ct::TempleLevel& level = run.level;
    const std::uint8_t style = level.kind;
    TempleScene scene;
    build_masonry(scene, level, r, edge_relief);
    build_quicksand(scene, level, r);
    build_haze(scene, level, r);
    build_platforms(scene, level, r, edge_relief);
    build_gates_and_burnables(scene, level, r, edge_relief);
    build_fixtures(scene, level, r);
    build_robots(scene, run, r);
    scene.tide_water = build_tide_water(run, r);
    for (const ct::SolidBox& b : level.zudadi) {
        if (b.solid == 1) scene.debris_floor.push_back(b.box);
    }
    scene.props = build_temple_props(run, r);
    if (style == ct::STYLE_CORE) scene.core_chamber = build_core_chamber(r);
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
    if (core_chamber) {
        const std::vector<renderer::MeshHandle> chamber = core_chamber_mesh_slots(*core_chamber);
        out.insert(out.end(), chamber.begin(), chamber.end());
    }
    for (const ReliefGroup& g : relief_groups) out.push_back(g.slot);
    for (const renderer::MeshHandle h : {runes, dust, crystals}) out.push_back(h);
    out.insert(out.end(), props.all_slots.begin(), props.all_slots.end());
    out.insert(out.end(), quicksand_slots.begin(), quicksand_slots.end());
    if (sand_drifts) out.push_back(*sand_drifts);
    for (const auto& [body, energy] : platform_slots) {
        out.push_back(body);
        out.push_back(energy);
    }
    out.insert(out.end(), gate_slots.begin(), gate_slots.end());
    out.insert(out.end(), burnable_slots.begin(), burnable_slots.end());
    const std::vector<renderer::MeshHandle> water = tide_water_mesh_slots(tide_water);
    out.insert(out.end(), water.begin(), water.end());
    for (const renderer::MeshHandle h :
         {fire_bowls, torches, wall_torches, flames, sparks, pots, hearts, shards, stick, stick_pot, sword_hilt,
          sword_blade, sword_aura, sword_glow, portal_ring, portal_light}) {
        out.push_back(h);
    }
    out.insert(out.end(), beam_slots.begin(), beam_slots.end());
    for (const RobotSlots& g : robots) {
        for (const std::size_t part : {ct::ROBOT_BODY, ct::ROBOT_EYE, ct::ROBOT_ARM_LEFT, ct::ROBOT_ARM_RIGHT,
                                       ct::ROBOT_LEG_LEFT, ct::ROBOT_LEG_RIGHT}) {
            out.push_back(g.parts[part]);
        }
    }
    return out;
}

void TempleScene::destroy(renderer::Renderer& r) && {
    renderer::state_of(r).temple.atmos.reset();
    for (const renderer::MeshHandle h : mesh_slots()) r.remove_mesh(h);
}

// [SECTION] Update

void TempleScene::spawn_shards(const glm::vec3& origin, const ct::ShardSpray& spray) {
    ct::spawn_shards(shard_particles, debris_rng, origin, spray);
}

void TempleScene::shatter_burst(const ct::Vec3& point, bool icy_look) {
    ct::shatter_burst(shard_particles, debris_rng, point, icy_look);
}

void TempleScene::step_shards(float dt, renderer::Renderer& r) {
    r.set_instances(shards, ct::step_shards(shard_particles, debris_floor, dt));
}

void TempleScene::update_near_relief(const glm::vec3& viewer, renderer::Renderer& r) {
    for (const ReliefGroup& g : relief_groups) {
        ct::near_relief(g.cells, viewer, relief_scratch);
        r.set_instances(g.slot, relief_scratch);
    }
}

void TempleScene::update_motes(const glm::vec3& eye, float t, renderer::Renderer& r) {
    r.set_instances(dust, ct::dust_motes(eye, t, snow_motes, fast_motes, sun_shafts));
}

void TempleScene::update(const ct::TempleRun& run, HeldItemPose& held, float dt, float t, renderer::Renderer& r) {
    const ct::TempleLevel& level = run.level;
    if (core_chamber) update_core_chamber(*core_chamber, run, r);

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
    r.set_instances(crystals, sword_crystals(run, t));

    // Gates slide by their openness; some vanish open or shut.
    for (std::size_t j = 0; j < gate_slots.size(); ++j) {
        const ct::Door& d = ct::checked_at(level.doors, j);
        const double w = ct::checked_at(run.door_states, j).open;
        renderer::MeshSlot& s = slot(r, gate_slots[j]);
        s.visible = !((w >= 0.999 && d.open_gone) || (d.closed_gone && w <= 0.0));
        if (s.visible) place(r, gate_slots[j], placed(d.closed.centre() + w * d.slide));
    }

    // Ice blocks melt down onto their floor, webs shrink as they burn.
    for (std::size_t j = 0; j < burnable_slots.size(); ++j) {
        const BurnableLook look = burnable_look(run, j);
        set_matrix(r, burnable_slots[j], look.matrix);
        renderer::MeshSlot& s = slot(r, burnable_slots[j]);
        s.tint = look.tint;
        s.visible = look.visible;
    }

    // Fire places, the held stick, burning webs.
    FireInstances fire = fire_instances(run, t);
    held_light = 0;
    const bool stick_in_hand = run.held_weapon == 1 && held.matrix.has_value();
    slot(r, stick).visible = stick_in_hand;
    if (stick_in_hand) {
        set_matrix(r, stick, *held.matrix);
        const HeldStick burning = held_stick(*held.matrix, run.stick_burn_left, t);
        held_light = 1;
        held_light_position = {burning.light.x, burning.light.y, burning.light.z};
        fire.flames.insert(fire.flames.end(), burning.flames.begin(), burning.flames.end());
        fire.sparks.insert(fire.sparks.end(), burning.sparks.begin(), burning.sparks.end());
    }
    web_flames(run, fire.flames);
    r.set_instances(flames, fire.flames);
    r.set_instances(sparks, fire.sparks);

    // Pots and the hearts that rose from them.
    std::vector<core::InstanceData> pot_list, heart_list;
    const glm::mat3 heart_turn = turn_y(2.0f * t) * 1.2f;
    for (const ct::PotState& p : run.pot_states) {
        const glm::vec3 at = placed(p.position);
        if (!p.broken) pot_list.push_back(instance(glm::mat3(1.0f), at, {1.0f, 1.0f, 1.0f, 0.0f}));
        if (p.heart_lying) {
            const float lift =
                0.35f + 0.35f * std::min(3.0f * static_cast<float>(p.age), 1.0f) + 0.08f * std::sin(3.0f * t);
            heart_list.push_back(instance(heart_turn, at + glm::vec3(0.0f, lift, 0.0f), {1.0f, 1.0f, 1.0f, 0.0f}));
        }
    }
    r.set_instances(pots, pot_list);
    r.set_instances(hearts, heart_list);

    // The pot of sticks and the sword in its stone.
    slot(r, stick_pot).visible = level.stick_pot.has_value();
    if (level.stick_pot) place(r, stick_pot, placed(*level.stick_pot));
    const bool sword_in_stone = level.sword_spot && !run.sword_taken;
    for (const renderer::MeshHandle h : {sword_hilt, sword_blade, sword_aura, sword_glow}) {
        slot(r, h).visible = sword_in_stone;
    }
    if (sword_in_stone) {
        const glm::vec3 stone = placed(*level.sword_spot);
        const float j = 0.75f + 0.25f * std::sin(2.2f * t);
        const glm::mat3 down(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, -1));
        set_matrix(r, sword_hilt, affine(down, stone + glm::vec3(0.0f, 0.835f, 0.0f)));
        set_matrix(r, sword_blade, affine(down, stone + glm::vec3(0.0f, 0.715f, 0.0f)));
        set_matrix(r, sword_aura, affine(down, stone + glm::vec3(0.0f, 0.715f, 0.0f)));
        slot(r, sword_blade).tint = {1.3f * j, 2.3f * j, 2.8f * j, 1.0f};
        const float g = 1.0f + 0.1f * j;
        set_matrix(r, sword_glow, affine(glm::mat3(glm::vec3(g, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, g)),
                                         stone + glm::vec3(0.0f, 0.03f, 0.0f)));
        slot(r, sword_glow).tint = {0.3f, 0.9f, 1.3f, 0.5f * j};
    }

    // The held sword: only its hitting window is read here.
    if (run.held_weapon != 2) held.matrix.reset();
    sword_hit = sword_hit_window(run);

    // The way out.
    for (const renderer::MeshHandle h : {portal_ring, portal_light}) slot(r, h).visible = run.exit_open != 0;
    if (run.exit_open) {
        const glm::vec3 p = placed(level.exit_point);
        set_matrix(r, portal_ring, affine(turn_y(0.8f * t), p + glm::vec3(0.0f, 0.06f, 0.0f)));
        set_matrix(r, portal_light,
                   affine(glm::mat3(glm::vec3(1.05f, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1.05f)), p));
        slot(r, portal_light).tint = {0.35f, 1.2f, 2.0f, 0.55f};
    }

    // Robots.
    for (const RobotSlots& g : robots) {
        if (g.creature >= run.creatures.size() || !is_robot(run.creatures[g.creature])) continue;
        const ct::Creature& c = run.creatures[g.creature];
        const ct::RobotPose pose = ct::robot_pose(c, placed(c.pos), t);
        for (std::size_t i = 0; i < ct::ROBOT_PARTS; ++i) {
            set_matrix(r, g.parts[i], pose.parts[i]);
            slot(r, g.parts[i]).tint = i == ct::ROBOT_EYE ? pose.eye_tint : pose.part_tint;
        }
    }

    tide_water.update(run, dt, t, r);
    step_shards(dt, r);
}

}  // namespace mirt::app::temple
