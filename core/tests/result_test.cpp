// Result<T>: a value or an error text.
#include "core/base/result.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/base/panic.h"

namespace {

using namespace mirt::core;

Result<int> level(std::string_view word) {
    if (word == "hoog") return 2;
    return Err("unknown level `" + std::string(word) + "`");
}

TEST(Result, ValueOrError) {
    const Result<int> ok = level("hoog");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok, 2);
    EXPECT_EQ(ok.value_or(0), 2);

    const Result<int> bad = level("x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "unknown level `x`");
    EXPECT_EQ(bad.value_or(-1), -1);
}

TEST(Result, StringAndMoveOnlyValues) {
    Result<std::string> s = "text";
    EXPECT_EQ(*s, "text");
    Result<std::string> e = Err("text");
    EXPECT_EQ(e.error(), "text");

    Result<std::unique_ptr<int>> p = std::make_unique<int>(5);
    std::unique_ptr<int> taken = std::move(p).value();
    EXPECT_EQ(*taken, 5);
}

TEST(Result, VoidForm) {
    const Result<void> ok;
    EXPECT_TRUE(ok.ok());
    const Result<void> bad = Err("no local save open");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "no local save open");
}

TEST(Result, UnwrappingAnErrorPanicsWithItsText) {
    const Result<int> bad = level("x");
    try {
        (void)bad.value();
        FAIL() << "no panic";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "called `Result::unwrap()` on an `Err` value: \"unknown level `x`\"");
    }
    try {
        (void)level("y").expect("level");
        FAIL() << "no panic";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "level: \"unknown level `y`\"");
    }
    EXPECT_THROW((void)level("hoog").error(), mirt::PanicUnwind);
    EXPECT_THROW(Result<void>(Err("x")).value(), mirt::PanicUnwind);
}

}  // namespace
