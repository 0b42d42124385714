// Flora scene build from placements and prototypes, and its level-of-detail update.
#include "app/nature/flora_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include <glm/geometric.hpp>

#include "app/boot/nature_loaders.h"
#include "app/gltf_load.h"
#include "app/nature/flora_lod.h"
#include "app/nature/model_bounds.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/log.h"
#include "core/base/panic.h"
#include "core/base/text.h"
#include "core/planet/planet_ground.h"
#include "core/sim/obstacles/obstacles.h"

namespace mirt::app::nature {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::flora_scene";

constexpr FloraKind KINDS[FLORA_KIND_COUNT] = {
    {"schermboom", 0, 0.12, 0.4},  {"droogboom", 0, 0.12, 0.3},      {"galerijboom", 0, 0.12, 0.5},
    {"droogstruik", 2, 0.12, 0.0}, {"naaldboom", 0, 0.12, 0.4},      {"naaldboom-klein", 1, 0.12, 0.25},
    {"kruiphout", 2, 0.12, 0.0},   {"dwergstruik", 2, 0.12, 0.0},    {"mosplak", 3, 0.02, 0.0},
    {"helmpol", 3, 0.02, 0.0},     {"duinstruik", 2, 0.12, 0.0},     {"drijfhout", 3, 0.02, 0.0},
};

constexpr float SPHERE_SLACK = 1.12f;
constexpr float CULL_SCALE = 1.3f;
constexpr float CULL_PAD = 1.0f;
constexpr double OCCLUDER_MARGIN = 3.0;
constexpr float REFRESH_DISTANCE = 3.0f;

bool casts_no_shadow(std::uint8_t category, int level) {
    return category == 3 || (category == 2 && level == 2);
}

std::optional<std::size_t> find_proto(std::span<const FloraProtoView> protos, std::string_view name) {
    for (std::size_t i = 0; i < protos.size(); ++i) {
        if (protos[i].name == name) return i;
    }
    return std::nullopt;
}

const GltfModel* first_level(const FloraProtoView& p) {
    for (const GltfModel* m : p.levels) {
        if (m) return m;
    }
    return nullptr;
}

}  // namespace

// [SECTION] Renderer slots

namespace {

void set_slot_flags(renderer::Renderer& r, std::uint64_t slot, std::optional<float> tint_alpha, bool no_shadow) {
    auto& state = renderer::state_of(r);
    if (slot >= state.slots.meshes.size()) return;
    renderer::MeshSlot& s = state.slots.meshes[slot];
    if (tint_alpha) s.tint[3] = *tint_alpha;
    s.no_shadow = no_shadow;
}

}  // namespace

std::uint64_t RendererFloraSlots::add_main(const core::MeshData& mesh, std::string_view label, float tint_alpha,
                                           bool no_shadow, const glm::vec3& cull_centre, float cull_radius) {
    const std::uint64_t slot = r.add_instanced_mesh(mesh, {}, label);
    set_slot_flags(r, slot, tint_alpha, no_shadow);
    r.set_cullable_instances(slot, {}, {cull_centre.x, cull_centre.y, cull_centre.z}, cull_radius);
    return slot;
}

std::uint64_t RendererFloraSlots::add_crown(const GltfModel& model, std::size_t part, std::string_view label,
                                            bool no_shadow, const glm::vec3& cull_centre, float cull_radius) {
    const TexturedPart& tp = model.textured.at(part);
    const std::uint64_t slot = r.add_cached_textured_mesh(tp.mesh, {}, *tp.image, tp.alpha_cutoff, label);
    set_slot_flags(r, slot, std::nullopt, no_shadow);
    r.set_cullable_instances(slot, {}, {cull_centre.x, cull_centre.y, cull_centre.z}, cull_radius);
    return slot;
}

void RendererFloraSlots::set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) {
    const auto& meshes = renderer::state_of(r).slots.meshes;
    if (slot >= meshes.size() || !meshes[slot].cullable) return;
    const renderer::CullableInstances& c = *meshes[slot].cullable;
    r.set_cullable_instances(slot, instances, c.centre, c.radius);
}

