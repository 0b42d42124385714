// Temple props: their meshes and slots, their per-frame placement and lights.
//
// Sections: [SECTION] Meshes, [SECTION] Build, [SECTION] Update, [SECTION] Lights
#include "app/temple/temple_props.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "app/temple/temple_space.h"
#include "core/procmesh/shapes.h"
#include "core/temple/run.h"

namespace mirt::app::temple {

namespace ct = core::temple;
using core::Rgb;

namespace {

constexpr Rgb WHITE{1.0f, 1.0f, 1.0f};
constexpr Rgb BRASS{0.680f, 0.359f, 0.049f};
constexpr Rgb BIG_WOOD{0.0658f, 0.0303f, 0.0119f};    // #4A3422
constexpr Rgb SMALL_WOOD{0.1975f, 0.0824f, 0.0254f};  // #7A5230
constexpr std::array<float, 4> GRIP_TINT{0.35f, 1.6f, 2.6f, 1.0f};
constexpr std::array<float, 4> HEART_TINT{2.6f, 0.25f, 0.3f, 1.0f};
constexpr float GRIP_PUSH = 0.03f;
constexpr float LID_OPENING = 0.6f;   // s
constexpr float LOOT_SHOWN = 3.0f;    // s
constexpr float LOOT_RISING = 1.2f;   // s
constexpr std::array<float, 4> HOOK_TINT{0.35f, 1.6f, 2.6f, 0.0f};
constexpr float RING_SHADE = 0.8f;    // of the crystal's tint
constexpr double CHAIN_HAND_DROP = 0.1;   // m below the hook's eye height
constexpr double CHAIN_SHARE = 0.35;  // m of chain per link
constexpr double LINK_FILL = 0.8;     // of its share
constexpr float LINK_RADIUS = 0.025f;
constexpr glm::vec3 HOOK_LIGHT{0.25f, 0.75f, 1.0f};

struct ChestSize {
    float w, h, d, lid;
};
constexpr ChestSize BIG_CHEST{0.75f, 0.62f, 0.5f, 0.34f};
constexpr ChestSize SMALL_CHEST{0.5f, 0.4f, 0.36f, 0.22f};

core::Mat4 at(float x, float y, float z) {
    core::Mat4 m;
    m.at(3, 0) = x;
    m.at(3, 1) = y;
    m.at(3, 2) = z;
    return m;
}

// A turn `r` then the move to (x, y, z).
core::Mat4 turned_at(const glm::mat3& r, float x, float y, float z) {
    core::Mat4 m = at(x, y, z);
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) m.at(c, row) = r[c][row];
    }
    return m;
}

glm::mat3 turn_x(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, c, s), glm::vec3(0, -s, c));
}

glm::mat3 turn_z(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return glm::mat3(glm::vec3(c, s, 0), glm::vec3(-s, c, 0), glm::vec3(0, 0, 1));
}

