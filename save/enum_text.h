#pragma once
// Saved enumerations and their spellings: PandFunctie (a city building's
// function), CrewStaat (a moon-base crew member's state), BewonerBezig (a
// Haven resident's activity), MessActiviteit (a resident's mess activity),
// MaanGebouwSoort (a moon building's kind), ZoneKind (a zoned cell's kind),
// StationSoort (an arcline station's kind), ModuleKind (a space station
// module's kind), BrokSoort (a belt rock's material), ShuttleFase (a crew
// shuttle's phase), MountSlot (a weapon mount's slot), CraftKind (a craft or
// war machine's kind) and AnimalRole (a farm animal's work role).
//
// Sections:
//   [SECTION] Spelling tables
//   [SECTION] SavedEnum
//   [SECTION] Reading and writing
//
// Each enumeration is one byte; its values run from 0 in table order, which
// is also the order the unknown-variant message lists the spellings in. A
// value is read from a spelling string or from a one-key object
// {spelling: null}, and always written as the string.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/arcline/lijn.h"
#include "core/haven/crew_types.h"
#include "core/station/modules.h"
#include "save/json.h"
#include "save/record_types.h"

namespace mirt::save {

//-----------------------------------------------------------------------------
// [SECTION] Spelling tables
//-----------------------------------------------------------------------------

template <class K>
struct Spelling {
    K value;
    std::string_view text;
};

// The use of a city building. The key "functie" is required.
struct PandFunctieTable {
    static constexpr std::string_view NAME = "PandFunctie";
    enum Kind : std::uint8_t { Wonen, Gemengd, Winkel, Werkplaats };
    static constexpr std::array<Spelling<Kind>, 4> SPELLINGS{{
        {Wonen, "wonen"},            // homes
        {Gemengd, "gemengd"},        // homes with shops
        {Winkel, "winkel"},          // shops
        {Werkplaats, "werkplaats"},  // workshops
    }};
};

// A moon-base crew member's state; absent reads as Uitstappen.
struct CrewStaatTable {
    static constexpr std::string_view NAME = "CrewStaat";
    enum Kind : std::uint8_t { Uitstappen, NaarHuis, Rust, NaarWerk, Werkt, NaarPad };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Uitstappen, "uitstappen"},  // getting off the shuttle
        {NaarHuis, "naar-huis"},     // walking to its home building
        {Rust, "rust"},
        {NaarWerk, "naar-werk"},  // walking to its work building
        {Werkt, "werkt"},
        {NaarPad, "naar-pad"},  // walking to the landing pad
    }};
};

// What a Haven resident is doing; absent reads as Uitstappen.
struct BewonerBezigTable {
    static constexpr std::string_view NAME = "BewonerBezig";
    using Kind = core::haven::BewonerBezig;
    static constexpr std::array<Spelling<Kind>, 7> SPELLINGS{{
        {Kind::Uitstappen, "uitstappen"},  // just off the shuttle
        {Kind::Slapen, "slapen"},
        {Kind::Eten, "eten"},
        {Kind::Werken, "werken"},
        {Kind::Vrij, "vrij"},        // off duty
        {Kind::Buiten, "buiten"},    // outside work, on a spacewalk
        {Kind::NaarHuis, "naar-huis"},  // going back to the shuttle
    }};
};

// What a Haven resident does in the mess hall; absent reads as Geen.
struct MessActiviteitTable {
    static constexpr std::string_view NAME = "MessActiviteit";
    using Kind = core::haven::MessActiviteit;
    static constexpr std::array<Spelling<Kind>, 11> SPELLINGS{{
        {Kind::Geen, "geen"},
        {Kind::Rij, "rij"},            // queuing
        {Kind::Dienblad, "dienblad"},  // carrying a tray
        {Kind::Eet, "eet"},
        {Kind::Praat, "praat"},
        {Kind::Spel, "spel"},  // playing a game
        {Kind::Raam, "raam"},  // at a window
        {Kind::Poetst, "poetst"},
        {Kind::Leest, "leest"},
        {Kind::Console, "console"},
        {Kind::GroteRaam, "grote-raam"},  // at the big window
    }};
};

// The kind of a moon-base building.
struct MaanGebouwSoortTable {
    static constexpr std::string_view NAME = "MaanGebouwSoort";
    enum Kind : std::uint8_t { Habitat, SunField, RegolithMine, IceDrill, RelayMast, LandingPad };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Habitat, "habitat"},
        {SunField, "sun-field"},
        {RegolithMine, "regolith-mine"},
        {IceDrill, "ice-drill"},
        {RelayMast, "relay-mast"},
        {LandingPad, "landing-pad"},
    }};
};

