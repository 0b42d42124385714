// Tests of the record mapping: the same JSON read through the parsed-value
// path and the text path, with the exact error texts (and positions on the
// text path).
#include "save/record.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "save/tests/support/record_helpers.h"

namespace json = mirt::save::json;
namespace record = mirt::save::record;

namespace fixture {

// Required, defaulted and optional fields.
struct Tile {
    double h = 0.0;
    std::uint8_t kind = 3;
    std::optional<std::string> name;
};

void read_json(record::Source& s, Tile& out) {
    static const record::Record<Tile> rec{"struct Tile",
                                          {
                                              record::req("h", &Tile::h),
                                              record::def("kind", &Tile::kind),
                                              record::opt("name", &Tile::name),
                                          }};
    rec.read(s, out);
}

// Refuses unknown keys.
struct Strict {
    std::string a;
    std::uint32_t b = 0;
    bool c = false;
};

void read_json(record::Source& s, Strict& out) {
    static const record::Record<Strict> rec{"struct Strict",
                                            {
                                                record::req("a", &Strict::a),
                                                record::def_to("b", &Strict::b, 7u),
                                                record::def("c", &Strict::c),
                                            },
                                            record::Unknown::Reject};
    rec.read(s, out);
}

struct Pair {
    std::string a;
    std::string b;
};

void read_json(record::Source& s, Pair& out) {
    static const record::Record<Pair> rec{"struct Pair",
                                          {record::req("a", &Pair::a), record::req("b", &Pair::b)},
                                          record::Unknown::Reject};
    rec.read(s, out);
}

struct One {
    std::uint16_t n = 0;
};

void read_json(record::Source& s, One& out) {
    static const record::Record<One> rec{"struct One", {record::req("n", &One::n)},
                                         record::Unknown::Reject};
    rec.read(s, out);
}

// Keeps the keys it does not name.
struct Kept {
    std::uint32_t version = 0;
    json::Object rest;
};

void read_json(record::Source& s, Kept& out) {
    static const record::Record<Kept> rec{"struct SaveCfg",
                                          {record::req("version", &Kept::version)}, &Kept::rest};
    rec.read(s, out);
}

struct Sized {
    std::size_t count = 0;
};

void read_json(record::Source& s, Sized& out) {
    static const record::Record<Sized> rec{"struct Sized",
                                           {record::req("count", &Sized::count, record::usize)}};
    rec.read(s, out);
}

// Unit variants.
enum class Zone : std::uint8_t { R, C, I, F, W };
constexpr std::array<std::string_view, 5> ZONE_NAMES = {"r", "c", "i", "f", "w"};

void read_json(record::Source& s, Zone& out) { record::read_unit_enum(s, out, ZONE_NAMES); }

// Variants with data, externally tagged.
struct Plant {
    std::string crop;
};

struct Study {
    int kind = -1;  // 0 Analysis, 1 Formula, 2 Plant, 3 Pair
    Zone zone = Zone::R;
    std::string crop;
    std::pair<std::uint32_t, std::string> pair;
};

void read_json(record::Source& s, Study& out) {
    static const record::Record<Plant> plant{"struct variant Study::Plant",
                                             {record::req("crop", &Plant::crop)}};
    static const auto e = record::Enum<Study>::external(
        "Study", {
                     record::unit<Study>("Analysis", [](Study& st) { st.kind = 0; }),
                     record::newtype<Study, Zone>("Formula",
                                                  [](Zone&& z, Study& st) {
                                                      st.kind = 1;
                                                      st.zone = z;
                                                  }),
                     record::structure<Study, Plant>("Plant", plant,
                                                     [](Plant&& p, Study& st) {
                                                         st.kind = 2;
                                                         st.crop = std::move(p.crop);
                                                     }),
                     record::tuple<Study, std::pair<std::uint32_t, std::string>>(
                         "Pair",
                         [](std::pair<std::uint32_t, std::string>&& p, Study& st) {
                             st.kind = 3;
                             st.pair = std::move(p);
                         }),
                 });
    e.read(s, out);
}

// Internally tagged, refusing unknown keys in its variants.
struct Cue {
    int kind = -1;  // 0 sound, 1 action
    std::string text;
};
struct CueSound {
    std::string file;
};
struct CueAction {
    std::string name;
};

void read_json(record::Source& s, Cue& out) {
    static const record::Record<CueSound> sound{"struct variant Cue::Sound",
                                                {record::req("file", &CueSound::file)},
                                                record::Unknown::Reject};
    static const record::Record<CueAction> action{"struct variant Cue::Action",
                                                  {record::req("name", &CueAction::name)},
                                                  record::Unknown::Reject};
    static const auto e = record::Enum<Cue>::internal(
        "Cue", "kind",
        {
            record::structure<Cue, CueSound>("sound", sound,
                                             [](CueSound&& d, Cue& c) {
                                                 c.kind = 0;
                                                 c.text = std::move(d.file);
                                             }),
            record::structure<Cue, CueAction>("action", action,
                                              [](CueAction&& d, Cue& c) {
                                                  c.kind = 1;
                                                  c.text = std::move(d.name);
                                              }),
        });
    e.read(s, out);
}

// Adjacently tagged.
struct BasisId {
    int kind = -1;  // 0 kolonie, 1 haven, 2 maan
    std::uint32_t id = 0;
};

void read_json(record::Source& s, BasisId& out) {
    static const auto e = record::Enum<BasisId>::adjacent(
        "BasisId", "soort", "id",
        {
            record::unit<BasisId>("kolonie", [](BasisId& b) { b.kind = 0; }),
            record::newtype<BasisId, std::uint32_t>("haven",
                                                    [](std::uint32_t&& id, BasisId& b) {
                                                        b.kind = 1;
                                                        b.id = id;
                                                    }),
            record::unit<BasisId>("maan", [](BasisId& b) { b.kind = 2; }),
        });
    e.read(s, out);
}

// Untagged: a boolean or a record.
struct SeatSpec {
    std::string bone;
    std::array<double, 3> position{};
    double spread = 32.0;
    std::optional<double> transition;
};

void read_json(record::Source& s, SeatSpec& out) {
    static const record::Record<SeatSpec> rec{"struct SeatSpec",
                                              {
                                                  record::def("bone", &SeatSpec::bone),
                                                  record::req("position", &SeatSpec::position),
                                                  record::def("spread", &SeatSpec::spread),
                                                  record::opt("transition", &SeatSpec::transition),
                                              }};
    rec.read(s, out);
}

struct Seat {
    std::optional<bool> flag;
    std::optional<SeatSpec> spec;
};

void read_json(record::Source& s, Seat& out) {
    static const auto e = record::Enum<Seat>::untagged(
        "SeatJson",
        {
            record::newtype<Seat, bool>("Bool", [](bool&& b, Seat& st) { st.flag = b; }),
            record::newtype<Seat, SeatSpec>("Spec",
                                            [](SeatSpec&& sp, Seat& st) {
                                                st.spec = std::move(sp);
                                            }),
        });
    e.read(s, out);
}

// A record with a table: read and written by it, members left out while
// empty, unknown keys kept and written back.
struct Row {
    std::string b;
    float a = 0.0f;
    std::optional<double> z;
    std::vector<std::uint32_t> list;
    json::Object rest;

