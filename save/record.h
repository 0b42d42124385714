#pragma once
// Mapping between JSON and the game's records: one field table per record
// drives its reading, with the same rules and error texts whether the record
// is read from a parsed json::Value (the save document; errors carry no
// position) or straight from JSON text (content files; errors end with
// " at line {} column {}"), and its writing, as compact text in declaration
// order (the check text) or as a json::Value (the stored form: keys in byte
// order, 32-bit floats widened).
//
// Sections:
//   [SECTION] Entry points
//   [SECTION] Errors and texts
//   [SECTION] Source: the value being read
//   [SECTION] Reading values of built-in types
//   [SECTION] Records: field tables
//   [SECTION] Enumerations
//   [SECTION] Writing
//   [SECTION] Template definitions
//
// A record is its table, written once; `record_table` is found by
// argument-dependent lookup, declared beside the record and defined in its
// source:
//
//   struct Tile { double h = 0.0; std::uint8_t kind = 3; std::optional<std::string> name; };
//   const record::Record<Tile>& record_table(const Tile*);
//
//   const record::Record<Tile>& record_table(const Tile*) {
//       static const record::Record<Tile> rec{"struct Tile", {
//           record::req("h", &Tile::h),                     // required
//           record::def("kind", &Tile::kind),               // defaulted: keeps the initializer
//           record::opt("name", &Tile::name).omit_empty(),  // optional; written only when set
//       }};
//       return rec;
//   }
//
//   json::Result<Tile> a = record::from_value<Tile>(doc["tile"]);
//   json::Result<Tile> b = record::from_text<Tile>(text);
//   if (!b) log(b.error().to_string());   // "missing field `h` at line 1 column 2"
//   std::string check;
//   record::write(check, tile);            // {"h":1.0,"kind":3}
//   json::Value stored = record::to_value(tile);
//
// Values of other shapes (enumerations, untagged forms) have a reader
// `read_json(record::Source&, T&)` and, when they are written, a writer
// `write_json(record::Writer&, const T&)`, both found by argument-dependent
// lookup.
//
// Inside a reader, failures are thrown as record::Failure and become the
// Result's error at the entry points; no partly read record escapes. Readers
// (read_json functions and the lambdas of the tables) use record::read, the
// Source operations and the fail functions below, and never catch Failure.

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "save/json.h"
#include "save/record_types.h"

namespace mirt::save::record {

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------

// Reads a T from a parsed value. T must be default constructible and
// readable by record::read (the built-in types below, a record with a table,
// or a `read_json(record::Source&, T&)` found by argument-dependent lookup).
template <class T>
json::Result<T> from_value(const json::Value& v);

// Reads a T straight from JSON text. White space may surround the value;
// anything else after it fails "trailing characters".
template <class T>
json::Result<T> from_text(std::string_view text);

// The same two with a reader of your own, `fn(Source&, T&)`.
template <class T, class F>
json::Result<T> from_value_with(const json::Value& v, F&& fn);
template <class T, class F>
json::Result<T> from_text_with(std::string_view text, F&& fn);

//-----------------------------------------------------------------------------
// [SECTION] Errors and texts
//-----------------------------------------------------------------------------

// Thrown by every reading failure; caught by the entry points. `error.line`
// is 0 until the text path gives it the position where reading stopped.
struct Failure {
    json::Error error;
};

// Expectation texts of the built-in readers.
namespace expect {
inline constexpr std::string_view BOOLEAN = "a boolean";
inline constexpr std::string_view STRING = "a string";
inline constexpr std::string_view SEQUENCE = "a sequence";
inline constexpr std::string_view MAP = "a map";
inline constexpr std::string_view UNIT = "unit";
inline constexpr std::string_view FIELD_IDENTIFIER = "field identifier";
inline constexpr std::string_view VARIANT_IDENTIFIER = "variant identifier";
inline constexpr std::string_view STRING_OR_MAP = "string or map";
inline constexpr std::string_view MAP_WITH_A_SINGLE_KEY = "map with a single key";
inline constexpr std::string_view FEWER_ELEMENTS_IN_ARRAY = "fewer elements in array";
inline constexpr std::string_view FEWER_ELEMENTS_IN_MAP = "fewer elements in map";
inline constexpr std::string_view NEWTYPE_VARIANT = "newtype variant";
inline constexpr std::string_view TUPLE_VARIANT = "tuple variant";
}  // namespace expect

// Found-value texts other than descriptions of a number, boolean or string.
namespace found {
inline constexpr std::string_view NULL_VALUE = "null";
inline constexpr std::string_view SEQUENCE = "sequence";
inline constexpr std::string_view MAP = "map";
inline constexpr std::string_view UNIT_VARIANT = "unit variant";
inline constexpr std::string_view NEWTYPE_VARIANT = "newtype variant";
inline constexpr std::string_view TUPLE_VARIANT = "tuple variant";
inline constexpr std::string_view STRUCT_VARIANT = "struct variant";
}  // namespace found

// Found-value descriptions: "boolean `true`", "integer `5`",
// "floating point `2.0`", "string \"abc\"".
std::string describe_bool(bool b);
std::string describe_u64(std::uint64_t n);
std::string describe_i64(std::int64_t n);
std::string describe_f64(double x);
std::string describe_string(std::string_view s);
// Any value: "null", one of the four above, "sequence" or "map".
std::string describe(const json::Value& v);

// Names in an expectation: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

// The templates, thrown as Failure without a position.
[[noreturn]] void fail(std::string message);
[[noreturn]] void missing_field(std::string_view key);
[[noreturn]] void duplicate_field(std::string_view key);
[[noreturn]] void unknown_field(std::string_view key, std::span<const std::string_view> expected);
[[noreturn]] void unknown_variant(std::string_view name,
                                  std::span<const std::string_view> expected);
[[noreturn]] void invalid_type(std::string_view found, std::string_view expected);
[[noreturn]] void invalid_value(std::string_view found, std::string_view expected);
[[noreturn]] void invalid_length(std::size_t n, std::string_view expected);
[[noreturn]] void untagged_no_match(std::string_view enum_name);

//-----------------------------------------------------------------------------
// [SECTION] Source: the value being read
//-----------------------------------------------------------------------------

// Non-owning reference to a callable (the visitor callbacks below). It only
// refers to the callable: pass lambdas straight as arguments, and never
// initialise a named FnRef from a temporary lambda.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> &&
                 std::is_invocable_r_v<R, F&, A...>)
    FnRef(F&& f) noexcept  // NOLINT(google-explicit-constructor): used like a function parameter
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R {
              return std::invoke(*static_cast<std::remove_reference_t<F>*>(o),
                                 std::forward<A>(a)...);
          }) {}
    R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

