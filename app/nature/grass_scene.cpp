// Grass chunk streaming, the blocked test, tuft instances and tuft meshes.
#include "app/nature/grass_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/planet/ground_color.h"
#include "core/procmesh/shapes.h"
#include "core/sim/obstacles/reserved_areas.h"
#include "core/sim/obstacles/shape_set.h"
#include "core/sim/park.h"
#include "core/sim/site_grade.h"
#include "core/sim/trail_set.h"

namespace mirt::app::nature {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::nature::grass_scene";

constexpr std::uint32_t MESH_SEED = 21;
constexpr std::uint32_t BASE_COLOUR = 0x697f47;
constexpr std::uint32_t TIP_COLOUR = 0x6ba84f;
constexpr double HEIGHT_SCALE = 22.0;   // m, for the radii's height falloff
constexpr double CLEARING_MARGIN = 1.0;  // m, gathering clearings per chunk
constexpr double CLEARING_EDGE = 0.5;    // m, round each clearing
constexpr double SHORE_LIFT = 0.7;       // m above sea or lake level
constexpr double WARM_GROW_BACK = 5.0;   // s: warm-started chunks appear grown
constexpr std::uint64_t WARM_BUILDS = 12;
constexpr double PARK_REACH = 19.11;                  // m: a park plants within this of its centre
constexpr std::uint32_t PARK_GRASS_SEED = 0x5a7c0e11;
constexpr double WARM_BUDGET_MS = 15.0;
constexpr double BUDGET_MS = 2.5;

using Clock = std::chrono::steady_clock;

double surface_distance(const glm::dvec3& a, const glm::dvec3& b, double radius) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0)) * radius;
}

// Refills the last freed slot with the instances, or registers a new one;
// either way the slot is shown growing in from t0.
std::uint64_t fill_slot(std::vector<std::uint64_t>& free, GrassSlots& slots, const core::MeshData& mesh,
                        std::span<const core::InstanceData> instances, float layer, std::string_view label,
                        double t0) {
    std::uint64_t slot = 0;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
        slots.set_instances(slot, instances);
    } else {
        slot = slots.add(mesh, instances, layer, label);
    }
    slots.set_timing(slot, t0, 0.0);
    return slot;
}

void erase_id(std::vector<std::uint64_t>& list, std::uint64_t id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

}  // namespace

// [SECTION] Renderer slots

std::uint64_t RendererGrassSlots::add(const core::MeshData& mesh, std::span<const core::InstanceData> instances,
                                      float layer, std::string_view label) {
    return r.add_grass_instances(mesh, instances, layer, label);
}

void RendererGrassSlots::set_instances(std::uint64_t slot, std::span<const core::InstanceData> instances) {
    r.set_instances(slot, instances);
}

void RendererGrassSlots::set_timing(std::uint64_t slot, double grow_in, double fade_out) {
    auto& state = renderer::state_of(r);
    if (slot >= state.slots.meshes.size()) return;
    renderer::MeshSlot& s = state.slots.meshes[slot];
    s.skin = {static_cast<float>(grow_in), static_cast<float>(fade_out), 0.0f, 0.0f};
    s.visible = true;
}

void RendererGrassSlots::hide(std::uint64_t slot) {
    auto& state = renderer::state_of(r);
    if (slot < state.slots.meshes.size()) state.slots.meshes[slot].visible = false;
}

// [SECTION] Scene

GrassScene GrassScene::create(double planet_radius, std::uint8_t quality, double density) {
    GrassScene s;
    s.field = core::grass::GrassField::create(planet_radius, quality);
    s.chunks_per_edge = core::grass::chunks_per_edge(planet_radius);
    s.carpet_mesh = grass_tuft_cluster_mesh(1, 0.3f, MESH_SEED, BASE_COLOUR, TIP_COLOUR, 5, 2, 0.07f);
    s.detail_mesh = grass_tuft_cluster_mesh(3, 0.4f, MESH_SEED, BASE_COLOUR, TIP_COLOUR, 11, 4, 0.07f);
    s.params.radius = planet_radius;
    s.params.density = density;
    s.params.quality = quality;
    const double n = static_cast<double>(s.chunks_per_edge);
    MIRT_INFO(LOG_TARGET, "gras: G={} brokken={} zijde={} m dichtheid={}/m² tapijt {} m detail {} m",
              s.chunks_per_edge, 6 * s.chunks_per_edge * s.chunks_per_edge,
              core::text::fixed(std::numbers::pi / 2.0 * planet_radius / n, 1),
              core::text::fixed(core::grass::grass_density(s.params), 1), core::text::fixed(s.field.near_radius, 0),
              core::text::fixed(s.field.detail_radius, 0));
    return s;
}