// The kind of a zoned cell of the planet's cube grid.
struct ZoneKindTable {
    static constexpr std::string_view NAME = "PlanetRodaZoneKind";
    enum Kind : std::uint8_t { Residential, Commercial, Industrial, Field, Pasture };
    static constexpr std::array<Spelling<Kind>, 5> SPELLINGS{{
        {Residential, "r"},
        {Commercial, "c"},
        {Industrial, "i"},
        {Field, "f"},
        {Pasture, "w"},
    }};
};

// The kind of an arcline station.
struct StationSoortTable {
    static constexpr std::string_view NAME = "StationSoort";
    using Kind = core::arcline::StationSoort;
    static constexpr std::array<Spelling<Kind>, 3> SPELLINGS{{
        {Kind::Spire, "spire"},  // on the tower of a tall building
        {Kind::Bridge, "bridge"},
        {Kind::Ground, "ground"},
    }};
};

// The kind of a space station module, the station model's own enumeration.
struct ModuleKindTable {
    static constexpr std::string_view NAME = "ModuleKind";
    using Kind = core::station::ModuleKind;
    static constexpr std::array<Spelling<Kind>, core::station::MODULE_KIND_COUNT> SPELLINGS{{
        {Kind::Core, "core"},
        {Kind::DockRing, "dock-ring"},
        {Kind::Smelter, "smelter"},
        {Kind::Bioreactor, "bioreactor"},
        {Kind::Watchpost, "watchpost"},
        {Kind::SolarArray, "solar-array"},
        {Kind::OrbitalYard, "orbital-yard"},
        {Kind::SentryTurret, "sentry-turret"},
        {Kind::CargoSilo, "cargo-silo"},
        {Kind::LandingPad, "landing-pad"},
    }};
};

// The material of a belt rock.
struct BrokSoortTable {
    static constexpr std::string_view NAME = "BrokSoort";
    enum Kind : std::uint8_t { Stone, Ore, Ice };
    static constexpr std::array<Spelling<Kind>, 3> SPELLINGS{{
        {Stone, "Stone"},
        {Ore, "Ore"},
        {Ice, "Ice"},
    }};
};

// The phase of a crew shuttle's trip; absent reads as Planeet.
struct ShuttleFaseTable {
    static constexpr std::string_view NAME = "ShuttleFase";
    using Kind = core::haven::ShuttleFase;
    static constexpr std::array<Spelling<Kind>, 5> SPELLINGS{{
        {Kind::Planeet, "planeet"},      // waiting at the colony
        {Kind::Instappen, "instappen"},  // colonists boarding
        {Kind::Heen, "heen"},            // flying up
        {Kind::OpPad, "op-pad"},         // set down at the destination
        {Kind::Terug, "terug"},          // flying back down
    }};
};

// The slot of a weapon mount.
struct MountSlotTable {
    static constexpr std::string_view NAME = "MountSlot";
    enum Kind : std::uint8_t { Primary, Secondary };
    static constexpr std::array<Spelling<Kind>, 2> SPELLINGS{{
        {Primary, "primary"},
        {Secondary, "secondary"},
    }};
};

// The kind of a craft or war machine.
struct CraftKindTable {
    static constexpr std::string_view NAME = "CraftKind";
    enum Kind : std::uint8_t {
        Vektor,
        Bulwark,
        Skarr,
        Dreadstep,
        Skyrake,
        Rotorix,
        Shardwing,
        Streak,
        Vanguard,
        Oremaw,
    };
    static constexpr std::array<Spelling<Kind>, 10> SPELLINGS{{
        {Vektor, "Vektor"},
        {Bulwark, "Bulwark"},
        {Skarr, "Skarr"},
        {Dreadstep, "Dreadstep"},
        {Skyrake, "Skyrake"},
        {Rotorix, "Rotorix"},
        {Shardwing, "Shardwing"},
        {Streak, "Streak"},
        {Vanguard, "Vanguard"},
        {Oremaw, "Oremaw"},
    }};
};

// The work role of a farm animal.
struct AnimalRoleTable {
    static constexpr std::string_view NAME = "AnimalRole";
    enum Kind : std::uint8_t { Trekken, Dragen, Kar, Bodem, Waken, Bestuiven };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Trekken, "trekken"},      // pulling
        {Dragen, "dragen"},        // carrying
        {Kar, "kar"},              // drawing a cart
        {Bodem, "bodem"},          // working the soil
        {Waken, "waken"},          // guarding
        {Bestuiven, "bestuiven"},  // pollinating
    }};
};

//-----------------------------------------------------------------------------
// [SECTION] SavedEnum
//-----------------------------------------------------------------------------

namespace enum_detail {

template <class K, std::size_t N>
constexpr std::array<std::string_view, N> spelling_texts(const std::array<Spelling<K>, N>& t) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = t[i].text;
    return out;
}

