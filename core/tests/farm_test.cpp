// The farm: crop profiles and a field's water balance, the farm's make-up
// (fields, bed points, workers), the hand work of one bed with its refusals
// and the seed reserve, the stores and the feeding of the colony, the
// research tuning, and the 0.1 s step from ploughed beds to the harvest in
// store.

#include "core/sim/farm/crops.h"
#include "core/sim/farm/farm_research.h"
#include "core/sim/farm/farm_sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace mirt::core::sim {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr Dir3 UP{0.0, 1.0, 0.0};
constexpr Dir3 EAST{1.0, 0.0, 0.0};

double arc(const Dir3& a, const Dir3& b) {
    return std::acos(std::fmin(std::fmax(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0), 1.0));
}

// [SECTION] Crops

TEST(Crops, TableAndWaterBalance) {
    for (CropId c : ALL_CROPS) {
        EXPECT_EQ(crop_profile(c).needsTrellis, c == CropId::Tomaat);
        EXPECT_EQ(crop_profile(c).foodValue == 0.0, c == CropId::Voer);
    }
    EXPECT_EQ(crop_profile(CropId::Graan).yield, 8.0 / 9.0);
    EXPECT_EQ(crop_profile(CropId::Knol).description, "Hearty buffer \xc2\xb7 drought-tolerant \xc2\xb7 cool to mild");

    FarmSim farm;
    FarmPlot& knol = farm.add_plot("k", UP, EAST, 20.0, 0.5, 0.5);
    knol.crop = CropId::Knol;
    const CropWaterBalance dry = crop_water_balance(knol, std::nullopt, 0.5, 0.5, 0.0);
    EXPECT_EQ(dry.use, 0.0);
    EXPECT_DOUBLE_EQ(dry.evaporation, 0.00875);
    EXPECT_TRUE(std::isfinite(dry.daysLeft));
    const CropWaterBalance wet = crop_water_balance(knol, std::nullopt, 0.5, 0.5, 1.0);
    EXPECT_EQ(wet.net, 0.0);
    EXPECT_EQ(wet.daysLeft, INF);

    FarmPlot& tom = farm.add_plot("t", UP, EAST, 20.0, 0.5, 0.5);
    tom.crop = CropId::Tomaat;
    for (FarmRow& r : tom.rows) r.phase = FieldPhase::Rijp;
    EXPECT_DOUBLE_EQ(crop_water_balance(tom, 1200.0, 0.0, 1.0, 0.0).use, 6.0 / 60.0 * 1.5);
    const double hand = crop_water_balance(tom, 1200.0, 0.3, 0.5, 0.0).needPerDay;
    tom.irrigation = IrrigationKind::Geul;
    const CropWaterBalance geul = crop_water_balance(tom, 1200.0, 0.3, 0.5, 0.0);
    EXPECT_EQ(geul.efficiency, 0.8);
    EXPECT_DOUBLE_EQ(geul.needPerDay, hand * 1.25);
}

TEST(Crops, MoistureFactor) {
    EXPECT_DOUBLE_EQ(crop_moisture_factor(CropId::Knol, 0.2), 0.5);
    EXPECT_DOUBLE_EQ(crop_moisture_factor(CropId::Knol, 0.72), 1.0);
    EXPECT_DOUBLE_EQ(crop_moisture_factor(CropId::Knol, 1.0), 0.05);
}

// [SECTION] Make-up

TEST(FarmMakeUp, NewFarmAndFields) {
    FarmSim farm;
    EXPECT_EQ(farm.seeds, (CropAmounts{36, 18, 18, 18, 18}));
    EXPECT_EQ(farm.destinations, (std::array<bool, 5>{true, true, false, true, true}));
    EXPECT_EQ(farm.workshop.destinations[0], ProductDestination::Bewaren);
    EXPECT_EQ(farm.workshop.destinations[1], ProductDestination::Voedsel);
    EXPECT_EQ(farm.workshop.nextJobId, 1);

    FarmPlot& p = farm.add_plot("a", UP, EAST, 20.0, 1.7, -0.2);
    EXPECT_EQ(p.moisture, 1.0);
    EXPECT_EQ(p.soil, 0.0);
    ASSERT_EQ(p.rows.size(), 18u);
    EXPECT_EQ(p.rows[0], FarmRow{});
    EXPECT_TRUE(p.valve && p.drainage);
    EXPECT_EQ(p.priority, 1.0);
    p.rows[3].phase = FieldPhase::Braak;
    FarmPlot& again = farm.add_plot("a", EAST, UP, 5.0, 0.1, 0.1);
    EXPECT_EQ(&again, &p);
    EXPECT_EQ(again.size, 20.0);
    EXPECT_EQ(again.rows[3].phase, FieldPhase::Braak);
}

