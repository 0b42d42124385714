// The farm's fixed 0.1 s tick: clock, automatic crop switch, storage and
// rain, irrigation, the water and soil of each field with its beds' growth,
// ripening, pests and stubble, stored water, status texts, compost and the
// delivery of produce to the host.
//
// Sections: [SECTION] Helpers, [SECTION] Crop switch, [SECTION] Water,
// [SECTION] Beds, [SECTION] Status, [SECTION] Tick
#include "core/sim/farm/farm_sim.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/num.h"

namespace mirt::core::sim {

// [SECTION] Helpers

namespace {

constexpr double TICK = 0.1;  // seconds
constexpr double SOIL_WATER = 20.0;
constexpr double DROUGHT_SHARE = 0.62;
constexpr double TANK_ROOM = 8.0;
constexpr double BARN_STORAGE = 180.0;

double sum(const CropAmounts& a) {
    double s = 0.0;
    for (double v : a) s += v;
    return s;
}

bool any_phase(const FarmPlot& p, FieldPhase phase) {
    for (const FarmRow& r : p.rows) {
        if (r.phase == phase) return true;
    }
    return false;
}

bool can_stand(CropId crop, const FarmPlot& p) {
    return !crop_profile(crop).needsTrellis || p.supports == std::optional<bool>(true);
}

// The clock of the rain and the temperature swing.
double weather_clock(const FarmSim& farm, const FarmStepContext& ctx) { return ctx.time.value_or(farm.time); }

// An animal that can work as `role` and is fit for field duty.
bool fit_as(const FarmAnimal& a, AnimalRole role) {
    if (a.role != role) return false;
    if (a.capabilities) {
        bool listed = false;
        for (AnimalRole r : *a.capabilities) listed = listed || r == role;
        if (!listed) return false;
    }
    return a.available && a.training >= 0.25 && a.fatigue < 0.9;
}

double arc_distance(const Dir3& a, const Dir3& b, double radius) {
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(num::clamp(d, -1.0, 1.0)) * radius;
}

CropId rotation_successor(CropId c) {
    switch (c) {
        case CropId::Graan: return CropId::Voer;
        case CropId::Knol: return CropId::Graan;
        case CropId::Voer: return CropId::Knol;
        case CropId::Boon: return CropId::Knol;
        case CropId::Tomaat: return CropId::Boon;
    }
    return c;
}

// Water allotments by plot id, from the granted water and the requests.
struct WaterRequest {
    std::string plot;
    double room = 0.0;
    double offer = 0.0;
    double priority = 0.0;
};

std::map<std::string, double, std::less<>> distribute_irrigation(double water, const std::vector<WaterRequest>& requests) {
    std::map<std::string, double, std::less<>> out;
    double left = std::isfinite(water) && water > 0.0 ? water : 0.0;
    std::vector<double> priorities;
    for (const WaterRequest& r : requests) priorities.push_back(r.priority);
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
    for (double prio : priorities) {
        double total = 0.0;
        for (const WaterRequest& r : requests) {
            if (r.priority == prio) total += num::max(num::min(r.room, r.offer), 0.0);
        }
        const double share = total > 0.0 ? num::min(left / total, 1.0) : 0.0;
        double given = 0.0;
        for (const WaterRequest& r : requests) {
            if (r.priority != prio) continue;
            const double amount = num::max(num::min(r.room, r.offer), 0.0) * share;
            out[r.plot] += amount;
            given += amount;
        }
        left = num::max(left - given, 0.0);
    }
    return out;
}

// Figures of one tick that every bed uses.
struct BedClimate {
    double rot = 0.0;          // per tick, of ripe beds past their hold
    double temperature = 0.0;
    double speed = 0.0;
    double growth_rate = 1.0;
    double yield_rate = 1.0;
};

}  // namespace

// [SECTION] Crop switch

namespace {

void switch_crops(FarmSim& farm) {
    std::vector<std::string> ids;
    for (const auto& [id, p] : farm.plots) ids.push_back(id);
    for (const std::string& id : ids) {
        FarmPlot& p = farm.plots.at(id);
        if (farm.seeds[index_of(p.crop)] >= 1.0) continue;
        if (!any_phase(p, FieldPhase::Geploegd) || any_phase(p, FieldPhase::Groei) || any_phase(p, FieldPhase::Rijp)) {
            continue;
        }
        bool seed_on_the_way = false;
        for (const auto& [wid, w] : farm.workers) {
            if (w.job && w.job->plot == id && w.seeds > 0.0) seed_on_the_way = true;
        }
        if (seed_on_the_way) continue;
        std::optional<CropId> choice;
        if (farm.seeds[index_of(p.nextCrop)] >= 1.0 && can_stand(p.nextCrop, p)) {
            choice = p.nextCrop;
        } else {
            for (CropId c : CROP_ORDER) {
                if (farm.seeds[index_of(c)] < 1.0 || !can_stand(c, p)) continue;
                if (!choice || farm.seeds[index_of(c)] >= farm.seeds[index_of(*choice)]) choice = c;
            }
        }
        if (!choice) continue;
        const CropId old = p.crop;
        if (p.buffer > 0.0) {
            farm.produce[index_of(old)] += p.buffer;
            p.buffer = 0.0;
        }
        p.crop = *choice;
        for (FarmRow& r : p.rows) {
            if (r.phase != FieldPhase::Stoppel) continue;
            r.phase = FieldPhase::Braak;
            r.cuts = 0;
        }
        farm.cropSwitches.push_back({id, old, *choice});
    }
}

}  // namespace

// [SECTION] Water

namespace {

std::map<std::string, double, std::less<>> irrigate(FarmSim& farm, const FarmStepContext& ctx) {
    std::vector<WaterRequest> requests;
    for (auto& [id, p] : farm.plots) {
        double inflow = 0.0;
        if (p.valve && p.irrigation != IrrigationKind::Hand && ctx.plot_inflow) {
            inflow = ctx.plot_inflow(p) * (1.0 - 0.6 * p.maintenance.value_or(0.0));
        }
        p.connection = inflow > 0.0;
        requests.push_back({id, num::max(TANK_ROOM - p.tank, 0.0), inflow * TICK, p.priority});
    }
    double total = 0.0;
    for (const WaterRequest& r : requests) total += num::min(r.room, r.offer);
    double granted = 0.0;
    if (total > 0.0 && ctx.draw_water) granted = num::min(total, num::max(ctx.draw_water(total), 0.0));
    farm.waterUsed += granted;
    return distribute_irrigation(granted, requests);
}

// Maintenance wear, tank, release and the water and soil balance; returns
// the plot's stress figures.
PlotStress water_and_soil(FarmSim& farm, FarmPlot& p, double allotment, const FarmStepContext& ctx) {
    p.maintenance = num::clamp(p.maintenance.value_or(0.0) + (p.irrigation != IrrigationKind::Hand ? 0.00006 : 0.0),
                               0.0, 1.0);
    p.tank += allotment;
    const CropWaterBalance b = crop_water_balance(p, ctx.day_length, ctx.light, ctx.temperature, farm.rain);
    const CropProfile& profile = crop_profile(p.crop);
    double release = 0.0;
    if (p.valve) {
        const double cap = p.irrigation == IrrigationKind::Druppel ? 0.05 : 0.12;
        release = num::min(num::min(num::max(profile.optimalMoisture - p.moisture, 0.0) * SOIL_WATER / b.efficiency,
                                    p.tank),
                           cap);
    }
    p.tank -= release;
    p.flow = release / TICK;
    p.moisture += release / SOIL_WATER * b.efficiency;
    const PlotStress s = ctx.plot_stress ? ctx.plot_stress(p) : PlotStress{};
    const double drain = p.drainage ? num::max(p.moisture - 0.75, 0.0) * 0.08 * TICK : 0.0;
    p.moisture = num::clamp(p.moisture + (b.rain - b.evaporation - b.use) * TICK / SOIL_WATER - drain, 0.0, 1.0);
    p.soil = num::clamp(p.soil + (p.rest ? 0.00004 : 0.0000015), 0.0, 1.0);
    return s;
}

}  // namespace

// [SECTION] Beds

namespace {

BedClimate bed_climate(const FarmSim& farm, const FarmStepContext& ctx) {
    BedClimate c;
    const bool cold = farm.coldStorage == std::optional<bool>(true);
    const double fill = num::clamp(farm.storageWater / (cold ? 50.0 : 20.0), 0.0, 1.0);
    const double cooling = cold && ctx.powered ? 0.2 : 1.0;
    c.rot = cooling * ctx.spoil_rate.value_or(1.0) * (1.6 - 0.6 * fill) * 0.00015;
    c.temperature = farm.weather ? ctx.temperature + 0.12 * std::sin(weather_clock(farm, ctx) / 900.0)
                                 : ctx.temperature;
    c.speed = 0.5 + std::numbers::pi / 2.0 * ctx.light;
    c.growth_rate = ctx.growth_rate.value_or(1.0);
    c.yield_rate = ctx.yield_rate.value_or(1.0);
    return c;
}

void grow_beds(FarmSim& farm, FarmPlot& p, const PlotStress& s, const BedClimate& c, const FarmStepContext& ctx) {
    const CropProfile& profile = crop_profile(p.crop);
    int pollinators = 0;
    for (const auto& [id, a] : farm.animals) {
        if (fit_as(a, AnimalRole::Bestuiven) && arc_distance(a.dir, p.dir, ctx.planet_radius) < p.size) ++pollinators;
    }
    for (FarmRow& row : p.rows) {
        if (row.phase == FieldPhase::Rijp) {
            row.ripeTime += TICK;
            if (row.ripeTime > profile.ripeHold) row.remaining = num::max(row.remaining - c.rot, 0.0);
            if (row.remaining <= 0.001) {
                row.phase = FieldPhase::Stoppel;
                row.remaining = 0.0;
            }
            continue;
        }
        if (row.phase != FieldPhase::Groei) continue;
        const double W = num::clamp(p.moisture / profile.optimalMoisture, 0.0, 1.0) *
                         num::max(1.0 - 4.0 * num::max(p.moisture - profile.wetLimit, 0.0), 0.05);
        const double T = num::max(
            1.0 - 3.0 * num::max(num::max(profile.tempLow - c.temperature, c.temperature - profile.tempHigh), 0.0),
            0.1);
        row.weeds = num::clamp(row.weeds + 0.00008, 0.0, 1.0);
        row.health += num::min(W, T) > 0.3 ? 0.0001 : -0.0004;
        row.health -= (s[2] * 0.001 + s[3] * 0.003 + s[4] * 0.15) * TICK;
        row.health = num::clamp(row.health, 0.0, 1.0);
        const double G = row.cuts > 0 ? profile.regrowTime : profile.growTime;
        row.growth += TICK / G * c.speed * W * (0.25 + 0.75 * p.soil) * T * (1.0 - 0.35 * row.weeds) *
                      (1.0 + num::min(0.05 * pollinators, 0.15)) * c.growth_rate;
        row.growth = num::clamp(row.growth, 0.0, 1.0);
        if (row.health <= 0.01) {
            row.phase = FieldPhase::Stoppel;
            farm.scraps += 0.1;
        } else if (row.growth >= 1.0) {
            row.phase = FieldPhase::Rijp;
            row.ripeTime = 0.0;
            row.remaining = row.health * profile.yield * (0.4 + 0.6 * p.soil) * c.yield_rate;
        }
    }
    if (ctx.pest_pressure && !p.fenced) {
        double base = 0.001;
        for (const auto& [id, a] : farm.animals) {
            if (fit_as(a, AnimalRole::Waken) && arc_distance(a.dir, p.dir, ctx.planet_radius) <= 1.5 * p.size) {
                base = 0.0001;
                break;
            }
        }
        const double loss = base * num::min(ctx.pest_pressure(p), 3.0) * TICK;
        if (loss > 0.0) {
            for (FarmRow& row : p.rows) {
                if (row.phase == FieldPhase::Rijp) row.remaining = num::max(row.remaining - loss, 0.0);
                if (row.phase == FieldPhase::Groei) row.health = num::clamp(row.health - loss, 0.0, 1.0);
            }
        }
    }
    bool all_stubble = !p.rows.empty();
    for (const FarmRow& row : p.rows) all_stubble = all_stubble && row.phase == FieldPhase::Stoppel;
    if (!all_stubble) return;
    if (p.buffer > 0.0) {
        farm.produce[index_of(p.crop)] += p.buffer;
        p.buffer = 0.0;
    }
    p.crop = p.rotation ? rotation_successor(p.crop) : p.nextCrop;
    for (FarmRow& row : p.rows) {
        row.phase = FieldPhase::Braak;
        row.cuts = 0;
    }
}

}  // namespace

// [SECTION] Status

namespace {

std::string status_of(const FarmSim& farm, const FarmPlot& p, double used) {
    const CropProfile& profile = crop_profile(p.crop);
    if (p.rest) return "Fallow \xe2\x80\x94 soil recovering";
    if (!can_stand(p.crop, p)) return "Needs trellises \xe2\x80\x94 open Crops";
    if (p.moisture < DROUGHT_SHARE * profile.optimalMoisture) return "Drought \xe2\x80\x94 needs water";
    if (p.moisture > profile.wetLimit) return "Too wet \xe2\x80\x94 needs drainage";
    if (used >= farm.storage) return "Storage full";
    if (farm.seeds[index_of(p.crop)] < 1.0 && any_phase(p, FieldPhase::Geploegd)) return "Needs seed";
    if (p.irrigation != IrrigationKind::Hand && !p.connection) return "No water supply";
    if (any_phase(p, FieldPhase::Rijp)) return "Ready to harvest";
    return "Active";
}

}  // namespace

// [SECTION] Tick

void FarmSim::step(const FarmStepContext& ctx) {
    // 1. Clock.
    time += TICK;
    // 2. Crop switch where the seed ran out.
    switch_crops(*this);
    // 3. Storage.
    storage = num::max(ctx.storage_base, 10.0) + (barn == std::optional<bool>(true) ? BARN_STORAGE : 0.0);
    // 4. Rain.
    rain = weather ? num::max(std::sin(weather_clock(*this, ctx) / 83.0), 0.0) * 2.5 : 0.0;
    // 5. Irrigation.
    const auto allotments = irrigate(*this, ctx);
    // 6. Each field: water and soil, then its beds.
    const BedClimate climate = bed_climate(*this, ctx);
    for (auto& [id, p] : plots) {
        const auto a = allotments.find(id);
        const PlotStress s = water_and_soil(*this, p, a == allotments.end() ? 0.0 : a->second, ctx);
        grow_beds(*this, p, s, climate, ctx);
    }
    // 7. Stored water.
    storageWater = num::max(storageWater - 0.001 * num::max(sum(inventory), 0.0), 0.0);
    // 8. Status texts.
    const double used = storage_used();
    std::vector<std::string> ids;
    for (const auto& [id, p] : plots) ids.push_back(id);
    for (const std::string& id : ids) {
        FarmPlot& p = plots.at(id);
        p.note = status_of(*this, p, used);
    }
    // 9. Scraps into compost.
    double available = 0.0;
    for (const auto& [id, a] : animals) available += a.available ? 1.0 : 0.0;
    scraps += available * 0.001 * TICK;
    const double moved = num::min(scraps, 0.0015);
    scraps -= moved;
    compost += moved;
    // 10-11. Animals and workers move with their models; hand work goes
    //        through manual_action.
    // 12. Produce delivery.
    for (CropId c : CROP_ORDER) {
        double& amount = produce[index_of(c)];
        if (!(amount > 0.0) || !ctx.deliver) continue;
        const double accepted = num::min(amount, num::max(ctx.deliver(c, amount), 0.0));
        amount -= accepted;
        delivered += accepted;
    }
    // 13. Workshop processing: joins with the workshop's recipes.
}

}  // namespace mirt::core::sim
