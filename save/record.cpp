// Record rules shared by both reading paths and both written forms: error
// texts, numbers, field tables, enumerations, and the writer.
//
// Sections:
//   [SECTION] Texts
//   [SECTION] Numbers
//   [SECTION] Records
//   [SECTION] Enumerations
//   [SECTION] Writing
#include "save/record.h"

#include <cmath>
#include <limits>

#include "core/base/panic.h"
#include "core/base/text.h"

namespace mirt::save::record {

//-----------------------------------------------------------------------------
// [SECTION] Texts
//-----------------------------------------------------------------------------

std::string describe_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string describe_u64(std::uint64_t n) { return "integer `" + std::to_string(n) + "`"; }

std::string describe_i64(std::int64_t n) { return "integer `" + std::to_string(n) + "`"; }

std::string describe_f64(double x) {
    std::string digits = core::text::plain(x);
    // A whole value keeps a visible point: "floating point `2.0`".
    if (digits.find('.') == std::string::npos &&
        digits.find_first_of("0123456789") != std::string::npos) {
        digits += ".0";
    }
    return "floating point `" + digits + "`";
}

std::string describe_string(std::string_view s) {
    std::string out = "string \"";
    out += s;
    out += '"';
    return out;
}

std::string describe(const json::Value& v) {
    switch (v.kind()) {
        case json::Kind::Null: return std::string(found::NULL_VALUE);
        case json::Kind::Bool: return describe_bool(*v.as_bool());
        case json::Kind::U64: return describe_u64(*v.as_u64());
        case json::Kind::I64: return describe_i64(*v.as_i64());
        case json::Kind::F64: return describe_f64(*v.as_f64());
        case json::Kind::String: return describe_string(*v.as_string());
        case json::Kind::Array: return std::string(found::SEQUENCE);
        case json::Kind::Object: return std::string(found::MAP);
    }
    return std::string(found::NULL_VALUE);
}

std::string one_of(std::span<const std::string_view> names) {
    std::string out;
    auto quoted = [&](std::string_view n) {
        out += '`';
        out += n;
        out += '`';
    };
    if (names.size() == 1) {
        quoted(names[0]);
    } else if (names.size() == 2) {
        quoted(names[0]);
        out += " or ";
        quoted(names[1]);
    } else {
        out += "one of ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) out += ", ";
            quoted(names[i]);
        }
    }
    return out;
}

void fail(std::string message) { throw Failure{json::Error{std::move(message), 0, 0}}; }

namespace {

std::string ticked(std::string_view prefix, std::string_view name) {
    std::string out(prefix);
    out += '`';
    out += name;
    out += '`';
    return out;
}

// "{prefix}`{name}`, expected {names}", or `none` after the name when there
// are no names.
[[noreturn]] void unknown(std::string_view prefix, std::string_view name,
                          std::span<const std::string_view> expected, std::string_view none) {
    std::string msg = ticked(prefix, name);
    if (expected.empty()) {
        msg += none;
    } else {
        msg += ", expected ";
        msg += one_of(expected);
    }
    fail(std::move(msg));
}

// "{prefix}{found}, expected {expected}".
[[noreturn]] void mismatch(std::string_view prefix, std::string_view found,
                           std::string_view expected) {
    std::string msg(prefix);
    msg += found;
    msg += ", expected ";
    msg += expected;
    fail(std::move(msg));
}

}  // namespace

void missing_field(std::string_view key) { fail(ticked("missing field ", key)); }

void duplicate_field(std::string_view key) { fail(ticked("duplicate field ", key)); }

void unknown_field(std::string_view key, std::span<const std::string_view> expected) {
    unknown("unknown field ", key, expected, ", there are no fields");
}

void unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
    unknown("unknown variant ", name, expected, ", there are no variants");
}

void invalid_type(std::string_view found, std::string_view expected) {
    mismatch("invalid type: ", found, expected);
}

void invalid_value(std::string_view found, std::string_view expected) {
    mismatch("invalid value: ", found, expected);
}

void invalid_length(std::size_t n, std::string_view expected) {
    mismatch("invalid length ", std::to_string(n), expected);
}

void untagged_no_match(std::string_view enum_name) {
    std::string msg = "data did not match any variant of untagged enum ";
    msg += enum_name;
    fail(std::move(msg));
}

bool Source::read_bool() {
    bool out = false;
    read_bool(expect::BOOLEAN, [&](bool b) { out = b; });
    return out;
}