// The shortest turn taking +y onto the unit vector `t`: none when they
// agree, a half turn about +z when opposite. It is the turn of +z onto the
// direction seen through the exact quarter turn that takes +z onto +y.
glm::mat3 turn_y_onto(const glm::vec3& t) {
    const glm::mat3 z_to_y(glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    const glm::mat3 back = glm::transpose(z_to_y);
    return z_to_y * turn_z_onto(back * t) * back;
}

std::array<float, 4> scaled(const std::array<float, 4>& tint, float b) {
    return {tint[0] * b, tint[1] * b, tint[2] * b, tint[3]};
}

void add(core::MeshData& target, const core::MeshData& part, const core::Mat4& m) {
    core::Mesh::append_transformed(target, part, m);
}

core::MeshData loot_mesh(std::uint8_t item) {
    core::MeshData m;
    switch (item) {
        case 0:
        case 3: return core::box_mesh(0.22f, 0.02f, 0.16f, WHITE);
        case 1: return core::tube_mesh(0.14f, 0.04f, 20, WHITE);
        case 2:
            add(m, core::tube_mesh(0.05f, 0.4f, 12, WHITE), at(0.0f, -0.2f, 0.0f));
            add(m, core::procmesh::crystal_bicone_mesh(0.14f, 0.2f), at(0.0f, 0.3f, 0.0f));
            for (const float a : {0.0f, 2.1f, 4.2f}) {
                add(m, core::box_mesh(0.02f, 0.12f, 0.02f, WHITE),
                    turned_at(turn_z(0.6f * std::cos(a)), 0.1f * std::cos(a), 0.3f, 0.1f * std::sin(a)));
            }
            return m;
        case 4:
        case 5: return core::procmesh::crystal_bicone_mesh(0.1f, 0.16f);
        case 6:
        case 7: return temple_key_mesh(item == 7);
        case 8: return mirror_shield_mesh();
        default:
            for (const float x : {-0.1f, 0.1f}) {
                add(m, core::box_mesh(0.07f, 0.13f, 0.08f, WHITE), at(x, 0.05f, -0.02f));
                add(m, core::box_mesh(0.075f, 0.035f, 0.14f, WHITE), at(x, -0.1f, 0.03f));
            }
            return m;
    }
}

renderer::MeshSlot& slot(renderer::Renderer& r, renderer::MeshHandle h) {
    return renderer::slot_at(renderer::state_of(r).slots, h);
}

renderer::MeshHandle static_slot(renderer::Renderer& r, TempleProps& props, const core::MeshData& mesh,
                                 std::string_view label) {
    auto [vb, ib] = r.create_mesh_buffers(mesh, label);
    const renderer::MeshHandle h = r.insert_mesh(std::move(vb), std::move(ib),
                                                 static_cast<std::uint32_t>(mesh.indices.size()),
                                                 renderer::MeshKind{}, label);
    r.set_mesh_bounds(h, mesh.vertices, {});
    slot(r, h).layer = 1;
    props.all_slots.push_back(h);
    return h;
}

renderer::MeshHandle instanced_slot(renderer::Renderer& r, TempleProps& props, const core::MeshData& mesh,
                                    std::string_view label) {
    const renderer::MeshHandle h = r.add_instanced_mesh(mesh, {}, label);
    renderer::MeshSlot& s = slot(r, h);
    s.layer = 1;
    s.emissive = true;
    props.all_slots.push_back(h);
    return h;
}

void set_transform(renderer::Renderer& r, renderer::MeshHandle h, const glm::mat3& m, const glm::vec3& p) {
    const core::InstanceData d = instance(m, p, {});
    renderer::MeshSlot& s = slot(r, h);
    std::copy(d.m0.begin(), d.m0.end(), s.transform.begin());
    std::copy(d.m1.begin(), d.m1.end(), s.transform.begin() + 4);
    std::copy(d.m2.begin(), d.m2.end(), s.transform.begin() + 8);
    std::copy(d.m3.begin(), d.m3.end(), s.transform.begin() + 12);
}

// The heart container's point: above the first beaten boss that leaves one,
// while the heart is still there.
std::optional<ct::Vec3> heart_container_point(const ct::TempleRun& run) {
    if (run.heart_container_taken) return std::nullopt;
    const std::size_t n = std::min(run.level.bosses.size(), run.bosses_done.size());
    for (std::size_t b = 0; b < n; ++b) {
        if (run.level.bosses[b].carries_heart_container == 1 && run.bosses_done[b]) {
            return run.level.bosses[b].heart_container_point;
        }
    }
    return std::nullopt;
}

}  // namespace

// [SECTION] Meshes

std::array<float, 4> loot_tint(std::uint8_t item) {
    static constexpr std::array<std::array<float, 4>, 10> TINTS = {{
        {2.2f, 1.9f, 1.3f, 1.0f}, {2.4f, 1.7f, 0.5f, 1.0f}, {0.35f, 1.6f, 2.6f, 1.0f}, {0.6f, 1.4f, 2.6f, 1.0f},
        {0.35f, 1.6f, 2.6f, 1.0f}, {2.4f, 0.2f, 0.25f, 1.0f}, {2.2f, 1.7f, 0.8f, 1.0f}, {2.6f, 1.2f, 0.4f, 1.0f},
        {1.6f, 2.0f, 2.4f, 1.0f}, {1.2f, 1.9f, 1.8f, 1.0f},
    }};
    return TINTS[std::min<std::size_t>(item, TINTS.size() - 1)];
}

