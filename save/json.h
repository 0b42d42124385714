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

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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

namespace detail {

// Blocks of the value tree (strings, arrays, objects and object members):
// blocks of up to 128 bytes come from per-thread free lists of pooled
// chunks, larger ones from the heap. A block may be freed on any thread.
// The pools keep their chunks for reuse; they are never given back.
void* tree_alloc(std::size_t bytes);
void tree_free(void* p, std::size_t bytes) noexcept;

template <class T>
struct TreeAllocator {
    using value_type = T;
    TreeAllocator() noexcept = default;
    template <class U>
    TreeAllocator(const TreeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(tree_alloc(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { tree_free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TreeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace detail

// Elements in order.
using Array = std::vector<Value>;
// Members ordered by ascending byte order of the keys ("B" < "a",
// "gear" < "gearRatios"): std::string compares as unsigned bytes. The
// transparent comparator allows lookups by std::string_view.
using Object = std::map<std::string, Value, std::less<>,
                        detail::TreeAllocator<std::pair<const std::string, Value>>>;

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
    Value(Array a);
    Value(Object o);

    static Value empty_array() { return Value(Array{}); }
    static Value empty_object() { return Value(Object{}); }

    Value(const Value& other);
    Value(Value&& other) noexcept : kind_(other.kind_), p_(other.p_) {
        other.kind_ = Kind::Null;
        other.p_.u = 0;
    }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { release(); }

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
    const Array* as_array() const noexcept { return is_array() ? p_.a : nullptr; }
    Array* as_array() noexcept { return is_array() ? p_.a : nullptr; }
    const Object* as_object() const noexcept { return is_object() ? p_.o : nullptr; }
    Object* as_object() noexcept { return is_object() ? p_.o : nullptr; }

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
    void release() noexcept;

    // 16 bytes: strings, arrays and objects live on the heap, which keeps
    // arrays and object nodes small and printing cache-friendly.
    Kind kind_ = Kind::Null;
    union Payload {
        bool b;
        std::uint64_t u;
        std::int64_t i;
        double f;
        std::string* s;
        Array* a;
        Object* o;
    } p_{.u = 0};
};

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