    friend bool operator==(const Row&, const Row&) = default;
};

const record::Record<Row>& record_table(const Row*) {
    static const record::Record<Row> rec{"struct Row",
                                         {
                                             record::req("b", &Row::b),
                                             record::def("a", &Row::a),
                                             record::opt("z", &Row::z).omit_empty(),
                                             record::def("list", &Row::list).omit_empty(),
                                         },
                                         &Row::rest};
    return rec;
}

}  // namespace fixture

using namespace fixture;

namespace {

// "ok", or the error text of the value path (the text parsed first).
template <class T>
std::string by_value(std::string_view text) {
    auto v = json::read(text);
    if (!v) return "parse: " + v.error().to_string();
    return mirt::test::error_of(record::from_value<T>(*v));
}

template <class T>
std::string by_text(std::string_view text) {
    return mirt::test::error_of(record::from_text<T>(text));
}

struct Case {
    const char* json;
    const char* value;  // the value path's result
    const char* text;   // the text path's result
};

template <class T>
void check_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(by_value<T>(c.json), c.value);
        EXPECT_EQ(by_text<T>(c.json), c.text);
    }
}

// Both paths, expecting the same record.
template <class T>
T both(std::string_view text) {
    auto a = record::from_value<T>(mirt::test::parsed(text));
    auto b = record::from_text<T>(text);
    EXPECT_TRUE(a.ok()) << text << ": " << mirt::test::error_of(a);
    EXPECT_TRUE(b.ok()) << text << ": " << mirt::test::error_of(b);
    return b ? *b : T{};
}

}  // namespace

//-----------------------------------------------------------------------------
// Records

TEST(RecordFields, RequiredDefaultedOptionalAndTheirErrors) {
    const Case cases[] = {
        {R"({"h":1})", "ok", "ok"},
        {R"({})", "missing field `h`", "missing field `h` at line 1 column 2"},
        {R"({"kind":4})", "missing field `h`", "missing field `h` at line 1 column 10"},
        // A repeated key: the parsed value keeps the later one.
        {R"({"h":1,"h":2})", "ok", "duplicate field `h` at line 1 column 10"},
        {R"({"h":1,"kind":2,"kind":2})", "ok", "duplicate field `kind` at line 1 column 22"},
        {R"({"h":1,"zz":5,"zz":[6]})", "ok", "ok"},
        {R"({"h":1,"name":null})", "ok", "ok"},
        {R"({"h":1,"kind":null})", "invalid type: null, expected u8",
         "invalid type: null, expected u8 at line 1 column 18"},
        {R"({"h":null})", "invalid type: null, expected f64",
         "invalid type: null, expected f64 at line 1 column 9"},
        {R"({"h":"x"})", "invalid type: string \"x\", expected f64",
         "invalid type: string \"x\", expected f64 at line 1 column 8"},
        {R"({"h":1,"name":5})", "invalid type: integer `5`, expected a string",
         "invalid type: integer `5`, expected a string at line 1 column 15"},
        {R"({"h":[1]})", "invalid type: sequence, expected f64",
         "invalid type: sequence, expected f64 at line 1 column 5"},
        {R"({"h":true})", "invalid type: boolean `true`, expected f64",
         "invalid type: boolean `true`, expected f64 at line 1 column 9"},
        {R"(5)", "invalid type: integer `5`, expected struct Tile",
         "invalid type: integer `5`, expected struct Tile at line 1 column 1"},
        {R"("t")", "invalid type: string \"t\", expected struct Tile",
         "invalid type: string \"t\", expected struct Tile at line 1 column 3"},
        {"{\n  \"h\": 1,\n  \"kind\": -1\n}", "invalid value: integer `-1`, expected u8",
         "invalid value: integer `-1`, expected u8 at line 3 column 12"},
    };
    check_cases<Tile>(cases);
}

