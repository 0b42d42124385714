// The clones' standing move orders: object and array forms, the strict id
// syntax, and the all-or-nothing rule.
#include "save/clone_orders.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace mirt::save {
namespace {

std::map<std::int64_t, core::sim::CloneMarch> orders_of(std::string_view text) {
    const json::Result<json::Value> parsed = json::read(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? read_clone_orders(*parsed) : std::map<std::int64_t, core::sim::CloneMarch>{};
}

TEST(CloneOrders, FormsAndIds) {
    const auto orders = orders_of(R"({"7": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0.1, 0.9, 0]},
                                      "-3": [[1, 0, 0], [0, 0, 1], [1, 0.2, 0], true]})");
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_FALSE(orders.at(7).moving) << "object form without \"moving\"";
    EXPECT_EQ(orders.at(7).goal[0], 0.1);
    EXPECT_TRUE(orders.at(-3).moving) << "array form with a fourth element true";
    EXPECT_EQ(orders.at(-3).face[2], 1.0);
    EXPECT_EQ(orders_of(R"({"5": [[1, 0, 0], [0, 0, 1], [1, 0, 0]]})").size(), 1u) << "three elements: not moving";
}

TEST(CloneOrders, AnyBadEntryDropsTheSection) {
    const std::string_view good = R"("1": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0]})";
    const std::vector<std::string_view> bad_entries = {
        R"("x": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0]})",   // not an integer
        R"("1.0": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0]})", // decimal point
        R"("01": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0]})",  // leading zero
        R"("+2": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0]})",  // plus sign
        R"(" 2": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0]})",  // leading blank
        R"("99999999999999999999": [[0, 1, 0], [1, 0, 0], [0, 1, 0]])",       // out of range
        R"("2": {"dir": [0, 1], "face": [1, 0, 0], "goal": [0, 1, 0]})",      // two numbers
        R"("2": {"face": [1, 0, 0], "goal": [0, 1, 0]})",                     // no dir
        R"("2": {"dir": [0, 1, 0], "face": [1, 0, 0], "goal": [0, 1, 0], "moving": 1})",
        R"("2": [[0, 1, 0], [1, 0, 0]])",                                     // too short
        R"("2": [[0, 1, 0], [1, 0, 0], [0, 1, 0], 1])",                       // fourth not a bool
        R"("2": 5)",
    };
    EXPECT_EQ(orders_of(std::string("{") + std::string(good) + "}").size(), 1u);
    for (const std::string_view bad : bad_entries) {
        const std::string text = std::string("{") + std::string(good) + ", " + std::string(bad) + "}";
        EXPECT_TRUE(orders_of(text).empty()) << bad;
    }
    EXPECT_TRUE(orders_of("[]").empty()) << "not an object";
}

TEST(CloneOrders, IdSyntax) {
    EXPECT_EQ(parse_clone_id("0"), 0);
    EXPECT_EQ(parse_clone_id("-0"), 0);
    EXPECT_EQ(parse_clone_id("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_clone_id(""), std::nullopt);
    EXPECT_EQ(parse_clone_id("-"), std::nullopt);
    EXPECT_EQ(parse_clone_id("1e3"), std::nullopt);
    EXPECT_EQ(parse_clone_id("12 "), std::nullopt);
}

}  // namespace
}  // namespace mirt::save
