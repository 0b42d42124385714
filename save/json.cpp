// JSON value tree: construction, typed reads, member access and errors.
#include "save/json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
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

Value::Value(const Value& other) : kind_(other.kind_) {
    switch (kind_) {
        case Kind::String: p_.s = make<std::string>(*other.p_.s); break;
        case Kind::Array: new (&p_.a) Array(other.p_.a); break;
        case Kind::Object: new (&p_.o) Object(other.p_.o); break;
        default: std::memcpy(static_cast<void*>(&p_), &other.p_, sizeof p_); break;
    }
}

Value& Value::operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
}

void Value::release() noexcept {
    switch (kind_) {
        case Kind::String: drop(p_.s); break;
        case Kind::Array: p_.a.~Array(); break;
        case Kind::Object: p_.o.~Object(); break;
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
    return (*o)[key];
}

void Value::push_back(Value v) {
    if (is_null()) *this = Value(Array{});
    Array* a = as_array();
    if (!a) panic("json: push_back on a value that is not an array");
    a->push_back(std::move(v));
}

Array::Array(std::initializer_list<Value> init) {
    reserve(init.size());
    for (const Value& v : init) emplace_back(v);
}

bool operator==(const Array& a, const Array& b) noexcept { return std::ranges::equal(a, b); }

Object::Object(std::initializer_list<value_type> init) {
    for (const value_type& m : init) emplace(m.first, m.second);
}

Object::iterator Object::lower_bound(std::string_view key) noexcept {
    // Members usually arrive in key order: check the end first.
    iterator first = begin();
    iterator last = end();
    if (first == last || std::string_view(last[-1].first) < key) return last;
    return std::lower_bound(first, last, key, [](const value_type& m, std::string_view k) {
        return std::string_view(m.first) < k;
    });
}

Object::iterator Object::find(std::string_view key) noexcept {
    iterator it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
}

Object::const_iterator Object::find(std::string_view key) const noexcept {
    return const_cast<Object*>(this)->find(key);
}

Value& Object::at(std::string_view key) {
    iterator it = find(key);
    if (it == end()) throw std::out_of_range("json: no member `" + std::string(key) + "`");
    return it->second;
}

const Value& Object::at(std::string_view key) const { return const_cast<Object*>(this)->at(key); }

Value& Object::operator[](std::string_view key) { return emplace(key).first->second; }

std::pair<Object::iterator, bool> Object::insert(value_type member) {
    iterator it = lower_bound(member.first);
    if (it != end() && it->first == member.first) return {it, false};
    return {m_.insert(it, std::move(member)), true};
}

Object::size_type Object::erase(std::string_view key) {
    const_iterator it = find(key);
    if (it == end()) return 0;
    m_.erase(it);
    return 1;
}

Value& Object::append_unsorted(std::string key) { return m_.emplace_back(std::move(key), Value()).second; }

void Object::sort_members() {
    const auto not_below = [](const value_type& a, const value_type& b) { return !(a.first < b.first); };
    if (std::adjacent_find(begin(), end(), not_below) == end()) return;
    std::stable_sort(begin(), end(), [](const value_type& a, const value_type& b) { return a.first < b.first; });
    // Of a run of equal keys, the last one stays.
    iterator kept = begin();
    for (iterator it = begin(); it != end(); ++it) {
        if (it + 1 != end() && it[1].first == it->first) continue;
        if (kept != it) *kept = std::move(*it);
        ++kept;
    }
    m_.erase(kept, end());
}

bool operator==(const Object& a, const Object& b) noexcept { return std::ranges::equal(a.m_, b.m_); }

bool operator==(const Value& a, const Value& b) noexcept {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Kind::Null: return true;
        case Kind::Bool: return a.p_.b == b.p_.b;
        case Kind::U64: return a.p_.u == b.p_.u;
        case Kind::I64: return a.p_.i == b.p_.i;
        case Kind::F64: return a.p_.f == b.p_.f;
        case Kind::String: return *a.p_.s == *b.p_.s;
        case Kind::Array: return a.p_.a == b.p_.a;
        case Kind::Object: return a.p_.o == b.p_.o;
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
