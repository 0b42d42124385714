#pragma once
// Crowd kinds as the street life registers them: each kind one species'
// body, palette colours, face and bone atlas (its clips baked into rows of
// joint matrices), kept in a registry that serves the species table's steps
// (CrowdSpeciesHost) until the GPU crowd takes them over.
//
// [SECTION] Bone atlas
// [SECTION] Kinds and their registry

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Clips with an id of 20 or more are left out; ids without a clip fall back
// to clip 0's row (else the lowest baked id's) with their present flag 0.
BoneAtlas bake_bone_atlas(const Skeleton& skeleton, std::span<const soorten::SpeciesClip> clips);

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

class CrowdKindRegistry final : public CrowdSpeciesHost {
public:
    // What the application hands over: whether a crowd can be drawn at all,
    // the player's figure for the clone kind, the loaded Veyl form models,
    // the face specs by kind name, and whether species may be built.
    bool renderer = true;
    std::optional<soorten::SpeciesFigure> clone_figure;
    std::vector<VeylFormModel> loaded_veyl;
    std::map<std::string, face::FaceSpec, std::less<>> face_specs;
    bool species_definitions = true;

    const std::vector<CrowdKind>& kinds() const { return kinds_; }

    bool has_renderer() const override { return renderer; }
    std::optional<std::uint16_t> ensure_clone_kind() override;
    std::optional<std::uint16_t> find_kind(std::string_view name) const override;
    void take_veyl_models() override;
    const face::FaceSpec* face_spec(std::string_view kind_name) const override;
    std::optional<std::uint16_t> add_veyl_form(std::string_view form, std::string_view kind_name,
                                               const face::Face* face) override;
    bool has_species_definitions() const override { return species_definitions; }
    std::uint16_t add_species(const soorten::SpeciesFigure& figure, const std::array<Rgb, 4>& colours,
                              std::string_view name) override;

private:
    std::uint16_t add_kind(CrowdKind kind);

    std::vector<CrowdKind> kinds_;
    std::vector<VeylFormModel> taken_veyl_;
};

}  // namespace mirt::core::stadsleven