TEST(FarmMakeUp, RecropAndRemove) {
    FarmSim farm;
    FarmPlot& p = farm.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
    p.rows[0].phase = FieldPhase::Groei;
    farm.set_plot_crop("a", CropId::Boon);
    EXPECT_EQ(p.nextCrop, CropId::Boon);
    EXPECT_EQ(p.crop, CropId::Graan);

    p.rows[0].phase = FieldPhase::Geploegd;
    p.buffer = 3.0;
    farm.set_plot_crop("a", CropId::Boon);
    EXPECT_EQ(p.crop, CropId::Boon);
    EXPECT_EQ(p.buffer, 0.0);
    EXPECT_EQ(farm.produce[index_of(CropId::Graan)], 3.0);

    farm.sync_workers({7}, UP);
    farm.workers.at(7).job = FarmJob{"a", 0, FarmAction::Zaaien};
    farm.workers.at(7).seeds = 1.0;
    farm.workers.at(7).load = 0.5;
    farm.set_plot_crop("a", CropId::Knol);
    EXPECT_EQ(p.crop, CropId::Boon);  // seed on the way
    EXPECT_EQ(p.nextCrop, CropId::Knol);

    p.buffer = 2.0;
    farm.remove_plot("a");
    EXPECT_FALSE(farm.plots.contains("a"));
    EXPECT_EQ(farm.produce[index_of(CropId::Boon)], 2.0);
    EXPECT_EQ(farm.seeds[index_of(CropId::Boon)], 19.0);
    EXPECT_FALSE(farm.workers.at(7).job);
    EXPECT_EQ(farm.workers.at(7).stage, WorkerStage::Lossen);
    farm.remove_plot("a");  // no field: nothing
    farm.set_plot_crop("a", CropId::Knol);
}

TEST(FarmMakeUp, BedPoints) {
    FarmSim farm;
    const double R = 100.0, size = 20.0;
    const Dir3 face{0.0, 0.0, 1.0};
    FarmPlot& p = farm.add_plot("a", UP, face, size, 0.5, 0.5);
    // right = up x face = +x
    // The middle of bed 1 lies on the across axis only.
    const Dir3 middle = p.bed_point_dir(R, 1, 0.5);
    EXPECT_NEAR(std::asin(middle[0]) * R, -0.8 * size * 5.0 / 12.0, 1e-9);
    EXPECT_NEAR(middle[2], 0.0, 1e-15);
    const Dir3 first = p.bed_point_dir(R, 0, 0.0);
    EXPECT_LT(first[0], 0.0);
    EXPECT_NEAR(std::asin(first[2]) * R, -0.36 * size, 1e-9);
    EXPECT_NEAR(arc(first, UP) * R, std::hypot(0.8 * size * 5.0 / 12.0, 0.36 * size), 0.01);
    const Dir3 last = p.bed_point_dir(R, 17, 1.0);
    EXPECT_NEAR(last[0], -first[0], 1e-12);
    EXPECT_NEAR(last[2], -first[2], 1e-12);
    EXPECT_EQ(p.bed_point_dir(R, 17, 3.0), last);  // the fraction is clamped
}

TEST(FarmMakeUp, WorkersReconciled) {
    FarmSim farm;
    farm.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
    farm.sync_workers({3, 1}, UP);
    ASSERT_EQ(farm.workers.size(), 2u);
    const FarmWorker& w = farm.workers.at(3);
    EXPECT_EQ(w.dir, UP);
    EXPECT_NEAR(w.fwd[2], 1.0, 1e-12);  // (1, 0, 0) x up
    farm.sync_workers({1}, EAST);
    EXPECT_EQ(farm.workers.at(1).dir, UP);  // kept as it was

    FarmWorker& a = farm.workers.at(1);
    a.load = 1.5;
    a.crop = CropId::Knol;
    a.seeds = 1.0;
    a.water = 3.0;
    a.job = FarmJob{"a", 2, FarmAction::Gieten};
    farm.sync_workers({4}, Dir3{0.0, 0.0, 1.0});
    EXPECT_FALSE(farm.workers.contains(1));
    EXPECT_EQ(farm.produce[index_of(CropId::Knol)], 1.5);
    EXPECT_EQ(farm.seeds[index_of(CropId::Knol)], 19.0);
    EXPECT_EQ(farm.plots.at("a").tank, 3.0);
    EXPECT_NEAR(farm.workers.at(4).fwd[0], 1.0, 1e-12);  // (0, 1, 0) x z
    farm.sync_workers({}, UP);
    EXPECT_TRUE(farm.workers.empty());
}