// [SECTION] Build

std::vector<FloraProtoView> flora_proto_views(std::span<const boot::FloraProto> protos) {
    std::vector<FloraProtoView> views;
    views.reserve(protos.size());
    for (const boot::FloraProto& p : protos) {
        FloraProtoView v;
        v.name = p.name;
        for (int level = 0; level < 3; ++level) v.levels[level] = p.levels[level] ? &*p.levels[level] : nullptr;
        if (p.look.crown) {
            v.crown.enabled = true;
            v.crown.a = p.look.crown->first;
            v.crown.b = p.look.crown->second;
        }
        for (const auto& key : p.look.tints) v.crown.gradient.push_back({key[0], {key[1], key[2], key[3]}});
        views.push_back(std::move(v));
    }
    return views;
}

const FloraKind& flora_kind(std::uint8_t index) { return KINDS[std::min<std::size_t>(index, FLORA_KIND_COUNT - 1)]; }

std::array<float, 3> flora_crown_tint(const CrownColourSpec& spec, const FloraPlacement& placement) {
    if (!spec.enabled) return {1.0f, 1.0f, 1.0f};
    const float d = static_cast<float>(placement.habitat.sand);
    float e = static_cast<float>(placement.habitat.frost);
    const auto& keys = spec.gradient;
    if (!keys.empty() && keys.back().first > keys.front().first) {
        e = (d - keys.front().first) / (keys.back().first - keys.front().first);
    }
    const float g = std::clamp(std::clamp(e, 0.0f, 1.0f) * 0.35f + static_cast<float>(placement.random) * 0.45f + 0.2f,
                               0.0f, 1.0f);
    std::array<float, 3> gradient{1.0f, 1.0f, 1.0f};
    if (keys.size() == 1 || (!keys.empty() && d <= keys.front().first)) {
        gradient = keys.front().second;
    } else if (!keys.empty()) {
        gradient = keys.back().second;
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (d <= keys[i].first) {
                const float w = (d - keys[i - 1].first) / std::max(keys[i].first - keys[i - 1].first, 0.000001f);
                for (int c = 0; c < 3; ++c) {
                    gradient[c] = keys[i - 1].second[c] + (keys[i].second[c] - keys[i - 1].second[c]) * w;
                }
                break;
            }
        }
    }
    std::array<float, 3> tint{};
    for (int c = 0; c < 3; ++c) tint[c] = (spec.a[c] + (spec.b[c] - spec.a[c]) * g) * gradient[c];
    return tint;
}

namespace {

using Clock = std::chrono::steady_clock;

// The build from placements; `start` is when the build began, for its log line.
std::optional<FloraScene> build_scene(const core::PlanetGround& ground, std::span<const FloraPlacement> placements,
                                      std::span<const FloraProtoView> protos, FloraSlots& slots,
                                      Clock::time_point start);

}  // namespace

std::optional<FloraScene> FloraScene::build(const core::PlanetGround& ground, std::span<const FloraPlacement> placements,
                                            std::span<const FloraProtoView> protos, FloraSlots& slots) {
    if (!ground.planet || protos.empty()) return std::nullopt;
    return build_scene(ground, placements, protos, slots, Clock::now());
}

std::optional<FloraScene> FloraScene::build(const core::PlanetGround& ground, const core::FloraSpotTest& spot_ok,
                                            std::span<const FloraProtoView> protos, FloraSlots& slots) {
    if (!ground.planet || protos.empty()) return std::nullopt;
    const Clock::time_point start = Clock::now();
    return build_scene(ground, core::place_biome_flora(ground, spot_ok), protos, slots, start);
}

