#pragma once
// Crowd kinds as the street life registers them: each kind one species'
// body, palette colours, face and bone atlas (its clips baked into rows of
// joint matrices), kept in a registry that serves the species table's steps
// (CrowdSpeciesHost) until the GPU crowd takes them over.
//
// [SECTION] Bone atlas
// [SECTION] GPU records
// [SECTION] Level of detail
// [SECTION] Kinds and their registry

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/face/face.h"
#include "core/soorten/skelet.h"
#include "core/stadsleven/soorten_tabel.h"

namespace mirt::core::stadsleven {

// ---------------------------------------------------------------------------
// [SECTION] Bone atlas
// ---------------------------------------------------------------------------

inline constexpr std::size_t ATLAS_CLIP_SLOTS = 20;
inline constexpr std::uint32_t ATLAS_MAX_FRAMES = 120;

struct AtlasClipRow {
    std::uint8_t present = 0;
    std::uint32_t first_row = 0;
    std::uint32_t frames = 1;
    float cycle = 1.0f;  // seconds, at least 0.001
    std::uint8_t loops = 1;

    bool operator==(const AtlasClipRow&) const = default;
};

// Every clip sampled at 30 frames a second (2 to 120 frames); each frame row
// holds three texels (the top three rows of root * skin matrix) per joint.
struct BoneAtlas {
    std::array<AtlasClipRow, ATLAS_CLIP_SLOTS> clips{};
    std::vector<std::array<float, 4>> texels;
    std::uint32_t joints = 0;
    std::uint32_t rows = 0;
    // Over all frames, joint origins in root-transformed model space.
    float radius = 0.0f;
    float bottom = 0.0f;
    float top = 1.0f;
};

// The top three rows of each matrix, one texel per row: the atlas layout.
std::vector<std::array<float, 4>> pack_bone_rows(std::span<const Mat4> matrices);

// Clips with an id of 20 or more are left out; ids without a clip fall back
// to clip 0's row (else the lowest baked id's) with their present flag 0.
BoneAtlas bake_bone_atlas(const Skeleton& skeleton, std::span<const soorten::SpeciesClip> clips);

// ---------------------------------------------------------------------------
// [SECTION] GPU records
// ---------------------------------------------------------------------------

// One vertex of a crowd mesh as the GPU reads it (36 bytes).
struct CrowdVertex {
    std::array<float, 3> pos{};
    std::array<float, 3> normal{};
    std::array<std::uint8_t, 4> kleur{};      // sRGB colour bytes; a: palette slot 0..4
    std::array<std::uint8_t, 4> botten{};     // joint numbers
    std::array<std::uint8_t, 4> gewichten{};  // weights summing to 255