core::MeshData temple_key_mesh(bool big) {
    const float s = big ? 1.6f : 1.0f;
    core::MeshData m;
    add(m, core::torus_mesh(0.08f * s, 0.022f * s, 18, 6, WHITE), turned_at(turn_x(1.5707964f), 0.0f, 0.18f * s, 0.0f));
    add(m, core::tube_mesh(0.02f * s, 0.3f * s, 8, WHITE), at(0.0f, -0.2f * s, 0.0f));
    add(m, core::box_mesh(0.05f * s, 0.02f * s, 0.015f * s, WHITE), at(0.05f * s, -0.17f * s, 0.0f));
    add(m, core::box_mesh(0.05f * s, 0.02f * s, 0.015f * s, WHITE), at(0.05f * s, -0.10f * s, 0.0f));
    return m;
}

core::MeshData mirror_shield_mesh() {
    const glm::mat3 face = turn_x(1.5707964f);
    core::MeshData m;
    add(m, core::tube_mesh(0.34f, 0.05f, 28, {0.85f, 0.9f, 1.0f}), turned_at(face, 0.0f, 0.0f, 0.0f));
    add(m, core::torus_mesh(0.34f, 0.035f, 32, 6, {0.488f, 0.560f, 0.639f}), turned_at(face, 0.0f, 0.0f, 0.03f));
    add(m, core::procmesh::crystal_bicone_mesh(0.08f, 0.1f), turned_at(face, 0.0f, 0.0f, 0.06f));
    return m;
}

