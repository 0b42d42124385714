// The running farm made from the configuration's farm member and written
// back: a fresh farm without one, and every field kept through a save after
// the farm has stepped.

#include "save/farm_sim_save.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::save::farm {
namespace {

namespace sim = core::sim;

// The farm as the configuration stores it, read back as a document would.
std::optional<FarmSection> through_a_document(const sim::FarmSim& farm) {
    const std::string doc =
        R"({"cfg":{"farm":)" + json::to_string(farm_save_of(farm).to_json_value().value()) + "}}";
    const auto read = Save::read(doc);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? read->cfg.farm : std::nullopt;
}

TEST(FarmSimSave, FreshFarmWithoutAMember) {
    EXPECT_EQ(farm_sim_from_save(std::nullopt), sim::FarmSim{});
    EXPECT_EQ(farm_save_of(sim::FarmSim{}), fresh_farm());
}

TEST(FarmSimSave, RoundTripAfterAStep) {
    sim::FarmSim farm;
    farm.sync_workers({3, 8}, {0.0, 1.0, 0.0});
    sim::FarmPlot& p = farm.add_plot("veld-1", {0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}, 24.0, 0.4, 0.7);
    p.irrigation = sim::IrrigationKind::Druppel;
    p.supports = true;
    p.district = "noord";
    p.tank = 2.0;
    ASSERT_EQ(farm.manual_action("veld-1", 0, sim::FarmAction::Ontginnen, 3), std::nullopt);
    ASSERT_EQ(farm.manual_action("veld-1", 0, sim::FarmAction::Ploegen, 3), std::nullopt);
    ASSERT_EQ(farm.manual_action("veld-1", 0, sim::FarmAction::Zaaien, 8), std::nullopt);
    farm.workers.at(8).job = sim::FarmJob{"veld-1", 4, sim::FarmAction::Gieten};
    farm.workers.at(8).preference = sim::WorkPreference::Water;
    farm.workers.at(8).route = std::vector<sim::Dir3>{{0.0, 1.0, 0.0}};
    farm.animals[2] = sim::FarmAnimal{.id = 2, .name = "Bor", .carry = 1.5, .capabilities = std::vector{sim::AnimalRole::Kar},
                                      .available = true, .role = sim::AnimalRole::Kar, .worker = 3};
    farm.workshop.stations[1] = true;
    farm.workshop.repeat = {sim::RecipeId::Stoven};
    farm.workshop.keep[sim::FarmProductId::crop(sim::CropId::Boon)] = 2.0;
    farm.workshop.queue.push_back({"Cook stew", sim::WorkshopStation::Kitchen,
                                   {{sim::FarmProductId::crop(sim::CropId::Knol), 2.0}}, sim::ProductId::Stoofpot,
                                   4.0, 35.0, 2.0, 2.0, 1, sim::RecipeId::Stoven, 35.0, false});
    farm.workshop.activeOrder = sim::FarmOrder{"soep:1", "soep", 1, "Soup", {}, 12.0, {0.0, 2.0, 0.0, 0.0, 0.0}};
    farm.barn = true;
    farm.yard = sim::Dir3{0.0, 0.0, 1.0};
    farm.destinations[sim::index_of(sim::CropId::Knol)] = false;

    sim::FarmStepContext ctx;
    ctx.storage_base = 90.0;
    ctx.planet_radius = 300.0;
    ctx.plot_inflow = [](const sim::FarmPlot&) { return 1.0; };
    ctx.draw_water = [](double want) { return want; };
    for (int i = 0; i < 5; ++i) farm.step(ctx);
    ASSERT_GT(farm.plots.at("veld-1").rows[0].growth, 0.0);

    const sim::FarmSim back = farm_sim_from_save(through_a_document(farm));
    EXPECT_EQ(back, farm);
    EXPECT_EQ(farm_save_of(back), farm_save_of(farm));

    // The step's own lists are not saved.
    farm.cropSwitches.push_back({"veld-1", sim::CropId::Graan, sim::CropId::Knol});
    farm.waterShortageTimer = 12.0;
    const sim::FarmSim again = farm_sim_from_save(through_a_document(farm));
    EXPECT_TRUE(again.cropSwitches.empty());
    EXPECT_EQ(again.waterShortageTimer, 0.0);
}

}  // namespace
}  // namespace mirt::save::farm