namespace {

std::optional<FloraScene> build_scene(const core::PlanetGround& ground, std::span<const FloraPlacement> placements,
                                      std::span<const FloraProtoView> protos, FloraSlots& slots,
                                      Clock::time_point start) {
    FloraScene scene;
    std::vector<bool> used(protos.size(), false);
    std::map<std::string, std::uint64_t> kind_counts;
    for (const FloraPlacement& pl : placements) {
        const FloraKind& kind = flora_kind(pl.kind);
        ++kind_counts[std::string(kind.name)];
        const std::string stem = "proto." + std::string(kind.name) + "-";
        std::optional<std::size_t> pi = find_proto(protos, stem + static_cast<char>('a' + pl.variant));
        if (!pi) pi = find_proto(protos, stem + "a");
        if (!pi) continue;
        const GltfModel* model = first_level(protos[*pi]);
        if (!model) continue;
        used[*pi] = true;
        const glm::vec3 u(pl.dir);
        const double h = ground.surface_height_at(pl.dir);
        const glm::vec3 p = glm::vec3(pl.dir * (h - kind.sink));
        const core::procmesh::Sphere bounds = model_bounding_sphere(*model);
        const float scale = static_cast<float>(pl.scale);
        const float height = (bounds.radius / SPHERE_SLACK + bounds.centre[1]) * scale;
        FloraInstance in;
        in.crown_tint = flora_crown_tint(protos[*pi].crown, pl);
        in.snow = ground.planet->biome_at(pl.dir)[2];
        const glm::vec3 f = glm::normalize(glm::vec3(pl.forward));
        const glm::vec3 r = glm::normalize(glm::cross(u, f));
        in.model = {r.x * scale, r.y * scale, r.z * scale, 0.0f, u.x * scale, u.y * scale, u.z * scale, 0.0f,
                    f.x * scale, f.y * scale, f.z * scale, 0.0f, p.x,         p.y,         p.z,         1.0f};
        in.has_trunk = kind.trunk_factor > 0.0;
        in.trunk_radius = in.has_trunk ? static_cast<double>(scale) * kind.trunk_factor : static_cast<double>(scale);
        in.cull_centre = p + 0.5f * height * u;
        in.top_radius = glm::length(p) + height;
        in.proto = *pi;
        in.dir = pl.dir;
        in.category = kind.category;
        scene.instances.push_back(in);
    }

    scene.proto_slots.resize(protos.size());
    std::uint64_t drawables = 0;
    std::optional<std::uint64_t> largest;
    auto record = [&](std::uint64_t slot) {
        largest = std::max(largest.value_or(0), slot);
        ++drawables;
        return slot;
    };
    for (std::size_t i = 0; i < protos.size(); ++i) {
        if (!used[i]) continue;
        const auto first = std::find_if(scene.instances.begin(), scene.instances.end(),
                                        [&](const FloraInstance& in) { return in.proto == i; });
        const std::uint8_t category = first->category;
        const std::string_view name = protos[i].name;
        const bool sways = name.find("drijfhout") == std::string_view::npos && name.find("mosplak") == std::string_view::npos;
        for (int level = 0; level < 3; ++level) {
            const GltfModel* model = protos[i].levels[level];
            if (!model) continue;
            const core::procmesh::Sphere b = model_bounding_sphere(*model);
            const glm::vec3 centre(b.centre[0], b.centre[1], b.centre[2]);
            const float cull_radius = b.radius * CULL_SCALE + CULL_PAD;
            const std::string label = std::string(name) + "-lod" + std::to_string(level);
            const bool no_shadow = casts_no_shadow(category, level);
            if (!model->mesh.indices.empty()) {
                scene.proto_slots[i].main[level] =
                    record(slots.add_main(model->mesh, label, sways ? 1.0f : 0.0f, no_shadow, centre, cull_radius));
            }
            for (std::size_t part = 0; part < model->textured.size(); ++part) {
                const TexturedPart& tp = model->textured[part];
                if (!tp.image || tp.mesh.indices.empty()) continue;
                scene.proto_slots[i].crown[level] =
                    record(slots.add_crown(*model, part, label + "-kroon", no_shadow, centre, cull_radius));
                break;
            }
        }
    }
    const std::size_t n = largest ? *largest + 1 : 0;
    scene.slot_lists.assign(n, {});
    scene.uploaded_empty.assign(n, 0);

    const double planet_r = ground.radius + ground.planet->sea_level().value_or(0.0);
    double nearest = planet_r;
    for (const FloraInstance& in : scene.instances) {
        nearest = std::min(nearest, 2.0 * static_cast<double>(glm::length(in.cull_centre)) - static_cast<double>(in.top_radius));
    }
    scene.occluder_radius = static_cast<float>(nearest - OCCLUDER_MARGIN);

    if (log::enabled(log::Level::info, LOG_TARGET)) {
        std::string counts = "{";
        for (const auto& [k, v] : kind_counts) {
            if (counts.size() > 1) counts += ", ";
            counts += core::text::debug(k) + ": " + std::to_string(v);
        }
        counts += "}";
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        MIRT_INFO(LOG_TARGET, "flora: {} planten ({}), {} drawables, {} ms", scene.instances.size(), counts, drawables,
                  core::text::fixed(ms, 0));
    }
    return scene;
}

}  // namespace

