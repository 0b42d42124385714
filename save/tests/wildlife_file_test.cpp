// Wildlife spawn file: the file and entry records in both forms, seats, kept
// JSON values, and the error texts with the file's prefix.

#include "save/wildlife_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sim/wildlife_world/wildlife.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

const char* const HEAD =
    R"("radius":0.7,"animated":4,"animRange":60,"roamHideRange":90,"roamNearMin":40,)"
    R"("roamNearMax":120,"fleeRange":14)";

std::string file_with(std::string_view entries) {
    return std::string("{") + HEAD + ",\"wildlife\":[" + std::string(entries) + "]}";
}

WildlifeFile read_ok(std::string_view text) { return mirt::test::ok_value(read_wildlife_file(text), text); }

std::string err(std::string_view text) { return mirt::test::error_of(read_wildlife_file(text)); }

TEST(WildlifeFile, SettingsAndAnEmptyList) {
    const WildlifeFile f = read_ok(file_with(""));
    EXPECT_EQ(f.radius, 0.7);
    EXPECT_EQ(f.animated, 4u);
    EXPECT_EQ(f.anim_range, 60.0);
    EXPECT_EQ(f.roam_hide_range, 90.0);
    EXPECT_EQ(f.roam_near_min, 40.0);
    EXPECT_EQ(f.roam_near_max, 120.0);
    EXPECT_EQ(f.flee_range, 14.0);
    EXPECT_TRUE(f.wildlife.empty());

    const WildlifeFile a = read_ok(R"([1, 18446744073709551615, 2, 3, 4, 5, 6, []])");
    EXPECT_EQ(a.animated, 18446744073709551615u);
    EXPECT_EQ(a.flee_range, 6.0);
}

TEST(WildlifeFile, MinimalEntriesInBothForms) {
    const WildlifeFile f = read_ok(file_with(
        R"({"proto":"proto.beest.hert","count":6},["proto.beest.hert",6],)"
        R"({"proto":"proto.beest.hert","count":6,"size":null,"note":"skipped","ride":null})"));
    ASSERT_EQ(f.wildlife.size(), 3u);
    for (const WildlifeEntry& e : f.wildlife) {
        EXPECT_EQ(e.proto, "proto.beest.hert");
        EXPECT_EQ(e.count, 6.0);
        EXPECT_FALSE(e.speed || e.size || e.wander || e.spawn_radius || e.pause_min ||
                     e.pause_max || e.home || e.home_radius || e.herd_min || e.herd_max ||
                     e.roam || e.seat || e.ride || e.combat);
    }
}

TEST(WildlifeFile, FullEntry) {
    const WildlifeFile f = read_ok(file_with(
        R"({"proto":"proto.beest.wolf","count":3.5,"speed":2.6,"size":1.1,"wander":0.2,)"
        R"("spawnRadius":0.3,"pauseMin":1,"pauseMax":4,"home":[0,1,0],"homeRadius":80,)"
        R"("herdMin":2,"herdMax":4,"roam":true,"seat":{"bone":"spine","position":[0,1.2,0.4]},)"
        R"("ride":{"speed":[1,2],"saddle":"x"},"combat":"bite"},)"
        R"(["proto.beest.bizon",2,null,null,null,null,null,null,null,null,null,null,false,true])"));
    ASSERT_EQ(f.wildlife.size(), 2u);
    const WildlifeEntry& w = f.wildlife[0];
    EXPECT_EQ(w.count, 3.5);
    EXPECT_EQ(w.speed, 2.6);
    EXPECT_EQ(w.size, 1.1);
    EXPECT_EQ(w.wander, 0.2);
    EXPECT_EQ(w.spawn_radius, 0.3);
    EXPECT_EQ(w.pause_min, 1.0);
    EXPECT_EQ(w.pause_max, 4.0);
    EXPECT_EQ(w.home, (std::array<double, 3>{0, 1, 0}));
    EXPECT_EQ(w.home_radius, 80.0);
    EXPECT_EQ(w.herd_min, 2.0);
    EXPECT_EQ(w.herd_max, 4.0);
    EXPECT_EQ(w.roam, true);
    ASSERT_TRUE(w.seat.has_value());
    const auto* spec = std::get_if<SeatSpec>(&w.seat->value);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->bone, "spine");
    EXPECT_EQ(spec->position, (std::array<double, 3>{0, 1.2, 0.4}));
    EXPECT_EQ(spec->spread, 32.0);
    EXPECT_FALSE(spec->transition.has_value());
    ASSERT_TRUE(w.ride.has_value());
    EXPECT_EQ(json::to_string(*w.ride), R"({"saddle":"x","speed":[1,2]})");
    EXPECT_EQ(w.combat, json::Value("bite"));

    const WildlifeEntry& b = f.wildlife[1];
    EXPECT_EQ(b.roam, false);
    ASSERT_TRUE(b.seat.has_value());
    EXPECT_EQ(std::get<bool>(b.seat->value), true);
}