private:
    void* obj_;
    R (*call_)(void*, A...);
};

// A JSON number as read: one of the kinds json::Kind::U64 (non-negative
// integer), I64 (negative integer) or F64 (anything with a fraction, an
// exponent, "-0", or an integer beyond 64 bits). Same on both paths.
struct Number {
    json::Kind kind = json::Kind::U64;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;

    std::string describe() const;  // "integer `5`", "floating point `1.5`"
    double as_f64() const;         // any kind, rounded to the nearest double
};

// The JSON kind at the reading position, without consuming it (Invalid: the
// text holds no value there).
enum class Peek : std::uint8_t { Null, Bool, Number, String, Array, Object, Invalid };

class SeqAccess;
class MapAccess;
class EnumAccess;

// Reads one value: a node of a parsed tree, or the text at a position.
// Record readers normally use record::read and the tables below; these
// operations serve readers with a shape of their own. Each reads the whole
// current value or fails. `expecting` names the reader in invalid-type
// errors.
class Source {
public:
    virtual ~Source() = default;

    // True on the text path (errors get positions there).
    virtual bool is_text() const noexcept = 0;

    virtual Peek peek() = 0;

    // Null: consumed, true. Anything else: untouched, false.
    virtual bool take_null() = 0;

    // The value must be of the kind named. `visit` runs while the value's
    // position is current, so a failure it throws gets that position.
    virtual void read_bool(std::string_view expecting, FnRef<void(bool)> visit) = 0;
    virtual void read_number(std::string_view expecting, FnRef<void(const Number&)> visit) = 0;
    // The view is valid during `visit` only.
    virtual void read_str(std::string_view expecting, FnRef<void(std::string_view)> visit) = 0;
    // Null only (the content of a unit variant: expecting "unit").
    virtual void read_unit(std::string_view expecting) = 0;

    // An array. `visit` pulls elements through the SeqAccess; elements left
    // unpulled fail the read (text: "trailing characters", or "trailing
    // comma" when only a comma is left; value: "invalid length {len},
    // expected fewer elements in array").
    virtual void read_seq(std::string_view expecting, FnRef<void(SeqAccess&)> visit) = 0;
    // An object. The text path gives keys in document order, repeats
    // included; the value path in byte order.
    virtual void read_map(std::string_view expecting, FnRef<void(MapAccess&)> visit) = 0;
    // An object or, when `on_seq` is given, an array: the two forms of a
    // record. Anything else fails against `expecting`.
    virtual void read_struct(std::string_view expecting, FnRef<void(MapAccess&)> on_map,
                             const FnRef<void(SeqAccess&)>* on_seq) = 0;
    // Both forms.
    void read_struct(std::string_view expecting, FnRef<void(MapAccess&)> on_map,
                     FnRef<void(SeqAccess&)> on_seq) {
        read_struct(expecting, on_map, &on_seq);
    }
    // An enumeration in the plain form: a string, or an object with one key.
    virtual void read_enum(FnRef<void(EnumAccess&)> visit) = 0;

    // The whole value as a tree (a repeated key keeps the later value).
    virtual json::Value read_value() = 0;
    // Reads the value (the text path checks its syntax) and drops it.
    virtual void skip() = 0;

    // A reading position, to read a value more than once (untagged and
    // internally tagged enumerations).
    struct Mark {
        std::size_t index = 0;
        int depth = 0;
        const void* node = nullptr;
    };
    virtual Mark mark() const = 0;
    virtual void rewind(Mark m) = 0;

    // Convenience forms ("a boolean", "a string").
    bool read_bool();
    std::string read_string();
};

// Pulls the elements of an array.
class SeqAccess {
public:
    virtual ~SeqAccess() = default;
    // True when an element follows; the Source is then positioned on it and
    // the caller reads (or skips) exactly that element.
    virtual bool next() = 0;
    // Elements pulled so far.
    virtual std::size_t count() const = 0;
    Source& source() { return src_; }

protected:
    explicit SeqAccess(Source& src) : src_(src) {}
    Source& src_;
};

// Pulls the members of an object.
class MapAccess {
public:
    virtual ~MapAccess() = default;
    // The next key, or nullopt at the end. The key's value must then be read
    // through value() or skip_value() before the next key. The view stays
    // valid until value() returns.
    virtual std::optional<std::string_view> next_key() = 0;
    // Positions the Source on the current key's value (text: reads the ':').
    virtual Source& value() = 0;
    void skip_value() { value().skip(); }

protected:
    MapAccess() = default;
};

// One enumeration value in the plain form: first the variant name, then its
// data by the variant's kind.
class EnumAccess {
public:
    virtual ~EnumAccess() = default;
    // Reads the name ("variant identifier"); `identify` runs while the
    // name's position is current (an unknown name fails there).
    virtual void variant(FnRef<void(std::string_view)> identify) = 0;
    // The data, by the variant's kind. A plain string (no data) passes
    // unit() and fails the others ("invalid type: unit variant, expected
    // newtype variant", ...); the one-key object's value must be null for
    // unit(). A struct variant's failures name its record (`expecting`,
    // "struct variant Cue::Sound").
    virtual void unit() = 0;
    virtual void newtype(FnRef<void(Source&)> visit) = 0;
    virtual void tuple(FnRef<void(Source&)> visit) = 0;
    virtual void structure(std::string_view expecting, FnRef<void(Source&)> visit) = 0;
};