std::optional<FloraScene> build_flora_scene(const core::PlanetGround& ground, const core::FloraSpotTest& spot_ok,
                                            renderer::Renderer& r) {
    if (!ground.planet) return std::nullopt;
    auto registry = boot::flora_slot().lock();
    if (registry.poisoned()) mirt::panic("flora: vergiftigd slot");
    const std::vector<FloraProtoView> views = flora_proto_views(*registry);
    RendererFloraSlots slots(r);
    return FloraScene::build(ground, spot_ok, views, slots);
}

void add_trunk_obstacles(const FloraScene& scene, core::sim::Obstacles& obstacles) {
    for (const FloraInstance& in : scene.instances) {
        if (in.has_trunk && !in.hidden) obstacles.add_circle(in.dir, in.trunk_radius);
    }
}

void FloraScene::update(const glm::vec3& camera, FloraSlots& slots) {
    if (has_last && glm::length(camera - last_camera) < REFRESH_DISTANCE) return;
    has_last = true;
    last_camera = camera;
    for (auto& list : slot_lists) list.clear();
    level_counts = {};
    const float horizon = flora_horizon_angle(camera, occluder_radius);
    for (const FloraInstance& in : instances) {
        if (in.hidden) continue;
        const FloraLodPick pick =
            flora_lod_pick(in.cull_centre, in.top_radius, in.category, camera, horizon, occluder_radius);
        const FloraProtoSlots& ps = proto_slots[in.proto];
        for (std::uint8_t e = 0; e < pick.count; ++e) {
            const FloraLodEntry entry = pick.entries[e];
            std::optional<int> level;
            for (int k = 0; k < 3; ++k) {
                const int c = (entry.level + k) % 3;
                if (ps.main[c] || ps.crown[c]) {
                    level = c;
                    break;
                }
            }
            if (!level) continue;
            ++level_counts[*level];
            core::InstanceData d;
            std::copy_n(in.model.begin(), 4, d.m0.begin());
            std::copy_n(in.model.begin() + 4, 4, d.m1.begin());
            std::copy_n(in.model.begin() + 8, 4, d.m2.begin());
            std::copy_n(in.model.begin() + 12, 4, d.m3.begin());
            d.extra = in.snow;
            if (ps.main[*level]) {
                d.tint = {1.0f, 1.0f, 1.0f, entry.fade};
                slot_lists[*ps.main[*level]].push_back(d);
            }
            if (ps.crown[*level]) {
                d.tint = {in.crown_tint[0], in.crown_tint[1], in.crown_tint[2], entry.fade};
                slot_lists[*ps.crown[*level]].push_back(d);
            }
        }
    }
    for (const FloraProtoSlots& ps : proto_slots) {
        for (int level = 0; level < 3; ++level) {
            for (const auto& slot : {ps.main[level], ps.crown[level]}) {
                if (!slot) continue;
                auto& list = slot_lists[*slot];
                if (list.empty() && uploaded_empty[*slot]) continue;
                slots.set_instances(*slot, list);
                uploaded_empty[*slot] = list.empty() ? 1 : 0;
            }
        }
    }
}

}  // namespace mirt::app::nature
