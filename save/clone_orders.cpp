// The clones' standing move orders as saved.
#include "save/clone_orders.h"

#include "core/base/parse.h"

namespace mirt::save {

namespace {

std::optional<std::array<double, 3>> three_numbers(const json::Value* v) {
    const json::Array* a = v != nullptr ? v->as_array() : nullptr;
    if (a == nullptr || a->size() != 3) return std::nullopt;
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> x = (*a)[i].is_number() ? (*a)[i].as_f64() : std::nullopt;
        if (!x) return std::nullopt;
        out[i] = *x;
    }
    return out;
}

std::optional<core::sim::CloneMarch> read_march(const json::Value& v) {
    core::sim::CloneMarch m;
    if (v.is_object()) {
        const auto dir = three_numbers(v.find("dir"));
        const auto face = three_numbers(v.find("face"));
        const auto goal = three_numbers(v.find("goal"));
        if (!dir || !face || !goal) return std::nullopt;
        m.dir = *dir;
        m.face = *face;
        m.goal = *goal;
        if (const json::Value* moving = v.find("moving")) {
            const std::optional<bool> b = moving->as_bool();
            if (!b) return std::nullopt;
            m.moving = *b;
        }
        return m;
    }
    if (const json::Array* a = v.as_array()) {
        if (a->size() < 3 || a->size() > 4) return std::nullopt;
        const auto dir = three_numbers(&(*a)[0]);
        const auto face = three_numbers(&(*a)[1]);
        const auto goal = three_numbers(&(*a)[2]);
        if (!dir || !face || !goal) return std::nullopt;
        m.dir = *dir;
        m.face = *face;
        m.goal = *goal;
        if (a->size() == 4) {
            const std::optional<bool> b = (*a)[3].as_bool();
            if (!b) return std::nullopt;
            m.moving = *b;
        }
        return m;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> parse_clone_id(std::string_view text) {
    // JSON number syntax on top of the plain integer parse: no plus sign and
    // no leading zeros.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.front() == '+' || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
    return core::parse::integer<std::int64_t>(text);
}

std::map<std::int64_t, core::sim::CloneMarch> read_clone_orders(const json::Value& value) {
    std::map<std::int64_t, core::sim::CloneMarch> orders;
    const json::Object* o = value.as_object();
    if (o == nullptr) return {};
    for (const auto& [key, v] : *o) {
        const std::optional<std::int64_t> id = parse_clone_id(key);
        const std::optional<core::sim::CloneMarch> march = id ? read_march(v) : std::nullopt;
        if (!march) return {};
        orders.insert_or_assign(*id, *march);
    }
    return orders;
}

}  // namespace mirt::save
