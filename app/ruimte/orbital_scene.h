#pragma once
// The orbital scene: every station drawn from meshes registered in the
// renderer, one blinker per station and per module its hull and light
// strip, remembered by station and by (module kind, slot). Meshes are built
// once; every update only writes transforms, tints, print clips and flags.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "core/station/modules.h"

namespace mirt::core::station {
struct Station;
}
namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::ruimte {

struct OptionalSlot {
    bool present = false;
    std::uint64_t slot = 0;
};

struct ModuleMeshes {
    OptionalSlot strip;       // "orbital-strip"
    OptionalSlot print_ring;  // "orbital-printring"
    OptionalSlot print_beam;  // "orbital-printbundel"
    OptionalSlot beacons;     // "orbital-bakens"
    OptionalSlot strut;       // "orbital-steun"
    OptionalSlot glass;       // "winkelglas"
    OptionalSlot tex_print;   // "orbital-tex-print"
    std::vector<std::uint64_t> tex_slots;       // "orbital-tex"
    std::vector<std::uint64_t> head_tex_slots;  // "orbital-kop-tex"
    std::optional<std::pair<std::uint64_t, OptionalSlot>> head;  // "orbital-kop"
    std::optional<std::pair<std::uint64_t, OptionalSlot>> far;   // "orbital-lod"
    std::uint32_t flash_active = 0;
    float flash_time = 0.0f;
    std::uint64_t hull = 0;  // "orbital-romp"
    float module_height = 0.0f;
    std::array<float, 3> local_offset{};
    bool finished_latch = false;
    core::station::ModuleKind kind = core::station::ModuleKind::Core;
    std::uint8_t slot = 0;
};

struct StationEntry {
    std::vector<ModuleMeshes> module_records;
    std::uint64_t blinker_slot = 0;  // "orbital-knipper"
    std::uint32_t station_id = 0;
};

struct TurretAim {
    std::uint32_t station_id = 0;
    std::uint8_t slot = 0;
    glm::dvec3 aim{0.0};
};
struct TurretRecoil {
    std::uint32_t station_id = 0;
    std::uint8_t slot = 0;
    float recoil = 0.0f;
};
struct GhostSlot {
    std::uint64_t slot = 0;
};

struct OrbitalScene {
    std::optional<glm::dvec3> view_pos;
    std::vector<StationEntry> entries;
    std::vector<TurretAim> turret_aims;
    std::vector<TurretRecoil> turret_recoils;
    std::vector<GhostSlot> preview_ghost_slots;
    std::vector<std::uint64_t> preview_ring_slots;
    float clock = 0.0f;

    // Registers what is new, places and animates everything and removes the
    // meshes of stations no longer listed.
    void update(std::span<const core::station::Station> stations, std::optional<glm::dvec3> beam_source, double dt,
                renderer::Renderer& renderer);
    // Removes every slot held and empties the lists.
    void clear(renderer::Renderer& renderer);
    // Every hull and preview slot still exists under its label.
    bool slots_alive(const renderer::Renderer& renderer) const;
};

}  // namespace mirt::app::ruimte
