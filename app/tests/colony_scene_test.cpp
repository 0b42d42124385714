// The colony build: the colony configuration from the city file (its reading,
// defaults and failures, the completed resource list), the economy set-up
// from the save, and the scene with its roster, farm and clock.

#include "app/colony_scene/colony_config.h"
#include "app/colony_scene/colony_economy.h"
#include "app/colony_scene/colony_scene.h"
#include "app/colony_scene/colony_stages.h"
#include "app/tests/support/log_setup.h"
#include "core/sim/colony/workforce.h"
#include "save/roda_config.h"
#include "save/runtime.h"
#include "save/save_doc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirt::app::colony_scene {
namespace {

save::RodaConfig roda_of(std::string_view text) {
    auto r = save::read_roda_config(text);
    if (!r) ADD_FAILURE() << r.error();
    return r ? std::move(*r) : save::RodaConfig{};
}

save::Save save_of(std::string_view text) {
    auto s = save::Save::read(text);
    if (!s) ADD_FAILURE() << s.error();
    return s ? std::move(*s) : save::Save{};
}

// Runs the configuration reader and returns its result with the log text.
std::optional<ColonyConfigRead> read_logged(std::string_view roda_text, std::string& log) {
    mirt::test::ensure_logger();
    const save::RodaConfig roda = roda_of(roda_text);
    ::testing::internal::CaptureStderr();
    std::optional<ColonyConfigRead> read = colony_config_from_roda_file(roda);
    log = ::testing::internal::GetCapturedStderr();
    return read;
}

constexpr std::string_view ECONOMY = R"("economy":{
    "resources":[{"id":"energy","label":"Energy","cap":100},
                 {"id":"wood","label":"Wood","icon":"log","cap":50},
                 {"id":"food","label":"Food"},
                 {"id":"credits","label":"Credits"},
                 {"id":"material","label":"Material"},
                 {"id":"mineral","label":"Ore","icon":"rock","cap":80}],
    "start":{"wood":20,"food":30,"credits":100,"ghost":5},
    "recipes":{"biomass":{"in":{"wood":1},"out":{"energy":4}}}})";

// [SECTION] Configuration

TEST(ColonyConfig, ReadsTheSectionsAndFillsTheDefaults) {
    std::string log;
    const auto read = read_logged(
        std::string("{") + std::string(ECONOMY) +
            R"(,"sim":{"startMoney":1200},"rodaSim":{"homesPerLot":99},"air":{},
               "foodPerResident":null,"waterPerResident":1,"foodResource":"eten","unknown":3})",
        log);
    ASSERT_TRUE(read) << log;
    EXPECT_EQ(log, "");
    EXPECT_EQ(read->energy_id, "energy");
    const core::sim::ColonyConfig& c = read->config;
    ASSERT_EQ(c.economy.resources.size(), 6u);
    EXPECT_EQ(c.economy.resources[1].icon, "log");
    EXPECT_EQ(c.economy.start->at("ghost"), 5.0);
    ASSERT_TRUE(c.rodaSim);
    EXPECT_EQ(c.rodaSim->startMoney, 1200.0);
    EXPECT_FALSE(c.rodaSim->homesPerLot);  // "rodaSim" itself is not read
    EXPECT_FALSE(c.foodPerResident);

    const core::sim::ColonySim sim = core::sim::colony_sim_new({}, c);
    EXPECT_EQ(sim.roda_settings.startMoney, 1200.0);
    EXPECT_EQ(sim.roda_settings.homesPerLot, 4.0);
    EXPECT_EQ(sim.roda_settings.taxPerJob, 0.03);
    EXPECT_EQ(sim.food_per_resident, 0.0);
    EXPECT_EQ(sim.water_per_resident, 1.0);
    EXPECT_EQ(sim.food_resource, "eten");
    EXPECT_EQ(sim.water_resource, "water");
    EXPECT_EQ(sim.energy_resource, "energy");
    EXPECT_EQ(sim.animal_food_per_sec, 0.02);
    EXPECT_EQ(sim.animal_water_per_sec, 0.015);
    ASSERT_TRUE(sim.air);  // an empty section: the model with its defaults
    EXPECT_EQ(sim.air->pollutionSaturation, 18.0);
    EXPECT_EQ(sim.air->minPopFactor, 0.35);
    EXPECT_FALSE(sim.agitation_settings);
    EXPECT_EQ(sim.morale.maxSpeed, 1.15);
    ASSERT_TRUE(sim.food_state);
    EXPECT_EQ(sim.food_state->rate, 0.06);
    EXPECT_EQ(sim.food_state->threshold, 0.45);
    EXPECT_EQ(sim.food_state->floor, 0.4);
}