TEST(FarmMakeUp, StepToward) {
    const Dir3 to{std::sin(0.3), std::cos(0.3), 0.0};
    EXPECT_EQ(dir_step_toward(UP, to, 0.5), to);
    const Dir3 part = dir_step_toward(UP, to, 0.1);
    EXPECT_NEAR(arc(UP, part), 0.1, 1e-12);
    EXPECT_NEAR(arc(part, to), 0.2, 1e-12);
    EXPECT_EQ(forest_tuning_resolve(), (std::array<double, 7>{4.0, 1.1, 1.9, 2.2, 1.0, 8.0, 0.0}));
}

// [SECTION] Hand work

TEST(FieldWork, RefusalsAndSuggestions) {
    FarmSim farm;
    FarmPlot& p = farm.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
    farm.sync_workers({1}, UP);
    const std::array<FieldPhase, 6> phases{FieldPhase::Ruig, FieldPhase::Braak, FieldPhase::Geploegd,
                                           FieldPhase::Groei, FieldPhase::Rijp, FieldPhase::Stoppel};
    for (std::size_t i = 0; i < phases.size(); ++i) p.rows[i].phase = phases[i];
    const struct {
        std::uint64_t bed;
        FarmAction action;
        const char* refusal;
    } cases[] = {
        {5, FarmAction::Ploegen, "Can't plow this"},
        {5, FarmAction::Ontginnen, "Already cleared"},
        {0, FarmAction::Ploegen, "Clear it first"},
        {0, FarmAction::Zaaien, "Plow it first"},
        {1, FarmAction::Zaaien, "Plow it first"},
        {3, FarmAction::Bemesten, "Plow it first"},
        {0, FarmAction::Bemesten, "Plow it first"},
        {2, FarmAction::Gieten, "Watering can empty"},
        {2, FarmAction::Wieden, "Nothing to weed"},
        {3, FarmAction::Oogsten, "Not ripe yet"},
        {2, FarmAction::Rusten, "Can't do that by hand"},
        {18, FarmAction::Ontginnen, "Unknown row"},
    };
    for (const auto& c : cases) {
        const FarmSim before = farm;
        EXPECT_EQ(farm.manual_action("a", c.bed, c.action, 1), std::optional<std::string>(c.refusal))
            << c.bed << " " << int(c.action);
        EXPECT_EQ(farm, before);
    }
    EXPECT_EQ(farm.manual_action("b", 0, FarmAction::Ontginnen, 1), std::optional<std::string>("No field"));
    EXPECT_EQ(farm.manual_action("a", 0, FarmAction::Ontginnen, 9), std::optional<std::string>("No farmer"));

    // Sowing: seed, trellises.
    farm.seeds[index_of(CropId::Graan)] = 0.5;
    EXPECT_EQ(farm.manual_action("a", 2, FarmAction::Zaaien, 1), std::optional<std::string>("No seed"));
    p.crop = CropId::Tomaat;
    EXPECT_EQ(farm.manual_action("a", 2, FarmAction::Zaaien, 1), std::optional<std::string>("Needs trellises"));
    EXPECT_FALSE(farm.suggested_action("a", 2));
    p.supports = true;
    EXPECT_EQ(farm.suggested_action("a", 2)->label, "Sow \xc2\xb7 Tomatoes");
    EXPECT_EQ(farm.manual_action("a", 2, FarmAction::Zaaien, 1), std::nullopt);
    EXPECT_EQ(p.rows[2].phase, FieldPhase::Groei);
    EXPECT_EQ(p.rows[2].cycle, 1);
    EXPECT_EQ(farm.seeds[index_of(CropId::Tomaat)], 17.0);
    EXPECT_EQ(farm.workers.at(1).seeds, 0.0);

    EXPECT_EQ(farm.suggested_action("a", 0)->label, "Clear");
    EXPECT_EQ(farm.suggested_action("a", 1)->label, "Plow");
    EXPECT_EQ(farm.suggested_action("a", 4)->label, "Harvest");
    EXPECT_FALSE(farm.suggested_action("a", 5));
    EXPECT_FALSE(farm.suggested_action("a", 18));
    p.moisture = 0.1;
    EXPECT_EQ(farm.suggested_action("a", 3)->label, "Water");
    p.moisture = 0.6;
    EXPECT_FALSE(farm.suggested_action("a", 3));
    p.rows[3].weeds = 0.3;
    EXPECT_EQ(farm.suggested_action("a", 3)->label, "Weed");

    // Watering.
    farm.workers.at(1).water = 0.9;
    EXPECT_EQ(farm.manual_action("a", 3, FarmAction::Gieten, 1), std::optional<std::string>("Watering can empty"));
    EXPECT_EQ(farm.fill_watering_can(1, 10.0), 3.1);
    EXPECT_EQ(farm.manual_action("a", 3, FarmAction::Gieten, 1), std::nullopt);
    EXPECT_DOUBLE_EQ(p.moisture, 0.8);
    EXPECT_EQ(farm.workers.at(1).water, 0.0);
    EXPECT_EQ(farm.fill_watering_can(9, 1.0), 0.0);

    // Compost.
    farm.compost = 0.0005;
    EXPECT_EQ(farm.manual_action("a", 1, FarmAction::Bemesten, 1), std::optional<std::string>("No compost"));
}