void GrassScene::update(const core::PlanetGround& ground, const glm::dvec3& view, double altitude,
                        double speed_factor, double dt, double time, GrassSlots& slots) {
    field.set_view(altitude, speed_factor, HEIGHT_SCALE);
    const glm::dvec3 centre = warm_start ? view : field.look_ahead(view, dt);
    const double t0 = warm_start ? time - WARM_GROW_BACK : time;
    const core::grass::GrassChunkPlan plan = field.plan_chunks(centre, chunks_per_edge);

    for (std::uint64_t id : plan.drop) {
        erase_id(build_queue, id);
        auto it = chunks.find(id);
        if (it == chunks.end() || it->second.carpet_fading) continue;
        GrassChunk& c = it->second;
        c.carpet_fading = true;
        c.carpet_fade_start = time;
        slots.set_timing(c.carpet_slot, c.carpet_grow_in, time);
        if (c.detail_slot) slots.set_timing(*c.detail_slot, c.detail_grow_in, time);
    }
    for (std::uint64_t id : plan.detail_drop) {
        auto it = chunks.find(id);
        if (it == chunks.end()) continue;
        GrassChunk& c = it->second;
        if (c.carpet_fading || c.detail_fading || !c.detail_slot) continue;
        c.detail_fading = true;
        c.detail_fade_start = time;
        slots.set_timing(*c.detail_slot, c.detail_grow_in, time);
    }
    for (std::uint64_t id : plan.build) {
        auto it = chunks.find(id);
        if (it == chunks.end()) {
            if (std::find(build_queue.begin(), build_queue.end(), id) == build_queue.end()) build_queue.push_back(id);
            continue;
        }
        GrassChunk& c = it->second;
        if (!c.carpet_fading) continue;
        c.carpet_fading = false;
        c.carpet_grow_in = t0;
        slots.set_timing(c.carpet_slot, t0, 0.0);
        if (c.detail_slot) {
            c.detail_fading = false;
            c.detail_grow_in = t0;
            slots.set_timing(*c.detail_slot, t0, 0.0);
        }
    }

    // Expiry: faded layers give their slots back.
    for (auto it = chunks.begin(); it != chunks.end();) {
        GrassChunk& c = it->second;
        if (c.carpet_fading && time - c.carpet_fade_start >= GRASS_FADE_SECONDS) {
            slots.hide(c.carpet_slot);
            free_carpet_slots.push_back(c.carpet_slot);
            if (c.detail_slot) {
                slots.hide(*c.detail_slot);
                free_detail_slots.push_back(*c.detail_slot);
            }
            it = chunks.erase(it);
            continue;
        }
        ++it;
    }
    for (auto& [id, c] : chunks) {
        if (!c.detail_fading || time - c.detail_fade_start < GRASS_FADE_SECONDS) continue;
        if (c.detail_slot) {
            slots.hide(*c.detail_slot);
            free_detail_slots.push_back(*c.detail_slot);
        }
        c.detail_slot.reset();
        c.detail_fading = false;
        c.detail_count = 0;
    }

    // Builds, nearest first, within a count and a time budget.
    const std::uint64_t budget = warm_start ? WARM_BUILDS : std::min<std::uint64_t>(build_queue.size() / 8, 4) + 2;
    builds_allowed = budget;
    if (!build_queue.empty()) {
        std::stable_sort(build_queue.begin(), build_queue.end(), [&](std::uint64_t a, std::uint64_t b) {
            return core::grass::grass_chunk_order(chunks_per_edge, centre, a, b);
        });
        const Clock::time_point start = Clock::now();
        const double limit_ms = warm_start ? WARM_BUDGET_MS : BUDGET_MS;
        for (std::uint64_t pass = 0; pass < budget; ++pass) {
            if (pass > 0 && std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= limit_ms) break;
            if (build_queue.empty()) break;
            const std::uint64_t id = build_queue.front();
            build_queue.erase(build_queue.begin());
            if (chunks.contains(id)) continue;
            build_chunk(ground, id, t0, slots);
        }
    }

    // Detail layers of the chunks in the detail set.
    for (std::uint64_t id : field.detail) {
        auto it = chunks.find(id);
        if (it == chunks.end()) continue;
        GrassChunk& c = it->second;
        if (c.carpet_fading || c.detail_fading || c.detail_slot || c.detail_tufts.empty()) continue;
        grass_instances_to_gpu(c.detail_tufts, scratch);
        c.detail_slot = fill_slot(free_detail_slots, slots, detail_mesh, scratch, 1.0f, "gras-detail", t0);
        c.detail_count = scratch.size();
        c.detail_grow_in = t0;
    }
}