TEST(ColonyConfig, MalformedConfigurationIsReportedAndGivesNoColony) {
    const struct {
        const char* roda;
        const char* message;  // after "kolonie-config: "; empty: no line at all
    } cases[] = {
        {R"({})", ""},
        {R"({"economy":null,"air":"x"})", ""},
        {R"({"economy":{}})", "missing field `resources`"},
        {R"({"economy":{"resources":{}}})", "invalid type: map, expected a sequence"},
        {R"({"economy":{"resources":[{"id":"a"}]}})", "missing field `label`"},
        {R"({"economy":{"resources":[],"start":{"a":"1"}}})",
         "invalid type: string \"1\", expected f64"},
        {R"({"economy":{"resources":[],"developCost":[]}})",
         "invalid type: sequence, expected a map"},
        {R"({"economy":{"resources":[]},"foodPerResident":"0.1"})",
         "invalid type: string \"0.1\", expected f64"},
        {R"({"economy":{"resources":[]},"foodResource":1})",
         "invalid type: integer `1`, expected a string"},
        {R"({"economy":{"resources":[]},"energyResource":5})",
         "invalid type: integer `5`, expected a string"},
        {R"({"economy":{"resources":[]},"sim":[1,2,3,4,5,6,7,8,9,10,11,12,13,14]})",
         "invalid length 14, expected fewer elements in array"},
        {R"({"economy":[[],null,null,null,null,null]})",
         "invalid length 6, expected fewer elements in array"},
        {R"({"economy":"x"})", "invalid type: string \"x\", expected struct EconomyConfig"},
    };
    for (const auto& c : cases) {
        std::string log;
        EXPECT_FALSE(read_logged(c.roda, log)) << c.roda;
        if (std::string_view(c.message).empty()) {
            EXPECT_EQ(log, "") << c.roda;
        } else {
            EXPECT_NE(log.find(std::string(" ERROR mirt_app::colony_scene] kolonie-config: ") + c.message +
                               "\n"),
                      std::string::npos)
                << c.roda << "\n" << log;
        }
    }
}

TEST(ColonyConfig, ArrayFormAndEnergyId) {
    std::string log;
    const auto read = read_logged(R"({"economy":[[{"id":"e","label":"E"}]],"energyResource":"e"})", log);
    ASSERT_TRUE(read) << log;
    EXPECT_EQ(read->energy_id, "e");
    EXPECT_EQ(read->config.economy.resources.size(), 1u);
    EXPECT_FALSE(read->config.economy.start);
    EXPECT_FALSE(read->config.economy.recipes);
}

TEST(ColonyConfig, ResourceListCompleted) {
    const struct {
        const char* name;
        const char* roda;
        std::vector<std::pair<std::string, std::string>> ids_labels;
        std::optional<double> water_cap;
    } cases[] = {
        {"empty list", R"({"economy":{"resources":[]}})",
         {{"water", "Water"}, {"alloy", "Alloy"}, {"mineral", "Minerals"}}, 240.0},
        {"own water kept", R"({"economy":{"resources":[{"id":"water","label":"H2O","cap":50}]},"waterCap":900})",
         {{"water", "H2O"}, {"alloy", "Alloy"}, {"mineral", "Minerals"}}, 50.0},
        {"integer water cap", R"({"economy":{"resources":[]},"waterCap":500})",
         {{"water", "Water"}, {"alloy", "Alloy"}, {"mineral", "Minerals"}}, 500.0},
        {"water cap text", R"({"economy":{"resources":[]},"waterCap":"500"})",
         {{"water", "Water"}, {"alloy", "Alloy"}, {"mineral", "Minerals"}}, 240.0},
        {"mineral relabelled",
         R"({"economy":{"resources":[{"id":"mineral","label":"Ore","icon":"r","cap":3},{"id":"alloy","label":"A"}]}})",
         {{"mineral", "Minerals"}, {"alloy", "A"}, {"water", "Water"}}, 240.0},
    };
    for (const auto& c : cases) {
        std::string log;
        auto read = read_logged(c.roda, log);
        ASSERT_TRUE(read) << c.name << log;
        complete_resources(read->config.economy, roda_of(c.roda));
        const auto& res = read->config.economy.resources;
        ASSERT_EQ(res.size(), c.ids_labels.size()) << c.name;
        for (std::size_t i = 0; i < res.size(); ++i) {
            EXPECT_EQ(res[i].id, c.ids_labels[i].first) << c.name;
            EXPECT_EQ(res[i].label, c.ids_labels[i].second) << c.name;
            if (res[i].id == "water") EXPECT_EQ(res[i].cap, c.water_cap) << c.name;
            if (res[i].id == "alloy" && res[i].label == "Alloy") EXPECT_FALSE(res[i].cap) << c.name;
        }
        ASSERT_TRUE(read->config.economy.recipes) << c.name;
    }
    // A relabelled mineral keeps its cap and icon.
    std::string log;
    auto read = read_logged(R"({"economy":{"resources":[{"id":"mineral","label":"Ore","icon":"r","cap":3}]}})", log);
    ASSERT_TRUE(read);
    complete_resources(read->config.economy, save::RodaConfig{});
    EXPECT_EQ(read->config.economy.resources[0].icon, "r");
    EXPECT_EQ(read->config.economy.resources[0].cap, 3.0);
}