std::string Source::read_string() {
    std::string out;
    read_str(expect::STRING, [&](std::string_view s) { out.assign(s); });
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Numbers
//-----------------------------------------------------------------------------

std::string Number::describe() const {
    switch (kind) {
        case json::Kind::U64: return describe_u64(u);
        case json::Kind::I64: return describe_i64(i);
        default: return describe_f64(f);
    }
}

double Number::as_f64() const {
    switch (kind) {
        case json::Kind::U64: return static_cast<double>(u);
        case json::Kind::I64: return static_cast<double>(i);
        default: return f;
    }
}

namespace detail {

std::uint64_t read_unsigned(Source& s, std::string_view type_name, std::uint64_t max) {
    std::uint64_t out = 0;
    s.read_number(type_name, [&](const Number& n) {
        if (n.kind == json::Kind::F64) invalid_type(n.describe(), type_name);
        if (n.kind == json::Kind::I64 || n.u > max) invalid_value(n.describe(), type_name);
        out = n.u;
    });
    return out;
}

std::int64_t read_signed(Source& s, std::string_view type_name, std::int64_t min,
                         std::int64_t max) {
    std::int64_t out = 0;
    s.read_number(type_name, [&](const Number& n) {
        if (n.kind == json::Kind::F64) invalid_type(n.describe(), type_name);
        if (n.kind == json::Kind::U64) {
            if (n.u > static_cast<std::uint64_t>(max)) invalid_value(n.describe(), type_name);
            out = static_cast<std::int64_t>(n.u);
        } else {
            if (n.i < min) invalid_value(n.describe(), type_name);
            out = n.i;
        }
    });
    return out;
}

double read_real(Source& s, std::string_view type_name) {
    double out = 0.0;
    s.read_number(type_name, [&](const Number& n) { out = n.as_f64(); });
    return out;
}

float read_real_f32(Source& s) {
    const double x = read_real(s, "f32");
    constexpr double MAX = std::numeric_limits<float>::max();
    if (x >= -MAX && x <= MAX) return static_cast<float>(x);
    // Up to half a step above the largest float rounds down to it; from
    // there on (the tie included, to even) it is an infinity.
    constexpr double ROUNDS_UP = 0x1.ffffffp127;
    if (std::fabs(x) < ROUNDS_UP) return x < 0.0 ? -std::numeric_limits<float>::max()
                                                 : std::numeric_limits<float>::max();
    return x < 0.0 ? -std::numeric_limits<float>::infinity()
                   : std::numeric_limits<float>::infinity();
}

std::string length_text(std::string_view what, std::size_t n) {
    std::string out(what);
    out += std::to_string(n);
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

namespace {

// Which fields of a record were seen; no allocation for up to 64 fields.
class SeenSet {
public:
    explicit SeenSet(std::size_t n) {
        if (n > 64) many_.assign(n, 0);
    }
    bool test(std::size_t i) const {
        return many_.empty() ? ((bits_ >> i) & 1u) != 0 : many_[i] != 0;
    }
    void set(std::size_t i) {
        if (many_.empty()) {
            bits_ |= std::uint64_t{1} << i;
        } else {
            many_[i] = 1;
        }
    }

private:
    std::uint64_t bits_ = 0;
    std::vector<unsigned char> many_;
};

}  // namespace

RecordBase::RecordBase(std::string_view expecting, std::vector<ErasedField> fields,
                       Unknown unknown, std::function<json::Object&(void*)> kept)
    : expecting_(expecting), fields_(std::move(fields)), unknown_(unknown), kept_(std::move(kept)) {
    length_expecting_ = expecting_;
    length_expecting_ += " with ";
    length_expecting_ += std::to_string(fields_.size());
    length_expecting_ += fields_.size() == 1 ? " element" : " elements";
    keys_.reserve(fields_.size());
    json_keys_.reserve(fields_.size());
    for (const ErasedField& f : fields_) {
        keys_.push_back(f.key);
        std::string& k = json_keys_.emplace_back();
        json::write_string(k, f.key);
        k.push_back(':');
    }
}

void RecordBase::read(Source& s, void* obj) const {
    auto on_map = [&](MapAccess& m) { visit_map(m, obj); };
    if (kept_) {
        s.read_struct(expecting_, on_map, nullptr);
    } else {
        s.read_struct(expecting_, on_map, [&](SeqAccess& q) { visit_seq(q, obj); });
    }
}

void RecordBase::visit_map(MapAccess& m, void* obj, std::string_view pass_key) const {
    SeenSet seen(fields_.size());
    while (auto k = m.next_key()) {
        const std::string_view key = *k;
        if (!pass_key.empty() && key == pass_key) {
            m.skip_value();
            continue;
        }
        std::size_t i = 0;
        while (i < fields_.size() && fields_[i].key != key) ++i;
        if (i < fields_.size()) {
            if (seen.test(i)) duplicate_field(key);
            seen.set(i);
            const ErasedField& f = fields_[i];
            Source& v = m.value();
            if (f.presence == Presence::Optional && v.take_null()) continue;
            f.read(v, obj);
        } else if (kept_) {
            std::string name(key);
            json::Value v = m.value().read_value();
            kept_(obj).insert_or_assign(std::move(name), std::move(v));
        } else if (unknown_ == Unknown::Reject) {
            unknown_field(key, keys_);
        } else {
            m.skip_value();
        }
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (seen.test(i)) continue;
        const ErasedField& f = fields_[i];
        if (f.presence == Presence::Required) missing_field(f.key);
        if (f.presence == Presence::Defaulted && f.set_default) f.set_default(obj);
    }
}

void RecordBase::visit_seq(SeqAccess& q, void* obj) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const ErasedField& f = fields_[i];
        if (!q.next()) {
            // The array ended: the rest take their defaults.
            for (std::size_t j = i; j < fields_.size(); ++j) {
                const ErasedField& g = fields_[j];
                if (g.presence == Presence::Required) invalid_length(j, length_expecting_);
                if (g.presence == Presence::Defaulted && g.set_default) g.set_default(obj);
            }
            return;
        }
        Source& v = q.source();
        if (f.presence == Presence::Optional && v.take_null()) continue;
        f.read(v, obj);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Enumerations
//-----------------------------------------------------------------------------

EnumBase::EnumBase(EnumForm form, std::string_view name, std::string_view tag,
                   std::string_view content, std::vector<ErasedVariant> variants)
    : form_(form), name_(name), tag_(tag), content_(content), variants_(std::move(variants)) {
    if (form_ == EnumForm::Internal) expecting_ = "internally tagged enum " + name_;
    if (form_ == EnumForm::Adjacent) expecting_ = "adjacently tagged enum " + name_;
    names_.reserve(variants_.size());
    for (const ErasedVariant& v : variants_) names_.push_back(v.name);
}

void EnumBase::read(Source& s, void* e) const {
    switch (form_) {
        case EnumForm::External: read_external(s, e); return;
        case EnumForm::Internal: read_internal(s, e); return;
        case EnumForm::Adjacent: read_adjacent(s, e); return;
        case EnumForm::Untagged: read_untagged(s, e); return;
    }
}

std::size_t EnumBase::identify(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return i;
    }
    unknown_variant(name, names_);
}

// The variant's data where it stands on its own (adjacent content, untagged).
void EnumBase::read_data(Source& s, const ErasedVariant& v, void* e) const {
    switch (v.kind) {
        case VariantKind::Unit:
            s.read_unit(expect::UNIT);
            v.make_unit(e);
            return;
        case VariantKind::Newtype:
        case VariantKind::Tuple:
            v.read(s, e);
            return;
        case VariantKind::Struct: {
            std::shared_ptr<void> d = v.new_data();
            v.record->read(s, d.get());
            v.make_struct(d.get(), e);
            return;
        }
    }
}

void EnumBase::read_external(Source& s, void* e) const {
    s.read_enum([&](EnumAccess& a) {
        std::size_t idx = 0;
        a.variant([&](std::string_view name) { idx = identify(name); });
        const ErasedVariant& v = variants_[idx];
        switch (v.kind) {
            case VariantKind::Unit:
                a.unit();
                v.make_unit(e);
                return;
            case VariantKind::Newtype: a.newtype([&](Source& d) { v.read(d, e); }); return;
            case VariantKind::Tuple: a.tuple([&](Source& d) { v.read(d, e); }); return;
            case VariantKind::Struct:
                a.structure(v.record->expecting(), [&](Source& d) {
                    std::shared_ptr<void> data = v.new_data();
                    v.record->read(d, data.get());
                    v.make_struct(data.get(), e);
                });
                return;
        }
    });
}

// One object with the tag among the variant's fields: a first pass finds the
// tag, a second reads the fields with the tag passed over. Array form: the
// tag, then the variant's fields in order.
void EnumBase::read_internal(Source& s, void* e) const {
    const Source::Mark start = s.mark();
    std::optional<std::size_t> idx;
    bool done = false;
    auto identify_tag = [&](Source& ts) {
        ts.read_str(expect::VARIANT_IDENTIFIER, [&](std::string_view n) { idx = identify(n); });
    };
    auto on_map = [&](MapAccess& m) {
        bool seen = false;
        while (auto k = m.next_key()) {
            if (*k == tag_) {
                if (seen) duplicate_field(tag_);
                seen = true;
                identify_tag(m.value());
            } else {
                m.skip_value();
            }
        }
        if (!idx) missing_field(tag_);
    };
    auto seq = [&](SeqAccess& q) {
        if (!q.next()) missing_field(tag_);
        identify_tag(q.source());
        const ErasedVariant& v = variants_[*idx];
        if (v.kind == VariantKind::Struct) {
            std::shared_ptr<void> d = v.new_data();
            v.record->visit_seq(q, d.get());
            v.make_struct(d.get(), e);
        } else if (v.kind == VariantKind::Unit) {
            while (q.next()) q.source().skip();
            v.make_unit(e);
        } else {
            if (!q.next()) invalid_length(1, expecting_);
            v.read(q.source(), e);
        }
        done = true;
    };
    s.read_struct(expecting_, on_map, seq);
    if (done) return;

    const ErasedVariant& v = variants_[*idx];
    if (v.kind == VariantKind::Unit) {
        v.make_unit(e);
        return;
    }
    const Source::Mark end = s.mark();
    s.rewind(start);
    if (v.kind != VariantKind::Struct) {
        // A value of its own read from the whole object, tag included.
        v.read(s, e);
        s.rewind(end);
        return;
    }
    std::shared_ptr<void> d = v.new_data();
    s.read_struct(v.record->expecting(),
                  [&](MapAccess& m) { v.record->visit_map(m, d.get(), tag_); }, nullptr);
    s.rewind(end);
    v.make_struct(d.get(), e);
}

void EnumBase::read_adjacent(Source& s, void* e) const {
    std::optional<std::size_t> idx;
    bool have_content = false;
    std::optional<Source::Mark> deferred;  // content seen before the tag
    auto read_tag = [&](Source& ts) {
        ts.read_str(expect::VARIANT_IDENTIFIER, [&](std::string_view n) { idx = identify(n); });
    };
    auto on_map = [&](MapAccess& m) {
        while (auto k = m.next_key()) {
            if (*k == tag_) {
                if (idx) duplicate_field(tag_);
                read_tag(m.value());
            } else if (*k == content_) {
                if (have_content) duplicate_field(content_);
                have_content = true;
                Source& c = m.value();
                if (idx) {
                    read_data(c, variants_[*idx], e);
                } else {
                    deferred = c.mark();
                    c.skip();
                }
            } else {
                m.skip_value();
            }
        }
        if (!idx) missing_field(tag_);
        if (!have_content) {
            const ErasedVariant& v = variants_[*idx];
            if (v.kind != VariantKind::Unit) missing_field(content_);
            v.make_unit(e);
        }
    };
    auto seq = [&](SeqAccess& q) {
        if (!q.next()) invalid_length(0, expecting_);
        read_tag(q.source());
        if (!q.next()) invalid_length(1, expecting_);
        read_data(q.source(), variants_[*idx], e);
    };
    s.read_struct(expecting_, on_map, seq);
    if (deferred) {
        const Source::Mark end = s.mark();
        s.rewind(*deferred);
        read_data(s, variants_[*idx], e);
        s.rewind(end);
    }
}

void EnumBase::read_untagged(Source& s, void* e) const {
    // The value is read once whole, so that a syntax error wins over the
    // attempts; each attempt then reads it again from the start.
    const Source::Mark start = s.mark();
    s.skip();
    const Source::Mark end = s.mark();
    for (const ErasedVariant& v : variants_) {
        s.rewind(start);
        try {
            read_data(s, v, e);
            s.rewind(end);
            return;
        } catch (const Failure&) {
            // The next variant.
        }
    }
    s.rewind(end);
    untagged_no_match(name_);
}

}  // namespace detail

std::size_t read_unit_variant(Source& s, std::span<const std::string_view> names) {
    std::size_t idx = 0;
    s.read_enum([&](EnumAccess& a) {
        a.variant([&](std::string_view name) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == name) {
                    idx = i;
                    return;
                }
            }
            unknown_variant(name, names);
        });
        a.unit();
    });
    return idx;
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

