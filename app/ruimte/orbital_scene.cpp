// The orbital scene's registration, placement and clean-up.
#include "app/ruimte/orbital_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "app/renderer/mesh_slots.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_state.h"
#include "core/base/vec.h"
#include "core/mesh_data.h"
#include "core/station/module_mesh.h"
#include "core/station/station.h"

namespace mirt::app::ruimte {

namespace {

using core::station::ModuleKind;

constexpr std::string_view HULL = "orbital-romp";
constexpr std::string_view STRIP = "orbital-strip";
constexpr std::string_view BLINKER = "orbital-knipper";
constexpr std::string_view GHOST = "orbital-ghost";
constexpr std::string_view RING = "orbital-poortring";
constexpr float BLINKER_SIZE = 0.6f;    // m, half-extent
constexpr float BLINKER_RISE = 2.0f;    // m above the core's top
constexpr float BLINK_PERIOD = 1.2f;    // s
constexpr float BLINK_ON = 0.25f;       // s lit of each period
constexpr float DOCK_RING_TURN = 40.0f; // s per turn

bool alive(const renderer::RendererState& r, std::uint64_t slot, std::string_view label) {
    return slot < r.slots.meshes.size() && r.slots.meshes[slot].label == label;
}

renderer::MeshSlot* slot_at(renderer::RendererState& r, std::uint64_t slot) {
    return slot < r.slots.meshes.size() ? &r.slots.meshes[slot] : nullptr;
}

void remove(renderer::Renderer& renderer, const OptionalSlot& s) {
    if (s.present) renderer.remove_mesh(s.slot);
}

void remove_record(renderer::Renderer& renderer, const ModuleMeshes& m) {
    for (const OptionalSlot* s : {&m.strip, &m.print_ring, &m.print_beam, &m.beacons, &m.strut, &m.glass, &m.tex_print}) {
        remove(renderer, *s);
    }
    for (const std::uint64_t s : m.tex_slots) renderer.remove_mesh(s);
    for (const std::uint64_t s : m.head_tex_slots) renderer.remove_mesh(s);
    renderer.remove_mesh(m.hull);
    for (const auto* pair : {&m.head, &m.far}) {
        if (*pair) {
            renderer.remove_mesh((*pair)->first);
            remove(renderer, (*pair)->second);
        }
    }
}

void remove_entry(renderer::Renderer& renderer, const StationEntry& e) {
    for (const ModuleMeshes& m : e.module_records) remove_record(renderer, m);
    renderer.remove_mesh(e.blinker_slot);
}

// The station frame S: x = up × forward, y = up, z = forward, at its position.
glm::mat4 station_frame(const core::station::Station& st) {
    const glm::vec3 up = glm::normalize(glm::vec3(st.up));
    const glm::vec3 fwd = glm::normalize(glm::vec3(st.fwd));
    const glm::vec3 x = glm::normalize(glm::cross(up, fwd));
    return glm::mat4(glm::vec4(x, 0.0f), glm::vec4(up, 0.0f), glm::vec4(fwd, 0.0f), glm::vec4(glm::vec3(st.pos), 1.0f));
}

glm::mat4 yaw_matrix(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return glm::mat4(glm::vec4(c, 0.0f, -s, 0.0f), glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), glm::vec4(s, 0.0f, c, 0.0f),
                     glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

glm::mat4 translation(const glm::vec3& t) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

// S · T(slot position) · R_y(slot yaw) · T(offset).
glm::mat4 module_matrix(const core::station::Station& st, ModuleKind kind, std::uint8_t slot,
                        const std::array<float, 3>& offset) {
    const glm::vec3 at(core::station::station_slot_offset(kind, slot));
    const float yaw = static_cast<float>(core::station::station_slot_yaw(kind, slot));
    return station_frame(st) * translation(at) * yaw_matrix(yaw) * translation({offset[0], offset[1], offset[2]});
}

void write(renderer::MeshSlot& slot, const glm::mat4& m) { std::memcpy(slot.transform.data(), &m[0][0], sizeof(float) * 16); }

ModuleMeshes register_module(renderer::Renderer& renderer, ModuleKind kind, std::uint8_t slot) {
    renderer::RendererState& r = renderer::state_of(renderer);
    const core::station::ModuleShape shape = core::station::build_module_mesh(kind);
    ModuleMeshes m;
    m.kind = kind;
    m.slot = slot;
    m.module_height = shape.height;
    m.hull = renderer.add_mesh(shape.hull, HULL);
    renderer.set_mesh_bounds(m.hull, shape.hull.vertices, {});
    // Drawn from nothing: the print clip at height 0.
    r.slots.meshes[m.hull].fx = {0.0f, 0.0f, 1.0f, 0.0f};
    if (!shape.strips.indices.empty()) {
        m.strip = {true, renderer.add_mesh(shape.strips, STRIP)};
        renderer::MeshSlot& s = r.slots.meshes[m.strip.slot];
        s.emissive = true;
        s.no_shadow = true;
        s.visible = false;
    }
    return m;
}

std::uint64_t register_blinker(renderer::Renderer& renderer) {
    const core::MeshData box = core::box_mesh(BLINKER_SIZE, BLINKER_SIZE, BLINKER_SIZE, {1.0f, 0.25f, 0.2f});
    const std::uint64_t slot = renderer.add_mesh(box, BLINKER);
    renderer::MeshSlot& s = renderer::state_of(renderer).slots.meshes[slot];
    s.emissive = true;
    s.no_shadow = true;
    s.visible = false;
    return slot;
}

const core::station::Module* find_module(const core::station::Station& st, ModuleKind kind, std::uint8_t slot) {
    for (const core::station::Module& m : st.modules) {
        if (m.kind == kind && m.slot == slot) return &m;
    }
    return nullptr;
}

// Placement, print clip and glow of one module.
void place_module(renderer::RendererState& r, ModuleMeshes& rec, const core::station::Station& st,
                  const core::station::Module& module, float spin) {
    glm::mat4 m = module_matrix(st, rec.kind, rec.slot, rec.local_offset);
    if (rec.kind == ModuleKind::DockRing) m = m * yaw_matrix(spin);
    const bool printing = !module.finished();
    const double total = core::station::module_def(rec.kind).printTime;
    const float progress = printing && total > 0.0 ? static_cast<float>(std::clamp(1.0 - module.printRest / total, 0.0, 1.0)) : 1.0f;
    if (printing) rec.finished_latch = false;
    else rec.finished_latch = true;
    if (renderer::MeshSlot* hull = slot_at(r, rec.hull)) {
        write(*hull, m);
        hull->fx = printing ? renderer::GpuVec4{0.0f, rec.module_height * progress, 1.0f, 0.0f} : renderer::GpuVec4{};
        hull->visible = true;
    }
    if (rec.strip.present) {
        if (renderer::MeshSlot* strip = slot_at(r, rec.strip.slot)) {
            write(*strip, m);
            strip->visible = !printing;
        }
    }
}

}  // namespace

void OrbitalScene::update(std::span<const core::station::Station> stations, std::optional<glm::dvec3> beam_source,
                          double dt, renderer::Renderer& renderer) {
    (void)beam_source;  // the print beams start from it once they are drawn
    clock += static_cast<float>(dt);
    const float t = clock;
    if (!slots_alive(renderer)) {
        entries.clear();
        preview_ghost_slots.clear();
        preview_ring_slots.clear();
    }
    std::vector<std::uint32_t> ids;
    ids.reserve(stations.size());
    for (const core::station::Station& st : stations) ids.push_back(st.id);
    for (std::size_t i = 0; i < entries.size();) {
        if (std::find(ids.begin(), ids.end(), entries[i].station_id) == ids.end()) {
            const StationEntry gone = std::move(entries[i]);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            remove_entry(renderer, gone);
        } else {
            ++i;
        }
    }
    const float spin = (t / DOCK_RING_TURN - std::trunc(t / DOCK_RING_TURN)) * 2.0f * std::numbers::pi_v<float>;
    renderer::RendererState& r = renderer::state_of(renderer);
    for (const core::station::Station& st : stations) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const StationEntry& e) { return e.station_id == st.id; });
        if (it == entries.end()) {
            entries.push_back({{}, register_blinker(renderer), st.id});
            it = entries.end() - 1;
        }
        StationEntry& entry = *it;
        for (const core::station::Module& m : st.modules) {
            const bool known = std::any_of(entry.module_records.begin(), entry.module_records.end(),
                                           [&](const ModuleMeshes& rec) { return rec.kind == m.kind && rec.slot == m.slot; });
            if (!known) entry.module_records.push_back(register_module(renderer, m.kind, m.slot));
        }
        float core_top = 0.0f;
        for (ModuleMeshes& rec : entry.module_records) {
            const core::station::Module* m = find_module(st, rec.kind, rec.slot);
            if (m == nullptr) continue;
            place_module(r, rec, st, *m, spin);
            if (rec.kind == ModuleKind::Core) core_top = rec.module_height;
        }
        if (renderer::MeshSlot* b = slot_at(r, entry.blinker_slot)) {
            const bool core_done = st.has_finished(ModuleKind::Core);
            const float phase = t / BLINK_PERIOD - std::trunc(t / BLINK_PERIOD);
            write(*b, station_frame(st) * translation({0.0f, core_top + BLINKER_RISE, 0.0f}));
            b->visible = core_done && phase * BLINK_PERIOD < BLINK_ON;
        }
    }
}

void OrbitalScene::clear(renderer::Renderer& renderer) {
    for (const StationEntry& e : entries) remove_entry(renderer, e);
    entries.clear();
    for (const GhostSlot& g : preview_ghost_slots) renderer.remove_mesh(g.slot);
    for (const std::uint64_t s : preview_ring_slots) renderer.remove_mesh(s);
    preview_ghost_slots.clear();
    preview_ring_slots.clear();
}

bool OrbitalScene::slots_alive(const renderer::Renderer& renderer) const {
    const renderer::RendererState& r = renderer::state_of(renderer);
    for (const StationEntry& e : entries) {
        for (const ModuleMeshes& m : e.module_records) {
            if (!alive(r, m.hull, HULL)) return false;
        }
    }
    for (const GhostSlot& g : preview_ghost_slots) {
        if (!alive(r, g.slot, GHOST)) return false;
    }
    for (const std::uint64_t s : preview_ring_slots) {
        if (!alive(r, s, RING)) return false;
    }
    return true;
}

}  // namespace mirt::app::ruimte
