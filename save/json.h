#pragma once
// JSON value tree, its text printer (pretty file form and compact form) and
// its reader, as used for every JSON file the storage writes and reads.
//
// Sections:
//   [SECTION] Value tree
//   [SECTION] Errors
//   [SECTION] Printing
//   [SECTION] Streaming compact writer
//   [SECTION] Reading

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>  // Result
#include <vector>

namespace mirt::save::json {

//-----------------------------------------------------------------------------
// [SECTION] Value tree
//-----------------------------------------------------------------------------

class Value;
class Array;
class Object;

namespace detail {

class Scanner;

// Blocks of the value tree (string values, array elements, object members):
// blocks of up to 1 KiB come from per-thread free lists of pooled
// chunks, larger ones from the heap. A block may be freed on any thread.
// The pools keep their chunks for reuse; they are never given back.
void* tree_alloc(std::size_t bytes);
void tree_free(void* p, std::size_t bytes) noexcept;

// A growable run of T in one tree block: a header with the size and the
// capacity, then the items. Empty runs own no block. The handle is one
// pointer, so a value holds its array or object in place.
template <class T>
class Items {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    Items() noexcept = default;
    Items(const Items& other);
    Items(Items&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    Items& operator=(const Items& other);
    Items& operator=(Items&& other) noexcept;
    ~Items() { destroy(); }

    size_type size() const noexcept { return h_ != nullptr ? h_->size : 0; }
    size_type capacity() const noexcept { return h_ != nullptr ? h_->cap : 0; }
    bool empty() const noexcept { return size() == 0; }

    T* data() noexcept { return h_ != nullptr ? items() : nullptr; }
    const T* data() const noexcept { return h_ != nullptr ? items() : nullptr; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    T& operator[](size_type i) noexcept { return items()[i]; }
    const T& operator[](size_type i) const noexcept { return items()[i]; }
    T& at(size_type i);
    const T& at(size_type i) const;
    T& front() noexcept { return items()[0]; }
    const T& front() const noexcept { return items()[0]; }
    T& back() noexcept { return items()[h_->size - 1]; }
    const T& back() const noexcept { return items()[h_->size - 1]; }

    void reserve(size_type n);
    void clear() noexcept;
    void resize(size_type n);

    // The argument may be an item of this run.
    template <class... Args>
    T& emplace_back(Args&&... args);
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void pop_back() noexcept {
        items()[h_->size - 1].~T();
        --h_->size;
    }

    iterator insert(const_iterator pos, T v);
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last);

protected:
    struct Header {
        std::size_t size;
        std::size_t cap;
    };
    T* items() const noexcept { return reinterpret_cast<T*>(h_ + 1); }
    // A block for `cap` items, none of them made yet.
    static Header* allocate(std::size_t cap);
    static void deallocate(Header* h) noexcept;
    // Moves the items to a block for `cap` items.
    void regrow(std::size_t cap);
    void destroy() noexcept;

    Header* h_ = nullptr;
};

}  // namespace detail

// Elements in order, with the operations of std::vector that the callers
// use.
class Array : public detail::Items<Value> {
public:
    Array() noexcept = default;
    Array(std::initializer_list<Value> init);
    template <std::input_iterator It>
    Array(It first, It last) {
        for (; first != last; ++first) emplace_back(*first);
    }

    friend bool operator==(const Array& a, const Array& b) noexcept;

private:
    friend class detail::Scanner;
};

// Members ordered by ascending byte order of the keys ("B" < "a",
// "gear" < "gearRatios"), each key once, held in one sorted run: the
// operations of std::map that the callers use, with lookups by
// std::string_view. Adding a key before the last one moves the members
// after it. Keys must not be changed through an iterator.
class Object {
public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<std::string, Value>;
    using size_type = std::size_t;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    Object() noexcept = default;
    // A repeated key keeps its first value, as std::map does.
    Object(std::initializer_list<value_type> init);

    size_type size() const noexcept;
    bool empty() const noexcept;
    void clear() noexcept;
    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    iterator find(std::string_view key) noexcept;
    const_iterator find(std::string_view key) const noexcept;
    bool contains(std::string_view key) const noexcept { return find(key) != end(); }
    size_type count(std::string_view key) const noexcept { return contains(key) ? 1 : 0; }
    // Throws std::out_of_range when the key is missing.
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const;