// [SECTION] Economy set-up

EconomyStage stage_of(std::string_view roda_text, std::string_view save_text) {
    std::string log;
    std::optional<ColonyConfigRead> read = read_logged(roda_text, log);
    if (!read) {
        ADD_FAILURE() << log;
        return {};
    }
    const save::RodaConfig roda = roda_of(roda_text);
    complete_resources(read->config.economy, roda);
    return economy_stage(std::move(*read), save_of(save_text).runtime);
}

TEST(ColonyEconomySetUp, StartStockAndDefaults) {
    const EconomyStage s = stage_of(std::string("{") + std::string(ECONOMY) + "}", R"({})");
    const core::sim::ColonyEconomy& eco = s.colony_sim.economy;
    // Start amounts; "credits" zeroed by the rules; "ghost" is no resource.
    EXPECT_EQ(eco.amount("wood"), 20.0);
    EXPECT_EQ(eco.amount("food"), 30.0);
    EXPECT_EQ(eco.amount("credits"), 0.0);
    EXPECT_FALSE(eco.stock.contains("ghost"));
    EXPECT_EQ(eco.stock.size(), 8u);  // six listed (mineral relabelled), water and alloy
    EXPECT_EQ(eco.cap_of("energy"), 3000.0);
    EXPECT_EQ(eco.cap_of("water"), 240.0);
    EXPECT_TRUE(eco.recipes.contains("biomass"));
    EXPECT_TRUE(eco.recipes.contains("burner"));
    EXPECT_EQ(s.resource_labels.at("mineral"), "Minerals");
    EXPECT_EQ(s.resource_labels.at("wood"), "Wood");
    EXPECT_EQ(s.resource_labels.size(), 8u);
    // No alchemy, research or freight saved.
    EXPECT_EQ(s.alchemy.health, 0.9);
    EXPECT_EQ(s.alchemy.baseline_health, 0.9);
    EXPECT_EQ(s.alchemy.pollution, 0.0);
    EXPECT_EQ(s.colony_sim.research_points, 0.0);
    EXPECT_EQ(s.vracht, save::VrachtSave{});
}

TEST(ColonyEconomySetUp, SavedStockConvertedAndCapped) {
    const EconomyStage s = stage_of(
        std::string("{") + std::string(ECONOMY) + "}",
        R"({"runtime":{"stock":{"wood":12,"food":500,"material":10,"credits":4,"mineral":7,"energy":90,"ghost":3},
                       "research":2.5,"vracht":{"gemaakt":3}}})");
    const core::sim::ColonyEconomy& eco = s.colony_sim.economy;
    EXPECT_EQ(eco.amount("wood"), 12.0);
    EXPECT_EQ(eco.amount("food"), 500.0);  // no cap
    EXPECT_EQ(eco.amount("material"), 0.0);
    EXPECT_EQ(eco.amount("credits"), 0.0);
    EXPECT_EQ(eco.amount("mineral"), 7.0);
    EXPECT_EQ(eco.amount("energy"), 90.0 + 10.0 + 2.0);
    EXPECT_FALSE(eco.stock.contains("ghost"));
    EXPECT_EQ(s.colony_sim.research_points, 2.5);
    EXPECT_EQ(s.vracht.gemaakt, 3.0);

    // Over the cap comes back as the cap; without the earlier resources
    // defined, energy stays as saved.
    const EconomyStage capped = stage_of(R"({"economy":{"resources":[{"id":"wood","label":"W","cap":50},{"id":"energy","label":"E"}]}})",
                                         R"({"runtime":{"stock":{"wood":80,"material":10,"energy":5}}})");
    EXPECT_EQ(capped.colony_sim.economy.amount("wood"), 50.0);
    EXPECT_EQ(capped.colony_sim.economy.amount("energy"), 5.0);
}

