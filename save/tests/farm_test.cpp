// Farm identifiers, goods maps, the recipe output and the farm's nested
// records as they are written and read back.

#include "save/farm_ids.h"
#include "save/farm_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "save/json.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save::farm {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

const std::string PRODUCTS = "one of `meel`, `brood`, `stoofpot`, `conserven`, `melk`";
const std::string CROPS = "one of `graan`, `knol`, `voer`, `boon`, `tomaat`";

TEST(FarmIds, TextsInValueOrder) {
    const std::string_view crops[] = {"graan", "knol", "voer", "boon", "tomaat"};
    const std::string_view products[] = {"meel", "brood", "stoofpot", "conserven", "melk"};
    for (std::uint8_t i = 0; i < 5; ++i) {
        const std::string c = "\"" + std::string(crops[i]) + "\"";
        const std::string p = "\"" + std::string(products[i]) + "\"";
        EXPECT_EQ(written(CropId(static_cast<CropId::Kind>(i))), c);
        EXPECT_EQ(written(FarmProductId{FarmProductId::Product, i}), p);
        EXPECT_EQ(record::from_value<FarmProductId>(parsed(c)).value(), (FarmProductId{FarmProductId::Crop, i}));
        EXPECT_EQ(record::from_value<FarmProductId>(parsed(p)).value(), (FarmProductId{FarmProductId::Product, i}));
    }
    EXPECT_EQ(record::from_value<CropId>(parsed(R"({"knol":null})")).value(), CropId(CropId::Knol));
    EXPECT_EQ(written(WorkshopStation(WorkshopStation::Bakery)), R"("bakery")");
    EXPECT_EQ(written(FarmAction(FarmAction::Rusten)), R"("rusten")");
    EXPECT_EQ(written(WorkerStage(WorkerStage::Neerzetten)), R"("neerzetten")");
    EXPECT_EQ(written(IrrigationKind(IrrigationKind::Druppel)), R"("druppel")");
}

TEST(FarmIds, ErrorTexts) {
    struct Case {
        std::string_view json;
        std::string error;
    };
    auto outcome = [](const auto& r) { return r.ok() ? std::string("ok") : error_of(r); };
    const Case crop[] = {
        {R"("Tomaat")", "unknown variant `Tomaat`, expected " + CROPS},
        {R"("tomaten")", "unknown variant `tomaten`, expected " + CROPS},
        {R"("meel")", "unknown variant `meel`, expected " + CROPS},
        {R"({"knol":1})", "invalid type: integer `1`, expected unit"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"({"knol":null,"voer":null})", "invalid value: map, expected map with a single key"},
        {R"(null)", "invalid type: null, expected string or map"},
        {R"(2)", "invalid type: integer `2`, expected string or map"},
    };
    for (const Case& c : crop) EXPECT_EQ(outcome(record::from_value<CropId>(parsed(c.json))), c.error) << c.json;
    EXPECT_EQ(outcome(record::from_value<ProductId>(parsed(R"("graan")"))),
              "unknown variant `graan`, expected " + PRODUCTS);
    EXPECT_EQ(outcome(record::from_value<FarmProductId>(parsed(R"("wortel")"))),
              "data did not match any variant of untagged enum FarmProductId");
    EXPECT_EQ(outcome(record::from_value<WorkshopStation>(parsed(R"({"mill":null,"bakery":null})"))),
              "invalid value: map, expected map with a single key");
}

