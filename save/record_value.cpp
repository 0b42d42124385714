// Reading records from a parsed json::Value: errors carry no position, an
// array with elements left over fails "invalid length {len}, expected fewer
// elements in array", and objects are visited in byte order of their keys.
#include "save/record.h"

namespace mirt::save::record {

namespace {

class ValueSource;

class ValueSeq final : public SeqAccess {
public:
    ValueSeq(ValueSource& src, const json::Array& a);
    bool next() override;
    std::size_t count() const override { return next_; }

private:
    const json::Array& a_;
    std::size_t next_ = 0;
};

class ValueMap final : public MapAccess {
public:
    ValueMap(ValueSource& src, const json::Object& o) : src_(src), it_(o.begin()), end_(o.end()) {}
    std::optional<std::string_view> next_key() override;
    Source& value() override;
    std::size_t count() const { return count_; }

private:
    ValueSource& src_;
    json::Object::const_iterator it_;
    json::Object::const_iterator end_;
    const json::Value* pending_ = nullptr;
    std::size_t count_ = 0;
};

class ValueEnum final : public EnumAccess {
public:
    ValueEnum(ValueSource& src, std::string_view name, const json::Value* data)
        : src_(src), name_(name), data_(data) {}
    void variant(FnRef<void(std::string_view)> identify) override { identify(name_); }
    void unit() override;
    void newtype(FnRef<void(Source&)> visit) override;
    void tuple(FnRef<void(Source&)> visit) override;
    void structure(std::string_view expecting, FnRef<void(Source&)> visit) override;

private:
    void with_data(FnRef<void(Source&)> visit);
    ValueSource& src_;
    std::string_view name_;
    const json::Value* data_;  // null: the plain string form
};

class ValueSource final : public Source {
public:
    explicit ValueSource(const json::Value& v) : cur_(&v) {}

    bool is_text() const noexcept override { return false; }

    Peek peek() override {
        switch (cur_->kind()) {
            case json::Kind::Null: return Peek::Null;
            case json::Kind::Bool: return Peek::Bool;
            case json::Kind::U64:
            case json::Kind::I64:
            case json::Kind::F64: return Peek::Number;
            case json::Kind::String: return Peek::String;
            case json::Kind::Array: return Peek::Array;
            case json::Kind::Object: return Peek::Object;
        }
        return Peek::Invalid;
    }

    bool take_null() override { return cur_->is_null(); }

    void read_bool(std::string_view expecting, FnRef<void(bool)> visit) override {
        if (auto b = cur_->as_bool()) {
            visit(*b);
            return;
        }
        invalid_type(describe(*cur_), expecting);
    }

    void read_number(std::string_view expecting, FnRef<void(const Number&)> visit) override {
        Number n;
        n.kind = cur_->kind();
        switch (n.kind) {
            case json::Kind::U64: n.u = *cur_->as_u64(); break;
            case json::Kind::I64: n.i = *cur_->as_i64(); break;
            case json::Kind::F64: n.f = *cur_->as_f64(); break;
            default: invalid_type(describe(*cur_), expecting);
        }
        visit(n);
    }

    void read_str(std::string_view expecting, FnRef<void(std::string_view)> visit) override {
        if (const std::string* s = cur_->as_string()) {
            visit(*s);
            return;
        }
        invalid_type(describe(*cur_), expecting);
    }

    void read_unit(std::string_view expecting) override {
        if (!cur_->is_null()) invalid_type(describe(*cur_), expecting);
    }

    void read_seq(std::string_view expecting, FnRef<void(SeqAccess&)> visit) override {
        const json::Array* a = cur_->as_array();
        if (!a) invalid_type(describe(*cur_), expecting);
        visit_array(*a, visit);
    }

    void read_map(std::string_view expecting, FnRef<void(MapAccess&)> visit) override {
        const json::Object* o = cur_->as_object();
        if (!o) invalid_type(describe(*cur_), expecting);
        visit_object(*o, visit);
    }

