// Tests of the saved city buildings and their decay records.
#include "save/roda_buildings.h"

#include "save/record.h"
#include "save/tests/support/record_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace json = mirt::save::json;
namespace record = mirt::save::record;
using mirt::save::PandFunctie;
using mirt::save::roda::PandSave;
using mirt::save::roda::Verval;

using mirt::test::error_of;
using mirt::test::parsed;
using mirt::test::read_both_ways;
using mirt::test::written;

namespace {

constexpr std::string_view ZERO_VERVAL = R"({"v":0.0,"leeftijd":0.0,"vervallen":false})";

}  // namespace

TEST(RodaBuildings, RecordsReadAndWriteBackExactly) {
    struct Case {
        const char* json;
        std::string text;
    };
    const std::string zero(ZERO_VERVAL);
    const Case cases[] = {
        {R"({"id": "k12", "functie": "winkel"})",
         R"({"id":"k12","functie":"winkel","verval":)" + zero + "}"},
        {R"({"functie": {"werkplaats": null}, "id": "k12", "verval": {"v": 1, "leeftijd": 3}})",
         R"({"id":"k12","functie":"werkplaats","verval":{"v":1.0,"leeftijd":3.0,"vervallen":false}})"},
        // Array forms; a missing "verval" is the zero record.
        {R"(["k12", "wonen"])", R"({"id":"k12","functie":"wonen","verval":)" + zero + "}"},
        {R"(["k12", "wonen", [0.1, 5, true]])",
         R"({"id":"k12","functie":"wonen","verval":{"v":0.1,"leeftijd":5.0,"vervallen":true}})"},
        // Unknown keys are dropped; the flag and damages are written only when set.
        {R"({"id": "a\"b\u0001", "functie": "gemengd", "kleur": 3,
             "verval": {"stormschade": 0.25, "brandschade": 1e-7, "evenwicht": true,
                        "leeftijd": 7200, "v": 0.5, "vervallen": false, "kleur": "rood"}})",
         R"({"id":"a\"b\u0001","functie":"gemengd","verval":{"v":0.5,"leeftijd":7200.0,"vervallen":false,"evenwicht":true,"brandschade":1e-7,"stormschade":0.25}})"},
        {R"({"id": "", "functie": "wonen",
             "verval": [0.75, 1e16, true, false, 0, 0.0]})",
         R"({"id":"","functie":"wonen","verval":{"v":0.75,"leeftijd":1e+16,"vervallen":true}})"},
        {R"({"id": "x", "functie": "wonen",
             "verval": {"v": 0, "leeftijd": 0, "stormschade": -0.5}})",
         R"({"id":"x","functie":"wonen","verval":{"v":0.0,"leeftijd":0.0,"vervallen":false,"stormschade":-0.5}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Both paths agree, and what is written reads back to the same record.
        read_both_ways<PandSave>(c.json, c.text);
    }
}

TEST(RodaBuildings, FieldsReadIntoTheirMeanings) {
    auto p = record::from_value<PandSave>(
        parsed(R"(["k7", {"gemengd": null}, [0.3, 90, false, true, 0.125, 2]])"));
    ASSERT_TRUE(p.ok()) << p.error().to_string();
    EXPECT_EQ(p->id, "k7");
    EXPECT_EQ(p->functie, PandFunctie(PandFunctie::Gemengd));
    EXPECT_EQ(p->verval.v, 0.3);
    EXPECT_EQ(p->verval.leeftijd, 90.0);
    EXPECT_FALSE(p->verval.vervallen);
    EXPECT_TRUE(p->verval.evenwicht);
    EXPECT_EQ(p->verval.brandschade, 0.125);
    EXPECT_EQ(p->verval.stormschade, 2.0);
}