// The values must run 0, 1, 2, ... in table order.
template <class K, std::size_t N>
constexpr bool numbered_in_order(const std::array<Spelling<K>, N>& t) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(t[i].value) != i) return false;
    }
    return true;
}

// The spelling of value `index`; stops the program for a value outside the
// table, which no reader produces.
std::string_view spelling_at(std::span<const std::string_view> names, std::size_t index,
                             std::string_view enum_name);

// `names[i]` for `name`; "unknown variant" listing `names`, then a payload
// other than null fails "invalid type: {}, expected unit".
json::Result<std::size_t> match_spelling(std::string_view name, const json::Value* payload,
                                         std::span<const std::string_view> names);
// A string, or an object with one key and its payload, matched as above.
json::Result<std::size_t> deserialize_spelling(const json::Value& v,
                                               std::span<const std::string_view> names);
// The same at a record reader's position; failures are thrown as
// record::Failure.
std::size_t read_spelling(record::Source& s, std::span<const std::string_view> names);
// Writes the spelling as a string.
void write_spelling(record::Writer& w, std::string_view spelling);

}  // namespace enum_detail

// A saved enumeration over its spelling table: `PandFunctie::Winkel`,
// `PandFunctie::from_name("winkel", nullptr)`, `f.spelling()`.
template <class Table>
struct SavedEnum : Table {
    using Kind = typename Table::Kind;
    static constexpr std::size_t COUNT = Table::SPELLINGS.size();
    // The spellings in value order.
    static constexpr std::array<std::string_view, COUNT> NAMES =
        enum_detail::spelling_texts(Table::SPELLINGS);
    static_assert(enum_detail::numbered_in_order(Table::SPELLINGS));

    Kind kind{};  // value 0, the default where a record lets the key be absent

    constexpr SavedEnum() = default;
    constexpr SavedEnum(Kind k) : kind(k) {}

    constexpr std::uint8_t value() const { return static_cast<std::uint8_t>(kind); }
    std::string_view spelling() const;

    // The value named `name` (exact, case-sensitive), whose payload must be
    // absent or null.
    static json::Result<SavedEnum> from_name(std::string_view name, const json::Value* payload);
    // A spelling string, or an object {spelling: null}.
    static json::Result<SavedEnum> deserialize(const json::Value& v);

    friend constexpr bool operator==(SavedEnum a, SavedEnum b) { return a.kind == b.kind; }
};

using PandFunctie = SavedEnum<PandFunctieTable>;
using CrewStaat = SavedEnum<CrewStaatTable>;
using BewonerBezig = SavedEnum<BewonerBezigTable>;
using MessActiviteit = SavedEnum<MessActiviteitTable>;
using MaanGebouwSoort = SavedEnum<MaanGebouwSoortTable>;
using ZoneKind = SavedEnum<ZoneKindTable>;
using StationSoort = SavedEnum<StationSoortTable>;
using ModuleKind = SavedEnum<ModuleKindTable>;
using BrokSoort = SavedEnum<BrokSoortTable>;
using ShuttleFase = SavedEnum<ShuttleFaseTable>;
using MountSlot = SavedEnum<MountSlotTable>;
using CraftKind = SavedEnum<CraftKindTable>;
using AnimalRole = SavedEnum<AnimalRoleTable>;

template <class Table>
std::string_view SavedEnum<Table>::spelling() const {
    return enum_detail::spelling_at(NAMES, static_cast<std::size_t>(kind), Table::NAME);
}

template <class Table>
json::Result<SavedEnum<Table>> SavedEnum<Table>::from_name(std::string_view name,
                                                           const json::Value* payload) {
    json::Result<std::size_t> i = enum_detail::match_spelling(name, payload, NAMES);
    if (!i) return i.error();
    return SavedEnum(static_cast<Kind>(*i));
}

template <class Table>
json::Result<SavedEnum<Table>> SavedEnum<Table>::deserialize(const json::Value& v) {
    json::Result<std::size_t> i = enum_detail::deserialize_spelling(v, NAMES);
    if (!i) return i.error();
    return SavedEnum(static_cast<Kind>(*i));
}

//-----------------------------------------------------------------------------
// [SECTION] Reading and writing
//-----------------------------------------------------------------------------

// record::read of a saved enumeration.
template <class Table>
void read_json(record::Source& s, SavedEnum<Table>& out) {
    out.kind = static_cast<typename SavedEnum<Table>::Kind>(
        enum_detail::read_spelling(s, SavedEnum<Table>::NAMES));
}

// record::write of a saved enumeration: its spelling as a JSON string.
template <class Table>
void write_json(record::Writer& w, const SavedEnum<Table>& e) {
    enum_detail::write_spelling(w, e.spelling());
}

}  // namespace mirt::save