// [SECTION] Park grass

bool grass_park_blocked(const GrassScene& scene, const core::PlanetGround& ground,
                        std::span<const core::Clearing> clearings, const glm::dvec3& p) {
    if (!ground.parks || ground.parks->empty()) return true;
    const std::vector<core::sim::PlanetPark>& parks = *ground.parks;
    std::size_t first = parks.size();
    for (std::size_t i = 0; i < parks.size(); ++i) {
        const core::sim::ParkFrame& f = parks[i].frame;
        if (glm::dot(f.up, p) > std::cos(std::fmin(PARK_REACH / f.radius, std::numbers::pi))) {
            first = i;
            break;
        }
    }
    if (first == parks.size()) return true;
    double best = 0.0;
    for (std::size_t i = first; i < parks.size(); ++i) best = std::fmax(best, parks[i].planting_weight_at(p));
    if (!(best > 0.0)) return true;
    return grass_blocked(scene, ground, clearings, p);
}

void GrassScene::add_park_grass(const core::PlanetGround& ground, std::span<const core::Clearing> clearings,
                                std::uint64_t id, const glm::dvec3& centre, const core::grass::GrassCallbacks& wild,
                                core::grass::GrassChunkTufts& tufts) const {
    // A chunk near a park gets a second, park-planted layer.
    const double chunk_reach = ground.radius * std::atan(std::sqrt(2.0) / static_cast<double>(chunks_per_edge));
    for (const core::sim::PlanetPark& park : *ground.parks) {
        const core::sim::ParkFrame& f = park.frame;
        if (!(glm::dot(centre, f.up) > std::cos(std::fmin((1.5 * chunk_reach + PARK_REACH) / f.radius,
                                                          std::numbers::pi)))) {
            continue;
        }
        core::grass::GrassCallbacks cb = wild;
        cb.blocked = [&](const glm::dvec3& d) { return grass_park_blocked(*this, ground, clearings, d); };
        cb.accept = [&](const glm::dvec3& d) { return ground.park_planting_weight(d); };
        core::grass::GrassChunkTufts planted =
            core::grass::grass_generate_chunk(id, chunks_per_edge, PARK_GRASS_SEED, params, cb);
        tufts.carpet.insert(tufts.carpet.end(), planted.carpet.begin(), planted.carpet.end());
        tufts.detail.insert(tufts.detail.end(), planted.detail.begin(), planted.detail.end());
        break;
    }
    // Every tuft in a park grows lusher: taller and a deeper green.
    for (auto* list : {&tufts.carpet, &tufts.detail}) {
        for (core::grass::GrassInstance& g : *list) {
            const double w = ground.park_planting_weight(glm::normalize(g.dir));
            if (!(w > 0.0)) continue;
            const double k = 0.35 * w;
            g.scale *= 1.0 + k;
            g.colour.x += k * (0.16 - g.colour.x);
            g.colour.y += k * (0.42 - g.colour.y);
            g.colour.z += k * (0.24 - g.colour.z);
        }
    }
}

