// The field work of one bed: the suggested hand action, the player's action
// with its refusals, the effect of finished work, the harvest of a bed with
// the seed reserve, and the worker's carrying, watering can and unloading.
#include "core/sim/farm/farm_sim.h"

#include <array>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

constexpr std::array<std::string_view, CROP_COUNT> SOW_LABELS{"Sow \xc2\xb7 Grain", "Sow \xc2\xb7 Tubers",
                                                              "Sow \xc2\xb7 Fodder", "Sow \xc2\xb7 Beans",
                                                              "Sow \xc2\xb7 Tomatoes"};
constexpr double DROUGHT_SHARE = 0.62;
constexpr double WEEDS_TO_WEED = 0.28;
constexpr double BEDS = 18.0;
constexpr double CAN_SIZE = 4.0;
constexpr double FREE_HANDS_CAPACITY = 2.0;
// Seed reserve: kept back until the stock holds two fields' worth.
constexpr double SEED_RESERVE = 36.0;
constexpr double SEEDS_PER_UNIT = 10.0;

bool trellis_missing(const FarmPlot& p) {
    return crop_profile(p.crop).needsTrellis && p.supports != std::optional<bool>(true);
}

}  // namespace

double carry_capacity_in(const FarmAnimals& animals, std::optional<std::int64_t> animal) {
    if (!animal) return FREE_HANDS_CAPACITY;
    const auto it = animals.find(*animal);
    if (it == animals.end()) return FREE_HANDS_CAPACITY;
    return num::max(it->second.carry, 0.5) * (it->second.role == AnimalRole::Kar ? 8.0 : 3.0);
}

double FarmSim::carry_capacity(std::optional<std::int64_t> animal) const { return carry_capacity_in(animals, animal); }

