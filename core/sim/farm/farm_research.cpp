// The farm's research tracks, the farm and mining constants resolved from
// their configurations, and the colony's research list.
#include "core/sim/farm/farm_research.h"

#include <cmath>
#include <utility>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

// One row of the tech table; a 0 population means none, an empty
// prerequisite or building none.
struct TechRow {
    std::string_view name;
    std::string_view id;
    double pop;
    double research;
    double credits;
    std::string_view building;
    std::string_view prerequisite;
    FarmTechEffects effects;
};

FarmTechEffects irrigation(double add) {
    FarmTechEffects e;
    e.irrigation = add;
    return e;
}

std::array<std::vector<TechRow>, 4> tech_rows() {
    FarmTechEffects e;
    std::array<std::vector<TechRow>, 4> t;
    // Irrigation.
    t[0].push_back({"Dig Ditches", "irr1", 0, 40, 120, "", "", irrigation(0.2)});
    e = irrigation(0.3);
    e.water_pump = true;
    t[0].push_back({"Water Pump", "irr2", 20, 150, 350, "", "irr1", e});
    e = irrigation(0.2);
    e.groundwater = 0.55;
    t[0].push_back({"Drip Irrigation", "irr3", 45, 380, 900, "lab", "irr2", e});
    t[0].push_back({"Atmospheric Condenser", "irr4", 80, 700, 1800, "", "irr3", irrigation(0.4)});
    // Crops.
    e = {};
    e.yield = 1.2;
    t[1].push_back({"Improved Seed", "crop1", 0, 60, 180, "", "", e});
    e = {};
    e.yield = 1.45;
    e.fertilizer = true;
    t[1].push_back({"Fertilizer", "crop2", 30, 200, 500, "", "crop1", e});
    e = {};
    e.yield = 0.9;
    e.depletion = 0.4;
    t[1].push_back({"Crop Rotation", "crop3", 40, 300, 650, "school", "crop2", e});
    e = {};
    e.yield = 1.1;
    e.poison_tolerance = 0.8;
    t[1].push_back({"Alien Symbiosis", "crop4", 90, 820, 2000, "lab", "crop3", e});
    // Harvest.
    e = {};
    e.harvest_time = 0.8;
    t[2].push_back({"Steel Sickle", "harv1", 0, 50, 150, "", "", e});
    e = {};
    e.harvest_time = 0.65;
    e.fields_per_farmer = 2.0;
    t[2].push_back({"Thresher", "harv2", 35, 220, 600, "", "harv1", e});
    e = {};
    e.harvest_time = 0.7;
    e.harvest_drones = true;
    t[2].push_back({"Harvest Drones", "harv3", 65, 560, 1500, "lab", "harv2", e});
    e = {};
    e.ripen_time = 0.7;
    t[2].push_back({"Fast-Ripening Strains", "harv4", 75, 640, 1400, "", "harv3", e});
    // Logistics.
    e = {};
    e.load_per_trip = 1.0;
    t[3].push_back({"Handcart", "log1", 0, 60, 160, "", "", e});
    e = {};
    e.load_per_trip = 3.0;
    e.truck_speed = 1.4;
    t[3].push_back({"Hauler", "log2", 30, 210, 550, "", "log1", e});
    e = {};
    e.buffer = 4.0;
    t[3].push_back({"Big Silo", "log3", 45, 340, 800, "school", "log2", e});
    e = {};
    e.truck_speed = 1.15;
    e.cooling = true;
    t[3].push_back({"Cold Hauler", "log4", 70, 600, 1600, "", "log3", e});
    return t;
}

Requirement requirement_of(const TechRow& row) {
    if (row.prerequisite.empty()) {
        Requirement r;
        r.research = row.research;
        r.credits = row.credits;
        return r;
    }
    if (row.building.empty()) {
        return farm_tech_requirement(row.research, row.pop, row.credits, std::string(row.prerequisite));
    }
    return farm_tech_requirement_with_building(row.research, row.pop, row.credits, std::string(row.prerequisite),
                                               std::string(row.building));
}

// The value when present and finite, else the default.
double finite_or(const std::optional<double>& v, double fallback) {
    return v && std::isfinite(*v) ? *v : fallback;
}

void add(double& field, const std::optional<double>& v) {
    if (v && *v != 0.0) field += *v;
}
void mul(double& field, const std::optional<double>& v) {
    if (v && *v != 0.0) field *= *v;
}

void apply_farm_techs(FarmTuning& t, const FarmTrack& track) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(track.level, track.techs.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const FarmTechEffects& e = track.techs[i].effects;
        add(t.irrigation_bonus, e.irrigation);
        mul(t.groundwater_factor, e.groundwater);
        mul(t.yield_factor, e.yield);
        mul(t.depletion_factor, e.depletion);
        if (e.poison_tolerance && *e.poison_tolerance != 0.0) {
            t.poison_tolerance = num::clamp(t.poison_tolerance + *e.poison_tolerance, 0.0, 1.0);
        }
        mul(t.harvest_time, e.harvest_time);
        mul(t.ripen_time, e.ripen_time);
        add(t.fields_per_farmer, e.fields_per_farmer);
        add(t.load_per_trip, e.load_per_trip);
        mul(t.truck_speed, e.truck_speed);
        add(t.buffer, e.buffer);
        if (e.water_pump) t.water_pump = true;
        if (e.fertilizer) t.fertilizer_toxin = 0.35;
        if (e.harvest_drones) t.harvest_drones = true;
        if (e.cooling) t.spoilage_rate = 0.0;
    }
}

}  // namespace

