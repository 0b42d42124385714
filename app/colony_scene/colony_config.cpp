// Reading the colony configuration from the city file and completing its
// resource list.
#include "app/colony_scene/colony_config.h"

#include <array>
#include <string_view>

#include "core/base/log.h"
#include "save/json.h"
#include "save/record.h"
#include "save/roda_config.h"

namespace mirt::core::sim {

namespace record = save::record;

const record::Record<ResourceDef>& record_table(const ResourceDef*) {
    using T = ResourceDef;
    static const record::Record<T> rec{"struct ResourceDef",
                                       {
                                           record::req("id", &T::id),
                                           record::req("label", &T::label),
                                           record::opt("icon", &T::icon),
                                           record::opt("cap", &T::cap),
                                       }};
    return rec;
}

const record::Record<RecipeDef>& record_table(const RecipeDef*) {
    using T = RecipeDef;
    static const record::Record<T> rec{"struct RecipeDef",
                                       {
                                           record::opt("in", &T::inputs),
                                           record::opt("out", &T::outputs),
                                       }};
    return rec;
}

const record::Record<EconomyConfig>& record_table(const EconomyConfig*) {
    using T = EconomyConfig;
    static const record::Record<T> rec{"struct EconomyConfig",
                                       {
                                           record::req("resources", &T::resources),
                                           record::opt("start", &T::start),
                                           record::opt("recipes", &T::recipes),
                                           record::opt("developCost", &T::developCost),
                                           record::opt("levelUpCost", &T::levelUpCost),
                                       }};
    return rec;
}

const record::Record<RodaSimConfig>& record_table(const RodaSimConfig*) {
    using T = RodaSimConfig;
    static const record::Record<T> rec{"struct RodaSimConfig",
                                       {
                                           record::opt("homesPerLot", &T::homesPerLot),
                                           record::opt("jobsPerCommercial", &T::jobsPerCommercial),
                                           record::opt("jobsPerIndustrial", &T::jobsPerIndustrial),
                                           record::opt("baseAttract", &T::baseAttract),
                                           record::opt("developPerSec", &T::developPerSec),
                                           record::opt("demandScale", &T::demandScale),
                                           record::opt("demandThreshold", &T::demandThreshold),
                                           record::opt("fillRate", &T::fillRate),
                                           record::opt("maxLevel", &T::maxLevel),
                                           record::opt("levelUpSec", &T::levelUpSec),
                                           record::opt("taxPerResident", &T::taxPerResident),
                                           record::opt("taxPerJob", &T::taxPerJob),
                                           record::opt("startMoney", &T::startMoney),
                                       }};
    return rec;
}

const record::Record<AirConfig>& record_table(const AirConfig*) {
    using T = AirConfig;
    static const record::Record<T> rec{"struct AirConfig",
                                       {
                                           record::opt("oxygenPower", &T::oxygenPower),
                                           record::opt("pollutionPerSource", &T::pollutionPerSource),
                                           record::opt("pollutionSaturation", &T::pollutionSaturation),
                                           record::opt("maxPollution", &T::maxPollution),
                                           record::opt("scrubberValue", &T::scrubberValue),
                                           record::opt("adaptPerSec", &T::adaptPerSec),
                                           record::opt("weakBelow", &T::weakBelow),
                                           record::opt("minPopFactor", &T::minPopFactor),
                                       }};
    return rec;
}

const record::Record<MoraleConfig>& record_table(const MoraleConfig*) {
    using T = MoraleConfig;
    static const record::Record<T> rec{"struct MoraleConfig",
                                       {
                                           record::opt("adaptPerSec", &T::adaptPerSec),
                                           record::opt("grumpyBelow", &T::grumpyBelow),
                                           record::opt("minSpeed", &T::minSpeed),
                                           record::opt("maxSpeed", &T::maxSpeed),
                                           record::opt("happyAbove", &T::happyAbove),
                                           record::opt("minPopFactor", &T::minPopFactor),
                                       }};
    return rec;
}

const record::Record<AgiConfig>& record_table(const AgiConfig*) {
    using T = AgiConfig;
    static const record::Record<T> rec{"struct AgiConfig",
                                       {
                                           record::opt("perMineralRate", &T::perMineralRate),
                                           record::opt("perPowerPlant", &T::perPowerPlant),
                                           record::opt("perMineIndustry", &T::perMineIndustry),
                                           record::opt("adaptPerSec", &T::adaptPerSec),
                                           record::opt("dormantUntil", &T::dormantUntil),
                                       }};
    return rec;
}

const record::Record<ColonyConfig>& record_table(const ColonyConfig*) {
    using T = ColonyConfig;
    static const record::Record<T> rec{"struct ColonyConfig",
                                       {
                                           record::req("economy", &T::economy),
                                           record::opt("rodaSim", &T::rodaSim),
                                           record::opt("air", &T::air),
                                           record::opt("morale", &T::morale),
                                           record::opt("foodPerResident", &T::foodPerResident),
                                           record::opt("foodResource", &T::foodResource),
                                           record::opt("waterResource", &T::waterResource),
                                           record::opt("waterPerResident", &T::waterPerResident),
                                           record::opt("energyResource", &T::energyResource),
                                           record::opt("energyPerBuilding", &T::energyPerBuilding),
                                           record::opt("agitation", &T::agitation),
                                           record::opt("animalFoodPerSec", &T::animalFoodPerSec),
                                           record::opt("animalWaterPerSec", &T::animalWaterPerSec),
                                       }};
    return rec;
}

}  // namespace mirt::core::sim