TEST(ColonyEconomySetUp, LaterLabelWins) {
    const EconomyStage s = stage_of(
        R"({"economy":{"resources":[{"id":"water","label":"A"},{"id":"water","label":"B"}]}})", R"({})");
    EXPECT_EQ(s.resource_labels.at("water"), "B");
}

// [SECTION] Build

// A save with three colonists and a farm of its own.
std::string colony_save() {
    save::farm::FarmSave farm = save::farm::fresh_farm();
    farm.time = 12.0;
    farm.storage = 80.0;
    return R"({"cfg":{"workforce":{"colonists":[
                {"id":4,"name":"Juno","task":"landbouw"},
                {"id":9,"name":"Ada","task":"hout","maag":{"honger":0.5}},
                [2,"Bo","idle"]]},
             "farm":)" +
           save::json::to_string(farm.to_json_value().value()) +
           R"(},"runtime":{"stock":{"wood":5},"day":3,"clock":77.5}})";
}

TEST(ColonyBuild, FromTheCityFileAndTheSave) {
    mirt::test::ensure_logger();
    const save::RodaConfig roda = roda_of(std::string("{") + std::string(ECONOMY) + "}");
    const save::Save doc = save_of(colony_save());
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<ColonyScene> scene = colony_build(doc, roda, {});
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(scene) << log;

    EXPECT_EQ(scene->colony_sim.economy.amount("wood"), 5.0);
    EXPECT_EQ(scene->colony_sim.economy.amount("food"), 30.0);
    EXPECT_EQ(scene->resource_labels.at("water"), "Water");

    const core::sim::WorkforceState& roster = scene->roster;
    ASSERT_EQ(roster.colonists.size(), 3u);
    EXPECT_EQ(roster.nextId, 10);
    EXPECT_EQ(roster.colonists[0].task, core::sim::ColonistJob::Landbouw);
    EXPECT_EQ(roster.colonists[1].maag.honger, 0.5);
    EXPECT_EQ(roster.colonists[2].name, "Bo");
    EXPECT_EQ(roster.colonists[0].persoon, core::sim::colonist_person(4, "Juno"));
    const auto counts = core::sim::job_headcounts(roster);
    EXPECT_EQ(counts.at(5), 1u);
    EXPECT_EQ(counts.at(1), 1u);
    EXPECT_EQ(counts.at(0), 1u);

    EXPECT_EQ(scene->farm_sim.time, 12.0);
    EXPECT_EQ(scene->farm_sim.storage, 80.0);
    EXPECT_EQ(scene->energy_kind_table.size(), 24u);
    EXPECT_EQ(scene->energy_kind_table.at("lab"), 200.0);
    EXPECT_EQ(scene->day, 3);
    EXPECT_EQ(scene->clock, 77.5);
    EXPECT_EQ(scene->day_length, 1200.0);
    EXPECT_EQ(scene->last_step, 255);
    EXPECT_EQ(scene->hud_accumulator, 1.0);
    EXPECT_FALSE(scene->message);
    EXPECT_NE(log.find(" INFO  mirt_app::colony_scene] kolonie: 0 diensten, 3 klonen, 0 bomen, 0 aquifers "
                       "(0 gevonden), voorraad energie 0 hout 5 voedsel 30\n"),
              std::string::npos)
        << log;
}

