#pragma once
// The street life's species table (soorten = species): which crowd kind
// draws each species code and how far its stride reaches, and the steps that
// find or register those kinds (clone, Veyl forms, procedural species).
//
// The crowd renderer, the loaded Veyl models and the face specs belong to the
// application; they reach these steps through CrowdSpeciesHost, which
// CrowdKindRegistry (crowd_kinds.h) implements over baked crowd kinds.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/face/face.h"
#include "core/soorten/skelet.h"

namespace mirt::core::stadsleven {

inline constexpr std::size_t SPECIES_CODES = 8;

struct SpeciesCodeInfo {
    std::string_view name;  // crowd kind name
    float reuse_stride;     // stride scale when an existing kind is reused
};

// Codes: 0 kloon, 1 vorrak, 2 talqin, 3 grax, 4 ysra, 5 veyl, 6 kuvaar, 7 zeek.
inline constexpr std::array<SpeciesCodeInfo, SPECIES_CODES> SPECIES_CODE_INFO{{
    {"kloon", 1.0f},
    {"vorrak", 0.8f},
    {"talqin", 1.97f},
    {"grax", 0.56f},
    {"ysra", 1.0f},
    {"veyl", 1.3f},
    {"kuvaar", 1.0f},
    {"zeek", 1.0f},
}};

// A code above 7 counts as 0 wherever it selects a table entry.
inline constexpr std::size_t species_entry(std::uint8_t code) { return code < SPECIES_CODES ? code : 0; }

// The four crowd-kind description colours of the built species (linear RGB);
// row 0 is unused.
inline constexpr std::array<std::array<Rgb, 4>, SPECIES_CODES> SPECIES_COLOURS{{
    {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}},
    {{{0.19f, 0.2f, 0.15f}, {0.2f, 0.24f, 0.17f}, {0.34f, 0.12f, 0.06f}, {0.5f, 0.36f, 0.12f}}},
    {{{0.62f, 0.66f, 0.72f}, {0.45f, 0.75f, 0.85f}, {0.5f, 0.46f, 0.62f}, {0.75f, 0.62f, 0.2f}}},
    {{{0.24f, 0.22f, 0.2f}, {0.16f, 0.09f, 0.05f}, {0.26f, 0.21f, 0.13f}, {0.95f, 0.5f, 0.1f}}},
    {{{0.42f, 0.3f, 0.6f}, {0.6f, 0.45f, 0.72f}, {0.35f, 0.22f, 0.12f}, {0.2f, 0.9f, 0.85f}}},
    {{{0.3f, 0.55f, 0.32f}, {0.05f, 0.12f, 0.06f}, {0.45f, 0.3f, 0.1f}, {0.8f, 0.8f, 0.8f}}},
    {{{0.23f, 0.19f, 0.22f}, {0.18f, 0.2f, 0.26f}, {0.36f, 0.1f, 0.08f}, {0.4f, 0.3f, 0.16f}}},
    {{{0.35f, 0.36f, 0.38f}, {0.03f, 0.03f, 0.035f}, {0.7f, 0.42f, 0.08f}, {0.2f, 0.85f, 1.0f}}},
}};

inline constexpr std::array<std::string_view, 4> VEYL_FORMS{"vesk", "zyrra", "thrax", "kethri"};
inline constexpr std::array<std::string_view, 4> VEYL_KIND_NAMES{"veyl.vesk", "veyl.zyrra", "veyl.thrax",
                                                                 "veyl.kethri"};
inline constexpr float VEYL_DETAIL_BUDGET = 1500.0f;

struct CrowdKindEntry {
    std::uint16_t present = 0;  // 0 or 1
    std::uint16_t kind = 0;     // crowd-kind index

    bool operator==(const CrowdKindEntry&) const = default;
};

struct CrowdSpeciesTable {
    std::array<CrowdKindEntry, SPECIES_CODES> kinds{};
    std::array<CrowdKindEntry, 4> veyl_forms{};  // in the order of VEYL_FORMS
    std::array<float, SPECIES_CODES> stride{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// What the application offers the table steps.
class CrowdSpeciesHost {
public:
    virtual ~CrowdSpeciesHost() = default;
    virtual bool has_renderer() const = 0;
    // The clone kind "kloon" made from the player's rig.
    virtual std::optional<std::uint16_t> ensure_clone_kind() = 0;
    // The first crowd kind of that name.
    virtual std::optional<std::uint16_t> find_kind(std::string_view name) const = 0;
    // Takes the loaded Veyl form models (the host's list is left empty).
    virtual void take_veyl_models() = 0;
    // The face spec of a kind name, if the face-spec map has one.
    virtual const face::FaceSpec* face_spec(std::string_view kind_name) const = 0;
    // Registers a Veyl form from its taken model (skin, skinned mesh and a
    // rig from its "idle", "walk" and "jog" clips) with the face, if any; none
    // when the model or any of those is missing.
    virtual std::optional<std::uint16_t> add_veyl_form(std::string_view form, std::string_view kind_name,
                                                       const face::Face* face) = 0;
    virtual bool has_species_definitions() const = 0;
    // Registers a built species with its four colours, name and no face.
    virtual std::uint16_t add_species(const soorten::SpeciesFigure& figure, const std::array<Rgb, 4>& colours,
                                      std::string_view name) = 0;
};

// Finds or registers a crowd kind for every species code; kinds that exist
// are reused by name, so a second call registers nothing new.
CrowdSpeciesTable build_species_figures(CrowdSpeciesHost& host, const soorten::ReferenceRig* reference);

}  // namespace mirt::core::stadsleven