TEST(RecordFields, MissingOptionalAndNullGiveTheSameRecord) {
    const Tile a = both<Tile>(R"({"h":2.5})");
    const Tile b = both<Tile>(R"({"h":2.5,"name":null})");
    EXPECT_EQ(a.h, 2.5);
    EXPECT_EQ(a.kind, 3);  // the default
    EXPECT_FALSE(a.name.has_value());
    EXPECT_FALSE(b.name.has_value());
    EXPECT_EQ(both<Tile>(R"({"name":"x","h":1})").name, "x");
}

TEST(RecordFields, DefaultGivenInTheTable) {
    const Strict s = both<Strict>(R"({"a":"x"})");
    EXPECT_EQ(s.b, 7u);
    EXPECT_EQ(both<Strict>(R"(["x"])").b, 7u);
    EXPECT_EQ(both<Strict>(R"({"a":"x","b":9})").b, 9u);
}

TEST(RecordFields, UnknownKeysRefusedWithTheKeyList) {
    const Case strict[] = {
        {R"({"a":"x","c":true})", "ok", "ok"},
        {R"({"a":"x","d":1})", "unknown field `d`, expected one of `a`, `b`, `c`",
         "unknown field `d`, expected one of `a`, `b`, `c` at line 1 column 12"},
        // Before the missing field is noticed.
        {R"({"zz":1})", "unknown field `zz`, expected one of `a`, `b`, `c`",
         "unknown field `zz`, expected one of `a`, `b`, `c` at line 1 column 5"},
    };
    check_cases<Strict>(strict);
    const Case pair[] = {
        {R"({"a":"x","b":"y","e":1})", "unknown field `e`, expected `a` or `b`",
         "unknown field `e`, expected `a` or `b` at line 1 column 20"},
    };
    check_cases<Pair>(pair);
    const Case one[] = {
        {R"({"m":1})", "unknown field `m`, expected `n`",
         "unknown field `m`, expected `n` at line 1 column 4"},
    };
    check_cases<One>(one);
}

TEST(RecordFields, ArrayForm) {
    const Tile t = both<Tile>(R"([1.5])");
    EXPECT_EQ(t.h, 1.5);
    EXPECT_EQ(t.kind, 3);
    EXPECT_FALSE(t.name.has_value());
    EXPECT_EQ(both<Tile>(R"([1,4,"n"])").name, "n");
    EXPECT_EQ(both<Tile>(R"([1,4,null])").name, std::nullopt);

    const Case cases[] = {
        {R"([])", "invalid length 0, expected struct Tile with 3 elements",
         "invalid length 0, expected struct Tile with 3 elements at line 1 column 2"},
        {R"([1,2,"n",4])", "invalid length 4, expected fewer elements in array",
         "trailing characters at line 1 column 10"},
        {R"([1,2,"n",])", "parse: trailing comma at line 1 column 10",
         "trailing comma at line 1 column 10"},
        {R"([1,null])", "invalid type: null, expected u8",
         "invalid type: null, expected u8 at line 1 column 7"},
    };
    check_cases<Tile>(cases);

    const Case one[] = {
        {R"([])", "invalid length 0, expected struct One with 1 element",
         "invalid length 0, expected struct One with 1 element at line 1 column 2"},
        {R"([1,2])", "invalid length 2, expected fewer elements in array",
         "trailing characters at line 1 column 4"},
    };
    check_cases<One>(one);
}

TEST(RecordFields, KeptRecordTakesUnknownMembersAndOnlyTheObjectForm) {
    const Kept k = both<Kept>(R"({"version":2,"b":{"c":[1,2.5]},"a":null})");
    EXPECT_EQ(k.version, 2u);
    ASSERT_EQ(k.rest.size(), 2u);
    EXPECT_EQ(json::to_string(k.rest.at("b")), R"({"c":[1,2.5]})");
    EXPECT_TRUE(k.rest.at("a").is_null());

    // A repeated unknown key keeps the later value on both paths.
    EXPECT_EQ(json::to_string(both<Kept>(R"({"version":1,"x":1,"x":2})").rest.at("x")), "2");

    const Case cases[] = {
        {R"([1])", "invalid type: sequence, expected struct SaveCfg",
         "invalid type: sequence, expected struct SaveCfg at line 1 column 0"},
        {R"({"x":1})", "missing field `version`", "missing field `version` at line 1 column 7"},
        {R"({"version":1,"version":1})", "ok", "duplicate field `version` at line 1 column 22"},
    };
    check_cases<Kept>(cases);
}

//-----------------------------------------------------------------------------
// Numbers

