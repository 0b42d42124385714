// The farm save with its plots, beds, workers and work orders: a whole farm
// read and written back, the defaults of absent members, the error texts,
// the farm section of the save document, and the farm the game takes over
// from it.

#include "save/farm_save.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "save/json.h"
#include "save/record.h"
#include "save/save_doc.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save::farm {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::written;

std::string bed(int i) {
    return R"({"phase":"groei","work":0.5,"growth":0.25,"health":1.0,"ripeTime":0.0,"remaining":0.0,"cuts":0,)"
           R"("weeds":0.125,"cycle":)" +
           std::to_string(i) + "}";
}

std::string beds() {
    std::string s = "[";
    for (int i = 0; i < 18; ++i) s += (i ? "," : "") + bed(i);
    return s + "]";
}

// Two fields of 18 beds, three workers (a drone, a clone with every member,
// the player), two animals, a workshop with a queued batch and an order, in
// the written form.
std::string fixture() {
    return R"({"version":2,"time":12.5,"plots":{"plot-1":{"district":"Noord","id":"plot-1","dir":[0.0,0.0,1.0],)"
           R"("face":[1.0,0.0,0.0],"size":40.0,"crop":"graan","nextCrop":"knol","rotation":true,"rows":)" +
           beds() +
           R"(,"moisture":0.5,"soil":0.75,"buffer":2.0,"priority":1.0,"irrigation":"geul","valve":false,"tank":3.5,)"
           R"("drainage":true,"rest":false,"terrace":false,"fenced":true,"connection":false,"flow":0.0,"note":"",)"
           R"("maintenance":0.5,"supports":false,"manualOnly":true},)"
           R"("plot-2":{"id":"plot-2","dir":[0.0,1.0,0.0],"face":[0.0,0.0,-1.0],"size":30.0,"crop":"tomaat",)"
           R"("nextCrop":"boon","rotation":false,"rows":)" +
           beds() +
           R"(,"moisture":0.0,"soil":1.0,"buffer":0.0,"priority":2.0,"irrigation":"hand","valve":true,"tank":0.0,)"
           R"("drainage":false,"rest":true,"terrace":true,"fenced":false,"connection":true,"flow":1.25,)"
           R"("note":"oost"}},)"
           R"("workers":{"-2147483000":{"id":-2147483000,"dir":[1.0,0.0,0.0],"fwd":[0.0,1.0,0.0],"job":null,)"
           R"("stage":"idle","load":0.0,"crop":"graan","water":0.0,"seeds":0.0,"fatigue":0.0,"skill":0.0,)"
           R"("animal":null,"blocked":0.0,"manual":true},)"
           R"("-1":{"id":-1,"dir":[0.0,0.0,1.0],"fwd":[1.0,0.0,0.0],"job":null,"stage":"idle","load":0.0,)"
           R"("crop":"voer","water":0.0,"seeds":0.0,"fatigue":0.0,"skill":0.0,"animal":null,"blocked":0.0},)"
           R"("7":{"assignedPlot":"plot-1","id":7,"dir":[0.0,1.0,0.0],"fwd":[1.0,0.0,0.0],)"
           R"("job":{"plot":"plot-1","row":5,"action":"oogsten"},"stage":"werken","load":3.0,"crop":"graan",)"
           R"("water":0.5,"seeds":2.0,"fatigue":0.25,"skill":0.5,"animal":3,"blocked":0.0,)"
           R"("route":[[0.0,1.0,0.0],[0.0,0.0,1.0]],"destination":[0.0,0.0,1.0],"preference":"oogst",)"
           R"("manual":false,"handling":1.5}},)"
           R"("animals":{"-4":{"id":-4,"name":"Bles","dir":[0.0,1.0,0.0],"fwd":[1.0,0.0,0.0],"power":2.0,)"
           R"("carry":1.0,"stamina":0.5,"available":false,"role":"waken","training":0.0,"fatigue":0.0,)"
           R"("worker":null,"home":[0.0,1.0,0.0],"target":null,"work":false},)"
           R"("3":{"id":3,"name":"Kol","dir":[0.0,1.0,0.0],"fwd":[1.0,0.0,0.0],"power":4.0,"carry":2.0,)"
           R"("stamina":0.75,"capabilities":["trekken","kar"],"available":true,"role":"trekken","training":0.5,)"
           R"("fatigue":0.125,"worker":7,"home":[0.0,1.0,0.0],"target":[0.0,0.0,1.0],"work":true}},)"
           R"("compost":8.0,"scraps":0.0,"delivered":1.0,"waterUsed":2.0,"harvested":3.0,"weather":true,)"
           R"("reserveSeeds":true,"storage":120.0,"rain":0.0,"barn":false,"yard":[0.0,1.0,0.0],)"
           R"("workshop":{"stations":{"mill":true,"bakery":false},"stock":{"meel":2.0},)"
           R"("destinations":{"meel":"bewaren","brood":"voedsel"},"keep":{"graan":5.0,"meel":1.0},)"
           R"("queue":[{"name":"Bread","station":"bakery","inputs":{"meel":2.0},"output":{"id":"brood","amount":4.0},)"
           R"("seconds":30.0,"water":1.0,"energy":2.0,"id":6,"recipe":"bakken","remaining":12.5,"started":true}],)"
           R"("nextJobId":7,"repeat":["bakken","bakken","malen"],"paused":false,)"
           R"("activeOrder":{"id":"brood:2","kind":"brood","sequence":2,"title":"Bread","inputs":{"brood":3.0},)"
           R"("credits":40.0,"seeds":{"boon":3.0}},"completedOrders":{"brood":2},"earnedCredits":80.0},)"
           R"("stepRemainder":0.05,"inventory":{"graan":1.0},"destinations":{"knol":"voedsel","voer":"bewaren"},)"
           R"("foodReserve":24.0,"storageWater":0.0,"seeds":{"graan":36.0,"tomaat":18.0},"produce":{},)"
           R"("autoFarmers":true})";
}