core::MeshData temple_grips_mesh(const ct::TempleLevel& level) {
    core::MeshData m;
    const core::MeshData grip = core::box_mesh(0.09f, 0.05f, 0.05f, WHITE);
    for (const ct::Handhold& h : level.handholds) {
        const ct::Vec3& lo = h.box.min;
        const ct::Vec3& hi = h.box.max;
        const ct::Vec3& n = h.normal;
        const double face = ct::handhold_face(h);
        const glm::vec3 nf(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
        const bool along_x = std::abs(nf.z) > 0.5f;
        const double start = along_x ? lo.x : lo.z;
        const double end = along_x ? hi.x : hi.z;
        const glm::mat3 turn = turn_z_onto(nf);
        int row = 0;
        for (double y = lo.y + 0.35; y < hi.y - 0.1; y += 0.5, ++row) {
            for (double a = start + 0.3 + (row % 2 == 1 ? 0.27 : 0.0); a < end - 0.2; a += 0.55) {
                const float u = static_cast<float>(along_x ? a : face);
                const float w = static_cast<float>(along_x ? face : a);
                add(m, grip,
                    turned_at(turn, u + GRIP_PUSH * nf.x, static_cast<float>(y) + 600.0f + GRIP_PUSH * nf.y,
                              w - 78.0f + GRIP_PUSH * nf.z));
            }
        }
    }
    return m;
}

// [SECTION] Build

TempleProps build_temple_props(const ct::TempleRun& run, renderer::Renderer& r) {
    TempleProps props;
    props.grips = static_slot(r, props, temple_grips_mesh(run.level), "tempel-handgrepen");
    slot(r, props.grips).emissive = true;
    slot(r, props.grips).tint = GRIP_TINT;
    props.hook_crystals =
        instanced_slot(r, props, core::procmesh::crystal_bicone_mesh(0.3f, 0.5f), "tempel-haakkristallen");
    props.hook_rings = instanced_slot(r, props, core::torus_mesh(0.62f, 0.035f, 32, 6, WHITE), "tempel-haakringen");
    props.chain = instanced_slot(r, props, core::tube_mesh(1.0f, 1.0f, 8, WHITE), "tempel-ketting");

    const std::size_t chests = std::min(run.chests.size(), run.level.chests.size());
    for (std::size_t c = 0; c < chests; ++c) {
        const ct::Chest& chest = run.level.chests[c];
        const bool big = chest.size != 0;
        const ChestSize k = big ? BIG_CHEST : SMALL_CHEST;
        const Rgb wood = big ? BIG_WOOD : SMALL_WOOD;
        core::MeshData body;
        add(body, core::box_mesh(k.w, 0.5f * k.h, k.d, wood), at(0.0f, 0.5f * k.h, 0.0f));
        for (const float band : {-0.72f, 0.0f, 0.72f}) {
            add(body, core::box_mesh(0.05f, 0.5f * k.h + 0.01f, k.d + 0.015f, BRASS), at(band * k.w, 0.5f * k.h, 0.0f));
        }
        add(body, core::box_mesh(0.09f, 0.11f, 0.03f, BRASS), at(0.0f, 0.85f * k.h, k.d + 0.02f));
        core::MeshData lid;
        add(lid, core::box_mesh(k.w + 0.02f, 0.35f * k.lid, k.d + 0.02f, wood), at(0.0f, 0.35f * k.lid, k.d));
        add(lid, core::box_mesh(k.w + 0.02f, 0.2f * k.lid, 0.7f * k.d, wood), at(0.0f, 0.85f * k.lid, k.d));
        for (const float band : {-0.72f, 0.0f, 0.72f}) {
            add(lid, core::box_mesh(0.05f, 0.55f * k.lid, 0.9f * k.d, BRASS), at(band * k.w, 0.55f * k.lid, k.d));
        }
        ChestSlots s;
        s.body = static_slot(r, props, body, "tempel-kist");
        s.lid = static_slot(r, props, lid, "tempel-kist-deksel");
        s.loot = static_slot(r, props, loot_mesh(chest.item), "tempel-kist-buit");
        slot(r, s.loot).emissive = true;
        slot(r, s.loot).tint = loot_tint(chest.item);
        props.chests.push_back(s);
    }

    props.shards = instanced_slot(r, props, core::procmesh::crystal_bicone_mesh(0.16f, 0.3f), "tempel-zandscherven");
    core::MeshData heart;
    add(heart, core::uv_sphere_mesh(0.26f, 16, 10, WHITE), at(-0.19f, 0.15f, 0.0f));
    add(heart, core::uv_sphere_mesh(0.26f, 16, 10, WHITE), at(0.19f, 0.15f, 0.0f));
    add(heart, core::procmesh::cone_mesh(0.42f, 0.52f, 16, WHITE), turned_at(turn_x(3.14159265f), 0.0f, 0.04f, 0.0f));
    props.heart_container = static_slot(r, props, heart, "tempel-hartcontainer");
    slot(r, props.heart_container).emissive = true;
    slot(r, props.heart_container).tint = HEART_TINT;
    return props;
}

// [SECTION] Update

HookInstances hook_instances(const ct::TempleRun& run, std::optional<ct::Anchor> aimed, float t) {
    HookInstances out;
    for (std::uint64_t j = 0; j < run.level.hook_points.size(); ++j) {
        const ct::HookPoint& hp = run.level.hook_points[j];
        const auto fj = static_cast<float>(j);
        if (const std::optional<ct::Vec3> p = run.traverse_active(ct::Anchor{ct::ANCHOR_HOOK_POINT, j})) {
            const bool lit = aimed == ct::Anchor{ct::ANCHOR_HOOK_POINT, j};
            const float b = lit ? 1.6f : 0.85f + 0.15f * std::sin(2.0f * t + fj);
            const glm::vec3 at = placed(*p);
            out.crystals.push_back(instance(turn_y(0.8f * t + fj) * (lit ? 1.25f : 1.0f), at, scaled(HOOK_TINT, b)));
            const glm::mat3 tilt = turn_x(1.5707964f + 0.3f * std::sin(t + fj)) * turn_z(0.6f * t);
            out.rings.push_back(instance(tilt * (lit ? 1.3f : 1.0f), at, scaled(HOOK_TINT, RING_SHADE * b)));
        } else if (!hp.platform) {
            const float b = hp.cycle ? std::abs(std::sin(20.0f * t)) * 0.1f + 0.25f : 0.35f;
            out.crystals.push_back(instance(turn_y(fj), placed(hp.point), scaled(HOOK_TINT, b)));
        }
    }
    return out;
}

std::vector<core::InstanceData> chain_instances(const ct::TempleRun& run) {
    const ct::TraverseMode& mode = run.traverse;
    if (mode.mode != ct::Traverse::HookFlying && mode.mode != ct::Traverse::HookPulling &&
        mode.mode != ct::Traverse::HookHanging) {
        return {};
    }
    const std::optional<ct::Vec3> hook = run.traverse_active(ct::Anchor{mode.anchor_kind, mode.anchor_index});
    if (!hook) return {};
    const ct::Vec3 hand = run.body.pos + ct::Vec3{0.0, ct::HAND_HEIGHT - CHAIN_HAND_DROP, 0.0};
    ct::Vec3 end = *hook;
    if (mode.mode == ct::Traverse::HookFlying) {
        const ct::Vec3 to = *hook - hand;
        const double dist = glm::length(to);
        const ct::Vec3 u = dist > 0.0 && std::isfinite(dist) ? to / dist : ct::Vec3{0.0};
        end = hand + u * (std::isnan(dist) ? mode.rope : std::min(mode.rope, dist));
    }
    const ct::Vec3 span = end - hand;
    const double length = glm::length(span);
    const auto n = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(length / CHAIN_SHARE)));
    const auto links = static_cast<double>(n);
    std::vector<core::InstanceData> out;
    out.reserve(n);
    for (std::size_t d = 0; d < n; ++d) {
        const auto k = static_cast<double>(d);
        const ct::Vec3 p0 = hand + span * (k / links);
        const ct::Vec3 p1 = hand + span * std::min((k + LINK_FILL) / links, 1.0);
        const ct::Vec3 s = p1 - p0;
        const auto l = static_cast<float>(glm::length(s));
        if (l < 0.00001f) {
            out.push_back(instance(glm::mat3(0.0f), glm::vec3(0.0f), HOOK_TINT));
            continue;
        }
        glm::mat3 m = turn_y_onto(glm::vec3(s) / l);
        m[0] *= LINK_RADIUS;
        m[1] *= l;
        m[2] *= LINK_RADIUS;
        out.push_back(instance(m, placed(p0), HOOK_TINT));
    }
    return out;
}