//-----------------------------------------------------------------------------
// [SECTION] Reading values of built-in types
//-----------------------------------------------------------------------------
//
// record::read(s, out) reads:
//   bool                               true / false                 "a boolean"
//   std::uint8_t ... std::uint64_t,    an integral number in range   "u8" ... "u64",
//   std::int8_t ... std::int64_t       (no fraction, no exponent)    "i8" ... "i64"
//                                      std::size_t is std::uint64_t here: use
//                                      record::usize for "usize"
//   float, double                      any number                    "f32", "f64"
//   std::string                        a string                      "a string"
//   json::Value                        anything, kept as it is
//   std::optional<T>                   null, or a T
//   std::vector<T>                     an array of any length        "a sequence"
//   std::set<T>                        an array; a repeated element is held once   "a sequence"
//   std::array<T, N>                   exactly N elements            "an array of length N"
//   std::pair<A, B>, std::tuple<...>   exactly N elements            "a tuple of size N"
//   std::map<std::string, T, C>        an object (a repeated key: the later value)   "a map"
//   std::map<K, T, C>, K integral      an object keyed by the ids' decimal texts
//   std::map<K, T, C>, K other         an object; each key read as a K (e.g. spellings)
//   a record                           its table: record_table(const T*) found by ADL
//   any other T                        read_json(record::Source&, T&) found by ADL

template <class T>
void read(Source& s, T& out);

template <class T>
T read(Source& s) {
    T out{};
    read(s, out);
    return out;
}

// An integer whose type name is given ("usize", or one the default lacks).
template <class T>
    requires std::integral<T>
void read_integer(Source& s, T& out, std::string_view type_name);

// Reader objects for the field tables: `record::req("n", &X::n, record::usize)`.
struct UsizeReader {
    void operator()(Source& s, std::size_t& out) const { read_integer(s, out, "usize"); }
};
inline constexpr UsizeReader usize{};

// A list whose elements are read by `elem(Source&, T&)`.
template <class T, class F>
void read_list_with(Source& s, std::vector<T>& out, F&& elem);

//-----------------------------------------------------------------------------
// [SECTION] Records: field tables
//-----------------------------------------------------------------------------

enum class Presence : std::uint8_t {
    Required,   // missing: "missing field `{}`"
    Defaulted,  // missing: the default; null is a type error
    Optional,   // missing or null: absent
};

// One entry of a record's table. Built with req / def / def_to / opt below.
template <class T>
struct Field {
    std::string key;
    Presence presence = Presence::Required;
    std::function<void(Source&, T&)> read;  // the key's value into the record
    std::function<void(T&)> set_default;    // a missing defaulted key; may be empty
    // The key's value out of the record; empty when the member's type has no
    // writer (records only ever read, such as content files).
    std::function<void(Writer&, const T&)> write;
    // True when the member is left out of the writing; empty: always written.
    std::function<bool(const T&)> omit;
};

// A field of one member: what req, def, def_to and opt give. The member is
// written by record::write; an optional member that holds nothing (or a
// float that is not finite) is written as null.
template <class T, class M>
struct MemberField : Field<T> {
    M T::*member = nullptr;

    // Left out of the writing while the member is empty: an absent optional
    // (or one holding a float that is not finite), else equal to the
    // value-initialised M (an empty container, false, 0; a NaN is written).
    MemberField omit_empty() &&;
    // Left out only while the optional member holds nothing: a float that is
    // not finite is written as null, which reads back as absent.
    MemberField omit_absent() &&;
};

// Required key read into a member, by record::read or by `reader(Source&, M&)`.
template <class T, class M>
MemberField<T, M> req(std::string_view key, M T::*member);
template <class T, class M, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> req(std::string_view key, M T::*member, R reader);

// Defaulted key: when it is missing the member keeps its value (records are
// read into a value-initialised T, so that is the member's initializer).
template <class T, class M>
MemberField<T, M> def(std::string_view key, M T::*member);
template <class T, class M, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> def(std::string_view key, M T::*member, R reader);

// Defaulted key whose default value is given here.
template <class T, class M, class V>
MemberField<T, M> def_to(std::string_view key, M T::*member, V value);
template <class T, class M, class V, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> def_to(std::string_view key, M T::*member, V value, R reader);

// Optional key: missing or null leaves the member as it was (an empty
// std::optional); anything else is read into it.
template <class T, class M>
MemberField<T, M> opt(std::string_view key, M T::*member);
template <class T, class M, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> opt(std::string_view key, M T::*member, R reader);

// What a record does with a key that names none of its fields.
enum class Unknown : std::uint8_t {
    Skip,    // parsed and dropped
    Reject,  // "unknown field `{}`, expected {}" listing the record's keys
};

namespace detail {

struct ErasedField {
    std::string key;
    Presence presence = Presence::Required;
    std::function<void(Source&, void*)> read;
    std::function<void(void*)> set_default;
    std::function<void(Writer&, const void*)> write;
    std::function<bool(const void*)> omit;
};

// The type-independent part of a record's table.
class RecordBase {
public:
    RecordBase(std::string_view expecting, std::vector<ErasedField> fields, Unknown unknown,
               std::function<json::Object&(void*)> kept);

    void read(Source& s, void* obj) const;
    // The object form; a key equal to `pass_key` (the tag of an internally
    // tagged enumeration) is passed over.
    void visit_map(MapAccess& m, void* obj, std::string_view pass_key = {}) const;
    // The array form, from the SeqAccess's next element on.
    void visit_seq(SeqAccess& q, void* obj) const;