TEST(FarmSave, FixtureReadsAndWritesBackByteIdentical) {
    const std::string text = fixture();
    const json::Result<FarmSave> direct = record::from_text<FarmSave>(text);
    ASSERT_TRUE(direct.ok()) << error_of(direct);
    const json::Result<FarmSave> farm = record::from_value<FarmSave>(parsed(text));
    ASSERT_TRUE(farm.ok()) << error_of(farm);
    EXPECT_EQ(*direct, *farm);
    EXPECT_EQ(written(*farm), text);
    // The stored form is the same value, keys in byte order.
    EXPECT_EQ(record::to_value(*farm), parsed(text));

    ASSERT_EQ(farm->plots.size(), 2u);
    EXPECT_EQ(farm->plots.at("plot-2").rows.size(), 18u);
    EXPECT_EQ(farm->plots.at("plot-2").rows[17].cycle, 17);
    EXPECT_FALSE(farm->plots.at("plot-2").district);
    EXPECT_FALSE(farm->plots.at("plot-2").manualOnly);
    ASSERT_EQ(farm->workers.size(), 3u);
    EXPECT_EQ(farm->workers.begin()->first, -2147483000);
    const FarmWorker& w = farm->workers.at(7);
    EXPECT_EQ(w.job, (FarmJob{"plot-1", 5, FarmAction::Oogsten}));
    EXPECT_EQ(w.preference, WorkPreference(WorkPreference::Oogst));
    EXPECT_EQ(w.animal, 3);
    EXPECT_EQ(farm->animals.begin()->first, -4);
    ASSERT_TRUE(farm->workshop);
    EXPECT_EQ(farm->workshop->queue.size(), 1u);
    EXPECT_EQ(farm->workshop->activeOrder->sequence, 2);
    EXPECT_EQ(farm->barn, false);
    EXPECT_FALSE(farm->stable);
}

// The fourteen required members, in both forms.
const std::string REQUIRED_OBJECT =
    R"({"version":3,"time":5.0,"plots":{},"workers":{},"animals":{},"compost":0.0,"scraps":0.0,"delivered":0.0,)"
    R"("waterUsed":0.0,"harvested":0.0,"weather":false,"reserveSeeds":true,"storage":10.0,"rain":0.0})";
const std::string REQUIRED_ARRAY = R"([3,5,{},{},{},0,0,0,0,0,false,true,10,0)";