namespace detail {

void RecordBase::write(Writer& w, const void* obj) const {
    w.begin_object();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const ErasedField& f = fields_[i];
        if (f.omit && f.omit(obj)) continue;
        if (!f.write) panic(expecting_ + ": field `" + f.key + "` has no writer");
        w.key(f.key, json_keys_[i]);
        f.write(w, obj);
    }
    if (kept_) {
        for (const auto& [name, value] : kept_(const_cast<void*>(obj))) {
            w.key(name);
            w.value(value);
        }
    }
    w.end_object();
}

void fail_key_not_string() { panic("record::write: a map key must be written as a string"); }

}  // namespace detail

json::Value& Writer::slot() {
    if (open_.empty()) return *root_;
    json::Value& top = *open_.back();
    if (json::Array* a = top.as_array()) return a->emplace_back();
    return top.as_object()->append_unsorted(std::move(key_));
}

void Writer::put(json::Value v) { slot() = std::move(v); }

void Writer::open(json::Value container) {
    json::Value& at = slot();
    at = std::move(container);
    open_.push_back(&at);
}

void Writer::raw(std::string_view json_text) {
    if (text_) {
        text_->raw(json_text);
        return;
    }
    json::Result<json::Value> v = json::read(json_text);
    if (!v) panic("record::Writer::raw: " + v.error().to_string());
    put(std::move(v).value());
}

}  // namespace mirt::save::record