TEST(FieldWork, HarvestKeepsTheSeedReserve) {
    const struct {
        double stock;
        bool reserve;
        double kept;
    } cases[] = {{30, true, 0.18}, {35, true, 0.1}, {36, true, 0.0}, {50, true, 0.0}, {30, false, 0.0}};
    for (const auto& c : cases) {
        FarmSim farm;
        farm.reserveSeeds = c.reserve;
        FarmPlot& p = farm.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
        p.rows[0].phase = FieldPhase::Rijp;
        p.rows[0].remaining = 1.0;
        farm.seeds[0] = c.stock;
        FarmWorker w;
        EXPECT_EQ(farm.harvest_bed("a", 0, w), 1.0) << c.stock;
        EXPECT_NEAR(w.load, 1.0 - c.kept, 1e-12) << c.stock;
        EXPECT_NEAR(farm.seeds[0], c.stock + 10.0 * c.kept, 1e-12) << c.stock;
        EXPECT_EQ(farm.harvested, 1.0);
        EXPECT_EQ(p.rows[0].phase, FieldPhase::Stoppel);
    }
}

TEST(FieldWork, CapacityRegrowthAndSoil) {
    FarmSim farm;
    FarmPlot& p = farm.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
    farm.sync_workers({1}, UP);
    FarmWorker& w = farm.workers.at(1);
    p.crop = CropId::Voer;
    p.rows[0].phase = FieldPhase::Rijp;
    p.rows[0].remaining = 5.0;
    w.load = 1.5;
    EXPECT_EQ(farm.harvest_bed("a", 0, w), 0.5);
    w.load = 1.999999;
    EXPECT_EQ(farm.manual_action("a", 0, FarmAction::Oogsten, 1), std::optional<std::string>("Crate full"));
    w.load = 0.0;
    farm.animals[2] = FarmAnimal{.id = 2, .carry = 1.0, .role = AnimalRole::Kar};
    w.animal = 2;
    EXPECT_EQ(farm.carry_capacity(2), 8.0);
    EXPECT_EQ(carry_capacity_in(farm.animals, 5), 2.0);
    // Fodder regrows once, then stubble; it gives soil back.
    const double soil = p.soil;
    EXPECT_EQ(farm.harvest_bed("a", 0, w), 4.5);
    EXPECT_EQ(p.rows[0].phase, FieldPhase::Groei);
    EXPECT_EQ(p.rows[0].cuts, 1);
    EXPECT_DOUBLE_EQ(p.soil, soil + 0.012 / 18.0);
    p.rows[0].phase = FieldPhase::Rijp;
    p.rows[0].remaining = 1.0;
    w.load = 0.0;
    farm.harvest_bed("a", 0, w);
    EXPECT_EQ(p.rows[0].phase, FieldPhase::Stoppel);

    const double load = w.load;
    EXPECT_EQ(farm.unload_worker(1), load);
    EXPECT_EQ(farm.unload_worker(1), 0.0);
    EXPECT_EQ(farm.produce[index_of(CropId::Voer)], load);
    // With the store full nothing can be harvested.
    p.rows[1].phase = FieldPhase::Rijp;
    p.rows[1].remaining = 1.0;
    farm.storage = farm.storage_used();
    EXPECT_EQ(farm.manual_action("a", 1, FarmAction::Oogsten, 1), std::optional<std::string>("Storage full"));
}