TEST(FarmSave, AbsentOrNullOptionalMembersReadAsNoneAndAreLeftOut) {
    const std::string nulls = R"({"barn":null,"yard":null,"workshop":null,"seeds":null,"note":{"x":[1]},)" +
                              REQUIRED_OBJECT.substr(1);
    for (const std::string& text : {REQUIRED_OBJECT, nulls, REQUIRED_ARRAY + "]",
                                    REQUIRED_ARRAY + ",null,null,null,null,null,null,null]"}) {
        const json::Result<FarmSave> farm = record::from_value<FarmSave>(parsed(text));
        ASSERT_TRUE(farm.ok()) << text << ": " << error_of(farm);
        FarmSave expected;
        expected.version = 3;
        expected.time = 5.0;
        expected.reserveSeeds = true;
        expected.storage = 10.0;
        EXPECT_EQ(*farm, expected) << text;
        EXPECT_EQ(written(*farm), REQUIRED_OBJECT) << text;
    }

    // A plot's optional members and "manualOnly" (false), a worker's and a
    // work order's.
    const std::string plot = R"(["d","p",[0,0,1],[1,0,0],4,"graan","knol",true,[],0,0,0,0,"druppel",)"
                             R"(true,0,false,false,false,false,false,0,"n"])";
    const FarmPlot p = record::from_value<FarmPlot>(parsed(plot)).value();
    EXPECT_EQ(p.district, "d");
    EXPECT_EQ(p.irrigation, IrrigationKind(IrrigationKind::Druppel));
    EXPECT_TRUE(p.rows.empty());
    EXPECT_FALSE(p.maintenance || p.supports || p.manualOnly);
    EXPECT_EQ(written(p).find("manualOnly"), std::string::npos);

    const std::string worker14 =
        R"([null,-2,[0,1,0],[1,0,0],["p",5,{"poort":null}],{"lossen":null},3,"boon",0,0,0,0,-2,0])";
    const FarmWorker w = record::from_value<FarmWorker>(parsed(worker14)).value();
    EXPECT_EQ(w.job, (FarmJob{"p", 5, FarmAction::Poort}));
    EXPECT_EQ(w.stage, WorkerStage(WorkerStage::Lossen));
    EXPECT_EQ(w.animal, -2);
    EXPECT_FALSE(w.assignedPlot || w.route || w.destination || w.preference || w.manual || w.handling);
    EXPECT_EQ(written(w),
              R"({"id":-2,"dir":[0.0,1.0,0.0],"fwd":[1.0,0.0,0.0],"job":{"plot":"p","row":5,"action":"poort"},)"
              R"("stage":"lossen","load":3.0,"crop":"boon","water":0.0,"seeds":0.0,"fatigue":0.0,"skill":0.0,)"
              R"("animal":-2,"blocked":0.0})");
    EXPECT_EQ(json::to_string(record::to_value(w.job)), R"({"action":"poort","plot":"p","row":5})");
}

// `json` put in place of one member of the fixture's first plot, first bed,
// worker 7 or the farm itself.
std::string with(std::string_view member, std::string_view value) {
    std::string text = fixture();
    const std::size_t at = text.find("\"" + std::string(member) + "\":");
    EXPECT_NE(at, std::string::npos) << member;
    const std::size_t start = at + member.size() + 3;
    std::size_t end = start;
    int depth = 0;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
    }
    return text.replace(start, end - start, value);
}