std::optional<SuggestedAction> FarmSim::suggested_action(std::string_view plot, std::uint64_t bed) const {
    const auto it = plots.find(plot);
    if (it == plots.end() || bed >= it->second.rows.size()) return std::nullopt;
    const FarmPlot& p = it->second;
    const FarmRow& row = p.rows[bed];
    switch (row.phase) {
        case FieldPhase::Ruig:
            return SuggestedAction{FarmAction::Ontginnen, "Clear"};
        case FieldPhase::Braak:
            return SuggestedAction{FarmAction::Ploegen, "Plow"};
        case FieldPhase::Geploegd:
            if (trellis_missing(p)) return std::nullopt;
            return SuggestedAction{FarmAction::Zaaien, std::string(SOW_LABELS[index_of(p.crop)])};
        case FieldPhase::Groei:
            if (p.moisture < DROUGHT_SHARE * crop_profile(p.crop).optimalMoisture) {
                return SuggestedAction{FarmAction::Gieten, "Water"};
            }
            if (row.weeds > WEEDS_TO_WEED) return SuggestedAction{FarmAction::Wieden, "Weed"};
            return std::nullopt;
        case FieldPhase::Rijp:
            return SuggestedAction{FarmAction::Oogsten, "Harvest"};
        case FieldPhase::Stoppel:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> FarmSim::manual_action(std::string_view plot, std::uint64_t bed, FarmAction action,
                                                  std::int64_t worker) {
    const auto it = plots.find(plot);
    if (it == plots.end()) return "No field";
    FarmPlot& p = it->second;
    if (bed >= p.rows.size()) return "Unknown row";
    const FieldPhase phase = p.rows[bed].phase;
    const auto w = workers.find(worker);
    const bool known = w != workers.end();
    switch (action) {
        case FarmAction::Ontginnen:
            if (phase != FieldPhase::Ruig) return "Already cleared";
            break;
        case FarmAction::Ploegen:
            if (phase == FieldPhase::Ruig) return "Clear it first";
            if (phase != FieldPhase::Braak) return "Can't plow this";
            break;
        case FarmAction::Zaaien:
            if (phase != FieldPhase::Geploegd) return "Plow it first";
            if (trellis_missing(p)) return "Needs trellises";
            if (seeds[index_of(p.crop)] < 1.0) return "No seed";
            break;
        case FarmAction::Gieten:
            if (!known || w->second.water < 1.0) return "Watering can empty";
            break;
        case FarmAction::Wieden:
            if (phase != FieldPhase::Groei) return "Nothing to weed";
            break;
        case FarmAction::Oogsten:
            if (phase != FieldPhase::Rijp) return "Not ripe yet";
            if (storage_used() >= storage) return "Storage full";
            if (known && w->second.load >= carry_capacity(w->second.animal) - 0.000001) return "Crate full";
            break;
        case FarmAction::Bemesten:
            if (phase != FieldPhase::Braak && phase != FieldPhase::Geploegd) return "Plow it first";
            if (compost < 0.001) return "No compost";
            break;
        case FarmAction::Onderhoud:
            break;
        default:
            return "Can't do that by hand";
    }
    if (!known) return "No farmer";
    FarmWorker& fw = w->second;
    if (action == FarmAction::Zaaien) {
        seeds[index_of(p.crop)] -= 1.0;
        fw.seeds = 1.0;
        apply_field_action(plot, bed, action, fw);
        return std::nullopt;
    }
    if (action == FarmAction::Oogsten) {
        if (!(harvest_bed(plot, bed, fw) > 0.0)) return "Crate full";
        return std::nullopt;
    }
    apply_field_action(plot, bed, action, fw);
    return std::nullopt;
}

void FarmSim::apply_field_action(std::string_view plot, std::uint64_t bed, FarmAction action, FarmWorker& worker) {
    FarmPlot& p = plots.find(plot)->second;
    FarmRow& row = p.rows.at(bed);
    switch (action) {
        case FarmAction::Ontginnen:
            row.phase = FieldPhase::Braak;
            break;
        case FarmAction::Ploegen:
            row.phase = FieldPhase::Geploegd;
            row.weeds = 0.0;
            scraps += 0.12;
            break;
        case FarmAction::Zaaien:
            row.phase = FieldPhase::Groei;
            row.growth = 0.0;
            row.health = 1.0;
            row.cycle += 1;
            worker.seeds = 0.0;
            break;
        case FarmAction::Gieten:
            p.moisture = num::clamp(p.moisture + worker.water / 20.0, 0.0, 1.0);
            worker.water = 0.0;
            break;
        case FarmAction::Wieden:
            scraps += 0.2 * row.weeds;
            row.weeds = 0.0;
            break;
        case FarmAction::Bemesten: {
            const double used = num::min(compost, 0.2);
            compost -= used;
            p.soil = num::clamp(p.soil + 0.4 * used, 0.0, 1.0);
            break;
        }
        case FarmAction::Onderhoud:
            p.maintenance = 0.0;
            break;
        default:
            break;
    }
}

double FarmSim::harvest_bed(std::string_view plot, std::uint64_t bed, FarmWorker& worker) {
    FarmPlot& p = plots.find(plot)->second;
    FarmRow& row = p.rows.at(bed);
    const double capacity = carry_capacity(worker.animal);
    const double amount = num::min(num::min(row.remaining, num::max(storage - storage_used(), 0.0)),
                                   num::max(capacity - worker.load, 0.0));
    if (!(amount > 0.0)) return 0.0;
    row.remaining -= amount;
    harvested += amount;
    const CropProfile& profile = crop_profile(p.crop);
    double& stock = seeds[index_of(p.crop)];
    double kept = 0.0;
    if (reserveSeeds && stock < SEED_RESERVE) {
        kept = num::min(num::min((SEED_RESERVE - stock) / SEEDS_PER_UNIT, 0.18 * amount), 0.3);
        stock += SEEDS_PER_UNIT * kept;
    }
    worker.load += amount - kept;
    worker.crop = p.crop;
    if (row.remaining <= 0.001) {
        p.soil = num::clamp(p.soil - profile.soilDrain / BEDS, 0.0, 1.0);
        row.phase = FieldPhase::Stoppel;
        row.remaining = 0.0;
        if (row.cuts < static_cast<std::int64_t>(profile.extraHarvests)) {
            row.phase = FieldPhase::Groei;
            row.growth = 0.0;
            row.cuts += 1;
        }
    }
    return amount;
}

double FarmSim::fill_watering_can(std::int64_t worker, double amount) {
    const auto it = workers.find(worker);
    if (it == workers.end()) return 0.0;
    const double old = it->second.water;
    it->second.water = num::clamp(old + num::max(amount, 0.0), 0.0, CAN_SIZE);
    return it->second.water - old;
}

double FarmSim::unload_worker(std::int64_t worker) {
    const auto it = workers.find(worker);
    if (it == workers.end() || !(it->second.load > 0.0)) return 0.0;
    FarmWorker& w = it->second;
    const double moved = w.load;
    produce[index_of(w.crop)] += moved;
    w.load = 0.0;
    return moved;
}

}  // namespace mirt::core::sim