    // The member's value, inserted as null when missing.
    Value& operator[](std::string_view key);
    // Inserts when the key is missing; an existing member stays.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args);
    template <class K, class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        return emplace(std::forward<K>(key), std::forward<Args>(args)...);
    }
    std::pair<iterator, bool> insert(value_type member);
    // Inserts, or replaces the value of an existing member.
    template <class K, class V>
    std::pair<iterator, bool> insert_or_assign(K&& key, V&& v);

    size_type erase(std::string_view key);
    iterator erase(const_iterator pos);

    // Building in bulk from keys in any order: members added by
    // append_unsorted() keep no order until sort_members() puts them in key
    // order, a repeated key keeping its last value. Nothing else may be used
    // on the object in between; the returned reference lasts until the next
    // append.
    Value& append_unsorted(std::string key);
    void sort_members();

    friend bool operator==(const Object& a, const Object& b) noexcept;

private:
    friend class detail::Scanner;

    // First member whose key is not below `key`.
    iterator lower_bound(std::string_view key) noexcept;

    detail::Items<value_type> m_;
};

enum class Kind : std::uint8_t {
    Null,
    Bool,
    U64,     // non-negative integer
    I64,     // negative integer (never holds a value >= 0)
    F64,     // finite 64-bit float
    String,  // UTF-8 text
    Array,
    Object,
};

// One JSON value. Numbers keep their kind exactly: an unsigned integer, a
// negative signed integer, or a finite double. Building a value from a NaN or
// an infinity gives null; a float is widened exactly to a double.
class Value {
public:
    Value() noexcept = default;  // null
    Value(std::nullptr_t) noexcept {}
    Value(bool b) noexcept : kind_(Kind::Bool) { p_.b = b; }

    // Any integer type (not bool): non-negative values are U64, negative
    // values I64.
    template <std::integral T>
        requires(!std::same_as<std::remove_cv_t<T>, bool>)
    Value(T n) noexcept {
        if constexpr (std::is_signed_v<T>) {
            if (n < 0) {
                kind_ = Kind::I64;
                p_.i = static_cast<std::int64_t>(n);
                return;
            }
        }
        kind_ = Kind::U64;
        p_.u = static_cast<std::uint64_t>(n);
    }

    Value(double x) noexcept;  // null when not finite
    Value(float x) noexcept;   // widened exactly; null when not finite

    Value(std::string s);
    Value(std::string_view s);
    Value(const char* s);
    Value(Array a) noexcept : kind_(Kind::Array) { new (&p_.a) Array(std::move(a)); }
    Value(Object o) noexcept : kind_(Kind::Object) { new (&p_.o) Object(std::move(o)); }

    static Value empty_array() { return Value(Array{}); }
    static Value empty_object() { return Value(Object{}); }

    Value(const Value& other);
    Value(Value&& other) noexcept : kind_(other.kind_) {
        std::memcpy(static_cast<void*>(&p_), &other.p_, sizeof p_);
        other.kind_ = Kind::Null;
        other.p_.u = 0;
    }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept {
        // `other` may live inside this value's own tree: detach it first.
        Value taken(std::move(other));
        if (kind_ >= Kind::String) release();
        kind_ = taken.kind_;
        std::memcpy(static_cast<void*>(&p_), &taken.p_, sizeof p_);
        taken.kind_ = Kind::Null;
        return *this;
    }
    ~Value() {
        if (kind_ >= Kind::String) release();
    }

    Kind kind() const noexcept { return kind_; }

    bool is_null() const noexcept { return kind_ == Kind::Null; }
    bool is_bool() const noexcept { return kind_ == Kind::Bool; }
    bool is_u64() const noexcept { return kind_ == Kind::U64; }
    bool is_i64() const noexcept { return kind_ == Kind::I64; }
    bool is_f64() const noexcept { return kind_ == Kind::F64; }
    bool is_integer() const noexcept { return is_u64() || is_i64(); }
    bool is_number() const noexcept { return is_integer() || is_f64(); }
    bool is_string() const noexcept { return kind_ == Kind::String; }
    bool is_array() const noexcept { return kind_ == Kind::Array; }
    bool is_object() const noexcept { return kind_ == Kind::Object; }

