#pragma once
// Species figures (skelet = skeleton): one skinned, palette-channelled body
// with its rig and crowd clips per procedural species of the townspeople,
// built from bone tables by build_species_figure.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/mesh_data.h"
#include "core/skeleton.h"
#include "core/soorten/clips.h"
#include "core/soorten/vorm.h"

namespace mirt::core::soorten {

// Shared with the crowd tables and the street life.
enum class SpeciesKind : std::uint8_t {
    Clone = 0,
    Vorrak = 1,
    Talqin = 2,
    Grax = 3,
    Ysra = 4,
    Veyl = 5,
    Kuvaar = 6,
    Zeek = 7,
};

inline constexpr std::array<std::string_view, 8> SPECIES_DISPLAY_NAMES{"Clone", "Vorrak", "Talqin", "Grax",
                                                                       "Ysra",  "Veyl",   "Kuvaar", "Zeek"};

// The humanoid reference model the street life keeps loaded (borrowed).
struct ReferenceRig {
    const Skeleton* skeleton = nullptr;
    std::span<const AnimClip> clips;
};

struct SpeciesFigure {
    Skeleton skeleton;
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> channels;  // one per vertex
    std::vector<SpeciesClip> clips;
    std::uint64_t triangle_budget = 0;  // for the crowd's simplified tier
    float scale = 1.0f;                 // height ratio to the reference rig
    SpeciesKind kind = SpeciesKind::Clone;
};

// One line of a bone table: rest position in model space, metres.
struct BoneSpec {
    std::string_view name;
    std::optional<std::string_view> parent;
    std::array<float, 3> position{};
};

// Bones in list order, each a joint (joint i is bone i), locals relative to
// the parent's position, inverse bind matrices from the rest pose. A parent
// no earlier line defines stops the program.
Skeleton skeleton_from_specs(std::span<const BoneSpec> specs);

// Lookups that stop the program on built-in data that lacks the bone.
std::uint32_t bone_index(const Skeleton& skeleton, std::string_view name);
std::uint32_t joint_index(const Skeleton& skeleton, std::string_view name);
std::array<float, 3> bone_position(const Skeleton& skeleton, std::string_view name);

// The figure of a species: none for Clone and Veyl, and none for Vorrak,
// Talqin and Grax without a reference rig.
std::optional<SpeciesFigure> build_species_figure(SpeciesKind kind, const ReferenceRig* reference = nullptr);

// The species builders behind it.
SpeciesFigure build_ysra_figure();
SpeciesFigure build_zeek_figure();
SpeciesFigure build_kuvaar_figure();
SpeciesFigure build_talqin_figure(const ReferenceRig& reference);
SpeciesFigure build_grax_figure(const ReferenceRig& reference);
SpeciesFigure build_vorrak_figure(const ReferenceRig& reference);

// The Kuvaar body's skin: "romp" in front of z = -0.55, "staart" behind
// z = -0.9, a smooth ramp between.
SkinFn kuvaar_body_skin(std::uint32_t romp, std::uint32_t staart);

// The Vorrak shell's hexagonal scale measure of a unit direction: near 0 at
// a scale's centre, 1 on its rim.
float vorrak_scale_measure(const V3& direction);
// The Vorrak head's shape with its brow ridge around `brow`.
V3 vorrak_head_shape(const V3& direction, const V3& brow);

// The Ysra bell's shape on a unit-radius ellipsoid at "lijf": metres from it.
V3 ysra_bell_shape(const V3& direction);

// Moves the body into the figure and fills its clips and settings.
void finish_figure(SpeciesFigure& fig, BodyBuilder&& body, std::vector<SpeciesClip> clips, std::uint64_t budget,
                   float scale, SpeciesKind kind);

// A limb part: an ellipsoid whose long axis runs from a to b, `radius` across.
void body_limb(BodyBuilder& body, const V3& a, const V3& b, float radius, ColorFn color, SkinFn skin);

}  // namespace mirt::core::soorten