TEST(FarmSave, ErrorTexts) {
    const std::string CROPS = "one of `graan`, `knol`, `voer`, `boon`, `tomaat`";
    struct Case {
        std::string json;
        std::string error;
    };
    const Case cases[] = {
        {"5", R"(invalid type: integer `5`, expected struct FarmSave)"},
        {with("version", "2.0"), "invalid type: floating point `2.0`, expected i64"},
        {with("version", "9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64"},
        {with("time", R"("5")"), R"(invalid type: string "5", expected f64)"},
        {with("weather", "null"), "invalid type: null, expected a boolean"},
        {with("barn", "0"), "invalid type: integer `0`, expected a boolean"},
        {with("plots", "[]"), "invalid type: sequence, expected a map"},
        {with("workers", R"({"abc":{}})"), "invalid value: expected key to be a number in quotes"},
        {with("workers", R"({"+7":{}})"), "invalid value: expected key to be a number in quotes"},
        {with("workers", R"({" 7":{}})"), "invalid value: expected key to be a number in quotes"},
        {with("animals", R"({"7.0":{}})"), "invalid type: floating point `7.0`, expected i64"},
        {with("animals", R"({"9223372036854775808":{}})"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {with("yard", "[0,1]"), "invalid length 2, expected an array of length 3"},
        {with("yard", "[0,1,2,3]"), "invalid length 4, expected fewer elements in array"},
        {with("yard", R"({"x":0})"), "invalid type: map, expected an array of length 3"},
        {with("inventory", R"({"wortel":1})"), "unknown variant `wortel`, expected " + CROPS},
        {R"({"destinations":{"voer":"weg"},)" + REQUIRED_OBJECT.substr(1),
         "unknown variant `weg`, expected `bewaren` or `voedsel`"},
        // The workshop's destinations are keyed by product.
        {with("destinations", R"({"voer":"bewaren"})"),
         "unknown variant `voer`, expected one of `meel`, `brood`, `stoofpot`, `conserven`, `melk`"},
        {with("workshop", "[]"), "invalid length 0, expected struct FarmWorkshop with 11 elements"},
        {REQUIRED_ARRAY.substr(0, REQUIRED_ARRAY.size() - 2) + "]",
         "invalid length 13, expected struct FarmSave with 28 elements"},
        {REQUIRED_ARRAY + ",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]",
         "invalid length 29, expected fewer elements in array"},
        {R"({"version":2})", "missing field `time`"},
        // A plot.
        {with("plots", R"({"p":[]})"), "invalid length 1, expected struct FarmPlot with 26 elements"},
        {with("plots", R"({"p":"x"})"), R"(invalid type: string "x", expected struct FarmPlot)"},
        {with("crop", "null"), "invalid type: null, expected string or map"},
        {with("irrigation", R"("pomp")"), "unknown variant `pomp`, expected one of `hand`, `geul`, `druppel`"},
        {with("irrigation", R"({"geul":null,"hand":null})"), "invalid value: map, expected map with a single key"},
        {with("dir", "[0,1]"), "invalid length 2, expected an array of length 3"},
        {with("supports", "1"), "invalid type: integer `1`, expected a boolean"},
        {with("rows", "{}"), "invalid type: map, expected a sequence"},
        // A bed.
        {with("phase", R"("Rijp")"),
         "unknown variant `Rijp`, expected one of `ruig`, `braak`, `geploegd`, `groei`, `rijp`, `stoppel`"},
        {with("phase", R"({"rijp":0})"), "invalid type: integer `0`, expected unit"},
        {with("cuts", "2.0"), "invalid type: floating point `2.0`, expected i64"},
        {with("rows", R"([["ruig",0,0,1,0,0,0,0]])"), "invalid length 8, expected struct FarmRow with 9 elements"},
        {with("rows", R"([["ruig",0,0,1,0,0,0,0,0,0]])"), "invalid length 10, expected fewer elements in array"},
        {with("rows", R"([{"phase":"ruig","growth":0,"health":1,"ripeTime":0,"remaining":0,"cuts":0,"weeds":0}])"),
         "missing field `work`"},
        // A worker and its work order.
        {with("job", R"("x")"), R"(invalid type: string "x", expected struct FarmJob)"},
        {with("job", R"(["p",1])"), "invalid length 2, expected struct FarmJob with 3 elements"},
        {with("job", R"({"plot":"p","row":-1,"action":"ploegen"})"), "invalid value: integer `-1`, expected u64"},
        {with("job", R"({"plot":"p","row":5.0,"action":"ploegen"})"),
         "invalid type: floating point `5.0`, expected u64"},
        {with("job", R"({"action":"ploegen"})"), "missing field `plot`"},
        {with("job", R"({"plot":"p","row":1,"action":"Oogsten"})"),
         "unknown variant `Oogsten`, expected one of `ontginnen`, `ploegen`, `zaaien`, `gieten`, `wieden`, "
         "`oogsten`, `bemesten`, `onderhoud`, `aanspannen`, `verzorgen`, `poort`, `rusten`"},
        {with("stage", R"("Lopen")"),
         "unknown variant `Lopen`, expected one of `idle`, `halen`, `gereedschap`, `aanspannen`, `lopen`, "
         "`werken`, `oppakken`, `lossen`, `neerzetten`"},
        {with("stage", "null"), "invalid type: null, expected string or map"},
        {with("animal", "3.0"), "invalid type: floating point `3.0`, expected i64"},
        {with("preference", R"("niets")"),
         "unknown variant `niets`, expected one of `alles`, `veld`, `water`, `oogst`"},
        {with("route", "[[0,1]]"), "invalid length 2, expected an array of length 3"},
        {with("workers", R"({"1":[null,1,[0,1,0],[1,0,0],null,"idle",0,"graan",0,0,0,0,null]})"),
         "invalid length 13, expected struct FarmWorker with 19 elements"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<FarmSave>(parsed(c.json))), c.error) << c.json;
    }
}

TEST(FarmSave, NumbersThatAreNotFiniteStillReadBack) {
    FarmSave farm = record::from_value<FarmSave>(parsed(REQUIRED_OBJECT)).value();
    farm.time = std::numeric_limits<double>::quiet_NaN();
    farm.rain = -std::numeric_limits<double>::infinity();
    farm.stepRemainder = std::numeric_limits<double>::infinity();
    farm.yard = Vec3{std::numeric_limits<double>::infinity(), 0.0, 1.0};
    const std::string text = written(farm);
    EXPECT_NE(text.find(R"("time":0.0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("rain":-1.7976931348623157e+308)"), std::string::npos) << text;
    EXPECT_EQ(text.find("stepRemainder"), std::string::npos) << text;
    const FarmSave back = record::from_text<FarmSave>(text).value();
    EXPECT_FALSE(back.stepRemainder);
    EXPECT_EQ(back.yard, (Vec3{std::numeric_limits<double>::max(), 0.0, 1.0}));
    EXPECT_EQ(written(back), text);
    EXPECT_EQ(farm.to_json_value().value(), parsed(text));
}

TEST(FarmSection, SitsInTheConfigurationAndKeepsWhatDoesNotRead) {
    const std::string good = R"({"cfg":{"farm":)" + fixture() + "}}";
    const auto doc = Save::read(good);
    ASSERT_TRUE(doc.ok()) << doc.error();
    ASSERT_TRUE(doc->cfg.farm && doc->cfg.farm->record);
    EXPECT_EQ(doc->cfg.farm->record->plots.size(), 2u);
    EXPECT_TRUE(doc->cfg.extras.empty());
    const std::string text = doc->write_json();
    EXPECT_NE(text.find(R"("farm":)" + fixture()), std::string::npos) << text;

    // Not a farm: the document still reads, the value is written back as it
    // was stored, and the record stays empty.
    for (std::string_view bad : {R"({"version":2})", "null", R"([1,"x"])", R"({"extra":[true],"plots":{}})"}) {
        const auto kept = Save::read(R"({"cfg":{"farm":)" + std::string(bad) + "}}");
        ASSERT_TRUE(kept.ok()) << bad << ": " << kept.error();
        ASSERT_TRUE(kept->cfg.farm) << bad;
        EXPECT_FALSE(kept->cfg.farm->record) << bad;
        EXPECT_EQ(kept->cfg.farm->stored, parsed(bad));
        EXPECT_NE(kept->write_json().find(R"("farm":)" + std::string(bad)), std::string::npos) << bad;
        EXPECT_EQ(Save::read(kept->write_json()).value(), *kept) << bad;
    }
    EXPECT_FALSE(Save::read(R"({"cfg":{}})").value().cfg.farm);
}

// The farm section of a document whose configuration holds `farm` (JSON
// text), or none when `farm` is empty.
std::optional<FarmSection> farm_member(const std::string& farm) {
    const std::string doc = farm.empty() ? R"({"cfg":{}})" : R"({"cfg":{"farm":)" + farm + "}}";
    const auto read = Save::read(doc);
    EXPECT_TRUE(read.ok()) << farm << ": " << read.error();
    return read.ok() ? read->cfg.farm : std::nullopt;
}

std::string with_version(const std::string& required, int version) {
    return R"({"version":)" + std::to_string(version) + required.substr(std::string(R"({"version":3)").size());
}

const std::string DEFAULT_WORKSHOP =
    R"({"stations":{"bakery":false,"kitchen":false,"mill":false},)"
    R"("stock":{"brood":0.0,"conserven":0.0,"meel":0.0,"melk":0.0,"stoofpot":0.0},)"
    R"("destinations":{"brood":"voedsel","conserven":"voedsel","meel":"bewaren","melk":"voedsel",)"
    R"("stoofpot":"voedsel"},"keep":{},"queue":[],"nextJobId":1,"repeat":[],"paused":false,)"
    R"("activeOrder":null,"completedOrders":{},"earnedCredits":0.0})";
const std::string ZERO_CROPS = R"({"boon":0.0,"graan":0.0,"knol":0.0,"tomaat":0.0,"voer":0.0})";
const std::string DEFAULT_DESTINATIONS =
    R"({"boon":"voedsel","graan":"voedsel","knol":"voedsel","tomaat":"voedsel","voer":"bewaren"})";

TEST(FarmTakeOver, NothingToTakeOverGivesTheFreshFarm) {
    const json::Value fresh = parsed(
        R"({"version":2,"time":0.0,"plots":{},"workers":{},"animals":{},"compost":8.0,"scraps":0.0,)"
        R"("delivered":0.0,"waterUsed":0.0,"harvested":0.0,"weather":true,"reserveSeeds":true,"storage":120.0,)"
        R"("rain":0.0,"stepRemainder":0.0,"storageWater":0.0,"foodReserve":24.0,"workshop":)" +
        DEFAULT_WORKSHOP + R"(,"inventory":)" + ZERO_CROPS + R"(,"produce":)" + ZERO_CROPS +
        R"(,"seeds":{"boon":18.0,"graan":36.0,"knol":18.0,"tomaat":18.0,"voer":18.0},"destinations":)" +
        DEFAULT_DESTINATIONS + "}");
    EXPECT_EQ(record::to_value(fresh_farm()), fresh);

    // No member, a version other than 1 or 2, a value that does not read
    // (an unreadable field inside, or no farm at all).
    std::string unreadable_plot = with_version(REQUIRED_OBJECT, 2);
    unreadable_plot.replace(unreadable_plot.find(R"("plots":{})"), 10, R"("plots":{"p":{"id":"p"}})");
    ASSERT_FALSE(farm_member(unreadable_plot)->record);
    for (const std::string& farm : {std::string(), with_version(REQUIRED_OBJECT, 3), with_version(REQUIRED_OBJECT, 0),
                                     with_version(REQUIRED_OBJECT, -1), unreadable_plot, std::string("null")}) {
        const std::optional<FarmSection> member = farm_member(farm);
        EXPECT_EQ(member.has_value(), !farm.empty()) << farm;
        EXPECT_EQ(record::to_value(farm_take_over(member)), fresh) << farm;
    }
}

TEST(FarmTakeOver, Version1And2AreTakenOverWithAbsentMembersFilled) {
    for (int version : {1, 2}) {
        const std::string saved = with_version(REQUIRED_OBJECT, version);
        const FarmSave farm = farm_take_over(farm_member(saved));
        // The saved members kept; version 2; yard and switches stay absent.
        EXPECT_EQ(record::to_value(farm),
                  parsed(R"({"version":2,"time":5.0,"plots":{},"workers":{},"animals":{},"compost":0.0,)"
                         R"("scraps":0.0,"delivered":0.0,"waterUsed":0.0,"harvested":0.0,"weather":false,)"
                         R"("reserveSeeds":true,"storage":10.0,"rain":0.0,"stepRemainder":0.0,"foodReserve":24.0,)"
                         R"("storageWater":0.0,"workshop":)" +
                         DEFAULT_WORKSHOP + R"(,"inventory":)" + ZERO_CROPS + R"(,"produce":)" + ZERO_CROPS +
                         R"(,"seeds":{"boon":18.0,"graan":0.0,"knol":0.0,"tomaat":18.0,"voer":0.0},)"
                         R"("destinations":)" +
                         DEFAULT_DESTINATIONS + "}"))
            << saved;
    }

    // Members that are present are taken as saved.
    const FarmSave farm = farm_take_over(farm_member(
        R"({"barn":false,"yard":[0,1,0],"stepRemainder":0.05,"foodReserve":3,"storageWater":7,"autoFarmers":true,)" +
        with_version(REQUIRED_OBJECT, 2).substr(1)));
    EXPECT_EQ(farm.barn, false);
    EXPECT_FALSE(farm.stable || farm.coldStorage || farm.manual);
    EXPECT_EQ(farm.autoFarmers, true);
    EXPECT_EQ(farm.yard, (Vec3{0.0, 1.0, 0.0}));
    EXPECT_EQ(farm.stepRemainder, 0.05);
    EXPECT_EQ(farm.foodReserve, 3.0);
    EXPECT_EQ(farm.storageWater, 7.0);
}

TEST(FarmTakeOver, CropAmountsKeepOnlyFiniteAmountsAbove0) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> saved;  // none: no entry
        double inventory;             // and produce
        double seeds_boon;            // "boon" starts at 18 before the saved seed
        double seeds_graan;
    };
    const Case cases[] = {
        {std::nullopt, 0.0, 18.0, 0.0}, {2.5, 2.5, 2.5, 2.5}, {0.0, 0.0, 0.0, 0.0},  {-1.0, 0.0, 0.0, 0.0},
        {INF, 0.0, 0.0, 0.0},           {-INF, 0.0, 0.0, 0.0}, {NOT_A_NUMBER, 0.0, 0.0, 0.0}, {1e-300, 1e-300, 1e-300, 1e-300},
    };
    for (const Case& c : cases) {
        FarmSection section;
        section.record = record::from_value<FarmSave>(parsed(with_version(REQUIRED_OBJECT, 1))).value();
        FarmSave& saved = *section.record;
        saved.inventory = saved.produce = saved.seeds = CropAmounts{};
        if (c.saved) {
            (*saved.inventory)[CropId::Knol] = *c.saved;
            (*saved.produce)[CropId::Knol] = *c.saved;
            (*saved.seeds)[CropId::Boon] = *c.saved;
            (*saved.seeds)[CropId::Graan] = *c.saved;
        }
        const FarmSave farm = farm_take_over(section);
        const std::string label = c.saved ? std::to_string(*c.saved) : "missing";
        ASSERT_TRUE(farm.inventory && farm.produce && farm.seeds) << label;
        for (const CropAmounts* m : {&*farm.inventory, &*farm.produce, &*farm.seeds}) {
            EXPECT_EQ(m->size(), CropId::COUNT) << label;
        }
        EXPECT_EQ(farm.inventory->at(CropId::Knol), c.inventory) << label;
        EXPECT_EQ(farm.produce->at(CropId::Knol), c.inventory) << label;
        EXPECT_EQ(farm.inventory->at(CropId::Graan), 0.0) << label;
        EXPECT_EQ(farm.seeds->at(CropId::Boon), c.seeds_boon) << label;
        EXPECT_EQ(farm.seeds->at(CropId::Graan), c.seeds_graan) << label;
        EXPECT_EQ(farm.seeds->at(CropId::Tomaat), 18.0) << label;
        EXPECT_EQ(farm.seeds->at(CropId::Voer), 0.0) << label;
    }
}