    // Typed reads; empty (or null pointer) when the value is of another kind.
    std::optional<bool> as_bool() const noexcept {
        if (kind_ == Kind::Bool) return p_.b;
        return std::nullopt;
    }
    // Integers that fit the type; floats never convert.
    std::optional<std::uint64_t> as_u64() const noexcept {
        if (kind_ == Kind::U64) return p_.u;
        return std::nullopt;
    }
    std::optional<std::int64_t> as_i64() const noexcept;
    // Any number; integers are rounded to the nearest double.
    std::optional<double> as_f64() const noexcept;

    const std::string* as_string() const noexcept { return is_string() ? p_.s : nullptr; }
    std::string* as_string() noexcept { return is_string() ? p_.s : nullptr; }
    const Array* as_array() const noexcept { return is_array() ? &p_.a : nullptr; }
    Array* as_array() noexcept { return is_array() ? &p_.a : nullptr; }
    const Object* as_object() const noexcept { return is_object() ? &p_.o : nullptr; }
    Object* as_object() noexcept { return is_object() ? &p_.o : nullptr; }

    // Member of an object, or nullptr (also when this is not an object).
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);

    // Member of an object, inserted as null when missing. A null value first
    // becomes an empty object; any other kind panics.
    Value& operator[](std::string_view key);
    // Appends to an array. A null value first becomes an empty array; any
    // other kind panics.
    void push_back(Value v);

    // Deep equality: same kinds and equal contents (0.0 equals -0.0).
    friend bool operator==(const Value& a, const Value& b) noexcept;

private:
    // Frees the string, array or object; the value becomes null.
    void release() noexcept;

    // 16 bytes: a string lives in a tree block of its own, an array or an
    // object is one pointer to the block of its items. A value holds no
    // pointer into itself, so the tree moves values by copying their bytes.
    Kind kind_ = Kind::Null;
    union Payload {
        Payload() noexcept : u(0) {}
        ~Payload() {}
        bool b;
        std::uint64_t u;
        std::int64_t i;
        double f;
        std::string* s;
        Array a;
        Object o;
    } p_;
};

static_assert(sizeof(Value) == 16);

//-----------------------------------------------------------------------------
// Value tree: template and inline definitions
//-----------------------------------------------------------------------------

namespace detail {

// Moves `n` items to uninitialized storage. Values move as bytes; members
// (whose keys may point into themselves) move one by one.
template <class T>
void relocate(T* from, std::size_t n, T* to) noexcept {
    if constexpr (std::is_same_v<T, Value>) {
        if (n != 0) std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            new (to + k) T(std::move(from[k]));
            from[k].~T();
        }
    }
}

template <class T>
typename Items<T>::Header* Items<T>::allocate(std::size_t cap) {
    static_assert(alignof(T) <= sizeof(Header));
    if (cap > (std::size_t{1} << 40)) throw std::length_error("json: too many items");
    auto* h = static_cast<Header*>(tree_alloc(sizeof(Header) + cap * sizeof(T)));
    h->size = 0;
    h->cap = cap;
    return h;
}

template <class T>
void Items<T>::deallocate(Header* h) noexcept {
    tree_free(h, sizeof(Header) + h->cap * sizeof(T));
}

template <class T>
void Items<T>::destroy() noexcept {
    if (h_ == nullptr) return;
    T* p = items();
    for (std::size_t k = 0, n = h_->size; k < n; ++k) p[k].~T();
    deallocate(h_);
    h_ = nullptr;
}

template <class T>
Items<T>::Items(const Items& other) {
    if (other.empty()) return;
    h_ = allocate(other.size());
    try {
        for (const T& v : other) {
            new (items() + h_->size) T(v);
            ++h_->size;
        }
    } catch (...) {
        destroy();
        throw;
    }
}

template <class T>
Items<T>& Items<T>::operator=(const Items& other) {
    if (this != &other) *this = Items(other);
    return *this;
}

