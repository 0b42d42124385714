#pragma once
// Result<T>: a value or the game's own error text. Fallible operations
// return it; the text is ready to show or log.
//
//   Result<int> parse_level(std::string_view s) {
//       if (s.empty()) return Err("empty level");
//       return 3;
//   }

#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace mirt::core {

// The error side of a Result.
struct Err {
    explicit Err(std::string text) : message(std::move(text)) {}
    std::string message;
};

namespace detail {
// Stop the program: a Result was unwrapped on its error, or asked for the
// error of a value. `what` names the call ("called `Result::unwrap()` on an
// `Err` value").
[[noreturn]] void result_failed(std::string_view what, const std::string* error,
                                std::source_location where);
}  // namespace detail

template <class T>
class [[nodiscard]] Result {
public:
    template <class U = T>
        requires(std::is_constructible_v<T, U &&> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Err> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Result>)
    Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Err e) : v_(std::in_place_index<1>, std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; a Result holding an error stops the program.
    T& value(std::source_location where = std::source_location::current()) & {
        check(where);
        return std::get<0>(v_);
    }
    const T& value(std::source_location where = std::source_location::current()) const& {
        check(where);
        return std::get<0>(v_);
    }
    T&& value(std::source_location where = std::source_location::current()) && {
        check(where);
        return std::get<0>(std::move(v_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, stopping the program with "{msg}: {error:?}" on an error.
    T expect(std::string_view msg,
             std::source_location where = std::source_location::current()) && {
        if (!ok()) detail::result_failed(msg, &std::get<1>(v_).message, where);
        return std::get<0>(std::move(v_));
    }

    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(v_) : static_cast<T>(std::forward<U>(fallback));
    }

    // The error text; asking a value for its error stops the program.
    const std::string& error(std::source_location where = std::source_location::current()) const {
        if (ok()) detail::result_failed("called `Result::error()` on a value", nullptr, where);
        return std::get<1>(v_).message;
    }

private:
    void check(std::source_location where) const {
        if (!ok()) {
            detail::result_failed("called `Result::unwrap()` on an `Err` value",
                                  &std::get<1>(v_).message, where);
        }
    }
    std::variant<T, Err> v_;
};

// Success or an error text, without a value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Err e) : error_(std::move(e.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    // Stops the program when this holds an error.
    void value(std::source_location where = std::source_location::current()) const {
        if (failed_) {
            detail::result_failed("called `Result::unwrap()` on an `Err` value", &error_, where);
        }
    }
    void expect(std::string_view msg,
                std::source_location where = std::source_location::current()) const {
        if (failed_) detail::result_failed(msg, &error_, where);
    }

    const std::string& error(std::source_location where = std::source_location::current()) const {
        if (!failed_) detail::result_failed("called `Result::error()` on a value", nullptr, where);
        return error_;
    }

private:
    std::string error_;
    bool failed_ = false;
};

}  // namespace mirt::core
