#pragma once
// Identifiers of the farm's saved records, each saved by its lower-case text:
// crops, products, recipes, workstations, destinations, bed stages, field
// actions, worker stages, work preferences, animal roles and irrigation
// kinds; the good (FarmProductId) that names a crop or a product; the maps of
// goods keyed by them; and a processing job's output (RecipeOutput).
//
// Sections:
//   [SECTION] Identifier enumerations
//   [SECTION] FarmProductId
//   [SECTION] Goods maps and RecipeOutput
//
// An identifier reads from its text or from an object {text: null}, and is
// written as its text, also as the key of an object.

#include <array>
#include <compare>
#include <cstdint>
#include <map>

#include "save/enum_text.h"
#include "save/record_types.h"

namespace mirt::save::farm {

//-----------------------------------------------------------------------------
// [SECTION] Identifier enumerations
//-----------------------------------------------------------------------------

struct CropIdTable {
    static constexpr std::string_view NAME = "CropId";
    enum Kind : std::uint8_t { Graan, Knol, Voer, Boon, Tomaat };
    static constexpr std::array<Spelling<Kind>, 5> SPELLINGS{{
        {Graan, "graan"},  // grain
        {Knol, "knol"},    // tuber
        {Voer, "voer"},    // fodder
        {Boon, "boon"},    // beans
        {Tomaat, "tomaat"},
    }};
};

struct ProductIdTable {
    static constexpr std::string_view NAME = "ProductId";
    enum Kind : std::uint8_t { Meel, Brood, Stoofpot, Conserven, Melk };
    static constexpr std::array<Spelling<Kind>, 5> SPELLINGS{{
        {Meel, "meel"},            // flour
        {Brood, "brood"},          // bread
        {Stoofpot, "stoofpot"},    // stew
        {Conserven, "conserven"},  // canned tomatoes
        {Melk, "melk"},            // milk
    }};
};

struct RecipeIdTable {
    static constexpr std::string_view NAME = "RecipeId";
    enum Kind : std::uint8_t { Malen, Bakken, Stoven, Inmaken };
    static constexpr std::array<Spelling<Kind>, 4> SPELLINGS{{
        {Malen, "malen"},      // milling
        {Bakken, "bakken"},    // baking
        {Stoven, "stoven"},    // stewing
        {Inmaken, "inmaken"},  // canning
    }};
};

struct WorkshopStationTable {
    static constexpr std::string_view NAME = "WorkshopStation";
    enum Kind : std::uint8_t { Mill, Kitchen, Bakery };
    static constexpr std::array<Spelling<Kind>, 3> SPELLINGS{{
        {Mill, "mill"},
        {Kitchen, "kitchen"},
        {Bakery, "bakery"},
    }};
};

// Where a finished good goes: kept in store or to the colony's food.
struct ProductDestinationTable {
    static constexpr std::string_view NAME = "ProductDestination";
    enum Kind : std::uint8_t { Bewaren, Voedsel };
    static constexpr std::array<Spelling<Kind>, 2> SPELLINGS{{
        {Bewaren, "bewaren"},
        {Voedsel, "voedsel"},
    }};
};

// The stage of a bed.
struct RowPhaseTable {
    static constexpr std::string_view NAME = "RowPhase";
    enum Kind : std::uint8_t { Ruig, Braak, Geploegd, Groei, Rijp, Stoppel };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Ruig, "ruig"},          // wild ground
        {Braak, "braak"},        // cleared or fallow
        {Geploegd, "geploegd"},  // ploughed
        {Groei, "groei"},        // growing
        {Rijp, "rijp"},          // ripe
        {Stoppel, "stoppel"},    // stubble
    }};
};

// A field action of a work order.
struct FarmActionTable {
    static constexpr std::string_view NAME = "FarmAction";
    enum Kind : std::uint8_t {
        Ontginnen,
        Ploegen,
        Zaaien,
        Gieten,
        Wieden,
        Oogsten,
        Bemesten,
        Onderhoud,
        Aanspannen,
        Verzorgen,
        Poort,
        Rusten,
    };
    static constexpr std::array<Spelling<Kind>, 12> SPELLINGS{{
        {Ontginnen, "ontginnen"},    // clearing
        {Ploegen, "ploegen"},        // ploughing
        {Zaaien, "zaaien"},          // sowing
        {Gieten, "gieten"},          // watering
        {Wieden, "wieden"},          // weeding
        {Oogsten, "oogsten"},        // harvesting
        {Bemesten, "bemesten"},      // fertilising
        {Onderhoud, "onderhoud"},    // upkeep
        {Aanspannen, "aanspannen"},  // harnessing
        {Verzorgen, "verzorgen"},    // tending
        {Poort, "poort"},            // gate
        {Rusten, "rusten"},          // resting
    }};
};