TEST(ColonyBuild, EmptySaveAndMissingConfiguration) {
    const save::RodaConfig roda = roda_of(R"({"economy":{"resources":[]}})");
    // No colony keys at all: empty roster, a new farm, day 1, clock 0.
    for (const char* text : {R"({})", R"({"cfg":{"workforce":{"colonists":[{"id":1,"name":"A"}]}},"runtime":{"day":-5}})"}) {
        const std::unique_ptr<ColonyScene> scene = colony_build(save_of(text), roda, {});
        ASSERT_TRUE(scene) << text;
        EXPECT_TRUE(scene->roster.colonists.empty()) << text;
        EXPECT_EQ(scene->roster.nextId, 0) << text;
        EXPECT_EQ(scene->farm_sim, core::sim::FarmSim{}) << text;
        EXPECT_EQ(scene->day, 1) << text;
        EXPECT_EQ(scene->clock, 0.0) << text;
    }
    EXPECT_FALSE(colony_build(save_of("{}"), roda_of("{}"), {}));
}

TEST(ColonyBuild, FarmResearchLevelsAndGenetics) {
    const save::RodaConfig roda = roda_of(R"({"economy":{"resources":[]}})");
    const struct {
        const char* cfg;
        std::array<std::uint64_t, 4> levels;
        bool scanner;
    } cases[] = {
        {R"({})", {0, 0, 0, 0}, false},
        {R"({"farming":[1,2,3,4],"genetica":{"dnaScanner":true,"note":1}})", {1, 2, 3, 4}, true},
        {R"({"farming":[9,0,0,0],"genetica":[true]})", {4, 0, 0, 0}, true},
        {R"({"farming":[1,2,3],"genetica":{}})", {0, 0, 0, 0}, false},
        {R"({"farming":[1,2,3,4,5],"genetica":{"dnaScanner":1}})", {0, 0, 0, 0}, false},
        {R"({"farming":[1.5,2,3,4],"genetica":[]})", {0, 0, 0, 0}, false},
        {R"({"farming":[-1,0,0,0],"genetica":[true,true]})", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const auto scene = colony_build(save_of(std::string(R"({"cfg":)") + c.cfg + "}"), roda, {});
        ASSERT_TRUE(scene) << c.cfg;
        const auto& tracks = scene->farm_research.tracks.value();
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tracks[i]->level, c.levels[i]) << c.cfg << " " << i;
        EXPECT_EQ(scene->dna_scanner, c.scanner) << c.cfg;
    }
    // The colony's own settings: growth time 60, yield 2, trucks 6.8.
    const auto scene = colony_build(save_of("{}"), roda, {});
    const core::sim::FarmTuning tuning = core::sim::FarmTuning::resolve(scene->farm_research);
    EXPECT_EQ(tuning.ripen_time, 60.0);
    EXPECT_EQ(tuning.yield_factor, 2.0);
    EXPECT_EQ(tuning.truck_speed, 6.8);
    EXPECT_EQ(tuning.harvest_time, 6.0);
}

// [SECTION] Catalogue, trees and water