TEST(FarmTakeOver, SavedDestinationsAndWorkshopLieOverTheDefaults) {
    const FarmSave farm = farm_take_over(farm_member(
        R"({"destinations":{"voer":"voedsel","knol":"bewaren"},"workshop":{"stations":{"mill":true},)"
        R"("stock":{"brood":2},"destinations":{"meel":"voedsel"},"keep":{"graan":5},"queue":[],"nextJobId":5,)"
        R"("repeat":["malen"],"paused":true,"completedOrders":{"brood":2},"earnedCredits":80},)" +
        with_version(REQUIRED_OBJECT, 2).substr(1)));
    // "voer" stays in store whatever was saved.
    EXPECT_EQ(record::to_value(*farm.destinations),
              parsed(R"({"boon":"voedsel","graan":"voedsel","knol":"bewaren","tomaat":"voedsel","voer":"bewaren"})"));
    ASSERT_TRUE(farm.workshop);
    EXPECT_EQ(record::to_value(*farm.workshop),
              parsed(R"({"stations":{"bakery":false,"kitchen":false,"mill":true},)"
                     R"("stock":{"brood":2.0,"conserven":0.0,"meel":0.0,"melk":0.0,"stoofpot":0.0},)"
                     R"("destinations":{"brood":"voedsel","conserven":"voedsel","meel":"voedsel","melk":"voedsel",)"
                     R"("stoofpot":"voedsel"},"keep":{"graan":5.0},"queue":[],"nextJobId":5,"repeat":["malen"],)"
                     R"("paused":true,"activeOrder":null,"completedOrders":{"brood":2},"earnedCredits":80.0})"));
}

}  // namespace
}  // namespace mirt::save::farm