Requirement farm_tech_requirement(double research, double pop, double credits, std::string prerequisite) {
    Requirement r;
    r.research = research;
    r.pop = pop;
    r.credits = credits;
    r.techs = std::vector<std::string>{std::move(prerequisite)};
    return r;
}

Requirement farm_tech_requirement_with_building(double research, double pop, double credits,
                                                std::string prerequisite, std::string building) {
    Requirement r = farm_tech_requirement(research, pop, credits, std::move(prerequisite));
    r.buildings = std::vector<BuildingReq>{{std::move(building), std::nullopt}};
    return r;
}

FarmConfig FarmConfig::with_research(const std::optional<FarmConfig>& config) {
    FarmConfig c;
    const FarmConfig given = config.value_or(FarmConfig{});
    c.farm_constant_a = given.farm_constant_a.value_or(5.0);
    c.ripen_time = given.ripen_time.value_or(90.0);
    c.harvest_time = given.harvest_time.value_or(6.0);
    c.farm_constant_b = given.farm_constant_b.value_or(8.0);
    c.yield_factor = given.yield_factor.value_or(1.0);
    c.groundwater_factor = given.groundwater_factor.value_or(0.5);
    c.depletion_factor = given.depletion_factor.value_or(0.5);
    c.spoilage_rate = given.spoilage_rate.value_or(0.01);
    c.buffer = given.buffer.value_or(3.0);
    c.load_per_trip = given.load_per_trip.value_or(2.0);
    c.truck_speed = given.truck_speed.value_or(6.0);
    c.fields_per_farmer = given.fields_per_farmer.value_or(2.0);
    c.farm_count_c = given.farm_count_c.value_or(2.0);
    FarmTracks tracks;
    const auto rows = tech_rows();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        FarmTrack track;
        for (const TechRow& row : rows[k]) {
            track.techs.push_back({std::string(row.name), std::string(row.id), requirement_of(row), row.effects});
        }
        tracks[k] = std::move(track);
    }
    c.tracks = std::move(tracks);
    return c;
}

FarmTuning FarmTuning::resolve(const std::optional<FarmConfig>& config) {
    FarmTuning t;
    const FarmConfig c = config.value_or(FarmConfig{});
    t.farm_constant_a = finite_or(c.farm_constant_a, 5.0);
    t.ripen_time = finite_or(c.ripen_time, 90.0);
    t.harvest_time = finite_or(c.harvest_time, 6.0);
    t.farm_constant_b = finite_or(c.farm_constant_b, 8.0);
    t.yield_factor = finite_or(c.yield_factor, 1.0);
    t.groundwater_factor = finite_or(c.groundwater_factor, 0.5);
    t.depletion_factor = finite_or(c.depletion_factor, 0.5);
    t.spoilage_rate = finite_or(c.spoilage_rate, 0.01);
    t.buffer = finite_or(c.buffer, 3.0);
    t.load_per_trip = num::max(finite_or(c.load_per_trip, 2.0), 1.0);
    t.truck_speed = finite_or(c.truck_speed, 6.0);
    t.fields_per_farmer = num::max(finite_or(c.fields_per_farmer, 2.0), 1.0);
    t.farm_count_c = num::max(num::round(finite_or(c.farm_count_c, 0.0)), 0.0);
    if (config && c.tracks) {
        for (const std::optional<FarmTrack>& track : *c.tracks) {
            if (track) apply_farm_techs(t, *track);
        }
    }
    t.farm_constant_a = num::max(t.farm_constant_a, 0.5);
    t.ripen_time = num::max(t.ripen_time, 6.0);
    t.harvest_time = num::max(t.harvest_time, 0.5);
    t.farm_constant_b = num::max(t.farm_constant_b, 0.0);
    t.load_per_trip = num::max(num::round(t.load_per_trip), 1.0);
    t.fields_per_farmer = num::max(num::round(t.fields_per_farmer), 1.0);
    t.farm_count_c = num::max(num::round(t.farm_count_c), 0.0);
    return t;
}

MiningTuning MiningTuning::resolve(const std::optional<MiningConfig>& config) {
    MiningTuning t;
    if (!config) return t;
    t.yield_factor = finite_or(config->yield_factor, 1.0);
    t.shaft_factor = finite_or(config->shaft_factor, 1.0);
    t.mining_factor_c = finite_or(config->mining_factor_c, 1.0);
    t.mining_count_d = num::max(num::round(finite_or(config->mining_count_d, 0.0)), 0.0);
    if (config->tracks) {
        for (const std::optional<MiningTrack>& track : *config->tracks) {
            if (!track) continue;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(track->level, track->techs.size()));
            for (std::size_t i = 0; i < n; ++i) {
                const auto& e = track->techs[i].effects;
                mul(t.yield_factor, e[0]);
                mul(t.shaft_factor, e[1]);
                mul(t.mining_factor_c, e[2]);
                add(t.mining_count_d, e[3]);
            }
        }
    }
    t.yield_factor = num::max(t.yield_factor, 0.1);
    t.mining_factor_c = num::max(t.mining_factor_c, 0.05);
    t.mining_count_d = num::max(num::round(t.mining_count_d), 0.0);
    return t;
}

std::vector<ResearchItem> colony_research_items() {
    ResearchItem item;
    item.req.research = 30.0;
    item.req.buildings = std::vector<BuildingReq>{{"lab", std::nullopt}};
    item.id = "dronefab";
    item.name = "Drone Factory";
    item.description = "unlocks the Drone Factory (faster 3D printing)";
    return {item};
}

}  // namespace mirt::core::sim