TEST(ColonyCatalogue, DefinitionsPlacedBuildingsAndNetworks) {
    const struct {
        const char* services;
        std::size_t defs;
        const char* school_label;
        bool own_description;
    } cases[] = {
        {R"([])", 15, "School", false},
        // One entry that does not read drops the city file's list.
        {R"([{"kind":"school","proto":"p","label":"Big School"},{"kind":"x","proto":"p","upkeep":"lots"}])", 15,
         "School", false},
        // The later of two equal kinds wins over the earlier and the built-in one.
        {R"([{"kind":"school","proto":"p","label":"A"},{"kind":"school","proto":"p","label":"B"},
             {"kind":"hut","proto":"p","radius":4,"utility":true,"production":"mineshaft"},
             {"kind":"voedseldepot","proto":"p","description":"Own"}])",
         16, "B", true},
    };
    const save::Save doc = save_of(R"({"cfg":{"placedServices":[
        {"id":"svc1","kind":"hut","dir":[0,3,4],"yaw":90,"floors":2,"bouw":0.5},
        {"id":"svc2","kind":"nothing","dir":[1,0,0]},
        {"id":"svc3","kind":"school","dir":[0,0,0]}]}})");
    const std::vector<BuildingRecord> records = {{"house7", {1, 0, 0}, 2, 1.0}};
    for (const auto& c : cases) {
        const CatalogueStage stage = catalogue_stage(doc.cfg, roda_of(std::string(R"({"services":)") + c.services + "}"),
                                                     records);
        EXPECT_EQ(stage.service_defs.size(), c.defs) << c.services;
        EXPECT_EQ(stage.service_defs.at("school").label, c.school_label) << c.services;
        const auto& depot = stage.service_defs.at("voedseldepot").extra_keys;
        EXPECT_EQ(*depot.at("description").as_string(), c.own_description ? "Own" : FOOD_DEPOT_DESCRIPTION);
        // Without a current network save every building is on hookup on all three.
        for (const auto& ids : stage.utilities.net.nood) {
            EXPECT_TRUE(ids.contains("house7"));
            EXPECT_TRUE(ids.contains("svc3"));
            EXPECT_FALSE(ids.contains("svc2"));
        }
        EXPECT_TRUE(stage.utilities.has_buildings);
    }
    EXPECT_EQ(FOOD_DEPOT_DESCRIPTION.size(), 227u);

    const save::RodaConfig roda = roda_of(std::string(R"({"services":)") + cases[2].services + "}");
    const CatalogueStage stage = catalogue_stage(doc.cfg, roda, records);
    ASSERT_EQ(stage.colony_buildings.size(), 2u);
    const core::sim::ColonyBuilding& hut = stage.colony_buildings[0];
    EXPECT_EQ(hut.id, "svc1");
    EXPECT_EQ(hut.dir, glm::dvec3(0.0, 0.6, 0.8));
    EXPECT_EQ(hut.floors, 2u);
    EXPECT_EQ(hut.bouw, 0.5);
    EXPECT_EQ(hut.yaw, 90.0);
    EXPECT_EQ(hut.radius, 4.0);
    EXPECT_EQ(hut.production, "mineshaft");
    EXPECT_TRUE(hut.utility);
    EXPECT_FALSE(hut.amenity);
    EXPECT_EQ(stage.colony_buildings[1].dir, glm::dvec3(0.0));

    // A version 2 network save stands as saved.
    const save::Save saved = save_of(R"({"cfg":{"placedServices":[{"id":"svc1","kind":"school","dir":[1,0,0]}],
        "nutsnetten":{"versie":2,"nood":{"stroom":["svc1"]}}}})");
    const CatalogueStage kept = catalogue_stage(saved.cfg, roda, records);
    EXPECT_TRUE(kept.utilities.net.nood[0].empty());
    EXPECT_EQ(kept.utilities.net.nood[1], (std::set<std::string>{"svc1"}));
    EXPECT_TRUE(kept.utilities.has_buildings);
    const save::Save old = save_of(R"({"cfg":{"nutsnetten":{"versie":1}}})");
    EXPECT_FALSE(catalogue_stage(old.cfg, roda, {}).utilities.has_buildings);
}

TEST(ColonyWorld, TreesFoundWaterSourcesAndGrid) {
    const save::Save doc = save_of(R"({"cfg":{"foundWater":[3,3,"x",-1,2.5,1,4]},
        "runtime":{"felledTrees":["1.0000,2.5000,-0.3333","9,9,9"]}})");
    ColonyBuildWorld world;
    world.tree_positions = {{0.0, 0.0, 1.0}, {1.0, 2.5, -0.33333}, {-0.00001, 0.5, 0.25}};
    world.start_direction = {0.0, 0.0, 1.0};
    world.aquifers = std::make_shared<const std::vector<core::sim::Aquifer>>(std::vector<core::sim::Aquifer>{
        {{0.0, 1.0, 0.0}, 0.1}, {{1.0, 0.0, 0.0}, 0.2}});
    const WorldStage stage = world_stage(doc.cfg, doc.runtime, roda_of("{}"), world, 1000.0);

    EXPECT_EQ(tree_position_key({1.0, 2.5, -0.33333}), "1.0000,2.5000,-0.3333");
    ASSERT_EQ(stage.standing_trees.size(), 2u);
    EXPECT_EQ(stage.standing_trees[1].first, 2u);
    ASSERT_EQ(stage.felled_trees.size(), 1u);
    EXPECT_EQ(stage.felled_trees.begin()->first, 1u);

    EXPECT_EQ(stage.found_water, (core::sim::FoundWater{1, 3, 4}));
    ASSERT_EQ(stage.water_sources.size(), 5u);
    // Aquifer 0 points along y, so its sources turn about x: 0.135 rad off it,
    // a quarter turn apart.
    const glm::dvec3 s0 = stage.water_sources[0].dir;
    const glm::dvec3 s1 = stage.water_sources[1].dir;
    EXPECT_NEAR(s0.y, std::cos(0.135), 1e-12);
    EXPECT_NEAR(s1.y, std::cos(0.135), 1e-12);
    EXPECT_NEAR(s0.x * s1.x + s0.z * s1.z, 0.0, 1e-12);
    EXPECT_NEAR(stage.water_sources[2].dir.x, std::cos(0.27), 1e-12);
    // The start source lies 34 m along the surface from the start.
    EXPECT_NEAR(stage.water_sources[4].dir.z, std::cos(0.034), 1e-12);
    const std::array<bool, 5> found = {false, true, false, true, true};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(stage.water_sources[i].found, found[i]) << i;

    EXPECT_EQ(stage.grid_cells_per_face, 175);
    EXPECT_EQ(grid_cells_per_face(1000.0, 10000.0), 4);
    EXPECT_EQ(grid_cells_per_face(1000.0, 0.0), 1570796);
    EXPECT_EQ(grid_cells_per_face(std::nan(""), 9.0), 4);
    EXPECT_EQ(grid_cells_per_face(1e300, 1.0), std::numeric_limits<std::int64_t>::max());
}

