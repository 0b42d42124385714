#pragma once
// Saved records of the colony's alchemy: herb kinds, remedies, research
// studies, wild herb sites, herb borders, the brewing queue, handed-out
// treatments and the alchemy state that holds them.
//
// Sections:
//   [SECTION] Herb, Remedy and Study
//   [SECTION] Records
//   [SECTION] Alchemy state
//   [SECTION] Tables, readers and writers

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/record_types.h"

namespace mirt::save::herbs {

//-----------------------------------------------------------------------------
// [SECTION] Herb, Remedy and Study
//-----------------------------------------------------------------------------

struct HerbInfo {
    std::string_view saved_name;
    std::string_view shown_as;
    double regrowth_s;  // after a pick
    bool plantable;     // may be grown in a herb border
};

inline constexpr std::size_t HERB_COUNT = 8;

inline constexpr std::array<HerbInfo, HERB_COUNT> HERBS{{
    {"zonkelk", "Suncup", 360.0, true},
    {"dauwblad", "Dewleaf", 360.0, true},
    {"fluistervaren", "Whisperfern", 480.0, true},
    {"koperbes", "Copperberry", 600.0, true},
    {"zilvermos", "Silvermoss", 600.0, false},
    {"moerasbel", "Marshbell", 720.0, false},
    {"nachtlantaarn", "Night Lantern", 900.0, false},
    {"amberhars", "Amber Resin Bush", 900.0, false},
}};

// A herb kind, held as its place in HERBS and saved by its name.
struct Herb {
    enum Kind : std::uint8_t {
        Zonkelk,
        Dauwblad,
        Fluistervaren,
        Koperbes,
        Zilvermos,
        Moerasbel,
        Nachtlantaarn,
        Amberhars,
    };
    Kind kind = Zonkelk;

    constexpr Herb() = default;
    constexpr Herb(Kind k) : kind(k) {}

    constexpr std::size_t index() const { return kind; }
    constexpr const HerbInfo& info() const { return HERBS[kind]; }

    friend constexpr bool operator==(Herb, Herb) = default;
};

struct RemedyInfo {
    std::string_view saved_name;
    std::string_view shown_as;
    std::string_view effect_line;
    double brewing_s;  // of one batch
};

inline constexpr std::size_t REMEDY_COUNT = 6;

inline constexpr std::array<RemedyInfo, REMEDY_COUNT> REMEDIES{{
    {"zonnedrank", "Sun Draught", "Health goal +4 points \u00b7 5 minutes", 20.0},
    {"avondthee", "Dusk Brew", "Morale goal +4 points \u00b7 5 minutes", 20.0},
    {"herstelbalsem", "Mending Balm", "Health goal +8 points \u00b7 replaces Sun Draught", 30.0},
    {"helderextract", "Clarity Extract", "Research gain +10% \u00b7 5 minutes", 30.0},
    {"moerasfilter", "Bog Filter", "20% less water pollution damage \u00b7 5 min", 35.0},
    {"lantaarnessence", "Lantern Essence", "Extends health doses once by 2.5 min", 40.0},
}};

// A remedy, held as its place in REMEDIES and saved by its name.
struct Remedy {
    enum Kind : std::uint8_t {
        Zonnedrank,
        Avondthee,
        Herstelbalsem,
        Helderextract,
        Moerasfilter,
        Lantaarnessence,
    };
    Kind kind = Zonnedrank;

    constexpr Remedy() = default;
    constexpr Remedy(Kind k) : kind(k) {}

    constexpr std::size_t index() const { return kind; }
    constexpr const RemedyInfo& info() const { return REMEDIES[kind]; }

    friend constexpr bool operator==(Remedy, Remedy) = default;
};

struct StudyInfo {
    std::string_view saved_key;
    bool carries_herb;  // else a remedy
    double research_s;  // of a new job
};

inline constexpr std::array<StudyInfo, 3> STUDIES{{
    {"Analysis", true, 30.0},
    {"Formula", false, 60.0},
    {"Cultivation", true, 120.0},
}};

// What a research job studies: a herb kind or a remedy, saved as the one-key
// object {"Analysis":"zonkelk"}.
struct Study {
    enum Kind : std::uint8_t { Analysis, Formula, Cultivation };
    Kind kind = Analysis;
    std::uint8_t subject = 0;  // a Herb for Analysis and Cultivation, else a Remedy