    // The object: the fields not omitted in declaration order, then the kept
    // members in byte order of their names.
    void write(Writer& w, const void* obj) const;

    const std::string& expecting() const { return expecting_; }

private:
    std::string expecting_;
    std::string length_expecting_;  // "struct X with N elements"
    std::vector<ErasedField> fields_;
    std::vector<std::string_view> keys_;
    std::vector<std::string> json_keys_;  // "\"key\":" of each field
    Unknown unknown_;
    std::function<json::Object&(void*)> kept_;
};

}  // namespace detail

// A record's table: its expectation text ("struct Tile", "struct variant
// Cue::Sound") and its fields in declaration order.
// - Object form: keys in any order; a key given twice fails "duplicate
//   field `{}`"; after the last key the first missing required field fails
//   "missing field `{}`".
// - Array form: the field values in declaration order; when the array ends
//   early the remaining defaulted/optional fields keep their defaults and the
//   first remaining required one fails "invalid length {i}, expected struct
//   Tile with 3 elements".
// - Written as an object: the fields in declaration order (but those whose
//   `omit` holds), then the kept members.
// Tables are built once: keep the Record in a function-local static.
template <class T>
class Record {
public:
    Record(std::string_view expecting, std::initializer_list<Field<T>> fields,
           Unknown unknown = Unknown::Skip);
    // Keeps every unknown member in `kept` (a repeated one keeps its later
    // value) and writes them back after the fields; accepts only the object
    // form.
    Record(std::string_view expecting, std::initializer_list<Field<T>> fields,
           json::Object T::*kept);

    void read(Source& s, T& out) const { base_.read(s, &out); }
    T read(Source& s) const {
        T out{};
        read(s, out);
        return out;
    }
    void write(Writer& w, const T& v) const { base_.write(w, &v); }

    const detail::RecordBase& base() const { return base_; }

private:
    static std::vector<detail::ErasedField> erase(std::initializer_list<Field<T>> fields);
    detail::RecordBase base_;
};

//-----------------------------------------------------------------------------
// [SECTION] Enumerations
//-----------------------------------------------------------------------------

// Unit variants only (the common form): a string holding a spelling, or an
// object with the spelling as its one key and null as its value. Returns the
// spelling's index; another spelling fails "unknown variant `{}`, expected
// {}" listing `names` in order.
std::size_t read_unit_variant(Source& s, std::span<const std::string_view> names);

// The same into an enum whose values are the indexes 0, 1, ...
template <class E, std::size_t N>
    requires std::is_enum_v<E>
void read_unit_enum(Source& s, E& out, const std::array<std::string_view, N>& names) {
    out = static_cast<E>(read_unit_variant(s, std::span<const std::string_view>(names)));
}

enum class VariantKind : std::uint8_t { Unit, Newtype, Tuple, Struct };

namespace detail {

struct ErasedVariant {
    std::string name;
    VariantKind kind = VariantKind::Unit;
    std::function<void(void* e)> make_unit;                 // Unit
    std::function<void(Source&, void* e)> read;             // Newtype, Tuple
    const RecordBase* record = nullptr;                     // Struct: the fields
    std::function<std::shared_ptr<void>()> new_data;        // Struct: a value-initialised D
    std::function<void(void* data, void* e)> make_struct;   // Struct: D into E
};

enum class EnumForm : std::uint8_t { External, Internal, Adjacent, Untagged };

// The type-independent part of an enumeration's reader.
class EnumBase {
public:
    EnumBase(EnumForm form, std::string_view name, std::string_view tag,
             std::string_view content, std::vector<ErasedVariant> variants);
    void read(Source& s, void* e) const;

private:
    std::size_t identify(std::string_view name) const;
    void read_data(Source& s, const ErasedVariant& v, void* e) const;
    void read_external(Source& s, void* e) const;
    void read_internal(Source& s, void* e) const;
    void read_adjacent(Source& s, void* e) const;
    void read_untagged(Source& s, void* e) const;

    EnumForm form_;
    std::string name_;
    std::string expecting_;  // "internally tagged enum X", "adjacently tagged enum X"
    std::string tag_;
    std::string content_;
    std::vector<ErasedVariant> variants_;
    std::vector<std::string_view> names_;
};

}  // namespace detail

// One variant of an enumeration. Built with the functions below.
template <class E>
struct Variant {
    detail::ErasedVariant v;
};

// A variant without data: `make(E&)` stores it.
template <class E, class F>
Variant<E> unit(std::string_view name, F make);
// A variant holding one value D, read by record::read: `make(D&&, E&)`.
template <class E, class D, class F>
Variant<E> newtype(std::string_view name, F make);
// A variant holding an array of values (D a std::tuple, std::pair or
// std::array): `make(D&&, E&)`.
template <class E, class D, class F>
Variant<E> tuple(std::string_view name, F make);
// A variant with named fields read by `rec`, whose expectation names it
// ("struct variant Cue::Sound"): `make(D&&, E&)`. `rec` must outlive the
// enumeration's reader (make both function-local statics).
template <class E, class D, class F>
Variant<E> structure(std::string_view name, const Record<D>& rec, F make);

// An enumeration's reader, by its JSON form:
//   external  a string (unit variants) or {"spelling": data}
//   internal  one object with the tag key beside the variant's fields; the
//             array form holds the tag, then the fields. Meant for unit and
//             structure variants (a newtype variant reads the whole object,
//             tag included).
//   adjacent  {"tag": spelling, "content": data}; a unit variant needs no
//             content key. Array form: [spelling, data].
//   untagged  each variant tried in order (a unit variant matches null; the
//             names are unused); none reads: "data did not match any variant
//             of untagged enum {name}". Every attempt reads the value again,
//             so do not nest untagged enumerations in each other.
template <class E>
class Enum {
public:
    static Enum external(std::string_view name, std::initializer_list<Variant<E>> variants) {
        return Enum(detail::EnumForm::External, name, {}, {}, variants);
    }
    static Enum internal(std::string_view name, std::string_view tag,
                         std::initializer_list<Variant<E>> variants) {
        return Enum(detail::EnumForm::Internal, name, tag, {}, variants);
    }
    static Enum adjacent(std::string_view name, std::string_view tag, std::string_view content,
                         std::initializer_list<Variant<E>> variants) {
        return Enum(detail::EnumForm::Adjacent, name, tag, content, variants);
    }
    static Enum untagged(std::string_view name, std::initializer_list<Variant<E>> variants) {
        return Enum(detail::EnumForm::Untagged, name, {}, {}, variants);
    }