// [SECTION] Stores

TEST(FarmStores, FreeAmountsAndIntake) {
    FarmSim farm;
    const FarmProductId knol = FarmProductId::crop(CropId::Knol);
    farm.inventory[index_of(CropId::Knol)] = 8.0;
    farm.workshop.keep[knol] = 5.0;
    farm.workshop.activeOrder = FarmOrder{.inputs = {{knol, 8.0}}};
    EXPECT_EQ(farm.free_amount(knol), 0.0);
    EXPECT_EQ(farm.reserved_amount(knol), 13.0);

    const FarmProductId flour = FarmProductId::product(ProductId::Meel);
    farm.workshop.repeat = {RecipeId::Bakken, RecipeId::Bakken};
    EXPECT_EQ(farm.repeat_reservation(flour), 0.0);
    farm.workshop.stations[static_cast<std::size_t>(WorkshopStation::Bakery)] = true;
    EXPECT_EQ(farm.repeat_reservation(flour), 8.0);

    FarmSim store;
    store.storage = 120.0;
    store.inventory[0] = 100.0;
    store.workshop.stock[1] = 15.0;
    EXPECT_EQ(store.store_delivered_crop(CropId::Boon, 9.0), 5.0);
    EXPECT_EQ(store.store_delivered_crop(CropId::Boon, -1.0), 0.0);
    EXPECT_EQ(store.inventory[index_of(CropId::Boon)], 5.0);

    EXPECT_EQ(full_crop_amounts(std::map<CropId, double>{{CropId::Knol, -3.0}, {CropId::Boon, INF}, {CropId::Voer, 2.0}}),
              (CropAmounts{0, 0, 2, 0, 0}));
    EXPECT_EQ(full_crop_amounts(std::nullopt), CropAmounts{});
    EXPECT_EQ(display_name(FarmProductId::product(ProductId::Conserven)), "Canned tomatoes");
    EXPECT_EQ(display_name(knol), "Tubers");
}

TEST(FarmStores, FeedingTheColony) {
    FarmSim farm;
    farm.workshop.stock[static_cast<std::size_t>(ProductId::Stoofpot)] = 3.0;
    farm.workshop.stock[static_cast<std::size_t>(ProductId::Brood)] = 3.0;
    farm.inventory[index_of(CropId::Graan)] = 10.0;
    double taken = 0.0;
    const FoodSink sink{20.0, INF, [&](double f) {
                            taken += f;
                            return f;
                        }};
    EXPECT_DOUBLE_EQ(farm.feed_colony_to_target(sink), 4.0);
    EXPECT_DOUBLE_EQ(farm.workshop.stock[static_cast<std::size_t>(ProductId::Stoofpot)], 3.0 - 4.0 / 3.0);
    EXPECT_EQ(farm.workshop.stock[static_cast<std::size_t>(ProductId::Brood)], 3.0);
    EXPECT_EQ(farm.inventory[index_of(CropId::Graan)], 10.0);

    // Crops by shelf life: tomatoes before grain; stored and fodder never.
    FarmSim crops;
    crops.inventory = {5.0, 5.0, 5.0, 0.0, 2.0};
    crops.destinations[index_of(CropId::Knol)] = false;
    const FoodSink empty{0.0, INF, [](double f) { return f; }};
    EXPECT_DOUBLE_EQ(crops.feed_colony_to_target(empty), 2.0 + 5.0);
    EXPECT_EQ(crops.inventory, (CropAmounts{0.0, 5.0, 5.0, 0.0, 0.0}));

    // Surplus above a threshold, up to what the sink takes.
    FarmSim surplus;
    surplus.inventory = {10.0, 0.0, 0.0, 0.0, 0.0};
    EXPECT_DOUBLE_EQ(surplus.feed_colony_surplus(6.0, empty), 4.0);
    EXPECT_DOUBLE_EQ(surplus.inventory[0], 6.0);
    const FoodSink half{0.0, INF, [](double f) { return f / 2.0; }};
    EXPECT_DOUBLE_EQ(surplus.feed_colony_surplus(2.0, half), 2.0);
    EXPECT_DOUBLE_EQ(surplus.inventory[0], 4.0);
}

