// Tests of the JSON value tree, its printers and its reader.
#include "save/json.h"

#include "core/base/panic.h"
#include "save/tests/support/record_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <iterator>
#include <string>
#include <vector>

namespace json = mirt::save::json;
using json::Array;
using json::Kind;
using json::Object;
using json::Value;

namespace {

std::string f64_text(double x) {
    std::string s;
    json::write_f64(s, x);
    return s;
}

std::string f32_text(float x) {
    std::string s;
    json::write_f32(s, x);
    return s;
}

// SplitMix64 step, for random test values.
std::uint64_t splitmix(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string read_error(std::string_view text) { return mirt::test::error_of(json::read(text)); }

}  // namespace

//-----------------------------------------------------------------------------
// Float rule

TEST(JsonFloat, ShortestDigitsWithFixedAndExponentForms) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.0, "1.0"},
        {100.0, "100.0"},
        {0.5, "0.5"},
        {12.34, "12.34"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        // E = -5 is the last fixed exponent below 1, E = -6 the first in
        // exponent form.
        {0.00001, "0.00001"},
        {1.5e-5, "0.000015"},
        {-9.87654e-5, "-0.0000987654"},
        {0.000001, "1e-6"},
        {9.99e-6, "9.99e-6"},
        {0.00000015, "1.5e-7"},
        // E = 15 is the last fixed exponent, E = 16 the first in exponent form.
        {1e15, "1000000000000000.0"},
        {1.2345e15, "1234500000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1234567890123456.7, "1234567890123456.8"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {-2.5e20, "-2.5e+20"},
        {2.5e20, "2.5e+20"},
        {1e100, "1e+100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        // subnormals
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-std::numeric_limits<double>::denorm_min(), "-5e-324"},
        {1e-310, "1e-310"},
        // 32-bit values widened exactly
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {static_cast<double>(0.5f), "0.5"},
        {static_cast<double>(std::numeric_limits<float>::max()), "3.4028234663852886e+38"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f64_text(c.value), c.text) << c.text;
    }
}

// The float rule laid out from std::to_chars' shortest scientific digits,
// independently of the printer.
std::string f64_reference(double x) {
    char sci[40];
    const std::string t(sci, std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr);
    const std::size_t e_at = t.find('e');
    const bool neg = t[0] == '-';
    std::string digits;
    for (std::size_t i = neg ? 1 : 0; i < e_at; ++i) {
        if (t[i] != '.') digits.push_back(t[i]);
    }
    const int e = std::stoi(t.substr(e_at + 1));
    const int nd = static_cast<int>(digits.size());
    std::string out = neg ? "-" : "";
    if (e < -5 || e > 15) {
        out += digits.substr(0, 1);
        if (nd > 1) out += "." + digits.substr(1);
        return out + "e" + (e < 0 ? "-" : "+") + std::to_string(std::abs(e));
    }
    if (e < 0) return out + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
    if (nd <= e + 1) return out + digits + std::string(static_cast<std::size_t>(e + 1 - nd), '0') + ".0";
    const auto point = static_cast<std::size_t>(e + 1);
    return out + digits.substr(0, point) + "." + digits.substr(point);
}

TEST(JsonFloat, MatchesTheShortestScientificDigitsOnRandomValues) {
    std::uint64_t state = 99;
    auto next = [&state] { return splitmix(state); };
    auto check = [](double x) {
        if (std::isfinite(x)) {
            ASSERT_EQ(f64_text(x), f64_reference(x)) << f64_reference(x);
        }
    };
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = next();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        check(any);
        // Values around the layout borders, short decimals, widened floats,
        // whole numbers and powers of ten.
        const int p = static_cast<int>(next() % 44) - 22;
        const double unit = static_cast<double>(next() >> 11) * 0x1p-53;
        check(unit * std::pow(10.0, p));
        check(-static_cast<double>(next() % 100000) / std::pow(10.0, static_cast<double>(next() % 12)));
        check(static_cast<double>(static_cast<float>(unit * 1000.0)));
        check(static_cast<double>(next() >> (next() % 64)));
        check(std::pow(10.0, p) * (1.0 - 0x1p-53 * static_cast<double>(next() % 3)));
    }
}