    void read(Source& s, E& out) const { base_.read(s, &out); }
    E read(Source& s) const {
        E out{};
        read(s, out);
        return out;
    }

private:
    Enum(detail::EnumForm form, std::string_view name, std::string_view tag,
         std::string_view content, std::initializer_list<Variant<E>> variants)
        : base_(form, name, tag, content, erase(variants)) {}
    static std::vector<detail::ErasedVariant> erase(std::initializer_list<Variant<E>> variants) {
        std::vector<detail::ErasedVariant> out;
        out.reserve(variants.size());
        for (const auto& v : variants) out.push_back(v.v);
        return out;
    }
    detail::EnumBase base_;
};

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

// Where a value is written: compact JSON text (keys in call order, so a
// record's in declaration order; a 32-bit float by its own shortest digits,
// 0.1f as 0.1) or a json::Value (keys in byte order; a 32-bit float widened
// exactly, 0.1f as 0.10000000149011612). Callers keep begin/end balanced and
// give key() before each member of an object; in a value a repeated key keeps
// the later value.
class Writer {
public:
    explicit Writer(std::string& text) { text_.emplace(text); }
    explicit Writer(json::Value& root) : root_(&root) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void begin_object() {
        if (text_) text_->begin_object();
        else open(json::Value::empty_object());
    }
    void end_object() {
        if (text_) {
            text_->end_object();
        } else {
            open_.back()->as_object()->sort_members();
            open_.pop_back();
        }
    }
    void begin_array() {
        if (text_) text_->begin_array();
        else open(json::Value::empty_array());
    }
    void end_array() {
        if (text_) text_->end_array();
        else open_.pop_back();
    }
    void key(std::string_view k) {
        if (text_) text_->key(k);
        else key_.assign(k);
    }
    // The key `k` whose JSON text with the colon ("\"k\":") was made once
    // beforehand, as record tables keep their keys.
    void key(std::string_view k, std::string_view json_key) {
        if (text_) text_->key_json(json_key);
        else key_.assign(k);
    }

    void null() {
        if (text_) text_->null();
        else put(json::Value());
    }
    void boolean(bool b) {
        if (text_) text_->boolean(b);
        else put(json::Value(b));
    }
    void u64(std::uint64_t n) {
        if (text_) text_->u64(n);
        else put(json::Value(n));
    }
    void i64(std::int64_t n) {
        if (text_) text_->i64(n);
        else put(json::Value(n));
    }
    // Non-finite: null.
    void f64(double x) {
        if (text_) text_->f64(x);
        else put(json::Value(x));
    }
    // Non-finite: null.
    void f32(float x) {
        if (text_) text_->f32(x);
        else put(json::Value(x));
    }
    void string(std::string_view s) {
        if (text_) text_->string(s);
        else put(json::Value(s));
    }
    void value(const json::Value& v) {
        if (text_) text_->value(v);
        else put(v);
    }
    // JSON text as it stands; the value form holds what it reads as.
    void raw(std::string_view json_text);

private:
    // The value form: where the next value goes, `v` put there, and
    // `container` put there and filled from now on.
    json::Value& slot();
    void put(json::Value v);
    void open(json::Value container);

    std::optional<json::CompactWriter> text_;
    json::Value* root_ = nullptr;
    std::vector<json::Value*> open_;  // the arrays and objects being filled
    std::string key_;                 // the member key given last
};

// Writes a value: bool; integers; double by the save float rule; float;
// strings; json::Value; std::optional (null when empty); std::vector,
// std::array, std::set, std::pair / std::tuple (arrays); std::map with string
// keys, integer keys (decimal text) or keys of a type written as a string; a
// record through its table; other types through
// `write_json(record::Writer&, const T&)` found by ADL.
//
// A float member that is not finite has no JSON number, and the readers take
// no null for it: it is written as 0.0 for NaN and the largest finite value
// of its sign for an infinity, so the document reads back. Inside an optional
// it is written as null (absent).
template <class V>
void write(Writer& w, const V& v);

// Appends the compact text of a value.
template <class V>
void write(std::string& out, const V& v) {
    Writer w(out);
    write(w, v);
}

// The value of a value: keys in byte order, 32-bit floats widened.
template <class V>
json::Value to_value(const V& v) {
    json::Value out;
    Writer w(out);
    write(w, v);
    return out;
}

// Writes one compact JSON object member by member, keys in call order.
//
//   std::string out;
//   record::ObjectWriter w(out);      // '{'
//   w.field("h", tile.h);             // "h":1.0
//   w.field("name", tile.name);       // std::optional: null when empty
//   w.field_if("extra", tile.extra);  // std::optional: left out when empty
//   w.finish();                       // '}'
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : w_(out) { w_.begin_object(); }

    template <class V>
    void field(std::string_view k, const V& v) {
        member(k);
        record::write(w_, v);
    }
    template <class V>
    void field_if(std::string_view k, const std::optional<V>& v) {
        if (v) field(k, *v);
    }
    // A member whose value is JSON text already.
    void field_raw(std::string_view k, std::string_view json_text) {
        member(k);
        w_.raw(json_text);
    }

    void finish() { w_.end_object(); }

    bool has_member() const { return has_member_; }

