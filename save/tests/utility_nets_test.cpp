// The utility networks' saved value: written and read back, and what a
// malformed or old value reads as.

#include "save/utility_nets.h"

#include <gtest/gtest.h>

#include <string_view>

namespace mirt::save::utilities {
namespace {

using core::CubeCell;
using core::sim::Nutsnet;

json::Value parsed(std::string_view text) {
    auto v = json::read(text);
    if (!v) ADD_FAILURE() << v.error().to_string();
    return v ? std::move(*v) : json::Value{};
}

TEST(UtilityNetsSave, WrittenNetworkReadsBackEqual) {
    Nutsnet net;
    net.links[0].insert({CubeCell{2, 140, 37}, CubeCell{2, 141, 37}});
    net.links[1].insert({CubeCell{0, -3, 5}, CubeCell{1, 0, 0}});
    net.nood[2] = {"svc2", "svc10"};
    net.actief = {true, false, true};
    const json::Value saved = nutsnet_save_value(net);
    const json::Object& obj = *saved.as_object();
    EXPECT_EQ(*obj.at("water").as_object()->at("pijpen").as_array()->at(0).as_array()->at(0).as_string(),
              "2:140:37");
    const auto [back, restored] = nutsnet_from_save_value(&saved);
    EXPECT_TRUE(restored);
    EXPECT_EQ(back, net);
}

TEST(UtilityNetsSave, MalformedPartsAreDropped) {
    const json::Value v = parsed(R"({"versie": 3,
        "water": {"pijpen": [["2:1:1", "2:0:1"], ["2:1:1", "2:1:1"], ["6:0:0", "5:0:0"],
                              ["1:x:0", "1:0:0"], ["3:0:0", "3:0:1", "junk"], ["4:0:0"], 7, [1, 2]]},
        "nood": {"water": ["b", 3, "a", "b"]},
        "actief": {"stroom": 1, "riool": true}})");
    const auto [net, restored] = nutsnet_from_save_value(&v);
    EXPECT_TRUE(restored);
    // Larger cell first reads back in order; a self link, face 6, a word and
    // short or non-text entries are dropped; extra entries are ignored.
    EXPECT_EQ(net.links[0], (core::sim::LinkSet{{CubeCell{2, 0, 1}, CubeCell{2, 1, 1}},
                                                {CubeCell{3, 0, 0}, CubeCell{3, 0, 1}}}));
    EXPECT_EQ(net.nood[0], (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(net.actief, (std::array<bool, 3>{false, false, true}));
}

TEST(UtilityNetsSave, VersionBool) {
    struct Case {
        std::string_view text;
        bool restored;
    };
    for (const Case& c : {Case{R"({"versie": 1})", false}, Case{R"({"versie": 2.0})", false},
                          Case{R"({"versie": -2})", false}, Case{R"({"versie": "2"})", false},
                          Case{R"({"water": {}})", false}, Case{R"({"versie": 2})", true}}) {
        const json::Value v = parsed(c.text);
        EXPECT_EQ(nutsnet_from_save_value(&v).second, c.restored) << c.text;
    }
    const auto [none, restored] = nutsnet_from_save_value(nullptr);
    EXPECT_FALSE(restored);
    EXPECT_EQ(none, Nutsnet{});
}

}  // namespace
}  // namespace mirt::save::utilities