// What a farm worker is doing.
struct WorkerStageTable {
    static constexpr std::string_view NAME = "WorkerStage";
    enum Kind : std::uint8_t {
        Idle,
        Halen,
        Gereedschap,
        Aanspannen,
        Lopen,
        Werken,
        Oppakken,
        Lossen,
        Neerzetten,
    };
    static constexpr std::array<Spelling<Kind>, 9> SPELLINGS{{
        {Idle, "idle"},
        {Halen, "halen"},              // fetching
        {Gereedschap, "gereedschap"},  // getting tools
        {Aanspannen, "aanspannen"},    // harnessing
        {Lopen, "lopen"},              // walking
        {Werken, "werken"},            // working
        {Oppakken, "oppakken"},        // picking up
        {Lossen, "lossen"},            // unloading
        {Neerzetten, "neerzetten"},    // putting down
    }};
};

// A farm animal's role.
struct AnimalRoleTable {
    static constexpr std::string_view NAME = "AnimalRole";
    enum Kind : std::uint8_t { Trekken, Dragen, Kar, Bodem, Waken, Bestuiven };
    static constexpr std::array<Spelling<Kind>, 6> SPELLINGS{{
        {Trekken, "trekken"},      // pulling
        {Dragen, "dragen"},        // carrying loads
        {Kar, "kar"},              // drawing a cart
        {Bodem, "bodem"},          // working the ground
        {Waken, "waken"},          // keeping watch
        {Bestuiven, "bestuiven"},  // pollinating
    }};
};

// The kind of work a farm worker prefers.
struct WorkPreferenceTable {
    static constexpr std::string_view NAME = "WorkPreference";
    enum Kind : std::uint8_t { Alles, Veld, Water, Oogst };
    static constexpr std::array<Spelling<Kind>, 4> SPELLINGS{{
        {Alles, "alles"},  // any work
        {Veld, "veld"},    // field work
        {Water, "water"},  // watering
        {Oogst, "oogst"},  // harvesting
    }};
};

struct IrrigationKindTable {
    static constexpr std::string_view NAME = "IrrigationKind";
    enum Kind : std::uint8_t { Hand, Geul, Druppel };
    static constexpr std::array<Spelling<Kind>, 3> SPELLINGS{{
        {Hand, "hand"},
        {Geul, "geul"},        // gutter
        {Druppel, "druppel"},  // drip
    }};
};

using CropId = SavedEnum<CropIdTable>;
using ProductId = SavedEnum<ProductIdTable>;
using RecipeId = SavedEnum<RecipeIdTable>;
using WorkshopStation = SavedEnum<WorkshopStationTable>;
using ProductDestination = SavedEnum<ProductDestinationTable>;
using RowPhase = SavedEnum<RowPhaseTable>;
using FarmAction = SavedEnum<FarmActionTable>;
using WorkerStage = SavedEnum<WorkerStageTable>;
using AnimalRole = SavedEnum<AnimalRoleTable>;
using WorkPreference = SavedEnum<WorkPreferenceTable>;
using IrrigationKind = SavedEnum<IrrigationKindTable>;

// Orders identifiers by value, for the maps keyed by them.
struct ByValue {
    template <class E>
    bool operator()(E a, E b) const {
        return a.value() < b.value();
    }
};

//-----------------------------------------------------------------------------
// [SECTION] FarmProductId
//-----------------------------------------------------------------------------

// A good: a crop or a product, saved as the bare text of either (the two sets
// share no text). Crops order before products.
struct FarmProductId {
    enum Kind : std::uint8_t { Crop, Product };
    Kind kind = Crop;
    std::uint8_t index = 0;  // a CropId or a ProductId value

    static constexpr FarmProductId crop(CropId c) { return {Crop, c.value()}; }
    static constexpr FarmProductId product(ProductId p) { return {Product, p.value()}; }

    friend constexpr bool operator==(FarmProductId, FarmProductId) = default;
    friend constexpr auto operator<=>(FarmProductId, FarmProductId) = default;
};

// The crop texts first, then the product texts; neither: "data did not
// match any variant of untagged enum FarmProductId".
void read_json(record::Source& s, FarmProductId& out);
void write_json(record::Writer& w, const FarmProductId& g);

//-----------------------------------------------------------------------------
// [SECTION] Goods maps and RecipeOutput
//-----------------------------------------------------------------------------

// Objects keyed by identifier texts; amounts take any number ("f64").
using FarmProductAmounts = std::map<FarmProductId, double>;
using ProductAmounts = std::map<ProductId, double, ByValue>;
using CropAmounts = std::map<CropId, double, ByValue>;
using ProductDestinations = std::map<ProductId, ProductDestination, ByValue>;
using CropDestinations = std::map<CropId, ProductDestination, ByValue>;
using StationFlags = std::map<WorkshopStation, bool, ByValue>;

// What a processing job yields. Object or array [id, amount].
struct RecipeOutput {
    ProductId id;
    double amount = 0.0;

    friend bool operator==(const RecipeOutput&, const RecipeOutput&) = default;
};

// "struct RecipeOutput".
const record::Record<RecipeOutput>& record_table(const RecipeOutput*);

}  // namespace mirt::save::farm
