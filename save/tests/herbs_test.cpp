// Alchemy records: names, readers on both paths, error texts, written forms.

#include "save/herbs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "save/json.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save::herbs {
namespace {

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

std::string written(const std::optional<ResearchJob>& job) {
    std::string out;
    record::write(out, job);
    return out;
}

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

TEST(HerbNames, TablesSpellTheSavedNamesInValueOrder) {
    const std::vector<std::string_view> herbs{"zonkelk",   "dauwblad",  "fluistervaren",
                                              "koperbes",  "zilvermos", "moerasbel",
                                              "nachtlantaarn", "amberhars"};
    const std::vector<std::string_view> remedies{"zonnedrank",   "avondthee",
                                                 "herstelbalsem", "helderextract",
                                                 "moerasfilter", "lantaarnessence"};
    ASSERT_EQ(HERBS.size(), herbs.size());
    for (std::size_t i = 0; i < herbs.size(); ++i) {
        const Herb h(static_cast<Herb::Kind>(i));
        const std::string quoted = "\"" + std::string(herbs[i]) + "\"";
        EXPECT_EQ(written(h), quoted);
        EXPECT_EQ(record::from_value<Herb>(parsed(quoted)).value(), h);
        EXPECT_EQ(record::from_value<Herb>(parsed("{" + quoted + ":null}")).value(), h);
    }
    ASSERT_EQ(REMEDIES.size(), remedies.size());
    for (std::size_t i = 0; i < remedies.size(); ++i) {
        const Remedy m(static_cast<Remedy::Kind>(i));
        const std::string quoted = "\"" + std::string(remedies[i]) + "\"";
        EXPECT_EQ(written(m), quoted);
        EXPECT_EQ(record::from_value<Remedy>(parsed(quoted)).value(), m);
        EXPECT_EQ(record::from_value<Remedy>(parsed("{" + quoted + ":null}")).value(), m);
    }
    // Only the first four kinds may be planted in a border.
    for (std::size_t i = 0; i < HERBS.size(); ++i) EXPECT_EQ(HERBS[i].plantable, i < 4) << i;
}

TEST(HerbNames, StudiesAreOneKeyObjectsCarryingTheirSubject) {
    struct Case {
        Study study;
        std::string_view text;
    };
    const Case cases[] = {
        {Study::analysis(Herb::Zonkelk), R"({"Analysis":"zonkelk"})"},
        {Study::formula(Remedy::Avondthee), R"({"Formula":"avondthee"})"},
        {Study::cultivation(Herb::Koperbes), R"({"Cultivation":"koperbes"})"},
        // Read as it stands, though the game would not start it.
        {Study::cultivation(Herb::Amberhars), R"({"Cultivation":"amberhars"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.study), c.text);
        EXPECT_EQ(record::from_value<Study>(parsed(c.text)).value(), c.study) << c.text;
    }
    EXPECT_EQ(record::from_value<Study>(parsed(R"({"Formula":{"helderextract":null}})")).value(),
              Study::formula(Remedy::Helderextract));
}

const std::string HERB_EXPECTED =
    "one of `zonkelk`, `dauwblad`, `fluistervaren`, `koperbes`, `zilvermos`, `moerasbel`, "
    "`nachtlantaarn`, `amberhars`";
const std::string REMEDY_EXPECTED =
    "one of `zonnedrank`, `avondthee`, `herstelbalsem`, `helderextract`, `moerasfilter`, "
    "`lantaarnessence`";

TEST(HerbNames, BadNamesFailWithTheEnumerationTexts) {
    struct Case {
        std::string_view text;
        std::string error;
    };
    const Case herb_cases[] = {
        {R"("Zonkelk")", "unknown variant `Zonkelk`, expected " + HERB_EXPECTED},
        {R"({"zonkelk":1})", "invalid type: integer `1`, expected unit"},
        {R"({"zonkelk":null,"dauwblad":null})",
         "invalid value: map, expected map with a single key"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {"3", "invalid type: integer `3`, expected string or map"},
        {"null", "invalid type: null, expected string or map"},
    };
    for (const Case& c : herb_cases) EXPECT_EQ(error_of(record::from_value<Herb>(parsed(c.text))), c.error);

    const Case study_cases[] = {
        {R"("Analysis")", "invalid type: unit variant, expected newtype variant"},
        {R"({"Formula":"zonkelk"})", "unknown variant `zonkelk`, expected " + REMEDY_EXPECTED},
        {R"({"Analysis":"zonnedrank"})", "unknown variant `zonnedrank`, expected " + HERB_EXPECTED},
        {R"({"Research":"zonkelk"})",
         "unknown variant `Research`, expected one of `Analysis`, `Formula`, `Cultivation`"},
        {R"({"Analysis":null})", "invalid type: null, expected string or map"},
    };
    for (const Case& c : study_cases) {
        EXPECT_EQ(error_of(record::from_value<Study>(parsed(c.text))), c.error) << c.text;
    }
}

//-----------------------------------------------------------------------------
// Records
//-----------------------------------------------------------------------------

TEST(HerbRecords, NodeDefaultsTheLastThreeKeysInBothForms) {
    HerbNode want;
    want.id = 4;
    want.herb = Herb::Moerasbel;
    want.dir = {0.0, 1.0, 0.0};
    want.variant = 2;
    const auto from_object =
        record::from_value<HerbNode>(parsed(R"({"id":4,"herb":"moerasbel","dir":[0,1,0],"variant":2})"));
    const auto from_array = record::from_value<HerbNode>(parsed(R"([4,"moerasbel",[0,1,0],2])"));
    ASSERT_TRUE(from_object.ok()) << error_of(from_object);
    EXPECT_EQ(from_object.value(), want);
    EXPECT_EQ(from_object->ripe_at, 0.0);
    EXPECT_FALSE(from_object->discovered);
    EXPECT_FALSE(from_object->removed);
    ASSERT_TRUE(from_array.ok()) << error_of(from_array);
    EXPECT_EQ(from_array.value(), want);

    const auto full =
        record::from_value<HerbNode>(parsed(R"([4,"moerasbel",[0,1,0],2,600,true,true])")).value();
    EXPECT_EQ(full.ripe_at, 600.0);
    EXPECT_TRUE(full.discovered && full.removed);
}

TEST(HerbRecords, BadRecordsFailWithTheirTexts) {
    struct Case {
        std::string_view what;
        std::string_view text;
        std::string error;
    };
    auto node = [](std::string_view t) { return error_of(record::from_value<HerbNode>(parsed(t))); };
    auto bed = [](std::string_view t) { return error_of(record::from_value<HerbBed>(parsed(t))); };
    auto treatment = [](std::string_view t) { return error_of(record::from_value<Treatment>(parsed(t))); };
    auto batch = [](std::string_view t) { return error_of(record::from_value<Batch>(parsed(t))); };
    auto job = [](std::string_view t) { return error_of(record::from_value<std::optional<ResearchJob>>(parsed(t))); };

    const Case cases[] = {
        {"node", R"([4,"zonkelk",[0,1,0]])",
         "invalid length 3, expected struct HerbNode with 7 elements"},
        {"node", R"([4,"zonkelk",[0,1,0],2,0,false,false,1])",
         "invalid length 8, expected fewer elements in array"},
        {"node", R"({"id":4,"herb":"zonkelk","dir":[0,1],"variant":0})",
         "invalid length 2, expected an array of length 3"},
        {"node", R"({"id":4,"herb":"zonkelk","dir":[0,1,0,0],"variant":0})",
         "invalid length 4, expected fewer elements in array"},
        {"node", R"({"id":4,"herb":"zonkelk","dir":{"x":0},"variant":0})",
         "invalid type: map, expected an array of length 3"},
        {"node", R"({"id":4,"herb":"zonkelk","dir":[0,1,0],"variant":256})",
         "invalid value: integer `256`, expected u8"},
        {"node", R"({"id":4,"herb":"zonkelk","dir":[0,1,0],"variant":1.5})",
         "invalid type: floating point `1.5`, expected u8"},
        {"node", R"({"id":-1,"herb":"zonkelk","dir":[0,1,0],"variant":0})",
         "invalid value: integer `-1`, expected u32"},
        {"node", R"({"id":1,"herb":"Zonkelk","dir":[0,1,0],"variant":0})",
         "unknown variant `Zonkelk`, expected " + HERB_EXPECTED},
        {"node", R"({"id":1,"herb":"zonkelk","dir":[0,1,0],"variant":0,"removed":null})",
         "invalid type: null, expected a boolean"},
        {"node", R"({"herb":"zonkelk","dir":[0,1,0],"variant":0})", "missing field `id`"},
        {"node", R"("zonkelk")", "invalid type: string \"zonkelk\", expected struct HerbNode"},
        {"bed", R"(["west","zonkelk"])", "invalid length 2, expected struct HerbBed with 3 elements"},
        {"bed", R"({"plot":7,"herb":"zonkelk","remaining":1})",
         "invalid type: integer `7`, expected a string"},
        {"treatment", R"({"remedy":"avondthee","people":3,"until":12.5})",
         "missing field `extended`"},
        {"treatment", R"({"remedy":"avondthee","people":4294967296,"until":1,"extended":false})",
         "invalid value: integer `4294967296`, expected u32"},
        {"batch", R"({"remedy":"avondthee"})", "missing field `remaining`"},
        {"batch", R"({"remedy":"Avondthee","remaining":1})",
         "unknown variant `Avondthee`, expected " + REMEDY_EXPECTED},
        {"job", R"({"study":"Analysis","remaining":1})",
         "invalid type: unit variant, expected newtype variant"},
        {"job", R"({"study":{"Analysis":"zonkelk"}})", "missing field `remaining`"},
        {"job", "true", "invalid type: boolean `true`, expected struct ResearchJob"},
    };
    for (const Case& c : cases) {
        std::string got;
        if (c.what == "node") got = node(c.text);
        else if (c.what == "bed") got = bed(c.text);
        else if (c.what == "treatment") got = treatment(c.text);
        else if (c.what == "batch") got = batch(c.text);
        else got = job(c.text);
        EXPECT_EQ(got, c.error) << c.what << " " << c.text;
    }
}

TEST(HerbRecords, ListsMustBeArrays) {
    EXPECT_EQ(error_of(record::from_value<std::vector<HerbNode>>(parsed("null"))),
              "invalid type: null, expected a sequence");
    EXPECT_EQ(error_of(record::from_value<std::vector<Batch>>(parsed("{}"))),
              "invalid type: map, expected a sequence");
    EXPECT_TRUE(record::from_value<std::vector<HerbBed>>(parsed("[]")).value().empty());
    EXPECT_TRUE(record::from_value<std::vector<Treatment>>(parsed("[]")).value().empty());
    // A failing element fails the list.
    EXPECT_EQ(error_of(record::from_value<std::vector<Batch>>(
                  parsed(R"([{"remedy":"avondthee","remaining":1},{"remedy":"avondthee"}])"))),
              "missing field `remaining`");
}

TEST(HerbRecords, RepeatedKeyKeepsTheLastOnTheValuePathAndFailsOnText) {
    const std::string_view text = R"({"remedy":"avondthee","remaining":1,"remaining":2})";
    EXPECT_EQ(record::from_value<Batch>(parsed(text)).value().remaining, 2.0);
    EXPECT_EQ(error_of(record::from_text<Batch>(text)),
              "duplicate field `remaining` at line 1 column 47");
}

TEST(HerbRecords, UnknownKeysAreSkipped) {
    const auto bed =
        record::from_value<HerbBed>(parsed(R"({"x":[1,{"y":null}],"plot":"a","herb":"dauwblad","remaining":3})"));
    ASSERT_TRUE(bed.ok()) << error_of(bed);
    EXPECT_EQ(bed->plot, "a");
    const auto text = record::from_text<HerbBed>(
        R"({"plot":"a","x":[1,{"y":null}],"herb":"dauwblad","remaining":3})");
    ASSERT_TRUE(text.ok()) << error_of(text);
    EXPECT_EQ(text.value(), bed.value());
}

TEST(HerbRecords, ResearchNullIsNoJobAndWritesBackAsNull) {
    const auto none = record::from_value<std::optional<ResearchJob>>(parsed("null"));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    EXPECT_EQ(written(std::optional<ResearchJob>()), "null");
    const auto job =
        record::from_value<std::optional<ResearchJob>>(parsed(R"([{"Cultivation":"amberhars"},119.5])"));
    ASSERT_TRUE(job.ok()) << error_of(job);
    ASSERT_TRUE(job->has_value());
    EXPECT_EQ((*job)->study, Study::cultivation(Herb::Amberhars));
    EXPECT_EQ(written(*job), R"({"study":{"Cultivation":"amberhars"},"remaining":119.5})");
}

//-----------------------------------------------------------------------------
// Written forms and round trips
//-----------------------------------------------------------------------------

TEST(HerbWriting, RecordsWriteEveryKeyInDeclarationOrder) {
    HerbNode n;
    n.id = 12;
    n.herb = Herb::Nachtlantaarn;
    n.dir = {0.6, -0.8, 0.0};
    n.variant = 1;
    n.ripe_at = 1234.5;
    n.discovered = true;
    EXPECT_EQ(written(n),
              R"({"id":12,"herb":"nachtlantaarn","dir":[0.6,-0.8,0.0],"variant":1,)"
              R"("ripe_at":1234.5,"discovered":true,"removed":false})");
    EXPECT_EQ(written(HerbBed{"plot \"3\"\n", Herb::Koperbes, 180.0}),
              R"({"plot":"plot \"3\"\n","herb":"koperbes","remaining":180.0})");
    EXPECT_EQ(written(Treatment{Remedy::Zonnedrank, 7, 1e16, true}),
              R"({"remedy":"zonnedrank","people":7,"until":1e+16,"extended":true})");
    EXPECT_EQ(written(Batch{Remedy::Lantaarnessence, 0.00001}),
              R"({"remedy":"lantaarnessence","remaining":0.00001})");
}

TEST(HerbWriting, FieldWritersAppendWholeMembers) {
    std::string out;
    record::ObjectWriter w(out);
    w.field("research", std::optional<ResearchJob>());
    w.field("queue", std::vector<Batch>{});
    w.field("treatments", std::vector<Treatment>{Treatment{Remedy::Avondthee, 2, 30.0, false}});
    w.field("beds", std::vector<HerbBed>{});
    w.finish();
    EXPECT_EQ(out,
              R"({"research":null,"queue":[],"treatments":[{"remedy":"avondthee","people":2,)"
              R"("until":30.0,"extended":false}],"beds":[]})");

    std::string after;
    record::ObjectWriter w2(after);
    w2.field("generation", 1);
    w2.field("queue", std::vector<Batch>{Batch{Remedy::Zonnedrank, 20.0}, Batch{Remedy::Moerasfilter, 35.0}});
    w2.finish();
    EXPECT_EQ(after,
              R"({"generation":1,"queue":[{"remedy":"zonnedrank","remaining":20.0},)"
              R"({"remedy":"moerasfilter","remaining":35.0}]})");
}

AlchemyState sample_state() {
    AlchemyState a;
    a.generation = 3;
    a.time = 812.25;
    a.nodes = {
        HerbNode{0, Herb::Zonkelk, {0.0, 1.0, 0.0}, 0, 0.0, false, false},
        HerbNode{1, Herb::Amberhars, {0.1, 0.2, 0.9746794344808963}, 2, 1712.0000000000002, true,
                 true},
    };
    a.herbs = {16, 0, 0, 0, 0, 0, 0, 4294967295u};
    a.discovered[0] = true;
    a.analyzed[0] = true;
    a.cultivation[3] = true;
    a.formulas[5] = true;
    a.doses = {10, 0, 0, 0, 0, 100};
    a.research = ResearchJob{Study::formula(Remedy::Herstelbalsem), 59.983333333333334};
    a.queue = {Batch{Remedy::Zonnedrank, 0.0}};
    a.treatments = {Treatment{Remedy::Herstelbalsem, 12, 1100.5, false}};
    a.auto_restock[1] = true;
    a.target = {0, 20, 0, 0, 0, 0};
    a.health = 0.93;
    a.pollution = 1.5e-7;
    a.table_dir = Dir{-0.0, 0.0, 1.0};
    a.baseline_health = 0.9;
    a.beds = {HerbBed{"akker-1", Herb::Dauwblad, 179.99}};
    a.show_map = false;
    return a;
}

const std::string_view SAMPLE_TEXT =
    R"({"generation":3,"time":812.25,"nodes":[)"
    R"({"id":0,"herb":"zonkelk","dir":[0.0,1.0,0.0],"variant":0,"ripe_at":0.0,"discovered":false,"removed":false},)"
    R"({"id":1,"herb":"amberhars","dir":[0.1,0.2,0.9746794344808963],"variant":2,"ripe_at":1712.0000000000002,"discovered":true,"removed":true}],)"
    R"("herbs":[16,0,0,0,0,0,0,4294967295],)"
    R"("discovered":[true,false,false,false,false,false,false,false],)"
    R"("analyzed":[true,false,false,false,false,false,false,false],)"
    R"("cultivation":[false,false,false,true,false,false,false,false],)"
    R"("formulas":[false,false,false,false,false,true],)"
    R"("doses":[10,0,0,0,0,100],)"
    R"("research":{"study":{"Formula":"herstelbalsem"},"remaining":59.983333333333334},)"
    R"("queue":[{"remedy":"zonnedrank","remaining":0.0}],)"
    R"("treatments":[{"remedy":"herstelbalsem","people":12,"until":1100.5,"extended":false}],)"
    R"("auto":[false,true,false,false,false,false],)"
    R"("target":[0,20,0,0,0,0],)"
    R"("health":0.93,"pollution":1.5e-7,"table_dir":[-0.0,0.0,1.0],"baseline_health":0.9,)"
    R"("beds":[{"plot":"akker-1","herb":"dauwblad","remaining":179.99}],"show_map":false})";

TEST(HerbWriting, AlchemyStateRoundTripsToTheSameTextOnBothPaths) {
    const AlchemyState a = sample_state();
    const std::string text = written(a);
    EXPECT_EQ(text, SAMPLE_TEXT);

    const auto back = read_both_ways<AlchemyState>(text, text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, a);
    // The minus zero survives, bit for bit.
    EXPECT_TRUE(std::signbit((*back->table_dir)[0]));
}

TEST(HerbWriting, AlchemyFieldWriterWrapsTheState) {
    std::string out;
    record::ObjectWriter w(out);
    w.field("alchemy", AlchemyState{});
    w.finish();
    EXPECT_EQ(out,
              R"({"alchemy":{"generation":0,"time":0.0,"nodes":[],)"
              R"("herbs":[0,0,0,0,0,0,0,0],)"
              R"("discovered":[false,false,false,false,false,false,false,false],)"
              R"("analyzed":[false,false,false,false,false,false,false,false],)"
              R"("cultivation":[false,false,false,false,false,false,false,false],)"
              R"("formulas":[false,false,false,false,false,false],"doses":[0,0,0,0,0,0],)"
              R"("research":null,"queue":[],"treatments":[],)"
              R"("auto":[false,false,false,false,false,false],"target":[0,0,0,0,0,0],)"
              R"("health":0.9,"pollution":0.0,"table_dir":null,"baseline_health":0.9,)"
              R"("beds":[],"show_map":true}})");
}

TEST(HerbAlchemy, AbsentMembersTakeTheDefaultState) {
    const auto a = record::from_value<AlchemyState>(parsed("{}"));
    ASSERT_TRUE(a.ok()) << error_of(a);
    EXPECT_EQ(a.value(), AlchemyState{});
    EXPECT_EQ(a->health, 0.9);
    EXPECT_EQ(a->baseline_health, 0.9);
    EXPECT_TRUE(a->show_map);

    const auto partial = record::from_text<AlchemyState>(
        R"({"time":5,"research":null,"table_dir":null,"nodes":[[0,"zonkelk",[0,0,1],1]]})");
    ASSERT_TRUE(partial.ok()) << error_of(partial);
    EXPECT_EQ(partial->time, 5.0);
    EXPECT_FALSE(partial->research);
    EXPECT_FALSE(partial->table_dir);
    ASSERT_EQ(partial->nodes.size(), 1u);
    EXPECT_EQ(partial->nodes[0].variant, 1);
}

TEST(HerbAlchemy, FlagArraysHaveExactlyTheirLength) {
    EXPECT_EQ(record::from_value<HerbFlags>(parsed("[true,false,false,false,false,false,false,false]"))
                  .value(),
              (HerbFlags{true, false, false, false, false, false, false, false}));
    EXPECT_EQ(error_of(record::from_value<HerbFlags>(
                  parsed("[false,false,false,false,false,false,false]"))),
              "invalid length 7, expected an array of length 8");
    EXPECT_EQ(error_of(record::from_value<RemedyFlags>(parsed("[0,false,false,false,false,false]"))),
              "invalid type: integer `0`, expected a boolean");
    EXPECT_EQ(error_of(record::from_value<AlchemyState>(parsed(R"({"nodes":null})"))),
              "invalid type: null, expected a sequence");
}

}  // namespace
}  // namespace mirt::save::herbs