void update_temple_props(const TempleProps& props, const ct::TempleRun& run, float t, renderer::Renderer& r,
                         std::optional<ct::Anchor> aimed) {
    const HookInstances hooks = hook_instances(run, aimed, t);
    r.set_instances(props.hook_crystals, hooks.crystals);
    r.set_instances(props.hook_rings, hooks.rings);
    r.set_instances(props.chain, chain_instances(run));

    const ct::TempleLevel& level = run.level;
    const std::size_t chests = std::min({run.chests.size(), level.chests.size(), props.chests.size()});
    for (std::size_t k = 0; k < chests; ++k) {
        const ct::Chest& chest = level.chests[k];
        const ct::ChestState& state = run.chests[k];
        const ChestSlots& s = props.chests[k];
        bool shown = true;
        for (std::size_t a = 0; a < level.arenas.size(); ++a) {
            if (level.arenas[a].guarded_chest == k && a < run.arenas.size() &&
                run.arenas[a].phase != ct::ARENA_CLEARED) {
                shown = false;
            }
        }
        slot(r, s.body).visible = shown;
        slot(r, s.lid).visible = shown;
        const float yaw = std::atan2(static_cast<float>(chest.facing.x), static_cast<float>(chest.facing.z));
        const glm::mat3 turn = turn_y(yaw);
        const glm::vec3 base = placed(chest.position);
        set_transform(r, s.body, turn, base);
        const bool big = chest.size != 0;
        const float h = big ? BIG_CHEST.h : SMALL_CHEST.h;
        const float d = big ? BIG_CHEST.d : SMALL_CHEST.d;
        const auto since = static_cast<float>(state.timer);
        const float c = state.opened ? std::clamp(since / LID_OPENING, 0.0f, 1.0f) : 0.0f;
        const float lid_angle = -1.9f * (3.0f - 2.0f * c) * c * c;
        set_transform(r, s.lid, turn * turn_x(lid_angle), base + turn * glm::vec3(0.0f, h, -d));
        const bool loot = state.opened && since < LOOT_SHOWN;
        slot(r, s.loot).visible = loot;
        if (loot) {
            const float rise = std::min(since / LOOT_RISING, 1.0f);
            set_transform(r, s.loot, turn_y(yaw + 2.0f * t) * (1.0f + 0.6f * rise),
                          base + glm::vec3(0.0f, h + 0.3f + 0.8f * rise, 0.0f));
        }
    }

    const std::array<float, 4> shard_tint = level.kind == ct::LEVEL_ICE ? std::array<float, 4>{1.2f, 2.2f, 2.8f, 0.0f}
                                                                         : std::array<float, 4>{2.6f, 1.5f, 0.35f, 0.0f};
    std::vector<core::InstanceData> shards;
    const std::size_t shard_count = std::min(level.shards.size(), run.shards_taken.size());
    for (std::size_t i = 0; i < shard_count; ++i) {
        if (run.shards_taken[i]) continue;
        const auto k = static_cast<float>(shards.size());
        const ct::Vec3& p = level.shards[i];
        shards.push_back(instance(turn_y(1.5f * t + k),
                                  placed(p) + glm::vec3(0.0f, 0.75f + 0.1f * std::sin(2.0f * t + k), 0.0f),
                                  shard_tint));
    }
    r.set_instances(props.shards, shards);

    const std::optional<ct::Vec3> heart = heart_container_point(run);
    slot(r, props.heart_container).visible = heart.has_value();
    if (heart) {
        set_transform(r, props.heart_container, turn_y(1.4f * t),
                      placed(*heart) + glm::vec3(0.0f, 1.2f + 0.12f * std::sin(2.0f * t), 0.0f));
    }
}