core::grass::GrassChunkTufts GrassScene::chunk_tufts(const core::PlanetGround& ground, std::uint64_t id) const {
    const glm::dvec3 c = core::grass::grass_chunk_centre(id, chunks_per_edge);
    const double radius = ground.radius;
    const double reach = radius * (std::atan(std::sqrt(2.0) / static_cast<double>(chunks_per_edge)) + 2.0 / radius);
    std::vector<core::Clearing> near;
    if (ground.clearings) {
        for (const core::Clearing& cl : *ground.clearings) {
            if (surface_distance(cl.centre, c, radius) < reach + cl.radius + CLEARING_MARGIN) near.push_back(cl);
        }
    }
    core::grass::GrassCallbacks cb;
    cb.surface = [&](const glm::dvec3& d) { return ground.surface_height_at(d); };
    cb.biome = [&](const glm::dvec3& d) {
        if (!ground.planet) return std::array<double, 3>{1.0, 0.0, 0.0};
        const std::array<float, 4> b = ground.planet->biome_at(d);
        return std::array<double, 3>{b[0], b[1], b[2]};
    };
    cb.blocked = [&](const glm::dvec3& d) { return grass_blocked(*this, ground, near, d); };
    cb.accept = [](const glm::dvec3&) { return 1.0; };
    cb.wear = [](const glm::dvec3&) { return 0.0; };
    cb.cover = [&](const glm::dvec3& d) { return ground.ground_cover_at(d); };
    core::grass::GrassChunkTufts tufts = core::grass::grass_generate_chunk(id, chunks_per_edge, 0, params, cb);
    if (ground.parks && !ground.parks->empty()) add_park_grass(ground, near, id, c, cb, tufts);
    if (instance_hook) {
        for (auto* list : {&tufts.carpet, &tufts.detail}) {
            std::vector<core::grass::GrassInstance> kept;
            kept.reserve(list->size());
            for (const core::grass::GrassInstance& g : *list) {
                if (auto r = instance_hook(g)) kept.push_back(*r);
            }
            *list = std::move(kept);
        }
    }
    return tufts;
}

void GrassScene::build_chunk(const core::PlanetGround& ground, std::uint64_t id, double t0, GrassSlots& slots) {
    core::grass::GrassChunkTufts tufts = chunk_tufts(ground, id);
    grass_instances_to_gpu(tufts.carpet, scratch);
    total_instances += scratch.size();
    const std::uint64_t slot = fill_slot(free_carpet_slots, slots, carpet_mesh, scratch, 0.0f, "gras", t0);
    GrassChunk c;
    c.detail_tufts = std::move(tufts.detail);
    c.carpet_slot = slot;
    c.carpet_count = scratch.size();
    c.carpet_grow_in = t0;
    c.detail_grow_in = t0;
    chunks[id] = std::move(c);
}

// [SECTION] Chunk contents

bool grass_blocked(const GrassScene& scene, const core::PlanetGround& ground,
                   std::span<const core::Clearing> clearings, const glm::dvec3& p) {
    const double radius = ground.radius;
    for (const GrassCap& cap : scene.exclusion_caps) {
        if (glm::dot(cap.dir, p) > std::cos(cap.radius / radius)) return true;
    }
    if (scene.trails && scene.trails->contains(p)) return true;
    if (ground.on_road_or_park_path(p, 0.0)) return true;
    if (ground.grading && !ground.grading->sites.empty() && core::sim::contains(*ground.grading, p, 0.4)) return true;
    if (ground.on_crash_scar(p)) return true;
    if (ground.reserved && ground.reserved->shapes && ground.reserved->shapes->distance(p, 0.0) <= 0.0) return true;
    for (const core::Clearing& cl : clearings) {
        if (surface_distance(cl.centre, p, radius) < cl.radius + CLEARING_EDGE) return true;
    }
    if (!ground.planet) return false;
    const double h = ground.terrain_height_at(p);
    if (const std::optional<double> sea = ground.planet->sea_level()) {
        if (h < *sea + SHORE_LIFT) return true;
        if (core::shore_weight_at(p, h - *sea).beach > 0.5) return true;
    }
    for (const core::PlanetFeature& f : ground.planet->features) {
        if (glm::dot(f.dir, p) > std::cos(1.08 * f.angular_radius) && h < f.water_level + SHORE_LIFT) return true;
    }
    return false;
}