private:
    void member(std::string_view k) {
        w_.key(k);
        has_member_ = true;
    }

    Writer w_;
    bool has_member_ = false;
};

//-----------------------------------------------------------------------------
// [SECTION] Template definitions
//-----------------------------------------------------------------------------

namespace detail {

// Runs `fn` on a source over the value / the text; the error if it failed.
std::optional<json::Error> run_value(const json::Value& v, FnRef<void(Source&)> fn);
std::optional<json::Error> run_text(std::string_view text, FnRef<void(Source&)> fn);

std::uint64_t read_unsigned(Source& s, std::string_view type_name, std::uint64_t max);
std::int64_t read_signed(Source& s, std::string_view type_name, std::int64_t min,
                         std::int64_t max);
double read_real(Source& s, std::string_view type_name);
// Any number as the nearest float; beyond the float range: an infinity.
float read_real_f32(Source& s);
// A map key as an integer: the key text read as a JSON number.
std::uint64_t key_unsigned(std::string_view key, std::string_view type_name, std::uint64_t max);
std::int64_t key_signed(std::string_view key, std::string_view type_name, std::int64_t min,
                        std::int64_t max);
// A map key read by `fn` from a string value holding the key.
void read_key(std::string_view key, FnRef<void(Source&)> fn);
// Stops the program: a map key's type was written as something other than a
// string.
[[noreturn]] void fail_key_not_string();

std::string length_text(std::string_view what, std::size_t n);  // "an array of length 3"

template <class T>
constexpr std::string_view int_name() {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
        case 1: return s ? "i8" : "u8";
        case 2: return s ? "i16" : "u16";
        case 4: return s ? "i32" : "u32";
        default: return s ? "i64" : "u64";
    }
}

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T> struct is_std_array : std::false_type {};
template <class T, std::size_t N> struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T> struct is_tuple_like : std::false_type {};
template <class A, class B> struct is_tuple_like<std::pair<A, B>> : std::true_type {};
template <class... A> struct is_tuple_like<std::tuple<A...>> : std::true_type {};
template <class T> struct is_set : std::false_type {};
template <class T, class C, class A> struct is_set<std::set<T, C, A>> : std::true_type {};
template <class T> struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};

template <class T>
concept plain_integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                        !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                        !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

template <class T>
concept has_read_json = requires(Source& s, T& t) { read_json(s, t); };
template <class T>
concept has_write_json = requires(Writer& w, const T& t) { write_json(w, t); };
// A record: its table is found by argument-dependent lookup.
template <class T>
concept has_table = requires(const T* p) {
    { record_table(p) } -> std::same_as<const Record<T>&>;
};

// Whether record::write takes a V.
template <class V>
constexpr bool is_writable() {
    if constexpr (std::is_same_v<V, bool> || plain_integer<V> || std::is_floating_point_v<V> ||
                  std::is_convertible_v<const V&, std::string_view> ||
                  std::is_same_v<V, json::Value>) {
        return true;
    } else if constexpr (is_optional<V>::value || is_vector<V>::value ||
                         is_std_array<V>::value || is_set<V>::value) {
        return is_writable<typename V::value_type>();
    } else if constexpr (is_tuple_like<V>::value) {
        return []<std::size_t... I>(std::index_sequence<I...>) {
            return (is_writable<std::tuple_element_t<I, V>>() && ...);
        }(std::make_index_sequence<std::tuple_size_v<V>>{});
    } else if constexpr (is_map<V>::value) {
        return is_writable<typename V::key_type>() && is_writable<typename V::mapped_type>();
    } else {
        return has_table<V> || has_write_json<V>;
    }
}

template <class K>
K read_map_key(std::string_view key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return K(key);
    } else if constexpr (plain_integer<K>) {
        if constexpr (std::is_signed_v<K>) {
            return static_cast<K>(key_signed(key, int_name<K>(), std::numeric_limits<K>::min(),
                                             std::numeric_limits<K>::max()));
        } else {
            return static_cast<K>(key_unsigned(key, int_name<K>(), std::numeric_limits<K>::max()));
        }
    } else {
        K k{};
        read_key(key, [&](Source& ks) { record::read(ks, k); });
        return k;
    }
}

template <class Tuple, std::size_t... I>
void read_tuple_elements(SeqAccess& q, Tuple& t, std::string_view expecting,
                         std::index_sequence<I...>) {
    auto one = [&](auto& elem, std::size_t i) {
        if (!q.next()) invalid_length(i, expecting);
        record::read(q.source(), elem);
    };
    (one(std::get<I>(t), I), ...);
}

}  // namespace detail

template <class T>
    requires std::integral<T>
void read_integer(Source& s, T& out, std::string_view type_name) {
    if constexpr (std::is_signed_v<T>) {
        out = static_cast<T>(detail::read_signed(s, type_name, std::numeric_limits<T>::min(),
                                                 std::numeric_limits<T>::max()));
    } else {
        out = static_cast<T>(detail::read_unsigned(s, type_name, std::numeric_limits<T>::max()));
    }
}

