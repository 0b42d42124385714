// Tests of the save document: reading with the version check and the kept
// members, the service id repair, the writer's text form, and the round trip
// of generated documents.
#include "save/save_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash.h"
#include "save/record.h"
#include "save/tests/support/record_helpers.h"

namespace {

namespace json = mirt::save::json;
namespace record = mirt::save::record;
namespace roda = mirt::save::roda;
namespace arcline = mirt::save::arcline;
namespace farm = mirt::save::farm;
using mirt::save::NumberMap;
using mirt::save::RuntimeState;
using mirt::save::Save;
using mirt::save::SaveCfg;

std::string read_error(std::string_view text) { return mirt::test::error_of(Save::read(text)); }

Save read_ok(std::string_view text) { return mirt::test::ok_value(Save::read(text), text); }

// What the writer gives for the default configuration and runtime parts.
const std::string EMPTY_CFG_MEMBERS =
    R"("placedServices":[],"zones":[],"roads":[],"workforce":null,"placedBlueprints":[],)"
    R"("playerObjects":[],"tamed":[],"pastures":[],"breedPrograms":[])";
const std::string EMPTY_RUNTIME_MEMBERS =
    R"("stock":null,"research":null,"techs":[],"upgrades":null,"clock":null,"day":null,)"
    R"("playerDir":null,"sim":null,"blueprints":[],"felledTrees":[])";

}  // namespace

//-----------------------------------------------------------------------------
// Reading

TEST(SaveRead, FreshDocumentReadsAsDefaults) {
    const std::string expected = R"({"name":"","gameVersion":1,"cfg":{)" + EMPTY_CFG_MEMBERS +
                                 R"(},"runtime":{)" + EMPTY_RUNTIME_MEMBERS + "}}";
    for (std::string_view text : {R"({"cfg":{},"runtime":{}})", "{}", " {} \n\r\t"}) {
        SCOPED_TRACE(text);
        const Save s = read_ok(text);
        EXPECT_EQ(s.name, "");
        EXPECT_FALSE(s.projectId.has_value());
        EXPECT_FALSE(s.slotId.has_value());
        EXPECT_EQ(s.gameVersion, 1u);
        EXPECT_EQ(s.cfg, SaveCfg{});
        EXPECT_EQ(s.runtime, RuntimeState{});
        EXPECT_TRUE(s.extras.empty());
        EXPECT_EQ(s.write_json(), expected);
    }
}

TEST(SaveRead, RefusesWithTheDocumentMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        // Syntax, shape and version.
        {"", "save.json: EOF while parsing a value at line 1 column 0"},
        {"{}x", "save.json: trailing characters at line 1 column 3"},
        {"[]", "save.json must be an object"},
        {"5", "save.json must be an object"},
        {R"({"gameVersion":2})", "save version 2 is not supported; this game reads version 1"},
        {R"({"gameVersion":0})", "save version 0 is not supported; this game reads version 1"},
        {R"({"gameVersion":1.0})", "invalid gameVersion"},
        {R"({"gameVersion":-1})", "invalid gameVersion"},
        {R"({"gameVersion":"1"})", "invalid gameVersion"},
        {R"({"gameVersion":null})", "invalid gameVersion"},
        {R"({"gameVersion":18446744073709551616})", "invalid gameVersion"},
        // The version is checked before any member.
        {R"({"cfg":null,"gameVersion":2})", "save version 2 is not supported; this game reads version 1"},
        // Root members.
        {R"({"name":null})", "save.json: invalid type: null, expected a string"},
        {R"({"projectId":5})", "save.json: invalid type: integer `5`, expected a string"},
        {R"({"cfg":null})", "save.json: invalid type: null, expected struct SaveCfg"},
        {R"({"cfg":[]})", "save.json: invalid type: sequence, expected struct SaveCfg"},
        {R"({"runtime":[]})", "save.json: invalid type: sequence, expected struct RuntimeState"},
        {R"({"runtime":"x"})", "save.json: invalid type: string \"x\", expected struct RuntimeState"},
        // Configuration part.
        {R"({"cfg":{"placedServices":null}})", "save.json: invalid type: null, expected a sequence"},
        {R"({"cfg":{"tamedUidSeq":1.5}})", "save.json: invalid type: floating point `1.5`, expected i64"},
        {R"({"cfg":{"starterCompanionGranted":"yes"}})",
         "save.json: invalid type: string \"yes\", expected a boolean"},
        {R"({"cfg":{"arcline":5}})", "save.json: invalid type: integer `5`, expected struct Arcline"},
        {R"({"cfg":{"workforce":"x"}})", "save.json: invalid type: string \"x\", expected struct Workforce"},
        {R"({"cfg":{"placedServices":[{"id":"a","dir":[0,0,1]}]}})", "save.json: missing field `kind`"},
        // Records are visited in byte order of their keys: "roads" before "zones".
        {R"({"cfg":{"zones":[{}],"roads":[{}]}})", "save.json: missing field `points`"},
        {R"({"cfg":{"arcline":{"lijnen":[{"id":"a","naam":"b","ankers":[],"treinen":[[1]]}]}}})",
         "save.json: invalid length 1, expected struct Trein with 6 elements"},
        // Runtime part.
        {R"({"runtime":{"techs":null}})", "save.json: invalid type: null, expected a sequence"},
        {R"({"runtime":{"day":2.0}})", "save.json: invalid type: floating point `2.0`, expected i64"},
        {R"({"runtime":{"playerDir":[1,2]}})", "save.json: invalid length 2, expected an array of length 3"},
        {R"({"runtime":{"playerDir":[1,2,3,4]}})", "save.json: invalid length 4, expected fewer elements in array"},
        {R"({"runtime":{"upgrades":[]}})", "save.json: invalid type: sequence, expected a map"},
        {R"({"runtime":{"stock":{"wood":"x"}}})", "save.json: invalid type: string \"x\", expected f64"},
        {R"({"runtime":{"sim":true}})", "save.json: invalid type: boolean `true`, expected struct RodaSimSaveState"},
        {R"({"runtime":{"blueprints":{}}})", "save.json: invalid type: map, expected a sequence"},
        {R"({"runtime":{"blueprints":[5]}})", "save.json: invalid type: integer `5`, expected struct Blueprint"},
        {R"({"runtime":{"beschaving":{"bezetting":"x"}}})",
         "save.json: invalid type: string \"x\", expected f32"},
        {R"({"runtime":{"beschaving":true}})",
         "save.json: invalid type: boolean `true`, expected struct BeschavingSave"},
        {R"({"runtime":{"vracht":{"mijnen":{"a":null}}}})", "save.json: invalid type: null, expected f64"},
        // Members are visited in byte order: "day" fails before "techs".
        {R"({"runtime":{"techs":1,"day":"d"}})", "save.json: invalid type: string \"d\", expected i64"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_error(c.text), c.message) << c.text;
    }
}

