#pragma once
// Helpers of the record tests: the parsed value of a test's JSON, the written
// text of a value, the error text of a result, and one record read on both
// paths (parsed value and JSON text) and compared.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "save/json.h"
#include "save/record.h"

namespace mirt::test {

// The error text of a failed result (json::Result or core::Result), or "ok".
template <class R>
std::string error_of(const R& r) {
    if (r.ok()) return "ok";
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r.error())>, std::string>) {
        return r.error();
    } else {
        return r.error().to_string();
    }
}

// The value of a result the test expects to succeed; a failure is recorded
// (naming `text`, the input) and gives the default value.
template <class R>
auto ok_value(R r, std::string_view text) {
    using T = std::remove_cvref_t<decltype(*r)>;
    EXPECT_TRUE(r.ok()) << text << ": " << error_of(r);
    return r.ok() ? T(std::move(*r)) : T{};
}

// The parsed value of JSON text the test holds to be well formed.
inline save::json::Value parsed(std::string_view text) {
    return ok_value(save::json::read(text), text);
}

// The compact text a value is written as: through its type's own
// `T::write_json(x, out)` where it has one, else through record::write.
template <class T>
std::string written(const T& x) {
    std::string out;
    if constexpr (requires { T::write_json(x, out); }) {
        T::write_json(x, out);
    } else {
        save::record::write(out, x);
    }
    return out;
}

// Reads `json` on both paths: the parsed value through `by_value` (a
// deserialize function) and the text through record::from_text. Both must
// succeed with the same record, which must be written as `text` and read
// back from it unchanged. Gives the text path's record; nothing when a path
// failed.
template <class T, class ByValue>
std::optional<T> read_both_ways(std::string_view json, std::string_view text, ByValue&& by_value) {
    auto from_value = by_value(parsed(json));
    EXPECT_TRUE(from_value.ok()) << json << ": " << error_of(from_value);
    auto from_text = save::record::from_text<T>(json);
    EXPECT_TRUE(from_text.ok()) << json << ": " << error_of(from_text);
    if (!from_value.ok() || !from_text.ok()) return std::nullopt;
    EXPECT_EQ(written(*from_value), text);
    EXPECT_EQ(*from_text, *from_value);
    auto again = by_value(parsed(text));
    EXPECT_TRUE(again.ok()) << text << ": " << error_of(again);
    if (again.ok()) {
        EXPECT_EQ(*again, *from_value);
    }
    return std::move(*from_text);
}

// The same with the generic value reader, record::from_value.
template <class T>
std::optional<T> read_both_ways(std::string_view json, std::string_view text) {
    return read_both_ways<T>(json, text,
                             [](const save::json::Value& v) { return save::record::from_value<T>(v); });
}

// Reads `json` as a T on both paths (they must agree) and gives the compact
// text written back, or the value path's error text.
template <class T>
std::string rewritten(std::string_view json) {
    const auto by_value = save::record::from_value<T>(parsed(json));
    if (!by_value) return by_value.error().to_string();
    const auto by_text = save::record::from_text<T>(json);
    EXPECT_TRUE(by_text.ok()) << json << ": " << error_of(by_text);
    if (by_text.ok()) {
        EXPECT_TRUE(*by_text == *by_value) << json;
    }
    std::string out;
    save::record::write(out, *by_value);
    return out;
}

}  // namespace mirt::test