TEST(RecordNumbers, IntegerFieldsTakeIntegralNumbersInRange) {
    struct NumCase {
        const char* json;
        const char* u8;
        const char* i32;
        const char* u64;
    };
    const NumCase cases[] = {
        {"0", "ok", "ok", "ok"},
        {"255", "ok", "ok", "ok"},
        {"256", "invalid value: integer `256`, expected u8", "ok", "ok"},
        {"-1", "invalid value: integer `-1`, expected u8", "ok",
         "invalid value: integer `-1`, expected u64"},
        {"2147483647", "invalid value: integer `2147483647`, expected u8", "ok", "ok"},
        {"2147483648", "invalid value: integer `2147483648`, expected u8",
         "invalid value: integer `2147483648`, expected i32", "ok"},
        {"-2147483648", "invalid value: integer `-2147483648`, expected u8", "ok",
         "invalid value: integer `-2147483648`, expected u64"},
        {"-2147483649", "invalid value: integer `-2147483649`, expected u8",
         "invalid value: integer `-2147483649`, expected i32",
         "invalid value: integer `-2147483649`, expected u64"},
        {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected u8",
         "invalid value: integer `18446744073709551615`, expected i32", "ok"},
        {"1.0", "invalid type: floating point `1.0`, expected u8",
         "invalid type: floating point `1.0`, expected i32",
         "invalid type: floating point `1.0`, expected u64"},
        {"3e2", "invalid type: floating point `300.0`, expected u8",
         "invalid type: floating point `300.0`, expected i32",
         "invalid type: floating point `300.0`, expected u64"},
        {"-0", "invalid type: floating point `-0.0`, expected u8",
         "invalid type: floating point `-0.0`, expected i32",
         "invalid type: floating point `-0.0`, expected u64"},
        {"1.5", "invalid type: floating point `1.5`, expected u8",
         "invalid type: floating point `1.5`, expected i32",
         "invalid type: floating point `1.5`, expected u64"},
        {"18446744073709551616",
         "invalid type: floating point `18446744073709552000.0`, expected u8",
         "invalid type: floating point `18446744073709552000.0`, expected i32",
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"\"5\"", "invalid type: string \"5\", expected u8",
         "invalid type: string \"5\", expected i32", "invalid type: string \"5\", expected u64"},
    };
    for (const NumCase& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(by_value<std::uint8_t>(c.json), c.u8);
        EXPECT_EQ(by_value<std::int32_t>(c.json), c.i32);
        EXPECT_EQ(by_value<std::uint64_t>(c.json), c.u64);
        // The text path: the same texts, positioned just past the number.
        const std::string at =
            " at line 1 column " + std::to_string(std::string_view(c.json).size());
        auto with_at = [&](const char* s) {
            return std::string(s) == "ok" ? std::string(s) : s + at;
        };
        EXPECT_EQ(by_text<std::uint8_t>(c.json), with_at(c.u8));
        EXPECT_EQ(by_text<std::int32_t>(c.json), with_at(c.i32));
        EXPECT_EQ(by_text<std::uint64_t>(c.json), with_at(c.u64));
    }
    EXPECT_EQ(*record::from_text<std::uint64_t>("18446744073709551615"),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(*record::from_text<std::int64_t>("-9223372036854775808"),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(*record::from_text<std::uint16_t>("65535"), 65535);
    EXPECT_EQ(by_text<std::uint16_t>("65536"),
              "invalid value: integer `65536`, expected u16 at line 1 column 5");
    EXPECT_EQ(by_text<std::int8_t>("-129"),
              "invalid value: integer `-129`, expected i8 at line 1 column 4");
}

TEST(RecordNumbers, RealFieldsTakeAnyNumber) {
    EXPECT_EQ(both<double>("3"), 3.0);
    EXPECT_EQ(both<double>("-3"), -3.0);
    EXPECT_EQ(both<double>("2.5e-3"), 0.0025);
    EXPECT_EQ(both<float>("0.1"), 0.1f);
    // Beyond the float range: the largest float up to half a step above it,
    // then infinity.
    constexpr float FMAX = std::numeric_limits<float>::max();
    EXPECT_EQ(both<float>("3.4028235e38"), FMAX);
    EXPECT_EQ(both<float>("3.40282356e38"), FMAX);
    EXPECT_EQ(both<float>("-3.40282357e38"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(both<float>("1e300"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(by_value<float>("\"x\""), "invalid type: string \"x\", expected f32");
    EXPECT_EQ(by_text<double>("[1]"), "invalid type: sequence, expected f64 at line 1 column 0");
    EXPECT_EQ(by_text<double>("1e999"), "number out of range at line 1 column 5");
}

TEST(RecordNumbers, UsizeNamesItsType) {
    EXPECT_EQ(both<Sized>(R"({"count":12})").count, 12u);
    EXPECT_EQ(by_value<Sized>(R"({"count":1.5})"),
              "invalid type: floating point `1.5`, expected usize");
    EXPECT_EQ(by_value<Sized>(R"({"count":-1})"), "invalid value: integer `-1`, expected usize");
}

//-----------------------------------------------------------------------------
// Containers

TEST(RecordContainers, FixedArraysAndTuples) {
    using Vec3 = std::array<double, 3>;
    EXPECT_EQ(both<Vec3>("[0, 1.2, 0]"), (Vec3{0.0, 1.2, 0.0}));
    const Case cases[] = {
        {"[1,2]", "invalid length 2, expected an array of length 3",
         "invalid length 2, expected an array of length 3 at line 1 column 5"},
        {"[1,2,3,4]", "invalid length 4, expected fewer elements in array",
         "trailing characters at line 1 column 8"},
        {"[1, 2, 3 ,]", "parse: trailing comma at line 1 column 11",
         "trailing comma at line 1 column 11"},
        {"{}", "invalid type: map, expected an array of length 3",
         "invalid type: map, expected an array of length 3 at line 1 column 0"},
        {"null", "invalid type: null, expected an array of length 3",
         "invalid type: null, expected an array of length 3 at line 1 column 4"},
    };
    check_cases<Vec3>(cases);

    using P = std::pair<std::uint32_t, std::string>;
    EXPECT_EQ(both<P>(R"([4,"x"])"), (P{4, "x"}));
    const Case pairs[] = {
        {"[4]", "invalid length 1, expected a tuple of size 2",
         "invalid length 1, expected a tuple of size 2 at line 1 column 3"},
        {R"([4,"x",5])", "invalid length 3, expected fewer elements in array",
         "trailing characters at line 1 column 8"},
    };
    check_cases<P>(pairs);
}

TEST(RecordContainers, ListsAndMaps) {
    const std::vector<std::uint8_t> list{1, 2, 3};
    EXPECT_EQ(both<std::vector<std::uint8_t>>("[1, 2, 3]"), list);
    EXPECT_EQ(by_text<std::vector<std::uint8_t>>("[1,300]"),
              "invalid value: integer `300`, expected u8 at line 1 column 6");
    EXPECT_EQ(by_value<std::vector<int>>("{}"), "invalid type: map, expected a sequence");

    using M = std::map<std::string, int>;
    // A repeated key in a map keeps the later value on both paths.
    EXPECT_EQ(both<M>(R"({"b":1,"a":2,"b":3})"), (M{{"a", 2}, {"b", 3}}));
    EXPECT_EQ(by_value<M>("[]"), "invalid type: sequence, expected a map");

    using Ids = std::map<std::uint32_t, std::string>;
    EXPECT_EQ(both<Ids>(R"({"20":"b","1":"a"})"), (Ids{{1, "a"}, {20, "b"}}));
    const Case ids[] = {
        {R"({"x":"a"})", "invalid value: expected key to be a number in quotes",
         "invalid value: expected key to be a number in quotes at line 1 column 4"},
        {R"({"-1":"a"})", "invalid value: integer `-1`, expected u32",
         "invalid value: integer `-1`, expected u32 at line 1 column 5"},
        {R"({"1.5":"a"})", "invalid type: floating point `1.5`, expected u32",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 6"},
        {R"({"1 ":"a"})", "invalid value: expected key to be a number in quotes",
         "invalid value: expected key to be a number in quotes at line 1 column 5"},
    };
    check_cases<Ids>(ids);

    // Keys read as enumeration spellings.
    using Z = std::map<Zone, int>;
    EXPECT_EQ(both<Z>(R"({"w":1,"r":2})"), (Z{{Zone::R, 2}, {Zone::W, 1}}));
    EXPECT_EQ(by_value<Z>(R"({"x":1})"),
              "unknown variant `x`, expected one of `r`, `c`, `i`, `f`, `w`");
}

TEST(RecordContainers, OptionalAndWholeValues) {
    EXPECT_EQ(both<std::optional<int>>("null"), std::nullopt);
    EXPECT_EQ(both<std::optional<int>>("4"), 4);
    const json::Value v = both<json::Value>(R"({"b":[1,-2,2.5,"s",null,true],"a":{}})");
    EXPECT_EQ(json::to_string(v), R"({"a":{},"b":[1,-2,2.5,"s",null,true]})");
}

//-----------------------------------------------------------------------------
// Enumerations

TEST(RecordEnums, UnitVariants) {
    EXPECT_EQ(both<Zone>(R"("w")"), Zone::W);
    EXPECT_EQ(both<Zone>(R"({"c": null})"), Zone::C);
    const Case cases[] = {
        {R"("R")", "unknown variant `R`, expected one of `r`, `c`, `i`, `f`, `w`",
         "unknown variant `R`, expected one of `r`, `c`, `i`, `f`, `w` at line 1 column 3"},
        {R"({"r":0})", "invalid type: integer `0`, expected unit",
         "invalid type: integer `0`, expected unit at line 1 column 6"},
        {"5", "invalid type: integer `5`, expected string or map",
         "expected value at line 1 column 1"},
        {"null", "invalid type: null, expected string or map", "expected value at line 1 column 1"},
        {"[]", "invalid type: sequence, expected string or map",
         "expected value at line 1 column 1"},
        {"{}", "invalid value: map, expected map with a single key",
         "expected value at line 1 column 2"},
        {R"({"r":null,"c":null})", "invalid value: map, expected map with a single key",
         "expected value at line 1 column 9"},
        {R"({"x":null})", "unknown variant `x`, expected one of `r`, `c`, `i`, `f`, `w`",
         "unknown variant `x`, expected one of `r`, `c`, `i`, `f`, `w` at line 1 column 4"},
        {R"({5:null})", "parse: key must be a string at line 1 column 2",
         "invalid type: integer `5`, expected variant identifier at line 1 column 2"},
    };
    check_cases<Zone>(cases);
}

TEST(RecordEnums, VariantsWithData) {
    EXPECT_EQ(both<Study>(R"("Analysis")").kind, 0);
    EXPECT_EQ(both<Study>(R"({"Analysis":null})").kind, 0);
    const Study f = both<Study>(R"({"Formula":"i"})");
    EXPECT_EQ(f.kind, 1);
    EXPECT_EQ(f.zone, Zone::I);
    EXPECT_EQ(both<Study>(R"({"Plant":{"crop":"graan"}})").crop, "graan");
    EXPECT_EQ(both<Study>(R"({"Plant":["knol"]})").crop, "knol");
    EXPECT_EQ(both<Study>(R"({"Pair":[3,"x"]})").pair.first, 3u);

    const Case cases[] = {
        {R"("Formula")", "invalid type: unit variant, expected newtype variant",
         "invalid type: unit variant, expected newtype variant at line 1 column 9"},
        {R"("Plant")", "invalid type: unit variant, expected struct variant Study::Plant",
         "invalid type: unit variant, expected struct variant Study::Plant at line 1 column 7"},
        {R"("Pair")", "invalid type: unit variant, expected tuple variant",
         "invalid type: unit variant, expected tuple variant at line 1 column 6"},
        {R"({"Plant":5})", "invalid type: integer `5`, expected struct variant Study::Plant",
         "invalid type: integer `5`, expected struct variant Study::Plant at line 1 column 10"},
        {R"({"Plant":{}})", "missing field `crop`", "missing field `crop` at line 1 column 11"},
        {R"({"Plant":[]})", "invalid length 0, expected struct variant Study::Plant with 1 element",
         "invalid length 0, expected struct variant Study::Plant with 1 element at line 1 "
         "column 11"},
        {R"({"Formula":"q"})", "unknown variant `q`, expected one of `r`, `c`, `i`, `f`, `w`",
         "unknown variant `q`, expected one of `r`, `c`, `i`, `f`, `w` at line 1 column 14"},
        {R"({"Analysis":1})", "invalid type: integer `1`, expected unit",
         "invalid type: integer `1`, expected unit at line 1 column 13"},
        {"{}", "invalid value: map, expected map with a single key",
         "expected value at line 1 column 2"},
        {R"({"Formula":"r","Analysis":null})",
         "invalid value: map, expected map with a single key",
         "expected value at line 1 column 14"},
        {R"("Other")",
         "unknown variant `Other`, expected one of `Analysis`, `Formula`, `Plant`, `Pair`",
         "unknown variant `Other`, expected one of `Analysis`, `Formula`, `Plant`, `Pair` at line "
         "1 column 7"},
    };
    check_cases<Study>(cases);
}

TEST(RecordEnums, InternallyTagged) {
    const Cue a = both<Cue>(R"({"kind":"sound","file":"cinematics/scan.wav"})");
    const Cue b = both<Cue>(R"({"file":"cinematics/scan.wav","kind":"sound"})");
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(a.text, "cinematics/scan.wav");
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.text, "cinematics/scan.wav");
    EXPECT_EQ(both<Cue>(R"({"kind":"action","name":"gate_rise"})").text, "gate_rise");
    EXPECT_EQ(both<Cue>(R"(["action","gate_rise"])").kind, 1);

    const Case cases[] = {
        {R"({"kind":"action","file":"x"})", "unknown field `file`, expected `name`",
         "unknown field `file`, expected `name` at line 1 column 23"},
        {R"({"kind":"action"})", "missing field `name`",
         "missing field `name` at line 1 column 17"},
        {R"({"kind":"Sound","file":"x"})", "unknown variant `Sound`, expected `sound` or `action`",
         "unknown variant `Sound`, expected `sound` or `action` at line 1 column 15"},
        {R"({"file":"x"})", "missing field `kind`", "missing field `kind` at line 1 column 12"},
        {R"({"kind":"sound","kind":"sound","file":"x"})", "ok",
         "duplicate field `kind` at line 1 column 22"},
        {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier",
         "invalid type: integer `5`, expected variant identifier at line 1 column 9"},
        {"5", "invalid type: integer `5`, expected internally tagged enum Cue",
         "invalid type: integer `5`, expected internally tagged enum Cue at line 1 column 1"},
        {R"(["sound"])", "invalid length 0, expected struct variant Cue::Sound with 1 element",
         "invalid length 0, expected struct variant Cue::Sound with 1 element at line 1 column 9"},
        {"[]", "missing field `kind`", "missing field `kind` at line 1 column 2"},
    };
    check_cases<Cue>(cases);
}

TEST(RecordEnums, AdjacentlyTagged) {
    EXPECT_EQ(both<BasisId>(R"({"soort":"kolonie"})").kind, 0);
    const BasisId h = both<BasisId>(R"({"soort":"haven","id":3})");
    EXPECT_EQ(h.kind, 1);
    EXPECT_EQ(h.id, 3u);
    EXPECT_EQ(both<BasisId>(R"({"id":4,"soort":"haven"})").id, 4u);
    EXPECT_EQ(both<BasisId>(R"(["haven",5])").id, 5u);
    EXPECT_EQ(both<BasisId>(R"({"soort":"maan","id":null})").kind, 2);

    const Case cases[] = {
        {R"({"soort":"haven"})", "missing field `id`", "missing field `id` at line 1 column 17"},
        {R"({"soort":"maan","id":2})", "invalid type: integer `2`, expected unit",
         "invalid type: integer `2`, expected unit at line 1 column 22"},
        {R"({"id":2})", "missing field `soort`", "missing field `soort` at line 1 column 8"},
        {R"({"soort":"haven","id":"x"})", "invalid type: string \"x\", expected u32",
         "invalid type: string \"x\", expected u32 at line 1 column 25"},
        {R"("haven")", "invalid type: string \"haven\", expected adjacently tagged enum BasisId",
         "invalid type: string \"haven\", expected adjacently tagged enum BasisId at line 1 "
         "column 7"},
        {R"(["haven"])", "invalid length 1, expected adjacently tagged enum BasisId",
         "invalid length 1, expected adjacently tagged enum BasisId at line 1 column 9"},
        {R"({"soort":"Haven"})",
         "unknown variant `Haven`, expected one of `kolonie`, `haven`, `maan`",
         "unknown variant `Haven`, expected one of `kolonie`, `haven`, `maan` at line 1 column 16"},
    };
    check_cases<BasisId>(cases);
}

TEST(RecordEnums, Untagged) {
    EXPECT_EQ(both<Seat>("true").flag, true);
    EXPECT_EQ(both<Seat>("false").flag, false);
    const Seat s = both<Seat>(R"({"position":[0,1.2,0]})");
    ASSERT_TRUE(s.spec.has_value());
    EXPECT_EQ(s.spec->bone, "");
    EXPECT_EQ(s.spec->spread, 32.0);
    EXPECT_FALSE(s.spec->transition.has_value());
    const Seat t =
        both<Seat>(R"({"bone":"spine","position":[0,1,0],"spread":20,"transition":null})");
    EXPECT_EQ(t.spec->spread, 20.0);
    const Seat u = both<Seat>(R"(["spine",[0,1,0]])");
    EXPECT_EQ(u.spec->bone, "spine");
    EXPECT_EQ(u.spec->spread, 32.0);

    const char* no_match = "data did not match any variant of untagged enum SeatJson";
    auto at = [&](int col) {
        return std::string(no_match) + " at line 1 column " + std::to_string(col);
    };
    struct UCase {
        const char* json;
        bool value_fails;  // false: the parsed value reads (a repeated key)
        int column;
    };
    const UCase cases[] = {
        {R"({"bone":"spine"})", true, 16},
        {R"({"position":[0,1,0],"spread":null})", true, 34},
        {R"("saddle")", true, 8},
        {"1", true, 1},
        {R"(["spine"])", true, 9},
        {R"({"position":[0,1]})", true, 18},
        {R"({"position":[0,1,0,0]})", true, 22},
        {R"({"position":[0,1,0],"position":[0,1,0]})", false, 39},
    };
    for (const UCase& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(by_value<Seat>(c.json), c.value_fails ? no_match : "ok");
        EXPECT_EQ(by_text<Seat>(c.json), at(c.column));
    }
    // A syntax error inside the value is reported as such.
    EXPECT_EQ(by_text<Seat>(R"({"position":[0,1,0]x})"), "expected `,` or `}` at line 1 column 20");
    // Inside a list, the untagged text takes the list's end as its position.
    EXPECT_EQ(by_text<std::vector<Seat>>("[true,\n \"x\"]"),
              "data did not match any variant of untagged enum SeatJson at line 2 column 5");
}

//-----------------------------------------------------------------------------
// Document level

TEST(RecordDocument, WhitespaceTrailingCharactersAndNesting) {
    EXPECT_EQ(by_text<Tile>(" \t\r\n{\"h\":1} \n"), "ok");
    EXPECT_EQ(by_text<Tile>(R"({"h":1} {"h":1})"), "trailing characters at line 1 column 9");
    EXPECT_EQ(by_text<Tile>(R"({"h":1}x)"), "trailing characters at line 1 column 8");
    EXPECT_EQ(by_text<Tile>(R"({"h":1,})"), "trailing comma at line 1 column 8");
    EXPECT_EQ(by_text<Tile>(R"({"h" 1})"), "expected `:` at line 1 column 6");
    EXPECT_EQ(by_text<Tile>(R"({"h":1)"), "EOF while parsing an object at line 1 column 6");
    EXPECT_EQ(by_text<Tile>(""), "EOF while parsing a value at line 1 column 0");

    // The first error in document order wins on the text path: a type error
    // before a later syntax error.
    EXPECT_EQ(by_text<Tile>(R"({"h":"x",?})"),
              "invalid type: string \"x\", expected f64 at line 1 column 8");

    auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_EQ(by_text<json::Value>(nested(127)), "ok");
    EXPECT_EQ(by_text<json::Value>(nested(128)), "recursion limit exceeded at line 1 column 128");
    // Skipped values count too: the record is the first level.
    EXPECT_EQ(by_text<Tile>(R"({"h":1,"x":)" + nested(126) + "}"), "ok");
    EXPECT_EQ(by_text<Tile>(R"({"x":)" + nested(127) + "}"),
              "recursion limit exceeded at line 1 column 132");
}

TEST(RecordDocument, HostileInputFailsCleanly) {
    // A fixed-length field stops at its length; a long array is read element
    // by element and refused.
    std::string long_array = "[";
    for (int i = 0; i < 100000; ++i) long_array += "1,";
    long_array += "1]";
    using Vec3 = std::array<double, 3>;
    EXPECT_EQ(by_text<Vec3>(long_array), "trailing characters at line 1 column 8");
    EXPECT_EQ(record::from_text<std::vector<std::uint8_t>>(long_array)->size(), 100001u);

    // Deep nesting stops at the limit without exhausting the stack.
    EXPECT_EQ(by_text<json::Value>(std::string(1000000, '[')),
              "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(by_text<Seat>(std::string(1000000, '{')), "key must be a string at line 1 column 2");

    // Every prefix of a valid text fails with a syntax or mapping error.
    const std::string doc =
        R"({"a":[{"h":1.5,"kind":2,"name":"n\u00e9"},[2]],"b":{"soort":"haven","id":3},)"
        R"("c":{"kind":"sound","file":"f"},"d":[true,{"position":[0,1,0]}],"e":{"Plant":["x"]}})";
    struct Doc {
        std::vector<Tile> a;
        BasisId b;
        Cue c;
        std::vector<Seat> d;
        Study e;
    };
    auto read_doc = [](record::Source& s, Doc& out) {
        static const record::Record<Doc> rec{"struct Doc",
                                             {
                                                 record::req("a", &Doc::a),
                                                 record::req("b", &Doc::b),
                                                 record::req("c", &Doc::c),
                                                 record::req("d", &Doc::d),
                                                 record::req("e", &Doc::e),
                                             }};
        rec.read(s, out);
    };
    auto full = record::from_text_with<Doc>(doc, read_doc);
    ASSERT_TRUE(full.ok()) << full.error().to_string();
    EXPECT_EQ(full->a[0].name, "n\xc3\xa9");
    EXPECT_EQ(full->b.id, 3u);
    EXPECT_EQ(full->e.crop, "x");
    auto parsed = json::read(doc);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(record::from_value_with<Doc>(*parsed, read_doc).ok());
    for (std::size_t n = 0; n < doc.size(); ++n) {
        auto r = record::from_text_with<Doc>(std::string_view(doc).substr(0, n), read_doc);
        EXPECT_FALSE(r.ok()) << n;
    }
}

TEST(RecordDocument, BothPathsAcceptTheSameJson) {
    // Without repeated keys the two paths agree on acceptance and, but for
    // the position, on the text.
    const char* texts[] = {
        R"({"h":1})",      R"({"h":1.0,"kind":255})", R"([2,0,"x"])",   R"({"h":-0})",
        R"({"h":1e308})",  R"({"kind":3})",           R"([])",          R"({"h":1,"kind":1e0})",
        R"({"h":1,"name":"\ud83d\ude00"})",           R"({"h":1,"q":{"w":[1,{"e":null}]}})",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const std::string v = by_value<Tile>(t);
        const std::string x = by_text<Tile>(t);
        EXPECT_EQ(x.substr(0, v.size()), v);
        EXPECT_EQ(v == "ok", x == "ok");
    }
}

//-----------------------------------------------------------------------------
// Writing

TEST(RecordWriter, MembersInCallOrder) {
    std::string out;
    record::ObjectWriter w(out);
    w.field("z", 1.0);
    w.field("a", 0.1f);
    w.field("n", std::optional<int>{});
    w.field_if("skip", std::optional<int>{});
    w.field_if("keep", std::optional<std::string>{"q\""});
    w.field("list", std::vector<std::uint32_t>{1, 2});
    w.field("pos", std::array<double, 3>{0.0, 1e16, -2.5});
    w.field("ids", std::map<std::uint32_t, bool>{{10, true}, {2, false}});
    w.field("v", json::Value(-3));
    w.field_raw("raw", "[null]");
    w.finish();
    EXPECT_EQ(out,
              R"({"z":1.0,"a":0.1,"n":null,"keep":"q\"","list":[1,2],"pos":[0.0,1e+16,-2.5],)"
              R"("ids":{"2":false,"10":true},"v":-3,"raw":[null]})");

    std::string empty;
    record::ObjectWriter e(empty);
    EXPECT_FALSE(e.has_member());
    e.finish();
    EXPECT_EQ(empty, "{}");
}

TEST(RecordWriter, WrittenTextReadsBack) {
    std::string out;
    record::ObjectWriter w(out);
    w.field("h", 0.1);
    w.field("kind", std::uint8_t{255});
    w.field("name", std::optional<std::string>{"a\nb"});
    w.finish();
    const Tile t = both<Tile>(out);
    EXPECT_EQ(t.h, 0.1);
    EXPECT_EQ(t.kind, 255);
    EXPECT_EQ(t.name, "a\nb");
}

TEST(RecordTable, WritesTextInDeclarationOrderAndValueInByteOrder) {
    struct Case {
        Row row;
        const char* text;   // record::write
        const char* value;  // record::to_value, printed compact
    };
    const Case cases[] = {
        {Row{"x", 0.1f, 2.5, {7}, {{"K", json::Value(true)}}},
         R"({"b":"x","a":0.1,"z":2.5,"list":[7],"K":true})",
         R"({"K":true,"a":0.10000000149011612,"b":"x","list":[7],"z":2.5})"},
        // Empty members are left out; a NaN in an optional one is absent.
        {Row{"", 1.0f, std::nan(""), {}, {}}, R"({"b":"","a":1.0})", R"({"a":1.0,"b":""})"},
        // A kept member with a field's name is written after the fields and,
        // in the value, wins.
        {Row{"x", 0.0f, std::nullopt, {}, {{"b", json::Value(1)}}}, R"({"b":"x","a":0.0,"b":1})",
         R"({"a":0.0,"b":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text;
        record::write(text, c.row);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(json::to_string(record::to_value(c.row)), c.value);
    }
    const Row& first = cases[0].row;
    EXPECT_EQ(both<Row>(cases[0].text), first);
    EXPECT_EQ(record::from_value<Row>(record::to_value(first)).value(), first);
}

// Float members are written so that the document reads back: a number beyond
// the 32-bit range reads as an infinity, which must not come out as null.
TEST(RecordWriter, NonFiniteFloatsWriteReadableNumbers) {
    struct Case {
        std::string (*write)();
        const char* text;
    };
    const Case cases[] = {
        {[] { std::string o; record::write(o, std::numeric_limits<double>::quiet_NaN()); return o; }, "0.0"},
        {[] { std::string o; record::write(o, -std::numeric_limits<double>::infinity()); return o; },
         "-1.7976931348623157e+308"},
        {[] { std::string o; record::write(o, std::numeric_limits<float>::infinity()); return o; },
         "3.4028235e+38"},
        {[] { std::string o; record::write(o, std::optional<double>(std::nan(""))); return o; }, "null"},
        {[] { std::string o; record::write(o, std::optional<float>(1.5f)); return o; }, "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.write(), c.text);

    // 1e300 into a 32-bit field, written and read again.
    const auto first = record::from_text<float>("1e300");
    ASSERT_TRUE(first.ok());
    std::string text;
    record::write(text, *first);
    const auto again = record::from_text<float>(text);
    ASSERT_TRUE(again.ok()) << again.error().to_string();
    EXPECT_EQ(*again, std::numeric_limits<float>::max());
}