TEST(SaveRead, AcceptedForms) {
    // Null is absent for optional members, and absent members are not written.
    const Save a = read_ok(R"({"name":"n","projectId":null,"slotId":"s","gameVersion":1,)"
                           R"("runtime":{"stock":null,"day":-3,"playerDir":[1,0,-2]}})");
    EXPECT_FALSE(a.projectId.has_value());
    EXPECT_EQ(a.slotId, "s");
    EXPECT_FALSE(a.runtime.stock.has_value());
    EXPECT_EQ(a.runtime.day, -3);
    ASSERT_TRUE(a.runtime.playerDir.has_value());
    EXPECT_EQ(*a.runtime.playerDir, (std::array<double, 3>{1.0, 0.0, -2.0}));
    const std::string text = a.write_json();
    EXPECT_EQ(text.find("projectId"), std::string::npos);
    EXPECT_NE(text.find(R"("name":"n","slotId":"s","gameVersion":1,)"), std::string::npos);
    EXPECT_NE(text.find(R"("day":-3,"playerDir":[1.0,0.0,-2.0])"), std::string::npos);

    // A repeated top-level member keeps its last value.
    EXPECT_EQ(read_ok(R"({"name":"first","name":"second"})").name, "second");
    // "workforce" null and missing are both absent and written as null;
    // "starterCompanionGranted": false is kept.
    const Save b = read_ok(R"({"cfg":{"workforce":null,"starterCompanionGranted":false}})");
    EXPECT_FALSE(b.cfg.workforce.has_value());
    EXPECT_EQ(b.cfg.starterCompanionGranted, false);
    EXPECT_NE(b.write_json().find(R"("tamed":[],"starterCompanionGranted":false,"pastures":[])"),
              std::string::npos)
        << b.write_json();
}

TEST(SaveRead, UnknownMembersSurviveInByteOrder) {
    // Unknown members at the top, in "cfg" and in "runtime", given out of
    // order and with nested objects out of order.
    const std::string text =
        R"({"zeta":{"b":1,"a":[true,null,"s\n"]},"runtime":{"zz":-5,"weatherV1":{"v":1.5e300,"w":2}},)"
        R"("cfg":{"orbitalV1":{"x":0.1},"Alpha":18446744073709551615,"lijnen":[]},"name":"n",)"
        R"("alpha":-9223372036854775808,"B":-0.0})";
    const std::string expected =
        R"({"name":"n","gameVersion":1,"cfg":{)" + EMPTY_CFG_MEMBERS +
        R"(,"orbitalV1":{"x":0.1},"Alpha":18446744073709551615,"lijnen":[]},"runtime":{)" +
        EMPTY_RUNTIME_MEMBERS +
        R"(,"weatherV1":{"v":1.5e+300,"w":2},"zz":-5},"B":-0.0,"alpha":-9223372036854775808,)"
        R"("zeta":{"a":[true,null,"s\n"],"b":1}})";

    const Save first = read_ok(text);
    ASSERT_EQ(first.extras.size(), 3u);
    EXPECT_EQ(first.cfg.extras.size(), 2u);  // an unreadable "orbitalV1" is kept as its section
    EXPECT_EQ(first.runtime.extras.size(), 2u);
    // Numbers keep their kinds.
    EXPECT_TRUE(first.extras.at("alpha").is_i64());
    EXPECT_TRUE(first.extras.at("B").is_f64());
    EXPECT_TRUE(std::signbit(*first.extras.at("B").as_f64()));
    EXPECT_TRUE(first.cfg.extras.at("Alpha").is_u64());

    const std::string written = first.write_json();
    EXPECT_EQ(written, expected);
    const Save second = read_ok(written);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second.write_json(), expected);
}