template <class T>
Items<T>& Items<T>::operator=(Items&& other) noexcept {
    if (this != &other) {
        // `other` may live inside one of these items: detach it first.
        Header* h = std::exchange(other.h_, nullptr);
        destroy();
        h_ = h;
    }
    return *this;
}

template <class T>
T& Items<T>::at(size_type i) {
    if (i >= size()) throw std::out_of_range("json: index out of range");
    return items()[i];
}

template <class T>
const T& Items<T>::at(size_type i) const {
    if (i >= size()) throw std::out_of_range("json: index out of range");
    return items()[i];
}

template <class T>
void Items<T>::regrow(std::size_t cap) {
    Header* h = allocate(cap);
    if (h_ != nullptr) {
        relocate(items(), h_->size, reinterpret_cast<T*>(h + 1));
        h->size = h_->size;
        deallocate(h_);
    }
    h_ = h;
}

template <class T>
void Items<T>::reserve(size_type n) {
    if (n > capacity()) regrow(n);
}

template <class T>
void Items<T>::clear() noexcept {
    if (h_ == nullptr) return;
    T* p = items();
    for (std::size_t k = 0, n = h_->size; k < n; ++k) p[k].~T();
    h_->size = 0;
}

template <class T>
void Items<T>::resize(size_type n) {
    while (size() > n) pop_back();
    reserve(n);
    while (size() < n) emplace_back();
}

template <class T>
template <class... Args>
T& Items<T>::emplace_back(Args&&... args) {
    const std::size_t n = size();
    if (n < capacity()) {
        T* slot = new (items() + n) T(std::forward<Args>(args)...);
        ++h_->size;
        return *slot;
    }
    // Made in the new block first: the arguments may name an item of the
    // old one.
    Header* h = allocate(n < 4 ? 4 : 2 * n);
    T* to = reinterpret_cast<T*>(h + 1);
    try {
        new (to + n) T(std::forward<Args>(args)...);
    } catch (...) {
        deallocate(h);
        throw;
    }
    if (h_ != nullptr) {
        relocate(items(), n, to);
        deallocate(h_);
    }
    h->size = n + 1;
    h_ = h;
    return to[n];
}

template <class T>
typename Items<T>::iterator Items<T>::insert(const_iterator pos, T v) {
    const auto at = static_cast<std::size_t>(pos - data());
    const std::size_t n = size();
    if (at == n) return &emplace_back(std::move(v));
    emplace_back(std::move(items()[n - 1]));
    T* p = items();
    std::move_backward(p + at, p + n - 1, p + n);
    p[at] = std::move(v);
    return p + at;
}

template <class T>
typename Items<T>::iterator Items<T>::erase(const_iterator first, const_iterator last) {
    T* p = data();
    const auto from = static_cast<std::size_t>(first - p);
    const auto gone = static_cast<std::size_t>(last - first);
    if (gone == 0) return p + from;
    std::move(p + from + gone, p + h_->size, p + from);
    for (std::size_t k = 0; k < gone; ++k) pop_back();
    return p + from;
}

}  // namespace detail

inline Object::size_type Object::size() const noexcept { return m_.size(); }
inline bool Object::empty() const noexcept { return m_.empty(); }
inline void Object::clear() noexcept { m_.clear(); }
inline Object::iterator Object::begin() noexcept { return m_.begin(); }
inline Object::iterator Object::end() noexcept { return m_.end(); }
inline Object::const_iterator Object::begin() const noexcept { return m_.begin(); }
inline Object::const_iterator Object::end() const noexcept { return m_.end(); }
inline Object::iterator Object::erase(const_iterator pos) { return m_.erase(pos); }

template <class K, class... Args>
std::pair<Object::iterator, bool> Object::emplace(K&& key, Args&&... args) {
    const std::string_view k(key);
    iterator it = lower_bound(k);
    if (it != end() && it->first == k) return {it, false};
    const auto at = static_cast<std::size_t>(it - begin());
    return {m_.insert(begin() + at, value_type(std::string(std::forward<K>(key)),
                                               Value(std::forward<Args>(args)...))),
            true};
}