    static constexpr Study analysis(Herb h) { return {Analysis, h.kind}; }
    static constexpr Study formula(Remedy m) { return {Formula, m.kind}; }
    static constexpr Study cultivation(Herb h) { return {Cultivation, h.kind}; }

    constexpr const StudyInfo& info() const { return STUDIES[kind]; }
    constexpr Herb herb() const { return Herb(static_cast<Herb::Kind>(subject)); }
    constexpr Remedy remedy() const { return Remedy(static_cast<Remedy::Kind>(subject)); }

    friend constexpr bool operator==(Study, Study) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

// Unit direction from a planet's centre: x, y, z.
using Dir = std::array<double, 3>;

// A wild herb growth site.
struct HerbNode {
    std::uint32_t id = 0;
    Herb herb;
    Dir dir{};
    std::uint8_t variant = 0;  // which look of its kind the plant shows
    double ripe_at = 0.0;      // alchemy clock time from which it can be picked
    bool discovered = false;
    bool removed = false;

    friend bool operator==(const HerbNode&, const HerbNode&) = default;
};

// A herb border on a farm plot.
struct HerbBed {
    std::string plot;
    Herb herb;
    double remaining = 0.0;  // seconds to the next harvest

    friend bool operator==(const HerbBed&, const HerbBed&) = default;
};

// Remedy doses handed out and in effect.
struct Treatment {
    Remedy remedy;
    std::uint32_t people = 0;  // residents covered, one dose each
    double until = 0.0;        // alchemy clock time at which the effect ends
    bool extended = false;     // had its one extension by Lantern Essence

    friend bool operator==(const Treatment&, const Treatment&) = default;
};

// A brewing batch waiting in the queue (ten doses of one remedy).
struct Batch {
    Remedy remedy;
    double remaining = 0.0;  // seconds of brewing left

    friend bool operator==(const Batch&, const Batch&) = default;
};

// The lab research in progress; saved as null when there is none.
struct ResearchJob {
    Study study;
    double remaining = 0.0;  // seconds of research left

    friend bool operator==(const ResearchJob&, const ResearchJob&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Alchemy state
//-----------------------------------------------------------------------------

using HerbFlags = std::array<bool, HERB_COUNT>;
using RemedyFlags = std::array<bool, REMEDY_COUNT>;

// The runtime part's "alchemy" object. Every member may be absent on reading
// and then keeps the value given here.
struct AlchemyState {
    std::uint32_t generation = 0;
    double time = 0.0;  // the alchemy clock, seconds
    std::vector<HerbNode> nodes;
    std::array<std::uint32_t, HERB_COUNT> herbs{};  // herbs in store, per kind
    HerbFlags discovered{};
    HerbFlags analyzed{};
    HerbFlags cultivation{};
    RemedyFlags formulas{};
    std::array<std::uint32_t, REMEDY_COUNT> doses{};
    std::optional<ResearchJob> research;
    std::vector<Batch> queue;
    std::vector<Treatment> treatments;
    RemedyFlags auto_restock{};  // "auto", per remedy
    std::array<std::uint32_t, REMEDY_COUNT> target{};
    double health = 0.9;
    double pollution = 0.0;
    std::optional<Dir> table_dir;
    double baseline_health = 0.9;
    std::vector<HerbBed> beds;
    bool show_map = true;

    friend bool operator==(const AlchemyState&, const AlchemyState&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Tables, readers and writers
//-----------------------------------------------------------------------------

// Herb and Remedy: the saved name as a string (read also from a one-key
// object {name: null}). Study: the one-key object {"Analysis":"zonkelk"}.
void read_json(record::Source& s, Herb& out);
void read_json(record::Source& s, Remedy& out);
void read_json(record::Source& s, Study& out);
void write_json(record::Writer& w, const Herb& h);
void write_json(record::Writer& w, const Remedy& m);
void write_json(record::Writer& w, const Study& s);

// The records, read in both forms and written as objects with every key in
// declaration order. In the alchemy state the flag arrays hold exactly 8 (or
// 6) booleans, one per herb kind (or remedy).
const record::Record<HerbNode>& record_table(const HerbNode*);
const record::Record<HerbBed>& record_table(const HerbBed*);
const record::Record<Treatment>& record_table(const Treatment*);
const record::Record<Batch>& record_table(const Batch*);
const record::Record<ResearchJob>& record_table(const ResearchJob*);
const record::Record<AlchemyState>& record_table(const AlchemyState*);

}  // namespace mirt::save::herbs