TEST(FarmMaps, ReadAndWriteTheirSavedTexts) {
    // Crops before products, each group in its own order.
    const auto keep = read_both_ways<FarmProductAmounts>(R"({"melk":2,"graan":5,"meel":1.5})",
                                                         R"({"graan":5.0,"meel":1.5,"melk":2.0})");
    ASSERT_TRUE(keep.has_value());
    EXPECT_EQ(keep->begin()->first, FarmProductId::crop(CropId::Graan));
    read_both_ways<CropAmounts>(R"({"tomaat":1,"graan":2})", R"({"graan":2.0,"tomaat":1.0})");
    read_both_ways<ProductDestinations>(R"({"melk":{"voedsel":null},"brood":"bewaren"})",
                                        R"({"brood":"bewaren","melk":"voedsel"})");
    read_both_ways<StationFlags>(R"({"bakery":false,"mill":true})", R"({"mill":true,"bakery":false})");
    read_both_ways<ProductAmounts>(R"({})", R"({})");

    struct Case {
        std::string error;
        std::string got;
    };
    const Case cases[] = {
        {"data did not match any variant of untagged enum FarmProductId",
         error_of(record::from_value<FarmProductAmounts>(parsed(R"({"flour":1})")))},
        {"unknown variant `graan`, expected " + PRODUCTS,
         error_of(record::from_value<ProductAmounts>(parsed(R"({"graan":1})")))},
        {"invalid type: integer `1`, expected a boolean",
         error_of(record::from_value<StationFlags>(parsed(R"({"mill":true,"bakery":1})")))},
        {"invalid type: null, expected f64", error_of(record::from_value<CropAmounts>(parsed(R"({"graan":null})")))},
        {"invalid type: sequence, expected a map", error_of(record::from_value<CropAmounts>(parsed(R"([])")))},
        {"unknown variant `weg`, expected `bewaren` or `voedsel`",
         error_of(record::from_value<ProductDestinations>(parsed(R"({"melk":"weg"})")))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.error);
}

TEST(FarmMaps, RecipeOutputForms) {
    const RecipeOutput brood{ProductId::Brood, 4.0};
    EXPECT_EQ(record::from_value<RecipeOutput>(parsed(R"(["brood",4])")).value(), brood);
    EXPECT_EQ(record::from_value<RecipeOutput>(parsed(R"({"amount":4,"id":"brood","note":"x"})")).value(), brood);
    EXPECT_EQ(written(brood), R"({"id":"brood","amount":4.0})");
    struct Case {
        std::string_view json;
        std::string error;
    };
    const Case cases[] = {
        {R"([])", "invalid length 0, expected struct RecipeOutput with 2 elements"},
        {R"(["brood"])", "invalid length 1, expected struct RecipeOutput with 2 elements"},
        {R"(["brood",4,0])", "invalid length 3, expected fewer elements in array"},
        {R"({"amount":4})", "missing field `id`"},
        {R"({"id":"brood"})", "missing field `amount`"},
        {R"(["brood","4"])", "invalid type: string \"4\", expected f64"},
        {R"("brood")", "invalid type: string \"brood\", expected struct RecipeOutput"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(record::from_value<RecipeOutput>(parsed(c.json))), c.error) << c.json;
}

TEST(FarmRecords, WrittenMembersInByteOrder) {
    FarmRow row{RowPhase::Groei, 0.5, std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0, 2.0, 1, 0.25, 3};
    EXPECT_EQ(json::to_string(record::to_value(row)),
              R"({"cuts":1,"cycle":3,"growth":0.0,"health":1.0,"phase":"groei","remaining":2.0,)"
              R"("ripeTime":0.0,"weeds":0.25,"work":0.5})");

    FarmWorkshop shop;
    EXPECT_EQ(json::to_string(record::to_value(shop)),
              R"({"activeOrder":null,"completedOrders":{},"destinations":{},"earnedCredits":0.0,"keep":{},)"
              R"("nextJobId":0,"paused":false,"queue":[],"repeat":[],"stations":{},"stock":{}})");
    shop.keep = {{FarmProductId::crop(CropId::Graan), 1.0}, {FarmProductId::product(ProductId::Meel), 2.0}};
    shop.queue.push_back({"Bread", WorkshopStation::Bakery, {{FarmProductId::product(ProductId::Meel), 2.0}},
                          {ProductId::Brood, 4.0}, 30.0, 1.0, 2.0, 7, RecipeId::Bakken, 12.5, true});
    shop.repeat = {RecipeId::Inmaken, RecipeId::Malen};
    shop.activeOrder = FarmOrder{"brood:2", "brood", 2, "Bread", {}, 40.0, {{CropId::Boon, 3.0}}};
    shop.completedOrders = {{"brood", 2}};
    const std::string text = written(shop);
    EXPECT_NE(text.find(R"("keep":{"graan":1.0,"meel":2.0})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("repeat":["inmaken","malen"])"), std::string::npos) << text;
    EXPECT_EQ(record::from_text<FarmWorkshop>(text).value(), shop);

    FarmAnimals animals;
    FarmAnimal& bles = animals[-3];
    bles.id = -3;
    bles.name = "Bles";
    FarmAnimal& kol = animals[0];
    kol.name = "Kol";
    kol.capabilities.emplace();
    kol.role = AnimalRole::Kar;
    kol.worker = 4;
    const std::string a = json::to_string(record::to_value(animals));
    EXPECT_EQ(a.rfind(R"({"-3":{"available":false,"carry":0.0,"dir":[0.0,0.0,0.0],"fatigue":0.0,)", 0), 0u) << a;
    EXPECT_NE(a.find(R"("target":null,"training":0.0,"work":false,"worker":null},"0":{"available")"),
              std::string::npos) << a;
    EXPECT_NE(a.find(R"("capabilities":[],)"), std::string::npos) << a;
    EXPECT_EQ(a.find(R"("capabilities")"), a.rfind(R"("capabilities")"));
    EXPECT_EQ(record::from_value<FarmAnimals>(parsed(a)).value(), animals);
}

TEST(FarmRecords, WorkshopArrayFormStopsAtTheFirstMissingRequiredField) {
    // A short array names the position of the first missing required field,
    // not its own length: "activeOrder" (position 8) may be left out, so an
    // array that stops before it fails at "completedOrders" (position 9).
    const std::string head = R"({},{},{},{},[],3,[],true)";
    struct Case {
        std::string json;
        std::string error;  // from a parsed value
        std::string text;   // straight from the text, before its position
    };
    const std::string SHORT9 = "invalid length 9, expected struct FarmWorkshop with 11 elements";
    const Case cases[] = {
        {"[" + head + "]", SHORT9, SHORT9},
        {"[" + head + ",null]", SHORT9, SHORT9},
        {"[" + head + ",null,{}]", "invalid length 10, expected struct FarmWorkshop with 11 elements",
         "invalid length 10, expected struct FarmWorkshop with 11 elements"},
        {"[{},{},{},{},[],3]", "invalid length 6, expected struct FarmWorkshop with 11 elements",
         "invalid length 6, expected struct FarmWorkshop with 11 elements"},
        {"[" + head + ",null,{},1,2]", "invalid length 12, expected fewer elements in array", "trailing characters"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<FarmWorkshop>(parsed(c.json))), c.error) << c.json;
        EXPECT_EQ(error_of(record::from_text<FarmWorkshop>(c.json)).rfind(c.text + " at line 1 column ", 0), 0u)
            << c.json << ": " << error_of(record::from_text<FarmWorkshop>(c.json));
    }
    const auto full = record::from_value<FarmWorkshop>(parsed("[" + head + ",null,{},1.5]"));
    ASSERT_TRUE(full.ok()) << error_of(full);
    EXPECT_EQ(full->nextJobId, 3);
    EXPECT_TRUE(full->paused);
    EXPECT_FALSE(full->activeOrder);
    EXPECT_EQ(full->earnedCredits, 1.5);
}

}  // namespace
}  // namespace mirt::save::farm