    bool operator==(const CrowdVertex&) const = default;
};
static_assert(sizeof(CrowdVertex) == 36);

struct CrowdMesh {
    std::vector<CrowdVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// A palette slot's key colour (linear) and the distance a vertex colour
// must stay under to take the slot.
struct PaletteKey {
    Rgb colour{};
    float tolerance = 0.0f;
};
// Slots 1 to 4: skin, hair, clothing, accent.
using CrowdPaletteKeys = std::array<std::optional<PaletteKey>, 4>;

// The first key within its tolerance, 1..4; 0 when none.
std::uint8_t palette_slot_of(const CrowdPaletteKeys& keys, const Rgb& colour);

// Slots from `slots` when given (above 4 read as 4, missing entries 0), else
// from the keys; colours sRGB-encoded; weights as bytes summing to 255.
CrowdMesh to_crowd_vertices(std::span<const SkinnedVertex> vertices, std::span<const std::uint32_t> indices,
                            const CrowdPaletteKeys& keys, std::optional<std::span<const std::uint8_t>> slots);

// Vertices merged per grid cell, palette slot, coarse colour and dominant
// joint; collapsed and repeated triangles dropped.
CrowdMesh cluster_vertices(const CrowdMesh& mesh, float cell);
// The finest grid whose result keeps within the triangle budget (the mesh
// itself when it already does; the coarsest grid when nothing fits).
CrowdMesh simplify_to_budget(const CrowdMesh& mesh, std::uint64_t budget);

struct ImpostorFrame {
    float half_width = 0.0f;
    float bottom = 0.0f;
    float top = 1.0f;
};
// Every vertex skinned in every atlas row, with the atlas's joint bounds.
ImpostorFrame measure_impostor_frame(const BoneAtlas& atlas, std::span<const CrowdVertex> vertices);

inline constexpr float IMPOSTOR_FRAMES = 8.0f;
inline constexpr float IMPOSTOR_DIRECTIONS = 8.0f;
inline constexpr float IMPOSTOR_TILE = 32.0f;
inline constexpr float IMPOSTOR_ATLAS_WIDTH = 2048.0f;

// The per-species uniform block (592 bytes).
struct Soort {
    std::array<std::array<float, 4>, 20> clips{};
    std::array<std::array<float, 4>, 5> imp_rij{};
    std::array<std::array<float, 4>, 5> imp_bron{};
    std::array<std::array<float, 4>, 4> sleutels{};
    std::array<float, 4> param{};
    std::array<float, 4> kader{};
    std::array<float, 4> atlas{};
};
static_assert(sizeof(Soort) == 592);

struct SoortBlock {
    Soort soort;
    std::vector<std::uint16_t> impostor_rows;  // the clip id of each impostor row
};
SoortBlock build_soort_uniform(const BoneAtlas& atlas, const ImpostorFrame& frame, const CrowdPaletteKeys& keys);

// ---------------------------------------------------------------------------
// [SECTION] Level of detail
// ---------------------------------------------------------------------------

// One person as a scene hands it to the crowd.
struct CrowdFigure {
    std::array<std::uint32_t, 4> palette{};  // 0xAARRGGBB per slot 1..4; AA 0 keeps the mesh colour
    std::uint32_t id = 0;                    // stable across frames
    std::array<float, 3> position{};         // the feet
    std::array<float, 3> forward{0.0f, 0.0f, 1.0f};
    std::array<float, 3> up{0.0f, 1.0f, 0.0f};
    float phase = 0.0f;
    float tempo = 1.0f;
    std::uint16_t clip = 0;
    std::uint16_t species = 0;
    std::uint32_t variant = 0;
};

// The GPU instance (64 bytes).
struct Figuur {
    std::array<float, 4> pos_fase{};
    std::array<float, 4> vooruit_tempo{};
    std::array<float, 3> omhoog{};
    std::uint32_t clip_variant = 0;
    std::array<std::uint32_t, 4> palet{};
};
static_assert(sizeof(Figuur) == 64);

Figuur figuur_of(const CrowdFigure& figure);

// Per kind: the bounding sphere's centre height above the feet and radius.
struct KindBounds {
    float centre_height = 1.0f;
    float radius = 1.0f;
};

struct CrowdLodDistances {
    float near = 25.0f;
    float mid = 80.0f;
    float far = 250.0f;
    float hysteresis = 3.0f;
};

// Groups of a kind: 0 near but out of view (shadows only), 1 near, 2 mid,
// 3 impostor.
inline constexpr std::size_t LOD_GROUPS = 4;

struct CrowdLodCounts {
    std::uint64_t near = 0;
    std::uint64_t mid = 0;
    std::uint64_t impostor = 0;
    std::uint64_t dropped = 0;
};

// Kept between frames: last frame's tiers and the sorted instances.
struct CrowdLodState {
    std::vector<std::uint32_t> group_count;  // kind * 4 + group
    std::vector<std::uint32_t> group_start;
    std::vector<Figuur> figures;
    std::unordered_map<std::uint32_t, std::uint8_t> tier_prev;
    std::unordered_map<std::uint32_t, std::uint8_t> tier_now;
    std::vector<std::uint16_t> group_of;
};

// Tiers with hysteresis, the frustum test (planes normalised, pointing in)
// and the counting sort into groups per kind.
CrowdLodCounts crowd_lod_sort(CrowdLodState& state, std::span<const CrowdFigure> figures,
                              std::span<const KindBounds> kinds, const std::array<float, 3>& camera,
                              const std::array<std::array<float, 4>, 6>& planes, const CrowdLodDistances& lod);

// ---------------------------------------------------------------------------
// [SECTION] Kinds and their registry
// ---------------------------------------------------------------------------

struct CrowdKind {
    std::string name;
    Skeleton skeleton;
    BoneAtlas atlas;
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> channels;  // palette channel per vertex (built species)
    std::array<std::optional<Rgb>, 4> colours{};
    std::optional<face::Face> face;  // written once, shared by every figure of the kind
    float detail_budget = 0.0f;
};

// A loaded Veyl form model: its name and the parts a rig is made from.
struct VeylFormModel {
    std::string form;
    std::optional<Skeleton> skin;
    std::optional<std::vector<SkinnedVertex>> mesh;
    std::vector<std::uint32_t> indices;
    std::vector<AnimClip> clips;
};

// The crowd clips of a Veyl form model: its "idle", "walk" and "jog" clips;
// none when it has none of them.
std::optional<std::vector<soorten::SpeciesClip>> veyl_form_rig(std::span<const AnimClip> clips);

// The clone kind's palette keys (linear colour, tolerance): skin, hair,
// clothing and accent of the player's figure.
inline const CrowdPaletteKeys CLONE_PALETTE_KEYS{{
    PaletteKey{{0.86316f, 0.43966f, 0.2462f}, 0.02f},
    PaletteKey{{0.04185f, 0.0229f, 0.00904f}, 0.012f},
    PaletteKey{{0.054902f, 0.203922f, 0.435294f}, 0.02f},
    PaletteKey{{0.8f, 0.839216f, 0.854902f}, 0.02f},
}};
inline constexpr std::uint64_t CLONE_TRIANGLE_BUDGET = 1500;

// What the application hands over to the species table, whoever keeps the
// kinds: whether a crowd can be drawn at all, the player's figure for the
// clone kind, the loaded Veyl form models, the face specs by kind name, and
// whether species may be built.
class CrowdSpeciesSource : public CrowdSpeciesHost {
public:
    bool renderer = true;
    std::optional<soorten::SpeciesFigure> clone_figure;
    std::vector<VeylFormModel> loaded_veyl;
    std::map<std::string, face::FaceSpec, std::less<>> face_specs;
    bool species_definitions = true;

