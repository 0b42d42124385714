// JSON value tree: construction, typed reads, member access and errors.
#include "save/json.h"

#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "core/base/panic.h"

namespace mirt::save::json {

Value::Value(double x) noexcept {
    if (std::isfinite(x)) {
        kind_ = Kind::F64;
        p_.f = x;
    }
}

Value::Value(float x) noexcept : Value(static_cast<double>(x)) {}

namespace {

// The heap part of a string, array or object value, in a tree block.
template <class T, class... Args>
T* make(Args&&... args) {
    void* p = detail::tree_alloc(sizeof(T));
    try {
        return new (p) T(std::forward<Args>(args)...);
    } catch (...) {
        detail::tree_free(p, sizeof(T));
        throw;
    }
}

template <class T>
void drop(T* p) noexcept {
    p->~T();
    detail::tree_free(p, sizeof(T));
}

}  // namespace

Value::Value(std::string s) : kind_(Kind::String) { p_.s = make<std::string>(std::move(s)); }
Value::Value(std::string_view s) : kind_(Kind::String) { p_.s = make<std::string>(s); }
Value::Value(const char* s) : kind_(Kind::String) { p_.s = make<std::string>(s); }
Value::Value(Array a) : kind_(Kind::Array) { p_.a = make<Array>(std::move(a)); }
Value::Value(Object o) : kind_(Kind::Object) { p_.o = make<Object>(std::move(o)); }

Value::Value(const Value& other) : kind_(other.kind_), p_(other.p_) {
    switch (kind_) {
        case Kind::String: p_.s = make<std::string>(*other.p_.s); break;
        case Kind::Array: p_.a = make<Array>(*other.p_.a); break;
        case Kind::Object: p_.o = make<Object>(*other.p_.o); break;
        default: break;
    }
}

Value& Value::operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // `other` may live inside this value's own tree: detach it first.
        const Kind k = other.kind_;
        const Payload p = other.p_;
        other.kind_ = Kind::Null;
        other.p_.u = 0;
        release();
        kind_ = k;
        p_ = p;
    }
    return *this;
}

void Value::release() noexcept {
    switch (kind_) {
        case Kind::String: drop(p_.s); break;
        case Kind::Array: drop(p_.a); break;
        case Kind::Object: drop(p_.o); break;
        default: break;
    }
    kind_ = Kind::Null;
    p_.u = 0;
}

std::optional<std::int64_t> Value::as_i64() const noexcept {
    if (kind_ == Kind::I64) return p_.i;
    if (kind_ == Kind::U64 &&
        p_.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(p_.u);
    }
    return std::nullopt;
}

std::optional<double> Value::as_f64() const noexcept {
    switch (kind_) {
        case Kind::U64: return static_cast<double>(p_.u);
        case Kind::I64: return static_cast<double>(p_.i);
        case Kind::F64: return p_.f;
        default: return std::nullopt;
    }
}

const Value* Value::find(std::string_view key) const {
    const Object* o = as_object();
    if (!o) return nullptr;
    auto it = o->find(key);
    return it == o->end() ? nullptr : &it->second;
}

Value* Value::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

Value& Value::operator[](std::string_view key) {
    if (is_null()) *this = Value(Object{});
    Object* o = as_object();
    if (!o) panic("json: member access on a value that is not an object");
    auto it = o->find(key);
    if (it == o->end()) it = o->emplace(std::string(key), Value{}).first;
    return it->second;
}

void Value::push_back(Value v) {
    if (is_null()) *this = Value(Array{});
    Array* a = as_array();
    if (!a) panic("json: push_back on a value that is not an array");
    a->push_back(std::move(v));
}

bool operator==(const Value& a, const Value& b) noexcept {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return a.p_.b == b.p_.b;
        case Kind::U64: return a.p_.u == b.p_.u;
        case Kind::I64: return a.p_.i == b.p_.i;
        case Kind::F64: return a.p_.f == b.p_.f;
        case Kind::String: return *a.p_.s == *b.p_.s;
        case Kind::Array: return *a.p_.a == *b.p_.a;
        case Kind::Object: return *a.p_.o == *b.p_.o;
    }
    return false;
}

std::string Error::to_string() const {
    if (line == 0) return message;
    std::string s = message;
    s += " at line ";
    s += std::to_string(line);
    s += " column ";
    s += std::to_string(column);
    return s;
}

Error Error::at(std::string message, std::string_view text, std::size_t index) {
    if (index > text.size()) index = text.size();
    std::size_t start_of_line = 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < index; ++i) {
        if (text[i] == '\n') {
            ++line;
            start_of_line = i + 1;
        }
    }
    return Error{std::move(message), line, index - start_of_line};
}

}  // namespace mirt::save::json