// [SECTION] Research

TEST(FarmResearch, TracksResolve) {
    const FarmTuning none = FarmTuning::resolve(std::nullopt);
    EXPECT_EQ(none, FarmTuning{});

    FarmConfig odd;
    odd.ripen_time = 2.0;
    EXPECT_EQ(FarmTuning::resolve(odd).ripen_time, 6.0);
    odd.ripen_time = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FarmTuning::resolve(odd).ripen_time, 90.0);

    const auto at = [](std::size_t track, std::uint64_t level) {
        FarmConfig c = FarmConfig::with_research(std::nullopt);
        (*c.tracks)[track]->level = level;
        return FarmTuning::resolve(c);
    };
    const FarmTuning irr = at(0, 4);
    EXPECT_DOUBLE_EQ(irr.irrigation_bonus, 1.1);
    EXPECT_DOUBLE_EQ(irr.groundwater_factor, 0.275);
    EXPECT_TRUE(irr.water_pump);
    const FarmTuning crops = at(1, 4);
    EXPECT_DOUBLE_EQ(crops.yield_factor, 1.2 * 1.45 * 0.9 * 1.1);
    EXPECT_DOUBLE_EQ(crops.depletion_factor, 0.2);
    EXPECT_EQ(crops.fertilizer_toxin, 0.35);
    EXPECT_DOUBLE_EQ(crops.poison_tolerance, 0.8);
    EXPECT_DOUBLE_EQ(at(1, 1).yield_factor, 1.2);
    EXPECT_EQ(at(1, 9), crops);
    EXPECT_EQ(at(1, 0).yield_factor, 1.0);
    const FarmTuning logi = at(3, 2);
    EXPECT_EQ(logi.load_per_trip, 6.0);
    EXPECT_DOUBLE_EQ(logi.truck_speed, 8.4);
    EXPECT_EQ(at(3, 4).buffer, 7.0);
    EXPECT_EQ(at(3, 4).spoilage_rate, 0.0);
    const FarmTuning harv = at(2, 2);
    EXPECT_DOUBLE_EQ(harv.harvest_time, 3.12);
    EXPECT_EQ(harv.fields_per_farmer, 4.0);
    EXPECT_FALSE(harv.harvest_drones);
    EXPECT_TRUE(at(2, 3).harvest_drones);

    const FarmConfig c = FarmConfig::with_research(std::nullopt);
    EXPECT_EQ(c.farm_count_c, 2.0);
    const FarmTech& pump = (*c.tracks)[0]->techs[1];
    EXPECT_EQ(pump.name, "Water Pump");
    EXPECT_EQ(pump.req, farm_tech_requirement(150, 20, 350, "irr1"));
    EXPECT_EQ((*c.tracks)[0]->techs[2].req, farm_tech_requirement_with_building(380, 45, 900, "irr2", "lab"));
    EXPECT_EQ(MiningTuning::resolve(std::nullopt), MiningTuning{});
    EXPECT_EQ(colony_research_items().at(0).description, "unlocks the Drone Factory (faster 3D printing)");
}

// [SECTION] Step

FarmStepContext host(double storage_base = 120.0) {
    FarmStepContext ctx;
    ctx.planet_radius = 300.0;
    ctx.storage_base = storage_base;
    ctx.light = 1.0;
    ctx.temperature = 0.5;
    ctx.day_length = 1200.0;
    return ctx;
}

TEST(FarmStep, ClockStorageAndRain) {
    FarmSim farm;
    farm.weather = false;
    farm.step(host(0.0));
    EXPECT_DOUBLE_EQ(farm.time, 0.1);
    EXPECT_EQ(farm.storage, 10.0);
    EXPECT_EQ(farm.rain, 0.0);
    farm.barn = true;
    farm.weather = true;
    FarmStepContext ctx = host(50.0);
    ctx.time = 0.0;
    farm.step(ctx);
    EXPECT_EQ(farm.storage, 230.0);
    EXPECT_EQ(farm.rain, 0.0);
    ctx.time = 83.0 * std::numbers::pi / 2.0;
    farm.step(ctx);
    EXPECT_DOUBLE_EQ(farm.rain, 2.5);
}