TEST(WildlifeFile, WorldSpecCarriesSettingsAndEntries) {
    const WildlifeFile f =
        read_ok(file_with(R"({"proto":"proto.beest.bizon","count":7,"home":[0,0,1],"roam":true,"herdMax":6})"));
    const core::sim::WildlifeFileSpec s = wildlife_spec(f);
    EXPECT_EQ(s.animated, 4u);
    EXPECT_EQ(s.roam_near_max, 120.0);
    ASSERT_EQ(s.wildlife.size(), 1u);
    EXPECT_EQ(s.wildlife[0].proto, "proto.beest.bizon");
    EXPECT_EQ(s.wildlife[0].count, 7.0);
    EXPECT_EQ(s.wildlife[0].home, glm::dvec3(0.0, 0.0, 1.0));
    EXPECT_EQ(s.wildlife[0].roam, true);
    EXPECT_EQ(s.wildlife[0].herd_max, 6.0);
    EXPECT_FALSE(s.wildlife[0].speed);
}

TEST(WildlifeFile, Seats) {
    auto seat_of = [](std::string_view seat) {
        const std::string text =
            file_with(std::string(R"({"proto":"p","count":1,"seat":)") + std::string(seat) + "}");
        auto r = read_wildlife_file(text);
        EXPECT_TRUE(r.ok()) << seat << ": " << (r ? "" : r.error());
        return r && !r->wildlife.empty() ? r->wildlife[0].seat : std::nullopt;
    };
    EXPECT_FALSE(seat_of("null").has_value());
    EXPECT_EQ(std::get<bool>(seat_of("false")->value), false);
    const auto arr = seat_of(R"(["spine",[0,1,0]])");
    ASSERT_TRUE(arr.has_value());
    EXPECT_EQ(std::get<SeatSpec>(arr->value).bone, "spine");
    EXPECT_EQ(std::get<SeatSpec>(arr->value).spread, 32.0);
    const auto full = seat_of(R"({"position":[0,1,0],"spread":20,"transition":0.5,"x":1})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(std::get<SeatSpec>(full->value).spread, 20.0);
    EXPECT_EQ(std::get<SeatSpec>(full->value).transition, 0.5);

    const std::string no_match =
        "wildlife.json: data did not match any variant of untagged enum SeatJson at line 1 column ";
    for (const char* bad : {R"({"bone":"spine"})", R"({"position":[0,1,0],"spread":null})",
                            R"("saddle")", "1", R"(["spine"])", R"({"position":[0,1]})",
                            R"({"bone":"a","bone":"b","position":[0,1,0]})",
                            R"(["a",[0,0,0],1,2,3])"}) {
        SCOPED_TRACE(bad);
        const std::string e = err(
            file_with(std::string(R"({"proto":"p","count":1,"seat":)") + bad + "}"));
        EXPECT_EQ(e.rfind(no_match, 0), 0u) << e;
    }
}

TEST(WildlifeFile, Errors) {
    struct Case {
        std::string json;
        std::string error;
    };
    const std::string entry_prefix = std::string("{") + HEAD + R"(,"wildlife":[)";
    const Case cases[] = {
        {R"({"radius":1,"animated":1,"animRange":1,"roamHideRange":1,"roamNearMin":1,"roamNearMax":1,"wildlife":[]})",
         "wildlife.json: missing field `fleeRange` at line 1 column 103"},
        {R"({"animated":1,"animRange":1,"roamHideRange":1,"roamNearMin":1,"roamNearMax":1,"wildlife":[]})",
         "wildlife.json: missing field `radius` at line 1 column 92"},
        {R"([1,2,3,4,5,6,7])",
         "wildlife.json: invalid length 7, expected struct WildlifeFile with 8 elements at line 1 column 15"},
        {file_with("") + " x", "wildlife.json: trailing characters at line 1 column 127"},
        {std::string(R"({"animated":4.0)") + "}",
         "wildlife.json: invalid type: floating point `4.0`, expected u64 at line 1 column 15"},
        {std::string(R"({"animated":1e3)") + "}",
         "wildlife.json: invalid type: floating point `1000.0`, expected u64 at line 1 column 15"},
        {std::string(R"({"animated":-1)") + "}",
         "wildlife.json: invalid value: integer `-1`, expected u64 at line 1 column 14"},
        {entry_prefix + R"({"proto":"p","count":null}]})",
         "wildlife.json: invalid type: null, expected f64 at line 1 column 148"},
        {entry_prefix + R"({"count":1}]})", "wildlife.json: missing field `proto` at line 1 column 134"},
        {entry_prefix + R"({"proto":"p"}]})", "wildlife.json: missing field `count` at line 1 column 136"},
        {entry_prefix + R"({"proto":"p","count":1,"count":2}]})",
         "wildlife.json: duplicate field `count` at line 1 column 153"},
        {entry_prefix + R"({"proto":"p","count":1,"home":[1,2]}]})",
         "wildlife.json: invalid length 2, expected an array of length 3 at line 1 column 158"},
        {entry_prefix + R"({"proto":"p","count":1,"home":[1,2,3,4]}]})",
         "wildlife.json: trailing characters at line 1 column 161"},
        {entry_prefix + R"({"proto":"p","count":1,"roam":1}]})",
         "wildlife.json: invalid type: integer `1`, expected a boolean at line 1 column 154"},
        {entry_prefix + R"({"proto":7,"count":1}]})",
         "wildlife.json: invalid type: integer `7`, expected a string at line 1 column 133"},
        {entry_prefix + R"(["p"]]})",
         "wildlife.json: invalid length 1, expected struct WildlifeEntry with 16 elements at line 1 column 128"},
        {std::string(R"({"wildlife":{}})"),
         "wildlife.json: invalid type: map, expected a sequence at line 1 column 12"},
        {"", "wildlife.json: EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(err(c.json), c.error);
    }
}

TEST(WildlifeFile, FromJsonGivesTheReadersTextWithoutPrefix) {
    auto r = WildlifeFile::from_json("{}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().to_string(), "missing field `radius` at line 1 column 2");
}

TEST(WildlifeFile, EntriesFromAParsedValue) {
    // The entry reader serves parsed values too: the same record, no position.
    auto v = json::read(R"([{"proto":"wolf","count":3,"speed":null,"home":null},["wolf",4]])");
    ASSERT_TRUE(v.ok());
    auto list = record::from_value<std::vector<WildlifeEntry>>(*v);
    ASSERT_TRUE(list.ok()) << list.error().to_string();
    EXPECT_EQ(list->size(), 2u);
    auto bad = json::read(R"({"proto":"wolf","count":3,"home":[1,2,3,4]})");
    ASSERT_TRUE(bad.ok());
    auto e = record::from_value<WildlifeEntry>(*bad);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().to_string(), "invalid length 4, expected fewer elements in array");
}

}  // namespace
}  // namespace mirt::save