template <class T>
void read(Source& s, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        out = s.read_bool();
    } else if constexpr (detail::plain_integer<T>) {
        read_integer(s, out, detail::int_name<T>());
    } else if constexpr (std::is_same_v<T, double>) {
        out = detail::read_real(s, "f64");
    } else if constexpr (std::is_same_v<T, float>) {
        out = detail::read_real_f32(s);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = s.read_string();
    } else if constexpr (std::is_same_v<T, json::Value>) {
        out = s.read_value();
    } else if constexpr (detail::is_optional<T>::value) {
        if (s.take_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            read(s, v);
            out = std::move(v);
        }
    } else if constexpr (detail::is_vector<T>::value) {
        read_list_with(s, out, [](Source& es, typename T::value_type& e) { read(es, e); });
    } else if constexpr (detail::is_set<T>::value) {
        s.read_seq(expect::SEQUENCE, [&](SeqAccess& q) {
            out.clear();
            while (q.next()) out.insert(read<typename T::value_type>(q.source()));
        });
    } else if constexpr (detail::is_std_array<T>::value) {
        constexpr std::size_t N = std::tuple_size_v<T>;
        const std::string expecting = detail::length_text("an array of length ", N);
        s.read_seq(expecting, [&](SeqAccess& q) {
            for (std::size_t i = 0; i < N; ++i) {
                if (!q.next()) invalid_length(i, expecting);
                read(q.source(), out[i]);
            }
        });
    } else if constexpr (detail::is_tuple_like<T>::value) {
        constexpr std::size_t N = std::tuple_size_v<T>;
        const std::string expecting = detail::length_text("a tuple of size ", N);
        s.read_seq(expecting, [&](SeqAccess& q) {
            detail::read_tuple_elements(q, out, expecting, std::make_index_sequence<N>{});
        });
    } else if constexpr (detail::is_map<T>::value) {
        using K = typename T::key_type;
        using V = typename T::mapped_type;
        s.read_map(expect::MAP, [&](MapAccess& m) {
            out.clear();
            while (auto k = m.next_key()) {
                K key = detail::read_map_key<K>(*k);
                V v{};
                read(m.value(), v);
                out.insert_or_assign(std::move(key), std::move(v));
            }
        });
    } else if constexpr (detail::has_table<T>) {
        record_table(static_cast<const T*>(nullptr)).read(s, out);
    } else {
        static_assert(detail::has_read_json<T>,
                      "record::read: no built-in reader, no table and no "
                      "read_json(record::Source&, T&)");
        read_json(s, out);
    }
}

template <class T, class F>
void read_list_with(Source& s, std::vector<T>& out, F&& elem) {
    s.read_seq(expect::SEQUENCE, [&](SeqAccess& q) {
        out.clear();
        while (q.next()) {
            T v{};
            elem(q.source(), v);
            out.push_back(std::move(v));
        }
    });
}

template <class T, class F>
json::Result<T> from_value_with(const json::Value& v, F&& fn) {
    T out{};
    if (auto err = detail::run_value(v, [&](Source& s) { fn(s, out); })) return std::move(*err);
    return out;
}

template <class T, class F>
json::Result<T> from_text_with(std::string_view text, F&& fn) {
    T out{};
    if (auto err = detail::run_text(text, [&](Source& s) { fn(s, out); })) return std::move(*err);
    return out;
}

template <class T>
json::Result<T> from_value(const json::Value& v) {
    return from_value_with<T>(v, [](Source& s, T& out) { read(s, out); });
}

template <class T>
json::Result<T> from_text(std::string_view text) {
    return from_text_with<T>(text, [](Source& s, T& out) { read(s, out); });
}

// Field builders.

namespace detail {

// The reader of a member without one of its own.
struct ReadMember {
    template <class M>
    void operator()(Source& s, M& m) const {
        record::read(s, m);
    }
};

template <class T, class M, class R>
MemberField<T, M> member_field(std::string_view key, Presence presence, M T::*member, R reader) {
    MemberField<T, M> f;
    f.key = std::string(key);
    f.presence = presence;
    f.member = member;
    f.read = [member, reader](Source& s, T& t) { reader(s, t.*member); };
    if constexpr (is_writable<M>()) {
        f.write = [member](Writer& w, const T& t) { record::write(w, t.*member); };
    }
    return f;
}

template <class F>
bool is_finite_or_not_float(const F& v) {
    if constexpr (std::is_floating_point_v<F>) {
        return std::isfinite(v);
    } else {
        return true;
    }
}

template <class M>
bool is_empty_member(const M& v) {
    if constexpr (is_optional<M>::value) {
        return !v || !is_finite_or_not_float(*v);
    } else {
        return v == M{};
    }
}

}  // namespace detail

template <class T, class M>
MemberField<T, M> MemberField<T, M>::omit_empty() && {
    this->omit = [m = member](const T& t) { return detail::is_empty_member(t.*m); };
    return std::move(*this);
}

template <class T, class M>
MemberField<T, M> MemberField<T, M>::omit_absent() && {
    static_assert(detail::is_optional<M>::value, "omit_absent: the member must be a std::optional");
    this->omit = [m = member](const T& t) { return !(t.*m).has_value(); };
    return std::move(*this);
}

template <class T, class M, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> req(std::string_view key, M T::*member, R reader) {
    return detail::member_field(key, Presence::Required, member, std::move(reader));
}
template <class T, class M>
MemberField<T, M> req(std::string_view key, M T::*member) {
    return detail::member_field(key, Presence::Required, member, detail::ReadMember{});
}

template <class T, class M, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> def(std::string_view key, M T::*member, R reader) {
    return detail::member_field(key, Presence::Defaulted, member, std::move(reader));
}
template <class T, class M>
MemberField<T, M> def(std::string_view key, M T::*member) {
    return detail::member_field(key, Presence::Defaulted, member, detail::ReadMember{});
}

template <class T, class M, class V, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> def_to(std::string_view key, M T::*member, V value, R reader) {
    MemberField<T, M> f = def(key, member, std::move(reader));
    f.set_default = [member, d = M(std::move(value))](T& t) { t.*member = d; };
    return f;
}
template <class T, class M, class V>
MemberField<T, M> def_to(std::string_view key, M T::*member, V value) {
    MemberField<T, M> f = def(key, member);
    f.set_default = [member, d = M(std::move(value))](T& t) { t.*member = d; };
    return f;
}

template <class T, class M, class R>
    requires std::is_invocable_v<const R&, Source&, M&>
MemberField<T, M> opt(std::string_view key, M T::*member, R reader) {
    return detail::member_field(key, Presence::Optional, member, std::move(reader));
}
template <class T, class M>
MemberField<T, M> opt(std::string_view key, M T::*member) {
    return detail::member_field(key, Presence::Optional, member, detail::ReadMember{});
}