TEST(FarmStep, CropSwitchWhenTheSeedRunsOut) {
    FarmSim farm;
    FarmPlot& p = farm.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
    p.rows[0].phase = FieldPhase::Geploegd;
    p.rows[1].phase = FieldPhase::Stoppel;
    p.nextCrop = CropId::Graan;
    farm.seeds = {0.0, 3.0, 3.0, 0.0, 9.0};  // tomatoes need trellises
    farm.step(host());
    EXPECT_EQ(p.crop, CropId::Voer);
    EXPECT_EQ(p.rows[1].phase, FieldPhase::Braak);
    ASSERT_EQ(farm.cropSwitches.size(), 1u);
    EXPECT_EQ(farm.cropSwitches[0], (CropSwitch{"a", CropId::Graan, CropId::Voer}));
    EXPECT_EQ(p.note, "Active");
    // Without any seed the field stays and asks for it.
    farm.seeds = {};
    p.crop = CropId::Graan;
    farm.step(host());
    EXPECT_EQ(p.crop, CropId::Graan);
    EXPECT_EQ(p.note, "Needs seed");

    // A growing bed stops the switch; nextCrop with seed wins otherwise.
    FarmSim grow;
    FarmPlot& g = grow.add_plot("a", UP, EAST, 20.0, 0.5, 0.5);
    g.rows[0].phase = FieldPhase::Geploegd;
    g.rows[1].phase = FieldPhase::Groei;
    grow.seeds[0] = 0.0;
    grow.step(host());
    EXPECT_EQ(g.crop, CropId::Graan);
    g.rows[1].phase = FieldPhase::Braak;
    g.nextCrop = CropId::Boon;
    grow.step(host());
    EXPECT_EQ(g.crop, CropId::Boon);
}

TEST(FarmStep, IrrigationAndFieldWater) {
    FarmSim farm;
    farm.weather = false;
    for (const char* id : {"a", "b", "c"}) {
        FarmPlot& p = farm.add_plot(id, UP, EAST, 20.0, 0.1, 0.5);
        p.irrigation = IrrigationKind::Geul;
    }
    farm.plots.at("c").valve = false;
    FarmStepContext ctx = host();
    ctx.plot_inflow = [](const FarmPlot&) { return 10.0; };
    double asked = 0.0;
    ctx.draw_water = [&](double want) {
        asked = want;
        return 1.0;  // short
    };
    farm.step(ctx);
    EXPECT_DOUBLE_EQ(asked, 2.0);
    EXPECT_EQ(farm.waterUsed, 1.0);
    EXPECT_TRUE(farm.plots.at("a").connection);
    EXPECT_FALSE(farm.plots.at("c").connection);
    EXPECT_EQ(farm.plots.at("c").note, "Drought \xe2\x80\x94 needs water");
    // Half each, released at once up to 0.12 per tick.
    EXPECT_NEAR(farm.plots.at("a").tank, 0.5 - 0.12, 1e-12);
    EXPECT_NEAR(farm.plots.at("a").flow, 1.2, 1e-12);
    EXPECT_NEAR(farm.plots.at("a").maintenance.value(), 0.00006, 1e-15);

    // Drip lines release at most 0.05 a tick; a full tank asks nothing.
    FarmSim drip;
    drip.weather = false;
    FarmPlot& d = drip.add_plot("d", UP, EAST, 20.0, 0.0, 0.5);
    d.irrigation = IrrigationKind::Druppel;
    d.tank = 9.0;
    double drawn = 0.0;
    ctx.draw_water = [&](double want) {
        drawn += want;
        return want;
    };
    drip.step(ctx);
    EXPECT_EQ(drawn, 0.0);
    EXPECT_DOUBLE_EQ(d.tank, 9.0 - 0.05);

    // The balance of a bare hand field: evaporation only.
    FarmSim bare;
    bare.weather = false;
    FarmPlot& b = bare.add_plot("b", UP, EAST, 20.0, 0.6, 0.5);
    b.valve = false;
    bare.step(host());
    EXPECT_DOUBLE_EQ(b.moisture, 0.6 - 0.0125 * 0.1 / 20.0);
    EXPECT_DOUBLE_EQ(b.soil, 0.5 + 0.0000015);
    EXPECT_EQ(b.note, "Active");
    // Rain at its peak: 2.5 x 0.36 a second soaks in; above 0.75 drainage
    // takes its share.
    bare.weather = true;
    FarmStepContext rainy = host();
    rainy.time = 83.0 * std::numbers::pi / 2.0;
    const double m = b.moisture;
    bare.step(rainy);
    EXPECT_DOUBLE_EQ(bare.rain, 2.5);
    EXPECT_DOUBLE_EQ(b.moisture, m + (2.5 * 0.36 - 0.0125) * 0.1 / 20.0);
    b.moisture = 0.95;
    bare.step(rainy);
    EXPECT_DOUBLE_EQ(b.moisture, 0.95 + (2.5 * 0.36 - 0.0125) * 0.1 / 20.0 - 0.2 * 0.08 * 0.1);
    EXPECT_EQ(b.note, "Too wet \xe2\x80\x94 needs drainage");
    b.rest = true;
    b.moisture = 0.0;
    bare.step(host());
    EXPECT_EQ(b.note, "Fallow \xe2\x80\x94 soil recovering");
}