// The walls, drone factory and clone orders read near the end of the build:
// bad wall elements are skipped, only true unlocks the drone factory (held
// once), and clone orders load as a whole.
TEST(ColonyBuild, WallsDroneFactoryAndCloneOrders) {
    const save::RodaConfig roda = roda_of(std::string("{") + std::string(ECONOMY) + "}");
    const save::Save doc = save_of(R"({"cfg":{
            "murenV1":[{"a":"0:1:2","b":"0:1:3"},{"a":"0:1:3","b":"0:1:2","poort":true},
                       {"a":"6:0:0","b":"0:0:1"},{"a":"1:4:4","b":"1:4:4"},{"a":"2:-1:5","b":"2:-1:6"}],
            "droneFabUnlocked":true},
        "runtime":{"techs":["dronefab"],
            "cloneOrdersV1":{"-4":[[0,1,0],[1,0,0],[0,1,0],true],"9":{"dir":[1,0,0],"face":[0,1,0],"goal":[1,0,0]}}}})");
    const std::unique_ptr<ColonyScene> scene = colony_build(doc, roda, ColonyBuildWorld{});
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->walls.edges.size(), 2u);
    EXPECT_TRUE(scene->walls.edges.begin()->second) << "the later element's gate flag wins";
    EXPECT_EQ(scene->unlocked_techs, (std::set<std::string>{"dronefab"}));
    ASSERT_EQ(scene->clone_move_orders.size(), 2u);
    EXPECT_TRUE(scene->clone_move_orders.at(-4).moving);
    EXPECT_FALSE(scene->clone_move_orders.at(9).moving);

    const save::Save plain = save_of(R"({"cfg":{"murenV1":{"a":"0:1:2"},"droneFabUnlocked":1},
        "runtime":{"cloneOrdersV1":{"1":[[0,1,0],[1,0,0],[0,1,0]],"x":[[0,1,0],[1,0,0],[0,1,0]]}}})");
    const std::unique_ptr<ColonyScene> none = colony_build(plain, roda, ColonyBuildWorld{});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->walls.edges.empty()) << "an object is not a wall list";
    EXPECT_FALSE(none->unlocked_techs.contains("dronefab"));
    EXPECT_TRUE(none->clone_move_orders.empty()) << "one bad key drops every order";
}

