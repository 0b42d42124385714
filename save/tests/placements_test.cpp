// Placements file: the record, the prototype index rule, the first wreck and
// the error texts with the file's prefix.

#include "save/placements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "save/tests/support/record_helpers.h"

namespace mirt::save {
namespace {

PlacementsFileJson read_ok(std::string_view text) {
    return mirt::test::ok_value(PlacementsFileJson::deserialize(text), text);
}

std::string err(std::string_view text) { return mirt::test::error_of(PlacementsFileJson::deserialize(text)); }

TEST(Placements, ReadsEveryKey) {
    const auto f = read_ok(R"({
        "radius": 5000,
        "treeProtos": ["proto.boom"],
        "instancedProtos": ["proto.struik"],
        "protos": ["proto.boom", "proto.struik", "proto.wrak"],
        "items": [[0, 0.1, 0.99, 0.0, 45], [2, 0, 1, 0, -90.5]],
        "comment": {"any": ["thing"]}
    })");
    EXPECT_EQ(f.radius, 5000.0);
    EXPECT_EQ(f.tree_protos, (std::vector<std::string>{"proto.boom"}));
    EXPECT_EQ(f.instanced_protos, (std::vector<std::string>{"proto.struik"}));
    ASSERT_EQ(f.protos.size(), 3u);
    ASSERT_EQ(f.items.size(), 2u);
    EXPECT_EQ(f.items[0], (Placement{0.0, 0.1, 0.99, 0.0, 45.0}));
    EXPECT_EQ(f.items[1][4], -90.5);
}

TEST(Placements, OptionalListsDefaultEmptyAndArrayForm) {
    const auto f = read_ok(R"({"radius":1,"protos":[],"items":[]})");
    EXPECT_TRUE(f.tree_protos.empty());
    EXPECT_TRUE(f.instanced_protos.empty());
    const auto a = read_ok(R"([320, ["proto.boom"], [], ["proto.boom"], [[0,0,1,0,0]]])");
    EXPECT_EQ(a.radius, 320.0);
    EXPECT_EQ(a.items.size(), 1u);
}

TEST(Placements, PrototypeIndexRule) {
    PlacementsFileJson f;
    f.protos = {"proto.boom", "proto.den", "proto.wrak"};
    struct Case {
        double index;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-1.0, 0},
        {-0.5, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {3.0, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(f.proto_index({c.index, 0, 1, 0, 0}), c.expected);
    }
    PlacementsFileJson none;
    EXPECT_EQ(none.proto_index({0, 0, 1, 0, 0}), std::nullopt);
    EXPECT_EQ(none.proto_index({-1, 0, 1, 0, 0}), std::nullopt);
}

TEST(Placements, FirstWreckInFileOrder) {
    const auto f = read_ok(R"({"radius":1,"protos":["proto.boom","proto.wrak"],
        "items":[[0,1,0,0,0],[7,0,0,1,0],[1,0,1,0,10],[1.5,0,-1,0,20]]})");
    const Placement* w = f.first_of("proto.wrak");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ((*w)[4], 10.0);
    EXPECT_EQ(f.first_of("proto.den"), nullptr);
}

TEST(Placements, Errors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"protos":[],"items":[]})", "placements.json: missing field `radius` at line 1 column 24"},
        {R"({"radius":1,"protos":[]})", "placements.json: missing field `items` at line 1 column 24"},
        {R"({"radius":1,"items":[]})", "placements.json: missing field `protos` at line 1 column 23"},
        {R"({"radius":1,"radius":2,"protos":[],"items":[]})",
         "placements.json: duplicate field `radius` at line 1 column 20"},
        {R"({"radius":1,"treeProtos":null,"protos":[],"items":[]})",
         "placements.json: invalid type: null, expected a sequence at line 1 column 29"},
        {R"({"radius":1,"protos":[],"items":[[0,0,1,0]]})",
         "placements.json: invalid length 4, expected an array of length 5 at line 1 column 42"},
        {R"({"radius":1,"protos":[],"items":[[0,0,1,0,0,0]]})",
         "placements.json: trailing characters at line 1 column 45"},
        {R"({"radius":1,"protos":[],"items":[[0,0,"1",0,0]]})",
         "placements.json: invalid type: string \"1\", expected f64 at line 1 column 41"},
        {R"({"radius":1,"protos":[3],"items":[]})",
         "placements.json: invalid type: integer `3`, expected a string at line 1 column 23"},
        {R"([1, [], []])",
         "placements.json: invalid length 3, expected struct PlacementsFileJson with 5 elements at line 1 column 11"},
        {"{\"radius\":1,\n\"protos\":[],\n\"items\":[]}\nx",
         "placements.json: trailing characters at line 4 column 1"},
        {"", "placements.json: EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(err(c.json), c.error);
    }
}

}  // namespace
}  // namespace mirt::save