//-----------------------------------------------------------------------------
// Service id repair

TEST(SaveRead, RepeatedServiceIdsGetFreshNumbers) {
    struct Case {
        std::vector<const char*> ids;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {{"svc3", "x", "x"}, {"svc3", "x", "svc4"}},
        {{"x", "x"}, {"x", "svc1"}},
        {{"svc1", "svc1", "svc1"}, {"svc1", "svc2", "svc3"}},
        {{"a", "a", "svc9"}, {"a", "svc10", "svc9"}},
        {{"svc+5", "a", "a"}, {"svc+5", "a", "svc6"}},
        {{"svc007", "a", "a"}, {"svc007", "a", "svc8"}},
        // No number: "svc" alone, a sign, a tail, or beyond 64 bits.
        {{"svc", "svc-1", "svc12a", "svc18446744073709551616", "a", "a"},
         {"svc", "svc-1", "svc12a", "svc18446744073709551616", "a", "svc1"}},
        {{"svc18446744073709551614", "a", "a"}, {"svc18446744073709551614", "a", "svc18446744073709551615"}},
        // Above the largest number there is none: the lowest unused one.
        {{"svc18446744073709551615", "svc1", "a", "a", "a"},
         {"svc18446744073709551615", "svc1", "a", "svc2", "svc3"}},
        // Unique ids of any form stay.
        {{"tower", "svc007", "Svc1"}, {"tower", "svc007", "Svc1"}},
    };
    for (const Case& c : cases) {
        std::string text = R"({"cfg":{"placedServices":[)";
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            if (i) text += ',';
            text += R"({"id":")" + std::string(c.ids[i]) + R"(","kind":"k","dir":[0,0,1]})";
        }
        text += "]}}";
        const Save s = read_ok(text);
        std::vector<std::string> got;
        for (const mirt::save::PlacedService& service : s.cfg.placedServices) got.push_back(service.id);
        EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end())) << text;
    }

    // The array form names the id first.
    const Save arrays = read_ok(R"({"cfg":{"placedServices":[["x","k",[0,0,1]],["x","k",[0,1,0]]]}})");
    EXPECT_EQ(arrays.cfg.placedServices[1].id, "svc1");
}

//-----------------------------------------------------------------------------
// Writing

TEST(SaveWrite, DeclarationOrderCompactAndFloatForms) {
    Save s;
    s.name = "a\"b\nc\x01/\x7f\xc3\xa9";
    s.projectId = "p";
    s.slotId = "s";
    s.cfg.tamedUidSeq = -7;
    s.cfg.arcline.emplace();
    s.cfg.extras.emplace("zeta", 1);
    s.cfg.extras.emplace("alpha", 0.5);
    s.runtime.stock = NumberMap{{"wood", 1.0}, {"stone", 0.00001}};
    s.runtime.research = 1e16;
    s.runtime.techs = {"t1", "t2"};
    s.runtime.upgrades = std::map<std::string, NumberMap>{{"x", {}}, {"mill", {{"speed", 1.5e-7}}}};
    s.runtime.clock = -0.0;
    s.runtime.day = -3;
    s.runtime.playerDir = std::array<double, 3>{0.000001, 100.0, 1e15};
    s.runtime.felledTrees = {"tree-1"};
    s.runtime.extras.emplace("weatherV1", json::Value(json::Object{{"b", 2}, {"a", 1}}));
    s.extras.emplace("wreckerShips", json::Value::empty_array());

    EXPECT_EQ(s.write_json(),
              R"({"name":"a\"b\nc\u0001/)" "\x7f\xc3\xa9" R"(","projectId":"p","slotId":"s","gameVersion":1,)"
              R"("cfg":{"placedServices":[],"zones":[],"roads":[],"workforce":null,"placedBlueprints":[],)"
              R"("playerObjects":[],"tamed":[],"tamedUidSeq":-7,"pastures":[],"breedPrograms":[],)"
              R"("arcline":{"lijnen":[]},"alpha":0.5,"zeta":1},)"
              R"("runtime":{"stock":{"stone":0.00001,"wood":1.0},"research":1e+16,"techs":["t1","t2"],)"
              R"("upgrades":{"mill":{"speed":1.5e-7},"x":{}},"clock":-0.0,"day":-3,)"
              R"("playerDir":[1e-6,100.0,1000000000000000.0],"sim":null,"blueprints":[],)"
              R"("felledTrees":["tree-1"],"weatherV1":{"a":1,"b":2}},"wreckerShips":[]})");
    EXPECT_EQ(read_ok(s.write_json()), s);
}