    bool has_renderer() const override { return renderer; }
    void take_veyl_models() override;
    const face::FaceSpec* face_spec(std::string_view kind_name) const override;
    bool has_species_definitions() const override { return species_definitions; }

protected:
    // A taken model of that form with its skin and skinned mesh.
    const VeylFormModel* taken_form(std::string_view form) const;
    // The face spec "speler", packed without expressions.
    std::optional<face::Face> player_face() const;

private:
    std::vector<VeylFormModel> taken_veyl_;
};

// The kinds kept on the CPU: baked atlases and bodies without a GPU.
class CrowdKindRegistry final : public CrowdSpeciesSource {
public:
    const std::vector<CrowdKind>& kinds() const { return kinds_; }

    std::optional<std::uint16_t> ensure_clone_kind() override;
    std::optional<std::uint16_t> find_kind(std::string_view name) const override;
    std::optional<std::uint16_t> add_veyl_form(std::string_view form, std::string_view kind_name,
                                               const face::Face* face) override;
    std::uint16_t add_species(const soorten::SpeciesFigure& figure, const std::array<Rgb, 4>& colours,
                              std::string_view name) override;

private:
    std::uint16_t add_kind(CrowdKind kind);

    std::vector<CrowdKind> kinds_;
};

}  // namespace mirt::core::stadsleven