template <class K, class V>
std::pair<Object::iterator, bool> Object::insert_or_assign(K&& key, V&& v) {
    const std::string_view k(key);
    iterator it = lower_bound(k);
    if (it != end() && it->first == k) {
        it->second = Value(std::forward<V>(v));
        return {it, false};
    }
    const auto at = static_cast<std::size_t>(it - begin());
    return {m_.insert(begin() + at, value_type(std::string(std::forward<K>(key)), Value(std::forward<V>(v)))),
            true};
}

//-----------------------------------------------------------------------------
// [SECTION] Errors
//-----------------------------------------------------------------------------

// An error of the JSON layer: the reader's syntax errors (with a position) and
// the record-mapping texts ("missing field `x`", ...), which may carry one too.
struct Error {
    std::string message;
    std::size_t line = 0;    // from 1; 0: the error has no position
    std::size_t column = 0;  // bytes from the start of the line

    // The message, plus " at line {} column {}" when there is a position.
    std::string to_string() const;

    // An error positioned at byte offset `index` of `text`: the line counts
    // the line feeds before it, the column the bytes between the last line
    // feed before `index` and `index` itself. So an offset just past a byte
    // names that byte's 1-based column.
    static Error at(std::string message, std::string_view text, std::size_t index);
};

// A value or the error that stopped producing it.
template <class T>
class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

//-----------------------------------------------------------------------------
// [SECTION] Printing
//-----------------------------------------------------------------------------

// File form: two spaces per level, `"key": value`, [] / {} when empty, LF
// line breaks, no final line break. Cannot fail.
std::string to_string_pretty(const Value& v);
// Compact form: no white space at all.
std::string to_string(const Value& v);

// Append forms of the two printers.
void write_pretty(std::string& out, const Value& v);
void write_compact(std::string& out, const Value& v);

// A finite double by the float rule: shortest round-trip digits; fixed
// notation for decimal exponents -5..15 (whole numbers get ".0"), else
// `d.ddde±X`. A NaN or infinity prints null.
void write_f64(std::string& out, double x);
// A float with the shortest digits that read back as that float (same layout
// as write_f64). Used where only the float value must survive, never for
// files, which print floats widened.
void write_f32(std::string& out, float x);
// A quoted string with the escapes \" \\ \b \t \n \f \r and \u00xx for the
// other bytes below 0x20; everything else is copied unchanged.
void write_string(std::string& out, std::string_view s);

//-----------------------------------------------------------------------------
// [SECTION] Streaming compact writer
//-----------------------------------------------------------------------------

// Writes compact JSON in call order (keys in the order given, not sorted):
// the record writers use it for text that keeps declaration order. Commas and
// colons are placed automatically; the caller keeps begin/end balanced and
// calls key() before each member value.
class CompactWriter {
public:
    explicit CompactWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    void key(std::string_view k);
    // A key given as its JSON text with the colon ("\"k\":"), made once
    // beforehand.
    void key_json(std::string_view quoted_key) {
        separate();
        out_ += quoted_key;
        need_comma_ = false;
    }

    void null();
    void boolean(bool b);
    void u64(std::uint64_t n);
    void i64(std::int64_t n);
    void f64(double x);  // non-finite: null
    void f32(float x);   // shortest float digits; non-finite: null
    void string(std::string_view s);
    void value(const Value& v);  // a whole tree, compact
    void raw(std::string_view json_text);  // JSON text as it stands

private:
    void open(char c) {
        separate();
        out_.push_back(c);
        need_comma_ = false;
    }
    void close(char c) {
        out_.push_back(c);
        need_comma_ = true;
    }
    void separate() {
        if (need_comma_) out_.push_back(',');
        need_comma_ = true;
    }

    std::string& out_;
    bool need_comma_ = false;
};

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------

// Nesting deeper than this many arrays/objects fails "recursion limit
// exceeded".
inline constexpr int MAX_DEPTH = 127;

// Reads one JSON value (surrounded only by white space: space, tab, LF, CR).
// Integers become U64 (non-negative) or I64 (negative); "-0", fractions,
// exponents and integers beyond 64 bits become F64. A repeated key keeps the
// last value. Errors carry their position (Error::at).
Result<Value> read(std::string_view text);

}  // namespace mirt::save::json