TEST(RodaBuildings, PandSaveErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({})", "missing field `id`"},
        {R"({"functie": "wonen"})", "missing field `id`"},
        {R"({"id": "k"})", "missing field `functie`"},
        {R"({"id": 12, "functie": "wonen"})", "invalid type: integer `12`, expected a string"},
        {R"({"id": null, "functie": "wonen"})", "invalid type: null, expected a string"},
        {R"({"id": "k", "functie": "Winkel"})",
         "unknown variant `Winkel`, expected one of `wonen`, `gemengd`, `winkel`, `werkplaats`"},
        {R"({"id": "k", "functie": null})", "invalid type: null, expected string or map"},
        // Keys are visited in byte order: "functie" before "id", and any bad
        // value before a missing key.
        {R"({"id": 5, "functie": "Bad"})",
         "unknown variant `Bad`, expected one of `wonen`, `gemengd`, `winkel`, `werkplaats`"},
        {R"({"id": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"id": "k", "functie": "wonen", "verval": null})",
         "invalid type: null, expected struct Verval"},
        {R"({"id": "k", "functie": "wonen", "verval": "oud"})",
         "invalid type: string \"oud\", expected struct Verval"},
        {R"(["k12"])", "invalid length 1, expected struct PandSave with 3 elements"},
        {R"([])", "invalid length 0, expected struct PandSave with 3 elements"},
        {R"(["k12", "wonen", [0.1, 5], 7])", "invalid length 4, expected fewer elements in array"},
        {R"("k12")", "invalid type: string \"k12\", expected struct PandSave"},
        {R"(5)", "invalid type: integer `5`, expected struct PandSave"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<PandSave>(parsed(c.json))), c.error) << c.json;
    }
}

TEST(RodaBuildings, VervalErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"v": 0.4})", "missing field `leeftijd`"},
        {R"({"leeftijd": 10})", "missing field `v`"},
        {R"({})", "missing field `v`"},
        {R"({"v": 0.2, "leeftijd": 10, "brandschade": null})", "invalid type: null, expected f64"},
        {R"({"v": "0.3", "leeftijd": 10})", "invalid type: string \"0.3\", expected f64"},
        {R"({"v": 0.2, "leeftijd": true})", "invalid type: boolean `true`, expected f64"},
        {R"({"v": 0.2, "leeftijd": 10, "vervallen": 1})",
         "invalid type: integer `1`, expected a boolean"},
        {R"({"v": 0.2, "leeftijd": 10, "evenwicht": null})", "invalid type: null, expected a boolean"},
        {R"({"v": 0.2, "leeftijd": 10, "stormschade": [1]})", "invalid type: sequence, expected f64"},
        {R"([0.1])", "invalid length 1, expected struct Verval with 6 elements"},
        {R"([0.1, 5, false, false, 0, 0, 1])", "invalid length 7, expected fewer elements in array"},
        {R"(true)", "invalid type: boolean `true`, expected struct Verval"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<Verval>(parsed(c.json))), c.error) << c.json;
    }
    auto ok = record::from_value<Verval>(parsed(R"([0.1, 5, true])"));
    ASSERT_TRUE(ok.ok());
    EXPECT_TRUE(ok->vervallen);
    EXPECT_FALSE(ok->evenwicht);
    EXPECT_EQ(ok->brandschade, 0.0);
}

TEST(RodaBuildings, ListKeepsOrderAndStopsAtTheFirstBadElement) {
    auto list = record::from_value<std::vector<PandSave>>(
        parsed(R"([{"id": "b", "functie": "winkel"}, ["a", "wonen"], {"id": "c", "functie": "werkplaats"}])"));
    ASSERT_TRUE(list.ok()) << list.error().to_string();
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].id, "b");
    EXPECT_EQ((*list)[1].id, "a");
    EXPECT_EQ((*list)[2].functie, PandFunctie(PandFunctie::Werkplaats));

    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({})", "invalid type: map, expected a sequence"},
        {R"(null)", "invalid type: null, expected a sequence"},
        {R"([5])", "invalid type: integer `5`, expected struct PandSave"},
        {R"([{"id": "a", "functie": "wonen"}, {"id": "b"}, {"functie": 1}])",
         "missing field `functie`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(record::from_value<std::vector<PandSave>>(parsed(c.json))), c.error) << c.json;
    }
    auto empty = record::from_value<std::vector<PandSave>>(parsed("[]"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

// A value that is not finite is still written as a number, so that the save
// reads back instead of failing on a null.
TEST(RodaBuildings, NonFiniteNumbersAreWrittenReadably) {
    const double inf = std::numeric_limits<double>::infinity();
    Verval v;
    v.v = std::nan("");
    v.leeftijd = inf;
    v.brandschade = std::nan("");
    v.stormschade = -inf;
    const std::string text = written(v);
    EXPECT_EQ(text,
              R"({"v":0.0,"leeftijd":1.7976931348623157e+308,"vervallen":false,"brandschade":0.0,"stormschade":-1.7976931348623157e+308})");
    auto back = record::from_value<Verval>(parsed(text));
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    EXPECT_EQ(back->leeftijd, std::numeric_limits<double>::max());
    EXPECT_EQ(back->stormschade, -std::numeric_limits<double>::max());
}
