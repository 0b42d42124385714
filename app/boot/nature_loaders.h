#pragma once
// The loaders of the boot's first stage that publish into process-wide slots
// instead of the booted world: the station interior (a run-once cell), the
// sandstone formations and texture, the willow, the flora prototypes and the
// NPC figures (one mutex-guarded slot each).
//
// [SECTION] Station interior
// [SECTION] Sandstone and willow
// [SECTION] Flora
// [SECTION] NPC figures

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/asset.h"
#include "app/gltf_load.h"
#include "core/base/sync.h"
#include "core/mesh_data.h"
#include "save/json.h"

namespace mirt::app::boot {

// ============================================================================
// [SECTION] Station interior
// ============================================================================

struct StationLight {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float radius = 7.0f;
    float strength = 2.0f;
};

// A part's own mesh and its glow mesh (empty when it has none).
using MeshPair = std::pair<core::MeshData, core::MeshData>;

struct HavenInterior {
    std::vector<StationLight> lights;
    std::optional<MeshPair> door0, door1, lift;
};

// The lights of "protos/proto.station-haven.json": the usable elements of
// "lichten", in order.
std::vector<StationLight> read_station_lights(const save::json::Value& doc);

// The static meshes of the node `name` and of `name` + "_glow"; none when the
// first does not load or has no indices.
std::optional<MeshPair> extract_named_part(std::span<const std::uint8_t> bytes, std::string_view name);

// Reads the station interior's parts and lights and publishes them; the
// first boot of a run fills the cell, later ones keep it.
void load_station_interior();
// The published interior; null before the first boot.
const HavenInterior* station_interior();

// ============================================================================
// [SECTION] Sandstone and willow
// ============================================================================

enum class SandstoneKind : std::uint8_t { Toren, Rug, Vin, Plaat, Puin };

struct SandstoneShape {
    SandstoneKind kind = SandstoneKind::Toren;
    std::array<double, 3> bounds_min{};
    std::array<double, 3> bounds_max{};
    double core_radius = 0.0;  // metres

    static std::optional<SandstoneShape> from_json(const save::json::Value& entry);
};

struct SandstoneFormation {
    std::string name;
    std::array<std::optional<core::MeshData>, 3> levels;  // level 0 always present
    SandstoneShape shape;
    // The collision shape waits for the building-obstacle builder; absent.
    std::shared_ptr<const void> collision;
};

struct SandstoneTexture {
    std::optional<RgbaImage> image;
};

sync::PoisonableMutex<std::vector<SandstoneFormation>>& sandstone_formation_slot();
sync::PoisonableMutex<SandstoneTexture>& sandstone_texture_slot();

// Reads "protos/zandsteen.json", the formations' models and the texture.
void load_sandstone();

// Reads "willow/willow.bin". The willow model reader and the bark picture
// are not part of the program yet, so the slot stays as it is.
void load_willow();

// ============================================================================
// [SECTION] Flora
// ============================================================================

using LinearRgb = std::array<float, 3>;

struct FloraLook {
    std::optional<std::pair<LinearRgb, LinearRgb>> crown;  // "kroon_srgb"
    std::vector<std::array<float, 4>> tints;                // "tint_per_A": A, r, g, b
};

struct FloraProto {
    std::string name;
    std::array<std::optional<GltfModel>, 3> levels;  // at least one present
    FloraLook look;
};

// "#rrggbb"-style text to a linear colour (IEC 61966-2-1 transfer).
std::optional<LinearRgb> parse_srgb_hex(std::string_view text);
FloraLook read_flora_look(const save::json::Value& entry);
// Greys the vertex colours of alpha-tested parts by their luminance.
void shade_alpha_tested_colours(GltfModel& model);

sync::PoisonableMutex<std::vector<FloraProto>>& flora_slot();
void load_flora();

// ============================================================================
// [SECTION] NPC figures
// ============================================================================

inline constexpr std::array<std::string_view, 5> NPC_NAMES = {"zavud", "blomp", "bonk", "wixel", "waxel"};

struct NpcFigure {
    std::string name;
    GltfModel model;  // with a skin and skinned geometry
    std::optional<save::json::Value> face;

    // Errors: the loader's text, or "{name}: geen skin/rig".
    static core::Result<NpcFigure> from_glb(std::string_view name, std::span<const std::uint8_t> bytes,
                                            const std::optional<std::string>& face_text);
};

sync::PoisonableMutex<std::vector<NpcFigure>>& npc_slot();
void load_npc_figures();

}  // namespace mirt::app::boot