void grass_instances_to_gpu(std::span<const core::grass::GrassInstance> tufts, std::vector<core::InstanceData>& out) {
    out.clear();
    out.reserve(tufts.size());
    for (const core::grass::GrassInstance& t : tufts) {
        const double len = glm::length(t.dir);
        const glm::dvec3 up = t.dir / (len > 0.0 ? len : 1.0);
        const glm::dvec3 ref = std::abs(up.y) < 0.99 ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
        const glm::dvec3 x = glm::normalize(glm::cross(ref, up));
        const glm::dvec3 y = up;
        const glm::dvec3 z = glm::cross(x, y);
        // Ry(yaw + pi/2): x -> (cos a, 0, -sin a), z -> (sin a, 0, cos a).
        const double a = t.yaw + std::numbers::pi / 2.0;
        const glm::dvec3 rx = x * std::cos(a) - z * std::sin(a);
        const glm::dvec3 rz = x * std::sin(a) + z * std::cos(a);
        glm::dvec3 cy = y, cz = rz;
        if (std::abs(t.tilt) > 1e-6) {
            // Rx(tilt): y -> (0, cos, sin), z -> (0, -sin, cos).
            cy = y * std::cos(t.tilt) + rz * std::sin(t.tilt);
            cz = -y * std::sin(t.tilt) + rz * std::cos(t.tilt);
        }
        const glm::dvec3 pos = up * (t.level - 0.02);
        core::InstanceData d;
        auto col = [&](const glm::dvec3& v) {
            return std::array<float, 4>{static_cast<float>(v.x * t.scale), static_cast<float>(v.y * t.scale),
                                        static_cast<float>(v.z * t.scale), 0.0f};
        };
        d.m0 = col(rx);
        d.m1 = col(cy);
        d.m2 = col(cz);
        d.m3 = {static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.z), 1.0f};
        d.tint = {static_cast<float>(t.colour.x), static_cast<float>(t.colour.y), static_cast<float>(t.colour.z), 0.0f};
        d.extra = 0.0f;
        out.push_back(d);
    }
}

core::MeshData grass_tuft_cluster_mesh(std::uint32_t tufts, float disc_radius, std::uint32_t seed,
                                       std::uint32_t base_packed, std::uint32_t tip_packed, std::uint32_t blades,
                                       std::uint32_t segments, float root_radius) {
    core::MeshData mesh;
    std::uint64_t x = seed;
    auto next = [&] {
        x = (1103515245ull * x + 12345ull) % 2147483648ull;
        return static_cast<float>(static_cast<double>(x) / 2147483647.0);
    };
    const core::MeshData tuft =
        core::procmesh::grass_tuft_mesh(base_packed, tip_packed, core::procmesh::TuftParams{blades, segments, root_radius});
    for (std::uint32_t i = 0; i < tufts; ++i) {
        const float u1 = next(), u2 = next(), u3 = next(), u4 = next(), u5 = next();
        const float theta = 2.0f * std::numbers::pi_v<float> * u1;
        const float d = disc_radius * std::sqrt(u2);
        const float phi = 2.0f * std::numbers::pi_v<float> * u3;
        const float s = 0.8f + 0.5f * u4;
        const float hs = 0.9f + 0.4f * u5;
        // Column-major: scale (s, hs, s), then turn phi about y, then move.
        core::Mat4 m;
        m.m = {std::cos(phi) * s, 0.0f, -std::sin(phi) * s, 0.0f,
               0.0f, hs, 0.0f, 0.0f,
               std::sin(phi) * s, 0.0f, std::cos(phi) * s, 0.0f,
               d * std::cos(theta), 0.0f, d * std::sin(theta), 1.0f};
        core::Mesh::append_transformed(mesh, tuft, m);
    }
    return mesh;
}

}  // namespace mirt::app::nature