template <class T>
std::vector<detail::ErasedField> Record<T>::erase(std::initializer_list<Field<T>> fields) {
    std::vector<detail::ErasedField> out;
    out.reserve(fields.size());
    for (const Field<T>& f : fields) {
        detail::ErasedField e;
        e.key = f.key;
        e.presence = f.presence;
        e.read = [r = f.read](Source& s, void* obj) { r(s, *static_cast<T*>(obj)); };
        if (f.set_default) {
            e.set_default = [d = f.set_default](void* obj) { d(*static_cast<T*>(obj)); };
        }
        if (f.write) {
            e.write = [wr = f.write](Writer& w, const void* obj) {
                wr(w, *static_cast<const T*>(obj));
            };
        }
        if (f.omit) {
            e.omit = [o = f.omit](const void* obj) { return o(*static_cast<const T*>(obj)); };
        }
        out.push_back(std::move(e));
    }
    return out;
}

template <class T>
Record<T>::Record(std::string_view expecting, std::initializer_list<Field<T>> fields,
                  Unknown unknown)
    : base_(expecting, erase(fields), unknown, {}) {}

template <class T>
Record<T>::Record(std::string_view expecting, std::initializer_list<Field<T>> fields,
                  json::Object T::*kept)
    : base_(expecting, erase(fields), Unknown::Skip,
            [kept](void* obj) -> json::Object& { return static_cast<T*>(obj)->*kept; }) {}

// Variant builders.

template <class E, class F>
Variant<E> unit(std::string_view name, F make) {
    Variant<E> v;
    v.v.name = std::string(name);
    v.v.kind = VariantKind::Unit;
    v.v.make_unit = [make](void* e) { make(*static_cast<E*>(e)); };
    return v;
}

template <class E, class D, class F>
Variant<E> newtype(std::string_view name, F make) {
    Variant<E> v;
    v.v.name = std::string(name);
    v.v.kind = VariantKind::Newtype;
    v.v.read = [make](Source& s, void* e) {
        D d{};
        record::read(s, d);
        make(std::move(d), *static_cast<E*>(e));
    };
    return v;
}

template <class E, class D, class F>
Variant<E> tuple(std::string_view name, F make) {
    Variant<E> v = newtype<E, D>(name, std::move(make));
    v.v.kind = VariantKind::Tuple;
    return v;
}

template <class E, class D, class F>
Variant<E> structure(std::string_view name, const Record<D>& rec, F make) {
    Variant<E> v;
    v.v.name = std::string(name);
    v.v.kind = VariantKind::Struct;
    v.v.record = &rec.base();
    v.v.new_data = [] { return std::static_pointer_cast<void>(std::make_shared<D>()); };
    v.v.make_struct = [make](void* d, void* e) {
        make(std::move(*static_cast<D*>(d)), *static_cast<E*>(e));
    };
    return v;
}

// Writing.

namespace detail {

template <class Tuple, std::size_t... I>
void write_tuple_elements(Writer& w, const Tuple& t, std::index_sequence<I...>) {
    (record::write(w, std::get<I>(t)), ...);
}

// See record::write: NaN as 0, an infinity as the largest finite value.
template <class F>
F saved_finite(F x) {
    if (std::isnan(x)) return F(0);
    if (std::isinf(x)) return std::copysign(std::numeric_limits<F>::max(), x);
    return x;
}

// A map key of a type other than a string or an integer: the string the key
// is written as.
template <class K>
std::string key_text(const K& k) {
    const json::Value v = record::to_value(k);
    const std::string* s = v.as_string();
    if (!s) fail_key_not_string();
    return *s;
}

}  // namespace detail

template <class V>
void write(Writer& w, const V& v) {
    static_assert(detail::is_writable<V>(),
                  "record::write: no built-in writer, no table and no "
                  "write_json(record::Writer&, const T&)");
    if constexpr (std::is_same_v<V, bool>) {
        w.boolean(v);
    } else if constexpr (detail::plain_integer<V>) {
        if constexpr (std::is_signed_v<V>) {
            w.i64(v);
        } else {
            w.u64(v);
        }
    } else if constexpr (std::is_same_v<V, double>) {
        w.f64(detail::saved_finite(v));
    } else if constexpr (std::is_same_v<V, float>) {
        w.f32(detail::saved_finite(v));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        w.string(std::string_view(v));
    } else if constexpr (std::is_same_v<V, json::Value>) {
        w.value(v);
    } else if constexpr (detail::is_optional<V>::value) {
        if (v && detail::is_finite_or_not_float(*v)) {
            write(w, *v);
        } else {
            w.null();
        }
    } else if constexpr (detail::is_vector<V>::value || detail::is_std_array<V>::value ||
                         detail::is_set<V>::value) {
        w.begin_array();
        for (const auto& e : v) write(w, e);
        w.end_array();
    } else if constexpr (detail::is_tuple_like<V>::value) {
        w.begin_array();
        detail::write_tuple_elements(w, v, std::make_index_sequence<std::tuple_size_v<V>>{});
        w.end_array();
    } else if constexpr (detail::is_map<V>::value) {
        using K = typename V::key_type;
        w.begin_object();
        for (const auto& [k, val] : v) {
            if constexpr (std::is_convertible_v<const K&, std::string_view>) {
                w.key(k);
            } else if constexpr (detail::plain_integer<K>) {
                char buf[24];
                auto r = std::to_chars(buf, buf + sizeof buf, k);
                w.key(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
            } else {
                w.key(detail::key_text(k));
            }
            write(w, val);
        }
        w.end_object();
    } else if constexpr (detail::has_table<V>) {
        record_table(static_cast<const V*>(nullptr)).write(w, v);
    } else {
        write_json(w, v);
    }
}

}  // namespace mirt::save::record