// One field of 18 beds and two workers: clear, plough and sow by hand, then
// three game days of steps ripen the beds; the harvest is unloaded, the step
// delivers it to the host, and the host stores it.
TEST(FarmStep, FromPloughedBedsToTheStore) {
    FarmSim farm;
    farm.weather = false;
    farm.sync_workers({1, 2}, UP);
    farm.add_plot("veld", UP, EAST, 20.0, 0.55, 0.8);
    for (std::uint64_t bed = 0; bed < 18; ++bed) {
        const std::int64_t worker = 1 + static_cast<std::int64_t>(bed % 2);
        ASSERT_EQ(farm.manual_action("veld", bed, FarmAction::Ontginnen, worker), std::nullopt);
        ASSERT_EQ(farm.manual_action("veld", bed, FarmAction::Zaaien, worker), std::optional<std::string>("Plow it first"));
        ASSERT_EQ(farm.manual_action("veld", bed, FarmAction::Ploegen, worker), std::nullopt);
        ASSERT_EQ(farm.manual_action("veld", bed, FarmAction::Zaaien, worker), std::nullopt);
    }
    EXPECT_EQ(farm.seeds[0], 18.0);

    FarmStepContext ctx = host();
    ctx.plot_stress = [](const FarmPlot&) { return PlotStress{1.0, 0.5, 0.0, 0.0, 0.0}; };
    ctx.deliver = [&](CropId crop, double amount) { return farm.store_delivered_crop(crop, amount); };
    FarmPlot& field = farm.plots.at("veld");
    for (int tick = 0; tick < 3 * 12000; ++tick) {
        // Keep the field watered by hand when it dries out.
        if (field.moisture < 0.5) {
            farm.fill_watering_can(1, 4.0);
            ASSERT_EQ(farm.manual_action("veld", 0, FarmAction::Gieten, 1), std::nullopt);
        }
        farm.step(ctx);
        bool all_ripe = true;
        for (const FarmRow& r : field.rows) all_ripe = all_ripe && r.phase == FieldPhase::Rijp;
        if (all_ripe) break;
    }
    for (const FarmRow& r : field.rows) ASSERT_EQ(r.phase, FieldPhase::Rijp);
    EXPECT_EQ(field.note, "Ready to harvest");
    EXPECT_LT(farm.time, 3 * 1200.0);

    double picked = 0.0;
    for (std::uint64_t bed = 0; bed < 18; ++bed) {
        const std::int64_t worker = 1 + static_cast<std::int64_t>(bed % 2);
        while (field.rows[bed].phase == FieldPhase::Rijp) {
            const double before = farm.harvested;
            ASSERT_EQ(farm.manual_action("veld", bed, FarmAction::Oogsten, worker), std::nullopt);
            picked += farm.harvested - before;
            farm.unload_worker(worker);
        }
    }
    EXPECT_GT(picked, 0.0);
    // The seed reserve was kept back from the harvest and lies in the stock.
    EXPECT_GT(farm.seeds[0], 18.0);
    EXPECT_LE(farm.seeds[0], 36.0);
    const double kept = (farm.seeds[0] - 18.0) / 10.0;
    EXPECT_NEAR(farm.produce[0], picked - kept, 1e-9);
    // All beds in stubble: the field is reset for its next crop.
    EXPECT_EQ(field.rows[0].phase, FieldPhase::Stoppel);
    farm.step(ctx);
    EXPECT_EQ(field.rows[0].phase, FieldPhase::Braak);
    EXPECT_EQ(farm.produce[0], 0.0);
    EXPECT_NEAR(farm.inventory[0], picked - kept, 1e-9);
    EXPECT_NEAR(farm.delivered, picked - kept, 1e-9);
}

}  // namespace
}  // namespace mirt::core::sim