    void read_struct(std::string_view expecting, FnRef<void(MapAccess&)> on_map,
                     const FnRef<void(SeqAccess&)>* on_seq) override {
        if (const json::Object* o = cur_->as_object()) {
            visit_object(*o, on_map);
            return;
        }
        const json::Array* a = cur_->as_array();
        if (!a || !on_seq) invalid_type(describe(*cur_), expecting);
        visit_array(*a, *on_seq);
    }

    void read_enum(FnRef<void(EnumAccess&)> visit) override {
        if (const json::Object* o = cur_->as_object()) {
            if (o->size() != 1) invalid_value(found::MAP, expect::MAP_WITH_A_SINGLE_KEY);
            const auto& [name, data] = *o->begin();
            ValueEnum a(*this, name, &data);
            visit(a);
            return;
        }
        const std::string* s = cur_->as_string();
        if (!s) invalid_type(describe(*cur_), expect::STRING_OR_MAP);
        ValueEnum a(*this, *s, nullptr);
        visit(a);
    }

    json::Value read_value() override { return *cur_; }
    void skip() override {}

    Mark mark() const override { return Mark{0, 0, cur_}; }
    void rewind(Mark m) override { cur_ = static_cast<const json::Value*>(m.node); }

    // The node being read; containers point it at each member in turn and
    // back at themselves when they are done.
    const json::Value* cur_;

private:
    void visit_array(const json::Array& a, FnRef<void(SeqAccess&)> visit) {
        const json::Value* self = cur_;
        ValueSeq q(*this, a);
        visit(q);
        cur_ = self;
        if (q.count() < a.size()) invalid_length(a.size(), expect::FEWER_ELEMENTS_IN_ARRAY);
    }

    void visit_object(const json::Object& o, FnRef<void(MapAccess&)> visit) {
        const json::Value* self = cur_;
        ValueMap m(*this, o);
        visit(m);
        cur_ = self;
        if (m.count() < o.size()) invalid_length(o.size(), expect::FEWER_ELEMENTS_IN_MAP);
    }
};

ValueSeq::ValueSeq(ValueSource& src, const json::Array& a) : SeqAccess(src), a_(a) {}

bool ValueSeq::next() {
    if (next_ >= a_.size()) return false;
    static_cast<ValueSource&>(src_).cur_ = &a_[next_++];
    return true;
}

std::optional<std::string_view> ValueMap::next_key() {
    if (it_ == end_) return std::nullopt;
    pending_ = &it_->second;
    std::string_view key = it_->first;
    ++it_;
    ++count_;
    return key;
}

Source& ValueMap::value() {
    src_.cur_ = pending_;
    return src_;
}

void ValueEnum::with_data(FnRef<void(Source&)> visit) {
    const json::Value* self = src_.cur_;
    src_.cur_ = data_;
    visit(src_);
    src_.cur_ = self;
}

void ValueEnum::unit() {
    if (data_) with_data([](Source& s) { s.read_unit(expect::UNIT); });
}

void ValueEnum::newtype(FnRef<void(Source&)> visit) {
    if (!data_) invalid_type(found::UNIT_VARIANT, expect::NEWTYPE_VARIANT);
    with_data(visit);
}

void ValueEnum::tuple(FnRef<void(Source&)> visit) {
    if (!data_) invalid_type(found::UNIT_VARIANT, expect::TUPLE_VARIANT);
    if (!data_->is_array()) invalid_type(describe(*data_), expect::TUPLE_VARIANT);
    with_data(visit);
}

void ValueEnum::structure(std::string_view expecting, FnRef<void(Source&)> visit) {
    if (!data_) invalid_type(found::UNIT_VARIANT, expecting);
    if (!data_->is_array() && !data_->is_object()) invalid_type(describe(*data_), expecting);
    with_data(visit);
}

}  // namespace

namespace detail {

std::optional<json::Error> run_value(const json::Value& v, FnRef<void(Source&)> fn) {
    ValueSource src(v);
    try {
        fn(src);
    } catch (Failure& f) {
        return std::move(f.error);
    }
    return std::nullopt;
}

void read_key(std::string_view key, FnRef<void(Source&)> fn) {
    const json::Value v{key};
    ValueSource src(v);
    fn(src);
}

}  // namespace detail

}  // namespace mirt::save::record
