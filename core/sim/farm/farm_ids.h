#pragma once
// Identifiers of the farm: crops (CropId), bed phases, field actions, worker
// stages, irrigation kinds, animal roles, work preferences, the workshop's
// products, recipes, stations and destinations, and the good (FarmProductId)
// that names a crop or a product. The numbers are the saved order.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

namespace mirt::core::sim {

enum class CropId : std::uint8_t { Graan, Knol, Voer, Boon, Tomaat };
inline constexpr std::size_t CROP_COUNT = 5;
// Every crop in id order.
inline constexpr std::array<CropId, CROP_COUNT> ALL_CROPS{CropId::Graan, CropId::Knol, CropId::Voer,
                                                          CropId::Boon, CropId::Tomaat};
// The order of the automatic crop switch and the produce delivery.
inline constexpr std::array<CropId, CROP_COUNT> CROP_ORDER{CropId::Knol, CropId::Graan, CropId::Boon,
                                                           CropId::Tomaat, CropId::Voer};

constexpr std::size_t index_of(CropId c) { return static_cast<std::size_t>(c); }

// The stage of a bed.
enum class FieldPhase : std::uint8_t { Ruig, Braak, Geploegd, Groei, Rijp, Stoppel };

// The field work of a job.
enum class FarmAction : std::uint8_t {
    Ontginnen,   // clear
    Ploegen,     // plough
    Zaaien,      // sow
    Gieten,      // water
    Wieden,      // weed
    Oogsten,     // harvest
    Bemesten,    // compost
    Onderhoud,   // maintenance
    Aanspannen,  // harness
    Verzorgen,   // tend
    Poort,       // gate
    Rusten,      // rest
};

enum class WorkerStage : std::uint8_t {
    Idle,
    Halen,        // fetching
    Gereedschap,  // getting tools
    Aanspannen,   // harnessing
    Lopen,        // walking
    Werken,       // working
    Oppakken,     // picking up
    Lossen,       // unloading
    Neerzetten,   // putting down
};

enum class IrrigationKind : std::uint8_t { Hand, Geul, Druppel };  // by hand, channels, drip

enum class AnimalRole : std::uint8_t { Trekken, Dragen, Kar, Bodem, Waken, Bestuiven };

enum class WorkPreference : std::uint8_t { Alles, Veld, Water, Oogst };

// Processed products of the workshop: flour, bread, stew, canned tomatoes, milk.
enum class ProductId : std::uint8_t { Meel, Brood, Stoofpot, Conserven, Melk };
inline constexpr std::size_t PRODUCT_COUNT = 5;

enum class RecipeId : std::uint8_t { Malen, Bakken, Stoven, Inmaken };  // mill, bake, stew, can

enum class WorkshopStation : std::uint8_t { Mill, Kitchen, Bakery };
inline constexpr std::size_t STATION_COUNT = 3;

// Where a finished good goes: kept in store or to the colony's food.
enum class ProductDestination : std::uint8_t { Bewaren, Voedsel };

// A good: a crop or a processed product. Crops order before products.
struct FarmProductId {
    enum Kind : std::uint8_t { Crop, Product };
    Kind kind = Crop;
    std::uint8_t index = 0;  // a CropId or a ProductId value

    static constexpr FarmProductId crop(CropId c) { return {Crop, static_cast<std::uint8_t>(c)}; }
    static constexpr FarmProductId product(ProductId p) { return {Product, static_cast<std::uint8_t>(p)}; }

    friend constexpr bool operator==(FarmProductId, FarmProductId) = default;
    friend constexpr auto operator<=>(FarmProductId, FarmProductId) = default;
};

}  // namespace mirt::core::sim