// [SECTION] Lights

std::vector<renderer::PointLight> temple_prop_lights(const ct::TempleRun& run, float t,
                                                     std::optional<ct::Anchor> aimed) {
    std::vector<renderer::PointLight> out;
    auto light = [&](const glm::vec3& at, const glm::vec3& colour, float range, float intensity) {
        renderer::PointLight l;
        l.position = at;
        l.colour = colour;
        l.range = range;
        l.intensity = intensity;
        out.push_back(l);
    };
    for (std::uint64_t j = 0; j < run.level.hook_points.size(); ++j) {
        const ct::Anchor a{ct::ANCHOR_HOOK_POINT, j};
        if (const std::optional<ct::Vec3> p = run.traverse_active(a)) {
            light(placed(*p), HOOK_LIGHT, 7.0f, aimed == a ? 3.6f : 2.2f);
        }
    }
    const std::size_t shard_count = std::min(run.level.shards.size(), run.shards_taken.size());
    for (std::size_t i = 0; i < shard_count; ++i) {
        if (run.shards_taken[i]) continue;
        light(placed(run.level.shards[i]) + glm::vec3(0.0f, 0.8f, 0.0f), glm::vec3(1.0f, 0.6f, 0.2f), 4.0f,
              1.6f * (0.8f + 0.2f * std::sin(2.0f * t)));
    }
    for (const ct::BossState& boss : run.bosses) {
        if (const std::optional<ct::Vec3> p = boss.hook_point()) light(placed(*p), HOOK_LIGHT, 12.0f, 5.0f);
    }
    if (const std::optional<ct::Vec3> heart = heart_container_point(run)) {
        light(placed(*heart) + glm::vec3(0.0f, 1.3f, 0.0f), glm::vec3(1.0f, 0.2f, 0.25f), 6.0f, 3.0f);
    }
    return out;
}

}  // namespace mirt::app::temple