TEST(ColonyBuild, ClosingStageAndCityLots) {
    const save::RodaConfig roda = roda_of(std::string("{") + std::string(ECONOMY) + R"(,"gridCell":4})");
    const save::Save doc = save_of(R"({"cfg":{
            "workforce":{"colonists":[{"id":1,"name":"A","task":"idle","bewoning":{"thuis":"h1"}}]},
            "zones":[{"id":"0:1:1","dir":[1,0,0],"zone":"w"}],
            "roads":[{"points":[[1,0,0],[0,1,0]]}]},
        "runtime":{"techs":["b","a","b"],"levenV1":{"ooit_gekapt":true},"mineRocksV1":{"rocks":{"next_id":3},"hoop":2},
            "sim":{"population":12,"money":300,"lots":[["lotA",2]],"panden":[{"id":"lotA","functie":"wonen","verval":{"v":0.4,"leeftijd":10}}]}}})");
    ColonyBuildWorld world;
    world.named_places = {{"B", {1, 0, 0}}, {"A", {0, 1, 0}}, {"B", {0, 0, 1}}};
    world.building_records = {{"lotA", {1, 2, 3}, 4, 1.0}, {"shed", {4, 5, 6}, 1, 0.0}};
    const std::unique_ptr<ColonyScene> scene = colony_build(doc, roda, world);
    ASSERT_TRUE(scene);

    EXPECT_EQ(scene->named_place_positions.size(), 2u);
    EXPECT_EQ(scene->named_place_positions.at("B"), (Dir3{0, 0, 1}));
    EXPECT_EQ(scene->building_positions, (std::vector<Dir3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(scene->building_kinds, (std::vector<std::pair<std::uint8_t, double>>{{4, 1.0}, {1, 0.0}}));
    EXPECT_EQ(scene->unlocked_techs, (std::set<std::string>{"a", "b"}));
    EXPECT_TRUE(scene->has_pasture);
    EXPECT_TRUE(scene->road_drawn);
    EXPECT_TRUE(scene->zones_painted);
    EXPECT_EQ(scene->zone_cells.size(), 1u);
    EXPECT_EQ(scene->forest_tuning, (std::array<double, 7>{4.0, 1.1, 1.9, 2.2, 2.0, 5.0, 0.0}));
    EXPECT_EQ(scene->rng_state, 2685821657736338717u);
    EXPECT_EQ(scene->resident_state.spacing, 2.5);
    EXPECT_TRUE(scene->resident_state.has_home);
    EXPECT_EQ(scene->logs_delivered, 0.0);
    EXPECT_TRUE(scene->base_life.ooit_gekapt);
    EXPECT_EQ(scene->mine_state.rocks.next_id, 3u);
    EXPECT_EQ(scene->mine_state.hoop, 2.0);
    // The water fill: one level per source (none here without a planet), the
    // water resource's cap.
    EXPECT_TRUE(scene->water_fill.levels.empty());
    EXPECT_EQ(scene->water_fill.water_cap, scene->colony_sim.economy.resource_cap("water"));

    // The city has no lots before the zoning lists them: one status entry,
    // for the record with an amount, without a building yet.
    ASSERT_EQ(scene->building_status.size(), 1u);
    EXPECT_EQ(scene->building_status[0].id, "lotA");
    EXPECT_FALSE(scene->building_status[0].status);
    auto* city = dynamic_cast<core::sim::RodaColonyCity*>(scene->colony_sim.roda.get());
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->sim().population, 12.0);
    city->sim().money = 310.0;  // ticks before the first lot sync
    // Saved before the lots are back: the saved lots are kept.
    const core::sim::RodaSavedState early = city_save_state(*scene);
    EXPECT_EQ(early.lots, (std::vector<std::pair<std::string, double>>{{"lotA", 2.0}}));
    EXPECT_EQ(early.money, 310.0);

    // The first lot sync puts the saved lot back; the money stays.
    const core::sim::LotPlacement block = {1, 2, 3};
    core::sim::ZoningLot lot{0.6, "lotA", std::nullopt, 0, 255, block, {9u, 8u}};
    core::sim::ZoningLot shop;
    shop.id = "lotB";
    shop.zone = 1;
    const auto events = refresh_roda_sim_inputs(*scene, {lot, shop});
    EXPECT_EQ(events, (std::vector<core::sim::RodaSimEvent>{{"lotA", 2.0, 0, 0}}));
    EXPECT_TRUE(scene->roda_inputs_changed);
    const core::sim::RodaLot& restored = city->sim().lots.at("lotA");
    EXPECT_TRUE(restored.developed);
    EXPECT_EQ(restored.verval.v, 0.4);
    EXPECT_EQ(restored.placement, block);
    EXPECT_EQ(city->sim().money, 310.0);
    EXPECT_EQ(city_save_state(*scene).lots, early.lots);
    refresh_building_status(*scene, world.building_records);
    ASSERT_TRUE(scene->building_status[0].status);
    EXPECT_EQ(scene->building_status[0].status->level, 2.0);
    // Later syncs restore nothing again.
    city->sim().clear_lot("lotA");
    EXPECT_TRUE(refresh_roda_sim_inputs(*scene, {lot}).empty());  // lotB goes; it was never built
    EXPECT_FALSE(city->sim().lots.at("lotA").developed);
}

}  // namespace
}  // namespace mirt::app::colony_scene
