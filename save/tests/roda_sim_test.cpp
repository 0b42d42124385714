// Tests of the city simulation's saved state.
#include "save/roda_sim.h"

#include "save/record.h"
#include "save/tests/support/record_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

namespace json = mirt::save::json;
namespace record = mirt::save::record;
using mirt::save::PandFunctie;
using mirt::save::roda::PandSave;
using mirt::save::roda::RodaSimSaveState;

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

TEST(RodaSim, StateReadsAndWritesBackExactly) {
    struct Case {
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        // An empty building list is left out.
        {R"({"population": 0, "money": 0, "lots": []})",
         R"({"population":0.0,"money":0.0,"lots":[]})"},
        {R"({"population": 0, "money": 0, "lots": [], "panden": []})",
         R"({"population":0.0,"money":0.0,"lots":[]})"},
        {R"([12, 300, []])", R"({"population":12.0,"money":300.0,"lots":[]})"},
        {R"([12.5, -3, [["a", 1]], [["k", "wonen"]]])",
         R"({"population":12.5,"money":-3.0,"lots":[["a",1.0]],"panden":[{"id":"k","functie":"wonen","verval":{"v":0.0,"leeftijd":0.0,"vervallen":false}}]})"},
        // Keys in any order, unknown ones dropped, lots and buildings kept in
        // list order.
        {R"({"panden": [{"id": "z", "functie": "winkel", "verval": {"v": 0.6, "leeftijd": 9000, "vervallen": true, "brandschade": 0.3}},
                        {"id": "b", "functie": "werkplaats", "verval": [0, 1, false, true]}],
             "lots": [["z", 0.25], ["b\n", 2], ["a", 1e-6]], "money": 1e20, "population": 1234.5,
             "later": {"x": 1}})",
         R"({"population":1234.5,"money":1e+20,"lots":[["z",0.25],["b\n",2.0],["a",1e-6]],"panden":[{"id":"z","functie":"winkel","verval":{"v":0.6,"leeftijd":9000.0,"vervallen":true,"brandschade":0.3}},{"id":"b","functie":"werkplaats","verval":{"v":0.0,"leeftijd":1.0,"vervallen":false,"evenwicht":true}}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        read_both_ways<RodaSimSaveState>(c.json, c.text);
    }
}

TEST(RodaSim, FieldsReadIntoTheRecord) {
    auto st = record::from_value<RodaSimSaveState>(
        parsed(R"({"population": 7, "money": 2.5, "lots": [["l1", 0.5], ["l0", 3]],
                   "panden": [["l1", "gemengd"]]})"));
    ASSERT_TRUE(st.ok()) << st.error().to_string();
    EXPECT_EQ(st->population, 7.0);
    EXPECT_EQ(st->money, 2.5);
    ASSERT_EQ(st->lots.size(), 2u);
    EXPECT_EQ(st->lots[0].first, "l1");
    EXPECT_EQ(st->lots[0].second, 0.5);
    EXPECT_EQ(st->lots[1].first, "l0");
    EXPECT_EQ(st->lots[1].second, 3.0);
    ASSERT_EQ(st->panden.size(), 1u);
    EXPECT_EQ(st->panden[0].functie, PandFunctie(PandFunctie::Gemengd));

    auto bare = record::from_value<RodaSimSaveState>(parsed(R"({"lots": [], "money": 1, "population": 2})"));
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->panden.empty());
}

TEST(RodaSim, Errors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        // Missing keys, the first in declaration order.
        {R"({})", "missing field `population`"},
        {R"({"lots": [], "money": 1})", "missing field `population`"},
        {R"({"population": 1})", "missing field `money`"},
        {R"({"population": 1, "money": 2})", "missing field `lots`"},
        // Array form.
        {R"([])", "invalid length 0, expected struct RodaSimSaveState with 4 elements"},
        {R"([12, 300])", "invalid length 2, expected struct RodaSimSaveState with 4 elements"},
        {R"([12, 300, [], [], 5])", "invalid length 5, expected fewer elements in array"},
        // Another JSON type.
        {R"("sim")", "invalid type: string \"sim\", expected struct RodaSimSaveState"},
        {R"(null)", "invalid type: null, expected struct RodaSimSaveState"},
        {R"(3)", "invalid type: integer `3`, expected struct RodaSimSaveState"},
        // No field takes null.
        {R"({"population": null, "money": 1, "lots": []})", "invalid type: null, expected f64"},
        {R"({"population": 1, "money": 1, "lots": null})", "invalid type: null, expected a sequence"},
        {R"({"population": 1, "money": 1, "lots": [], "panden": null})",
         "invalid type: null, expected a sequence"},
        {R"({"population": "1", "money": 1, "lots": []})",
         "invalid type: string \"1\", expected f64"},
        // The lot pairs.
        {R"({"population": 1, "money": 1, "lots": {}})", "invalid type: map, expected a sequence"},
        {R"({"population": 1, "money": 1, "lots": [["a", 1, 2]]})",
         "invalid length 3, expected fewer elements in array"},
        {R"({"population": 1, "money": 1, "lots": [["a"]]})",
         "invalid length 1, expected a tuple of size 2"},
        {R"({"population": 1, "money": 1, "lots": [[]]})",
         "invalid length 0, expected a tuple of size 2"},
        {R"({"population": 1, "money": 1, "lots": [5]})",
         "invalid type: integer `5`, expected a tuple of size 2"},
        {R"({"population": 1, "money": 1, "lots": [{"a": 1}]})",
         "invalid type: map, expected a tuple of size 2"},
        {R"({"population": 1, "money": 1, "lots": [[1, 1]]})",
         "invalid type: integer `1`, expected a string"},
        {R"({"population": 1, "money": 1, "lots": [["a", "1"]]})",
         "invalid type: string \"1\", expected f64"},
        {R"({"population": 1, "money": 1, "lots": [["a", null]]})",
         "invalid type: null, expected f64"},
        // The buildings: their own errors pass up unchanged.
        {R"({"population": 1, "money": 1, "lots": [], "panden": {}})",
         "invalid type: map, expected a sequence"},
        {R"({"population": 1, "money": 1, "lots": [], "panden": [5]})",
         "invalid type: integer `5`, expected struct PandSave"},
        {R"({"population": 1, "money": 1, "lots": [],
             "panden": [{"id": "k", "functie": "wonen", "verval": {"v": 0.2, "leeftijd": 10, "brandschade": null}}]})",
         "invalid type: null, expected f64"},
        // A bad value is reported before a missing key ("lots" < "money" < "population").
        {R"({"lots": 7})", "invalid type: integer `7`, expected a sequence"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<RodaSimSaveState>(parsed(c.json))), c.error) << c.json;
    }
}

TEST(RodaSim, TextPathAddsThePosition) {
    auto r = record::from_text<RodaSimSaveState>(R"({"population":1})");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "missing field `money`");
    EXPECT_EQ(r.error().line, 1u);
}

// Numbers that are not finite are written as numbers the reader accepts.
TEST(RodaSim, NonFiniteNumbersStillReadBack) {
    RodaSimSaveState st;
    st.population = std::numeric_limits<double>::quiet_NaN();
    st.money = -std::numeric_limits<double>::infinity();
    st.lots.emplace_back("a", std::numeric_limits<double>::infinity());
    const std::string text = written(st);
    EXPECT_EQ(text,
              R"({"population":0.0,"money":-1.7976931348623157e+308,"lots":[["a",1.7976931348623157e+308]]})");
    EXPECT_TRUE(record::from_value<RodaSimSaveState>(parsed(text)).ok());
}