namespace mirt::app::colony_scene {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::colony_scene";

// Copied under their own names when present and not null, in this order.
constexpr std::array<std::string_view, 11> PLAIN_KEYS{
    "air",           "morale",           "foodPerResident",   "foodResource",
    "waterResource", "waterPerResident", "energyResource",    "energyPerBuilding",
    "agitation",     "animalFoodPerSec", "animalWaterPerSec",
};

constexpr double DEFAULT_WATER_CAP = 240.0;

const save::json::Value* extra_key(const save::RodaConfig& roda, std::string_view key) {
    const auto it = roda.extra.find(key);
    return it == roda.extra.end() ? nullptr : &it->second;
}

core::sim::ResourceDef* resource_of(core::sim::EconomyConfig& economy, std::string_view id) {
    for (core::sim::ResourceDef& r : economy.resources) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

}  // namespace

std::optional<ColonyConfigRead> colony_config_from_roda_file(const save::RodaConfig& roda) {
    ColonyConfigRead out;
    const save::json::Value* energy = extra_key(roda, "energyResource");
    out.energy_id = energy && energy->is_string() ? *energy->as_string() : std::string("energy");

    const save::json::Value* economy = extra_key(roda, "economy");
    if (!economy || economy->is_null()) return std::nullopt;
    save::json::Object assembled;
    assembled.emplace("economy", *economy);
    const save::json::Value* sim = extra_key(roda, "sim");
    assembled.emplace("rodaSim", sim ? *sim : save::json::Value());
    for (std::string_view key : PLAIN_KEYS) {
        const save::json::Value* v = extra_key(roda, key);
        if (v && !v->is_null()) assembled.emplace(std::string(key), *v);
    }

    save::json::Result<core::sim::ColonyConfig> read =
        save::record::from_value<core::sim::ColonyConfig>(save::json::Value(std::move(assembled)));
    if (!read) {
        MIRT_ERROR(LOG_TARGET, "kolonie-config: {}", read.error().to_string());
        return std::nullopt;
    }
    out.config = std::move(*read);
    return out;
}

void complete_resources(core::sim::EconomyConfig& economy, const save::RodaConfig& roda) {
    if (!resource_of(economy, "water")) {
        const save::json::Value* cap = extra_key(roda, "waterCap");
        core::sim::ResourceDef water{"water", "Water", std::nullopt, DEFAULT_WATER_CAP};
        if (cap && cap->is_number()) water.cap = cap->as_f64();
        economy.resources.push_back(std::move(water));
    }
    if (!resource_of(economy, "alloy")) {
        economy.resources.push_back({"alloy", "Alloy", std::nullopt, std::nullopt});
    }
    if (core::sim::ResourceDef* mineral = resource_of(economy, "mineral")) {
        mineral->label = "Minerals";
    } else {
        economy.resources.push_back({"mineral", "Minerals", std::nullopt, std::nullopt});
    }
    if (!economy.recipes) economy.recipes.emplace();
}

}  // namespace mirt::app::colony_scene