TEST(SaveWrite, AlchemyComesFirstAndGearAfterTheLists) {
    Save s;
    s.runtime.alchemy.emplace();
    s.runtime.gear.emplace();
    s.runtime.extras.emplace("a", true);
    const std::string text = s.write_json();
    EXPECT_NE(text.find(R"("runtime":{"alchemy":{"generation":0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("blueprints":[],"felledTrees":[],"gear":{"pack":)"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(R"(,"a":true}})")) << text;
    EXPECT_EQ(read_ok(text), s);
}

TEST(SaveWrite, NonFiniteFloatsStillReadBack) {
    // An optional member is written as null and reads back as absent ...
    Save s;
    s.runtime.clock = std::numeric_limits<double>::quiet_NaN();
    s.runtime.research = std::numeric_limits<double>::infinity();
    const Save back = read_ok(s.write_json());
    EXPECT_FALSE(back.runtime.clock.has_value());
    EXPECT_FALSE(back.runtime.research.has_value());

    // ... any other member takes 0.0 for NaN and the largest finite value for
    // an infinity, so the document still reads back and the save is kept.
    s.runtime.playerDir = std::array<double, 3>{std::numeric_limits<double>::quiet_NaN(),
                                                -std::numeric_limits<double>::infinity(), 1.0};
    const std::string text = s.write_json();
    EXPECT_NE(text.find(R"("playerDir":[0.0,-1.7976931348623157e+308,1.0])"), std::string::npos)
        << text;
    const Save again = read_ok(text);
    ASSERT_TRUE(again.runtime.playerDir.has_value());
    EXPECT_EQ((*again.runtime.playerDir)[0], 0.0);
    EXPECT_EQ((*again.runtime.playerDir)[1], -std::numeric_limits<double>::max());
}

// The stored form: the same members as the check text, keys in byte order
// at every level, 32-bit floats widened to 64 bits.
TEST(SaveWrite, ValueFormHasTheCheckTextsMembersWithWideFloats) {
    Save s;
    s.name = "v";
    s.extras["Zebra"] = json::Value(true);
    s.runtime.clock = 2.5;
    mirt::save::gear::Gear g;
    g.drops.push_back({});
    g.drops.back().inst.uid = 7;
    g.drops.back().inst.item = "energy_saber";
    g.drops.back().inst.wear = 0.1f;
    s.runtime.gear = g;

    const std::string check = s.write_json();
    EXPECT_NE(check.find(R"("wear":0.1)"), std::string::npos) << check;

    auto value = s.to_json_value();
    ASSERT_TRUE(value.ok()) << value.error();
    const std::string stored = json::to_string(*value);
    EXPECT_NE(stored.find(R"("wear":0.10000000149011612)"), std::string::npos) << stored;
    // Keys sorted, kept members among them ("Zebra" < "cfg" < "gameVersion").
    EXPECT_TRUE(stored.starts_with(R"({"Zebra":true,"cfg":{)")) << stored;
    // Apart from the widened float, the same document.
    EXPECT_EQ(read_ok(stored), read_ok(check));
}

//-----------------------------------------------------------------------------
// Reading straight from text

TEST(SaveText, ReadsTheWriterOutputAndRefusesRepeatedKeys) {
    Save s;
    s.name = "herbs";
    s.runtime.alchemy.emplace();
    s.runtime.alchemy->time = 12.5;
    s.runtime.alchemy->herbs[3] = 4;
    s.runtime.clock = 3.25;
    s.cfg.extras.emplace("bezoekV1", json::Value(json::Object{{"n", 1}}));
    s.runtime.extras.emplace("infantryV1", json::Value::empty_array());
    const std::string text = s.write_json();

    const json::Result<Save> direct = record::from_text<Save>(text);
    ASSERT_TRUE(direct.ok()) << direct.error().to_string();
    EXPECT_EQ(direct.value(), s);
    const json::Result<RuntimeState> runtime = record::from_text_with<RuntimeState>(
        R"({"clock":3.25,"extraV1":[1]})",
        [](record::Source& src, RuntimeState& out) { out = record::read<RuntimeState>(src); });
    ASSERT_TRUE(runtime.ok()) << runtime.error().to_string();
    EXPECT_EQ(runtime->clock, 3.25);
    EXPECT_EQ(runtime->extras.size(), 1u);

    // Through a value the last of two equal keys wins; straight from text a
    // known key given twice fails.
    EXPECT_EQ(record::from_text<Save>(R"({"runtime":{"clock":1,"clock":2}})").error().to_string(),
              "duplicate field `clock` at line 1 column 29");
    EXPECT_EQ(record::from_text<Save>(R"({"cfg":{"tamed":[],"tamed":[]}})").error().to_string(),
              "duplicate field `tamed` at line 1 column 26");
    EXPECT_EQ(read_ok(R"({"runtime":{"clock":1,"clock":2}})").runtime.clock, 2.0);
}

//-----------------------------------------------------------------------------
// Round trip of generated documents

namespace {

// Random documents from a fixed seed.
class Gen {
public:
    explicit Gen(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() { return mirt::core::hash::splitmix64_next(state_); }
    bool coin() { return (next() & 1) != 0; }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

    double real() {
        switch (below(6)) {
            case 0: return static_cast<double>(static_cast<std::int64_t>(next()) >> below(64));
            case 1: return -0.0;
            case 2: return static_cast<double>(next() >> 11) * 0x1p-53;
            default:
                for (;;) {
                    const double x = std::bit_cast<double>(next());
                    if (std::isfinite(x)) return x;
                }
        }
    }
    float real32() {
        for (;;) {
            const float x = std::bit_cast<float>(static_cast<std::uint32_t>(next()));
            if (std::isfinite(x)) return x;
        }
    }

    std::string text() {
        static constexpr std::string_view PIECES[] = {
            "a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\x1f", "\x7f",
            "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "svc", "wood", "_",
        };
        std::string s;
        for (std::size_t n = below(8); n > 0; --n) s += PIECES[below(std::size(PIECES))];
        return s;
    }

    json::Value value(int depth) {
        switch (below(depth > 0 ? 8 : 6)) {
            case 0: return json::Value();
            case 1: return json::Value(coin());
            case 2: return json::Value(next() >> below(64));
            case 3: return json::Value(-static_cast<std::int64_t>(next() >> (1 + below(63))) - 1);
            case 4: return json::Value(real());
            case 5: return json::Value(text());
            case 6: return array(depth - 1);
            default: return object(depth - 1);
        }
    }
    json::Value array(int depth) {
        json::Array a;
        for (std::size_t n = below(4); n > 0; --n) a.push_back(value(depth));
        return json::Value(std::move(a));
    }
    json::Value object(int depth) {
        json::Object o;
        for (std::size_t n = below(4); n > 0; --n) o.insert_or_assign(text(), value(depth));
        return json::Value(std::move(o));
    }
    std::array<double, 3> triple() { return {real(), real(), real()}; }

    // A design with every member present or absent at random.
    mirt::save::Blueprint blueprint() {
        using namespace mirt::core::sim;
        Blueprint bp;
        bp.id = text();
        bp.name = text();
        bp.cls = static_cast<BlueprintClass>(below(3));
        for (std::size_t n = below(3); n > 0; --n) {
            PartPlacement p;
            p.physics = maybe<PartPhysics>([&] {
                PartPhysics ph;
                ph.center = maybe<std::array<double, 3>>([&] { return triple(); });
                ph.motorPower = maybe<double>([&] { return real(); });
                ph.gearRatio = maybe<double>([&] { return real(); });
                ph.steer = maybe<double>([&] { return real(); });
                ph.driven = maybe<bool>([&] { return coin(); });
                return ph;
            });
            p.id = maybe<std::string>([&] { return text(); });
            p.label = maybe<std::string>([&] { return text(); });
            p.size = maybe<std::array<double, 3>>([&] { return triple(); });
            p.material = maybe<std::string>([&] { return text(); });
            p.part = text();
            p.at = maybe<std::array<double, 3>>([&] { return triple(); });
            p.rot = maybe<std::array<double, 3>>([&] { return triple(); });
            bp.parts.push_back(std::move(p));
        }
        bp.assembly = maybe<AssemblySpec>([&] {
            AssemblySpec a{static_cast<std::int64_t>(next()), text(), {}};
            for (std::size_t n = below(3); n > 0; --n) {
                a.joints.push_back(AssemblyJoint{text(), text(), text(), static_cast<JointKind>(below(2)), triple(),
                                                 triple(), maybe<std::array<double, 3>>([&] { return triple(); })});
            }
            return a;
        });
        bp.assemblyFamily = maybe<std::string>([&] { return text(); });
        bp.shellVolume = maybe<double>([&] { return real(); });
        bp.shell = maybe<ShellSketch>([&] {
            ShellSketch sh;
            for (std::size_t n = below(4); n > 0; --n) sh.profile.push_back({real(), real()});
            sh.height = real();
            return sh;
        });
        bp.origin = maybe<BlueprintOrigin>([&] { return static_cast<BlueprintOrigin>(below(2)); });
        return bp;
    }

    // Members whose names no record knows.
    json::Object kept() {
        json::Object o;
        for (std::size_t n = below(3); n > 0; --n) o.insert_or_assign("x" + text(), value(3));
        return o;
    }

    std::vector<json::Value> values(int depth) {
        std::vector<json::Value> v;
        for (std::size_t n = below(3); n > 0; --n) v.push_back(value(depth));
        return v;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> v;
        for (std::size_t n = below(3); n > 0; --n) v.push_back(text());
        return v;
    }
    NumberMap numbers() {
        NumberMap m;
        for (std::size_t n = below(3); n > 0; --n) m.insert_or_assign(text(), real());
        return m;
    }
    std::array<double, 3> vec3() { return {real(), real(), real()}; }
    std::vector<std::array<double, 3>> vec3s() {
        std::vector<std::array<double, 3>> v;
        for (std::size_t n = below(4); n > 0; --n) v.push_back(vec3());
        return v;
    }
    std::array<double, 2> pair() { return {real(), real()}; }

    arcline::Arcline network() {
        arcline::Arcline a;
        for (std::size_t n = below(3); n > 0; --n) {
            arcline::Lijn l{text(), text(), {}, {}, {}, texts()};
            for (std::size_t k = below(3); k > 0; --k) l.ankers.push_back({vec3(), real()});
            for (std::size_t k = below(3); k > 0; --k) {
                l.stations.push_back(arcline::Station{
                    text(), static_cast<mirt::save::StationSoort::Kind>(below(3)), next(),
                    maybe<arcline::Bereik>([&] { return arcline::Bereik{next(), next()}; }),
                    maybe<std::string>([&] { return text(); })});
            }
            for (std::size_t k = below(3); k > 0; --k) {
                l.treinen.push_back(arcline::Trein{static_cast<std::uint32_t>(next()), real(),
                                                   real(), static_cast<std::int8_t>(next()), next(),
                                                   maybe<double>([&] { return real(); })});
            }
            a.lijnen.push_back(std::move(l));
        }
        return a;
    }

    // Every member set, each optional one half of the time.
    farm::FarmSave farm_save() {
        farm::FarmSave f;
        f.version = static_cast<std::int64_t>(next());
        f.time = real();
        for (std::size_t n = below(3); n > 0; --n) {
            farm::FarmPlot p{maybe<std::string>([&] { return text(); }), text(), vec3(), vec3(), real(),
                             crop(), crop(), coin()};
            for (std::size_t k = below(4); k > 0; --k) {
                p.rows.push_back({static_cast<farm::RowPhase::Kind>(below(6)), real(), real(), real(), real(),
                                  real(), static_cast<std::int64_t>(next()), real(),
                                  static_cast<std::int64_t>(next())});
            }
            p.moisture = real();
            p.irrigation = static_cast<farm::IrrigationKind::Kind>(below(3));
            p.valve = coin();
            p.flow = real();
            p.note = text();
            p.maintenance = maybe<double>([&] { return real(); });
            p.supports = maybe<bool>([&] { return coin(); });
            p.manualOnly = coin();
            f.plots.insert_or_assign(p.id, std::move(p));
        }
        for (std::size_t n = below(3); n > 0; --n) {
            farm::FarmWorker w;
            w.assignedPlot = maybe<std::string>([&] { return text(); });
            w.id = static_cast<std::int64_t>(next());
            w.dir = vec3();
            w.job = maybe<farm::FarmJob>([&] {
                return farm::FarmJob{text(), next(), static_cast<farm::FarmAction::Kind>(below(12))};
            });
            w.stage = static_cast<farm::WorkerStage::Kind>(below(9));
            w.crop = crop();
            w.load = real();
            w.animal = maybe<std::int64_t>([&] { return static_cast<std::int64_t>(next()); });
            w.route = maybe<std::vector<std::array<double, 3>>>([&] { return vec3s(); });
            w.destination = maybe<std::array<double, 3>>([&] { return vec3(); });
            w.preference = maybe<farm::WorkPreference>(
                [&] { return farm::WorkPreference(static_cast<farm::WorkPreference::Kind>(below(4))); });
            w.manual = maybe<bool>([&] { return coin(); });
            w.handling = maybe<double>([&] { return real(); });
            f.workers.insert_or_assign(static_cast<std::int64_t>(next()), std::move(w));
        }
        for (std::size_t n = below(3); n > 0; --n) {
            farm::FarmAnimal a;
            a.id = static_cast<std::int64_t>(next());
            a.name = text();
            a.power = real();
            a.capabilities = maybe<std::vector<farm::AnimalRole>>([&] {
                return std::vector<farm::AnimalRole>(below(3), static_cast<farm::AnimalRole::Kind>(below(6)));
            });
            a.worker = maybe<std::int64_t>([&] { return static_cast<std::int64_t>(next()); });
            a.target = maybe<std::array<double, 3>>([&] { return vec3(); });
            a.work = coin();
            f.animals.insert_or_assign(a.id, std::move(a));
        }
        f.compost = real();
        f.weather = coin();
        f.rain = real();
        f.barn = maybe<bool>([&] { return coin(); });
        f.manual = maybe<bool>([&] { return coin(); });
        f.yard = maybe<std::array<double, 3>>([&] { return vec3(); });
        f.workshop = maybe<farm::FarmWorkshop>([&] {
            farm::FarmWorkshop s;
            s.stations.insert_or_assign(static_cast<farm::WorkshopStation::Kind>(below(3)), coin());
            s.keep.insert_or_assign(farm::FarmProductId::crop(crop()), real());
            s.queue.push_back({text(), static_cast<farm::WorkshopStation::Kind>(below(3)),
                               {{farm::FarmProductId::product(product()), real()}}, {product(), real()}, real(),
                               real(), real(), static_cast<std::int64_t>(next()),
                               static_cast<farm::RecipeId::Kind>(below(4)), real(), coin()});
            s.repeat.assign(below(3), static_cast<farm::RecipeId::Kind>(below(4)));
            s.activeOrder = maybe<farm::FarmOrder>([&] {
                return farm::FarmOrder{text(), text(), static_cast<std::int64_t>(next()), text(), {},
                                       real(), {{crop(), real()}}};
            });
            s.completedOrders.insert_or_assign(text(), static_cast<std::int64_t>(next()));
            s.earnedCredits = real();
            return s;
        });
        f.stepRemainder = maybe<double>([&] { return real(); });
        f.inventory = maybe<farm::CropAmounts>([&] { return farm::CropAmounts{{crop(), real()}}; });
        f.destinations = maybe<farm::CropDestinations>([&] {
            return farm::CropDestinations{{crop(), static_cast<farm::ProductDestination::Kind>(below(2))}};
        });
        f.seeds = maybe<farm::CropAmounts>([&] { return farm::CropAmounts{}; });
        f.autoFarmers = maybe<bool>([&] { return coin(); });
        return f;
    }
    farm::CropId crop() { return static_cast<farm::CropId::Kind>(below(5)); }
    farm::ProductId product() { return static_cast<farm::ProductId::Kind>(below(5)); }

    template <class T, class F>
    std::optional<T> maybe(F make) {
        if (coin()) return make();
        return std::nullopt;
    }

    Save document() {
        Save s;
        s.name = text();
        s.projectId = maybe<std::string>([&] { return text(); });
        s.slotId = maybe<std::string>([&] { return text(); });

        SaveCfg& c = s.cfg;
        // Distinct ids, so that no repair takes place.
        for (std::size_t i = 0, n = below(3); i < n; ++i) {
            c.placedServices.push_back(mirt::save::PlacedService{
                "svc" + std::to_string(i), text(), vec3(), real(),
                maybe<std::uint32_t>([&] { return static_cast<std::uint32_t>(next()); }),
                maybe<double>([&] { return real(); })});
        }
        for (std::size_t n = below(3); n > 0; --n) {
            c.zones.push_back(mirt::save::PlanetRodaZoneCell{
                text(), vec3(), static_cast<mirt::save::ZoneKind::Kind>(below(5))});
        }
        for (std::size_t n = below(3); n > 0; --n) {
            c.roads.push_back(mirt::save::PlanetRodaRoad{
                vec3s(), maybe<double>([&] { return real(); }),
                maybe<std::string>([&] { return text(); })});
        }
        c.workforce = maybe<mirt::save::colony::Workforce>([&] {
            mirt::save::colony::Workforce w;
            for (std::size_t n = below(3); n > 0; --n) {
                mirt::save::colony::CfgColonist k;
                k.id = static_cast<std::int64_t>(next());
                k.name = text();
                k.task = maybe<std::string>([&] { return text(); });
                k.persoon = maybe<mirt::core::sim::Persoon>(
                    [&] { return mirt::core::sim::Persoon::random(next(), below(99), 2); });
                k.bewoning.werkplek = maybe<std::string>([&] { return text(); });
                k.maag.honger = real();
                w.colonists.push_back(std::move(k));
            }
            return w;
        });
        for (std::size_t n = below(3); n > 0; --n) {
            mirt::save::PlacedBlueprint b;
            b.id = text();
            b.bp = blueprint();
            b.dir = vec3();
            b.yaw = real();
            b.charge = maybe<double>([&] { return real(); });
            b.physicsPose = maybe<mirt::save::VehiclePose>([&] {
                return mirt::save::VehiclePose{vec3(), {real(), real(), real(), real()}};
            });
            b.extras = kept();
            c.placedBlueprints.push_back(std::move(b));
        }
        c.playerObjects = values(3);
        for (std::size_t n = below(3); n > 0; --n) {
            mirt::save::TamedSave t;
            t.proto = text();
            t.genes.speed = real();
            t.uid = static_cast<std::int64_t>(next());
            t.traits = texts();
            t.health = maybe<double>([&] { return real(); });
            c.tamed.push_back(std::move(t));
        }
        c.tamedUidSeq = maybe<std::int64_t>([&] { return static_cast<std::int64_t>(next()); });
        c.starterCompanion = maybe<mirt::save::StarterCompanion>(
            [&] { return mirt::save::StarterCompanion{text(), text()}; });
        c.starterCompanionGranted = maybe<bool>([&] { return coin(); });
        for (std::size_t n = below(3); n > 0; --n) c.pastures.push_back({vec3s()});
        if (coin()) c.breedPrograms.push_back({text(), text(), coin()});
        c.arcline = maybe<arcline::Arcline>([&] { return network(); });
        // A farm, or a value that is none, kept as stored.
        c.farm = maybe<farm::FarmSection>([&] {
            farm::FarmSection f;
            if (coin()) {
                f.record = farm_save();
            } else {
                f.stored = value(2);
            }
            return f;
        });
        c.extras = kept();

        RuntimeState& r = s.runtime;
        if (coin()) {
            auto& a = r.alchemy.emplace();
            a.generation = static_cast<std::uint32_t>(next());
            a.time = real();
            a.herbs[below(a.herbs.size())] = static_cast<std::uint32_t>(next());
            a.discovered[below(a.discovered.size())] = true;
            a.health = real();
            a.table_dir = maybe<std::array<double, 3>>([&] { return std::array{real(), real(), real()}; });
            a.show_map = coin();
        }
        r.stock = maybe<NumberMap>([&] { return numbers(); });
        r.research = maybe<double>([&] { return real(); });
        r.techs = texts();
        r.upgrades = maybe<std::map<std::string, NumberMap>>([&] {
            std::map<std::string, NumberMap> m;
            for (std::size_t n = below(3); n > 0; --n) m.insert_or_assign(text(), numbers());
            return m;
        });
        r.clock = maybe<double>([&] { return real(); });
        r.day = maybe<std::int64_t>([&] { return static_cast<std::int64_t>(next()); });
        r.playerDir = maybe<std::array<double, 3>>([&] { return std::array{real(), real(), real()}; });
        r.sim = maybe<roda::RodaSimSaveState>([&] {
            roda::RodaSimSaveState st;
            st.population = real();
            st.money = real();
            for (std::size_t n = below(3); n > 0; --n) st.lots.emplace_back(text(), real());
            for (std::size_t n = below(3); n > 0; --n) {
                st.panden.push_back(roda::PandSave{
                    text(), static_cast<mirt::save::PandFunctie::Kind>(below(4)),
                    roda::Verval{real(), real(), coin(), coin(), real(), real()}});
            }
            return st;
        });
        r.beschaving = maybe<mirt::save::BeschavingSave>(
            [&] { return mirt::save::BeschavingSave{real32(), real32()}; });
        for (std::size_t n = below(3); n > 0; --n) r.blueprints.push_back(blueprint());
        r.felledTrees = texts();
        if (coin()) {
            auto& g = r.gear.emplace();
            g.next_uid = next();
            g.drawn = coin();
            g.pack[below(g.pack.size())] =
                mirt::save::gear::ItemInst{next(), text(), real32()};
        }
        r.vracht = maybe<mirt::save::VrachtSave>([&] {
            mirt::save::VrachtSave v;
            for (std::size_t n = below(3); n > 0; --n) v.fabrieken.insert_or_assign(text(), pair());
            for (std::size_t n = below(3); n > 0; --n) v.winkels.insert_or_assign(text(), pair());
            v.mijnen = numbers();
            v.gemaakt = real();
            v.afgeleverd = real();
            return v;
        });
        r.extras = kept();

        s.extras = kept();
        return s;
    }

private:
    std::uint64_t state_;
};

}  // namespace

TEST(SaveRoundTrip, GeneratedDocumentsWriteReadAndWriteAgainUnchanged) {
    Gen gen(0x5A7E'D0C5'0000'0001ull);
    for (int i = 0; i < 300; ++i) {
        const Save doc = gen.document();
        const std::string first = doc.write_json();
        auto back = Save::read(first);
        ASSERT_TRUE(back.ok()) << "document " << i << ": " << back.error() << "\n" << first;
        EXPECT_EQ(back.value(), doc) << "document " << i << "\n" << first;
        const std::string second = back->write_json();
        ASSERT_EQ(second, first) << "document " << i;

        const json::Result<Save> direct = record::from_text<Save>(first);
        ASSERT_TRUE(direct.ok()) << "document " << i << ": " << direct.error().to_string();
        EXPECT_EQ(direct->write_json(), first) << "document " << i;
    }
}

// The stored value holds what the check text holds, 32-bit floats widened:
// it reads back as the document, and without gear, persons and settlement
// figures (the only 32-bit floats) it is the check text's value.
TEST(SaveRoundTrip, GeneratedDocumentsStoreTheCheckTextsValue) {
    Gen gen(0x5A7E'D0C5'0000'0002ull);
    for (int i = 0; i < 300; ++i) {
        const Save doc = gen.document();
        const auto value = doc.to_json_value();
        ASSERT_TRUE(value.ok()) << "document " << i << ": " << value.error();
        EXPECT_EQ(read_ok(json::to_string(*value)), doc) << "document " << i;
        const bool persons = doc.cfg.workforce &&
                             std::any_of(doc.cfg.workforce->colonists.begin(),
                                         doc.cfg.workforce->colonists.end(),
                                         [](const auto& c) { return c.persoon.has_value(); });
        if (!doc.runtime.gear && !persons && !doc.runtime.beschaving) {
            EXPECT_EQ(*value, mirt::test::parsed(doc.write_json())) << "document " << i;
        }
    }
}