TEST(JsonFloat, NonFiniteIsNull) {
    EXPECT_EQ(f64_text(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(f64_text(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(f64_text(-std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(f32_text(std::numeric_limits<float>::quiet_NaN()), "null");
    // The tree never holds them either.
    EXPECT_TRUE(Value(std::numeric_limits<double>::quiet_NaN()).is_null());
    EXPECT_TRUE(Value(-std::numeric_limits<float>::infinity()).is_null());
    Object o;
    o["x"] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(json::to_string(Value(std::move(o))), R"({"x":null})");
}

TEST(JsonFloat, FloatFieldsWidenInTheTree) {
    EXPECT_EQ(json::to_string(Value(0.1f)), "0.10000000149011612");
    EXPECT_EQ(json::to_string(Value(0.5f)), "0.5");
    EXPECT_EQ(Value(0.1f).kind(), Kind::F64);
}

TEST(JsonFloat, ShortestFloatDigits) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1.0"},
        {-0.0f, "-0.0"},
        {16777216.0f, "16777216.0"},
        {1e16f, "1e+16"},
        {0.00001f, "0.00001"},
        // 32-bit values stay plain from 1e-6 up to below 1e13.
        {1e-6f, "0.000001"},
        {1e-7f, "1e-7"},
        {0.9f, "0.9"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f32_text(c.value), c.text) << c.text;
    }
}

//-----------------------------------------------------------------------------
// Integers

TEST(JsonInteger, ExactAtTheExtremes) {
    struct Case {
        Value value;
        Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {Value(std::numeric_limits<std::uint64_t>::max()), Kind::U64, "18446744073709551615"},
        {Value(std::numeric_limits<std::int64_t>::min()), Kind::I64, "-9223372036854775808"},
        {Value(std::numeric_limits<std::int64_t>::max()), Kind::U64, "9223372036854775807"},
        {Value(0), Kind::U64, "0"},
        {Value(-1), Kind::I64, "-1"},
        {Value(std::uint8_t{255}), Kind::U64, "255"},
        {Value(std::int16_t{-300}), Kind::I64, "-300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.kind(), c.kind) << c.text;
        EXPECT_EQ(json::to_string(c.value), c.text);
        EXPECT_EQ(json::to_string_pretty(c.value), c.text);
    }
}

TEST(JsonInteger, TypedReads) {
    EXPECT_EQ(Value(5).as_i64(), 5);
    EXPECT_EQ(Value(-5).as_u64(), std::nullopt);
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).as_i64(), std::nullopt);
    EXPECT_EQ(Value(3.0).as_u64(), std::nullopt);  // floats never become integers
    EXPECT_EQ(Value(-7).as_f64(), -7.0);
    EXPECT_EQ(Value("5").as_f64(), std::nullopt);
}

TEST(JsonValue, CopyMoveAndMemberAccess) {
    Value v;
    v["list"].push_back(1);
    v["list"].push_back("two");
    v["map"]["k"] = 2.5;
    const Value copy = v;
    v["map"]["k"] = false;
    EXPECT_EQ(json::to_string(copy), R"({"list":[1,"two"],"map":{"k":2.5}})");
    EXPECT_EQ(json::to_string(v), R"({"list":[1,"two"],"map":{"k":false}})");
    EXPECT_NE(v, copy);

    // Moving a part of a tree over the whole tree.
    v = std::move(*v.find("list"));
    EXPECT_EQ(json::to_string(v), R"([1,"two"])");
    v = (*v.as_array())[1];
    EXPECT_EQ(v, Value("two"));

    EXPECT_EQ(copy.find("missing"), nullptr);
    EXPECT_EQ(Value(1).find("list"), nullptr);
    EXPECT_THROW(Value(1)["x"], mirt::PanicUnwind);
}

// Objects keep their members in key order through every edit, whatever the
// order the keys come in; arrays keep their elements through growth.
TEST(JsonValue, ContainersKeepTheirOrderThroughEdits) {
    Object o{{"m", 1}, {"b", 2}, {"m", 3}};  // a repeated key keeps its first value
    EXPECT_EQ(json::to_string(Value(o)), R"({"b":2,"m":1})");
    o["z"] = 4;
    o["a"] = 5;
    EXPECT_FALSE(o.emplace("b", 6).second);
    EXPECT_FALSE(o.insert_or_assign("m", 7).second);
    EXPECT_TRUE(o.insert({"c", Value(8)}).second);
    EXPECT_EQ(o.erase("z"), 1u);
    EXPECT_EQ(o.erase("z"), 0u);
    EXPECT_EQ(json::to_string(Value(o)), R"({"a":5,"b":2,"c":8,"m":7})");
    EXPECT_EQ(o.at("c"), Value(8));
    EXPECT_THROW((void)o.at("q"), std::out_of_range);
    EXPECT_EQ(o.find("q"), o.end());

    // In bulk from keys in any order: the last of a repeated key stays.
    Object bulk;
    int n = 0;
    for (const char* k : {"y", "b", "y", "a", "b"}) bulk.append_unsorted(k) = n++;
    bulk.sort_members();
    EXPECT_EQ(json::to_string(Value(std::move(bulk))), R"({"a":3,"b":4,"y":2})");

    // Growth keeps the elements, also when the added one copies one of them.
    const std::string long_text(40, 'x');
    Array a{Value(long_text)};
    for (int k = 0; k < 100; ++k) a.push_back(a[0]);
    ASSERT_EQ(a.size(), 101u);
    EXPECT_EQ(a[100], Value(long_text));
    a.erase(a.begin() + 1, a.end() - 1);
    a.insert(a.begin(), Value(0));
    EXPECT_EQ(a, (Array{Value(0), Value(long_text), Value(long_text)}));
}

//-----------------------------------------------------------------------------
// Key order and layout

TEST(JsonPrint, KeysInByteOrder) {
    Value v;
    for (const char* k : {"stone", "wood", "apple", "Zebra", "gearRatios", "gear", "a", "B", "_",
                          "9", "\xc3\xa9", "~"}) {
        v[k] = 1;
    }
    EXPECT_EQ(json::to_string(v),
              "{\"9\":1,\"B\":1,\"Zebra\":1,\"_\":1,\"a\":1,\"apple\":1,\"gear\":1,"
              "\"gearRatios\":1,\"stone\":1,\"wood\":1,\"~\":1,\"\xc3\xa9\":1}");
}

TEST(JsonPrint, SingleMemberFileForm) {
    Value v;
    v["a"] = 1;
    EXPECT_EQ(json::to_string_pretty(v), "{\n  \"a\": 1\n}");
}

TEST(JsonPrint, PrettyAndCompactLayoutOfNestedContainers) {
    Value v;
    v["empty_list"] = Value::empty_array();
    v["empty_map"] = Value::empty_object();
    v["list"] = Array{Value(1), Value::empty_array(), Value(Array{Value::empty_object()}), Value()};
    v["map"]["inner"]["deep"] = true;
    v["map"]["none"] = Value::empty_object();
    v["text"] = "x";

    EXPECT_EQ(json::to_string_pretty(v),
              "{\n"
              "  \"empty_list\": [],\n"
              "  \"empty_map\": {},\n"
              "  \"list\": [\n"
              "    1,\n"
              "    [],\n"
              "    [\n"
              "      {}\n"
              "    ],\n"
              "    null\n"
              "  ],\n"
              "  \"map\": {\n"
              "    \"inner\": {\n"
              "      \"deep\": true\n"
              "    },\n"
              "    \"none\": {}\n"
              "  },\n"
              "  \"text\": \"x\"\n"
              "}");
    EXPECT_EQ(json::to_string(v),
              R"({"empty_list":[],"empty_map":{},"list":[1,[],[{}],null],)"
              R"("map":{"inner":{"deep":true},"none":{}},"text":"x"})");
    EXPECT_EQ(json::to_string_pretty(Value::empty_array()), "[]");
    EXPECT_EQ(json::to_string_pretty(Value::empty_object()), "{}");
}

TEST(JsonPrint, IndentationBeyondAnyFixedDepth) {
    Value v = 7;
    for (int i = 0; i < 40; ++i) v = Array{std::move(v)};
    const std::string text = json::to_string_pretty(v);
    EXPECT_NE(text.find("\n" + std::string(80, ' ') + "7\n"), std::string::npos);
    EXPECT_EQ(text.back(), ']');
}

TEST(JsonPrint, StringEscapes) {
    std::string all_controls;
    for (int c = 0; c < 0x20; ++c) all_controls.push_back(static_cast<char>(c));
    EXPECT_EQ(json::to_string(Value(all_controls)),
              "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007"
              "\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
              "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017"
              "\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f\"");
    // Quote and backslash escaped; slash, DEL and UTF-8 copied as they are.
    EXPECT_EQ(json::to_string(Value("a\"b\\c/d\x7f" "caf\xc3\xa9 \xf0\x9f\x99\x82")),
              "\"a\\\"b\\\\c/d\x7f" "caf\xc3\xa9 \xf0\x9f\x99\x82\"");
    // Escapes that outgrow the room reserved for the plain text.
    const std::string controls(1000, '\x01');
    std::string expected;
    json::write_string(expected, controls);
    EXPECT_EQ(expected.size(), 6002u);
    EXPECT_EQ(json::to_string(Value(Array{Value(controls)})), "[" + expected + "]");
    // Keys follow the same rule.
    Value v;
    v["tab\there"] = 1;
    EXPECT_EQ(json::to_string_pretty(v), "{\n  \"tab\\there\": 1\n}");
}

// The tree printers scan strings eight bytes at a time; the append form goes
// byte by byte. Both must agree wherever a byte that needs an escape falls.
TEST(JsonPrint, TreeAndAppendFormsEscapeAlike) {
    const char specials[] = {'"', '\\', '\x01', '\x1f', '\n', ' ', '\x7f', '\xc3', '\x80', '\xff'};
    for (std::size_t len = 1; len <= 40; ++len) {
        for (std::size_t at = 0; at < len; ++at) {
            for (const char c : specials) {
                std::string s(len, 'a');
                s[at] = c;
                s[len - 1 - at] = c;
                std::string expected;
                json::write_string(expected, s);
                ASSERT_EQ(json::to_string(Value(s)), expected) << len << " " << at;
            }
        }
    }
}

TEST(JsonPrint, CompactWriterKeepsCallOrder) {
    std::string out;
    json::CompactWriter w(out);
    w.begin_object();
    w.key("zeta");
    w.f32(0.1f);
    w.key("alpha");
    w.begin_array();
    w.u64(1);
    w.i64(-2);
    w.f64(std::numeric_limits<double>::infinity());
    w.begin_object();
    w.end_object();
    w.begin_array();
    w.end_array();
    w.boolean(false);
    w.null();
    w.end_array();
    w.key("kept");
    Value kept;
    kept["b"] = 2;
    kept["a"] = "s";
    w.value(kept);
    w.key("s\n");
    w.string("q\"");
    w.end_object();
    EXPECT_EQ(out,
              R"({"zeta":0.1,"alpha":[1,-2,null,{},[],false,null],"kept":{"a":"s","b":2},)"
              R"("s\n":"q\""})");
    auto back = json::read(out);
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    EXPECT_EQ(static_cast<float>(*back->find("zeta")->as_f64()), 0.1f);
}

//-----------------------------------------------------------------------------
// Reader

TEST(JsonRead, ValuesAndNumberKinds) {
    struct Case {
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        {"null", Value()},
        {" \t\r\n true \n", Value(true)},
        {"false", Value(false)},
        {"0", Value(0)},
        {"18446744073709551615", Value(std::numeric_limits<std::uint64_t>::max())},
        {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
        {"-12", Value(-12)},
        // Integers past 64 bits become floats.
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"-9223372036854775809", Value(-9223372036854775809.0)},
        {"1.0", Value(1.0)},
        {"1e2", Value(100.0)},
        {"1E+2", Value(100.0)},
        {"-2.5e-3", Value(-0.0025)},
        {"12.5E1", Value(125.0)},
        {"0.0e99999999999", Value(0.0)},
        {"0.10000000149011612", Value(0.1f)},
        {"1.7976931348623157e+308", Value(std::numeric_limits<double>::max())},
        {"5e-324", Value(std::numeric_limits<double>::denorm_min())},
        // Too small for a double: zero.
        {"1e-400", Value(0.0)},
        {"0e99999999999", Value(0.0)},
        {"1e-99999999999", Value(0.0)},
        {"\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20ac\\ud83d\\ude42\"",
         Value("a\"\\/\b\f\n\r\tA\xc3\xa9\xe2\x82\xac\xf0\x9f\x99\x82")},
        {"\"caf\xc3\xa9\"", Value("caf\xc3\xa9")},
        {"[1, [], {}, \"x\"]", Value(Array{Value(1), Value::empty_array(), Value::empty_object(),
                                           Value("x")})},
    };
    for (const Case& c : cases) {
        auto r = json::read(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().to_string();
        EXPECT_EQ(*r, c.expected) << c.text;
        EXPECT_EQ(r->kind(), c.expected.kind()) << c.text;
    }
}

TEST(JsonRead, NegativeZeroIsAFloat) {
    for (const char* text : {"-0", "-0.0", "-1e-400", "-2.5e-400"}) {
        auto r = json::read(text);
        ASSERT_TRUE(r.ok()) << text;
        ASSERT_TRUE(r->is_f64()) << text;
        EXPECT_TRUE(std::signbit(*r->as_f64())) << text;
    }
}

// Fractions read to the double std::from_chars gives, bit for bit: random
// digit strings of 1 to 21 digits, and halves and odd integers where doubles
// are 1 and 2 apart, which lie exactly on a midpoint between two doubles.
TEST(JsonRead, FractionsReadToTheNearestDouble) {
    std::uint64_t state = 99;
    auto next = [&state] { return splitmix(state); };
    std::vector<std::string> texts = {"0.30000000000000004", "0.1", "0.0000000000000000000000000001",
                                      "1.00000000000000011102230246251565404236316680908203125",
                                      "1.0000000000000001110223024625156540423631668090820312",
                                      "123456789012345678.9", "0.000000000000000000000000000123"};
    for (int i = 0; i < 100000; ++i) {
        const auto n = static_cast<std::size_t>(1 + next() % 21);
        std::string digits;
        for (std::size_t k = 0; k < n; ++k) digits.push_back(static_cast<char>('0' + next() % 10));
        const auto point = static_cast<std::size_t>(1 + next() % n);
        std::string whole = digits.substr(0, point);
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
        const std::string fraction = point < n ? digits.substr(point) : "0";
        texts.push_back((next() % 2 == 0 ? "-" : "") + whole + "." + fraction);
    }
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t m = (std::uint64_t{1} << 52) + (next() >> 12);
        texts.push_back(std::to_string(m) + ".5");
        texts.push_back(std::to_string(2 * m + 1) + ".0");
        texts.push_back(std::to_string(2 * m + 1) + ".00");
    }
    for (const std::string& text : texts) {
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        auto r = json::read(text);
        ASSERT_TRUE(r.ok()) << text;
        ASSERT_TRUE(r->is_f64()) << text;
        const double got = *r->as_f64();
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
    }
}

TEST(JsonRead, RepeatedKeyKeepsLastValue) {
    struct Case {
        const char* text;
        const char* compact;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": {"x": [1]}, "a": {"deep": 2}, "b": 3})", R"({"a":{"deep":2},"b":3})"},
        // Escaped keys, also in inner objects, sort and repeat by their content.
        {R"({"b":1,"a\u0041":2,"a":3,"\u0062":4})", R"({"a":3,"aA":2,"b":4})"},
        {R"({"\u0062":{"\u0063":1,"a":[{"\u0064":2,"d":3}]},"a":{"\n":0}})",
         R"({"a":{"\n":0},"b":{"a":[{"d":3}],"c":1}})"},
    };
    for (const Case& c : cases) {
        auto r = json::read(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().to_string();
        EXPECT_EQ(json::to_string(*r), c.compact) << c.text;
    }
}

// Positions: line from 1; the column is the 1-based byte column of the
// offending byte (the byte looked at or just consumed). At the end of the text
// it is the column of the last byte (0 for empty text or after a final line
// feed). Invalid UTF-8 is reported at the string's closing quote, a number out
// of range at its last byte, and a bad \u escape at its fourth hex byte.
TEST(JsonRead, SyntaxErrorsWithPositions) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"[", "EOF while parsing a list at line 1 column 1"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"[\n", "EOF while parsing a list at line 2 column 0"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"[1x]", "expected `,` or `]` at line 1 column 3"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
        {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
        {"x", "expected value at line 1 column 1"},
        {"[1, +1]", "expected value at line 1 column 5"},
        {".5", "expected value at line 1 column 1"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 5"},
        {"1.5e", "EOF while parsing a value at line 1 column 4"},
        {"[1.5ex]", "invalid number at line 1 column 6"},
        {"1.5e400", "number out of range at line 1 column 7"},
        {"1.5e99999999999", "number out of range at line 1 column 14"},
        {"[-1.7976931348623159e308]", "number out of range at line 1 column 24"},
        {"1" + std::string(400, '0'), "number out of range at line 1 column 401"},
        {"1e99999999999", "number out of range at line 1 column 12"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"a\\", "EOF while parsing a string at line 1 column 3"},
        {"\"a\\x\"", "invalid escape at line 1 column 4"},
        {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
        {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
        {"\"\\uD800", "EOF while parsing a string at line 1 column 7"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                      "column 3"},
        {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 "
                     "column 0"},
        {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
        {"{\"ok\": \"\xc3\xa9\", \"bad\": \"\xed\xa0\x80\"}",
         "invalid unicode code point at line 1 column 25"},
        {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
        {"1 x", "trailing characters at line 1 column 3"},
        {"[1]\n\n  x", "trailing characters at line 3 column 3"},
        {"{} {}", "trailing characters at line 1 column 4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_error(c.text), c.error) << c.text;
    }
    // White space after the value is fine.
    EXPECT_TRUE(json::read("{} ").ok());
}

TEST(JsonRead, NestingLimit) {
    auto nested = [](int depth, char open, char close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open == '{' ? "{\"k\":" : "[";
        s += "0";
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    EXPECT_TRUE(json::read(nested(127, '[', ']')).ok());
    EXPECT_TRUE(json::read(nested(127, '{', '}')).ok());
    EXPECT_EQ(read_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
    EXPECT_EQ(read_error(nested(128, '{', '}')), "recursion limit exceeded at line 1 column 636");
    // Depth counts open containers only: many siblings at depth 127 are fine.
    std::string wide = std::string(126, '[') + "[],[],[]" + std::string(126, ']');
    EXPECT_TRUE(json::read(wide).ok());
    // Far deeper input stops at the limit instead of exhausting the stack.
    EXPECT_EQ(read_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonError, MessagesWithoutPosition) {
    const json::Error e{"missing field `cfg`"};
    EXPECT_EQ(e.to_string(), "missing field `cfg`");
    EXPECT_EQ(json::Error::at("x", "ab\ncd", 5).to_string(), "x at line 2 column 2");
}

//-----------------------------------------------------------------------------
// Round trip

namespace {

// Deterministic save-like document: nested records, float arrays with all
// kinds of bit patterns, integers at every width and strings with escapes.
class Generator {
public:
    Value document(int depth) {
        Value v = Value::empty_object();
        const int members = 3 + static_cast<int>(next() % 6);
        for (int i = 0; i < members; ++i) {
            (*v.as_object())[key()] = member(depth);
        }
        return v;
    }

private:
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::string key() {
        static const char* const words[] = {"gear", "gearRatios", "B", "a", "_x", "pos", "vel",
                                            "name", "uid", "hp", "tiles", "\xc3\xa9t\xc3\xa9"};
        return words[next() % std::size(words)] + std::to_string(next() % 4);
    }

    double any_double() {
        for (;;) {
            const std::uint64_t bits = next();
            double x;
            static_assert(sizeof x == sizeof bits);
            std::memcpy(&x, &bits, sizeof x);
            if (std::isfinite(x)) return x;
        }
    }

    std::string text() {
        std::string s;
        const int len = static_cast<int>(next() % 12);
        for (int i = 0; i < len; ++i) {
            switch (next() % 6) {
                case 0: s.push_back(static_cast<char>(next() % 0x20)); break;
                case 1: s += "\xc3\xa9"; break;
                case 2: s += "\xf0\x9f\x99\x82"; break;
                case 3: s.push_back("\"\\/\x7f"[next() % 4]); break;
                default: s.push_back(static_cast<char>('a' + next() % 26)); break;
            }
        }
        return s;
    }

    Value member(int depth) {
        switch (next() % (depth > 0 ? 10 : 8)) {
            case 0: return Value();
            case 1: return Value(next() % 2 == 0);
            case 2: return Value(next());
            case 3: return Value(-static_cast<std::int64_t>(next() >> 1) - 1);
            case 4: return Value(any_double());
            case 5: return Value(static_cast<float>(static_cast<double>(next() % 100000) / 7.0));
            case 6: return Value(text());
            case 7: {
                Array a;
                const int n = static_cast<int>(next() % 5);
                for (int i = 0; i < n; ++i) a.emplace_back(any_double());
                return Value(std::move(a));
            }
            case 8: {
                Array a;
                const int n = static_cast<int>(next() % 4);
                for (int i = 0; i < n; ++i) a.push_back(document(depth - 1));
                return Value(std::move(a));
            }
            default: return document(depth - 1);
        }
    }

    std::uint64_t state_ = 12345;
};

}  // namespace

TEST(JsonRoundTrip, PrintReadPrintIsIdentical) {
    Generator gen;
    for (int i = 0; i < 20; ++i) {
        const Value doc = gen.document(5);
        const std::string pretty = json::to_string_pretty(doc);
        auto back = json::read(pretty);
        ASSERT_TRUE(back.ok()) << back.error().to_string();
        EXPECT_EQ(*back, doc);
        EXPECT_EQ(json::to_string_pretty(*back), pretty);

        const std::string compact = json::to_string(doc);
        auto back2 = json::read(compact);
        ASSERT_TRUE(back2.ok()) << back2.error().to_string();
        EXPECT_EQ(json::to_string(*back2), compact);
        EXPECT_EQ(json::to_string_pretty(*back2), pretty);
    }
}
