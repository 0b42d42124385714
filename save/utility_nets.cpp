// Saved form of the colony's utility networks.
#include "save/utility_nets.h"

#include <array>
#include <string>
#include <string_view>

#include "core/base/parse.h"
#include "core/sim/cube_cells.h"

namespace mirt::save::utilities {

namespace {

constexpr std::array<std::string_view, core::sim::UTILITY_KINDS> KIND_KEYS = {"water", "stroom", "riool"};
constexpr std::int64_t FACES = 6;

// A cell key "face:i:j" with a face of 0..5 and decimal indices; nothing
// for any other text.
std::optional<core::CubeCell> parse_cell_key(std::string_view key) {
    const std::size_t a = key.find(':');
    if (a == std::string_view::npos) return std::nullopt;
    const std::size_t b = key.find(':', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const auto face = core::parse::integer<std::int64_t>(key.substr(0, a));
    const auto i = core::parse::integer<std::int64_t>(key.substr(a + 1, b - a - 1));
    const auto j = core::parse::integer<std::int64_t>(key.substr(b + 1));
    if (!face || !i || !j || *face < 0 || *face >= FACES) return std::nullopt;
    return core::CubeCell{*face, *i, *j};
}

// The member of a non-empty object, or nothing.
const json::Value* member(const json::Object* obj, std::string_view key) {
    if (obj == nullptr || obj->empty()) return nullptr;
    const auto it = obj->find(key);
    return it == obj->end() ? nullptr : &it->second;
}

const json::Object* object_of(const json::Value* v) { return v != nullptr ? v->as_object() : nullptr; }

}  // namespace

json::Value nutsnet_save_value(const core::sim::Nutsnet& net) {
    json::Object out;
    out.insert_or_assign("versie", NUTSNET_VERSION);
    json::Object nood;
    json::Object actief;
    for (std::size_t k = 0; k < core::sim::UTILITY_KINDS; ++k) {
        json::Array pipes;
        for (const auto& [first, second] : net.links[k])
            pipes.emplace_back(json::Array{core::sim::cube_cell_key(first), core::sim::cube_cell_key(second)});
        json::Object kind;
        kind.insert_or_assign("pijpen", std::move(pipes));
        out.insert_or_assign(KIND_KEYS[k], std::move(kind));
        json::Array ids;
        for (const std::string& id : net.nood[k]) ids.emplace_back(id);
        nood.insert_or_assign(KIND_KEYS[k], std::move(ids));
        actief.insert_or_assign(KIND_KEYS[k], net.actief[k]);
    }
    out.insert_or_assign("nood", std::move(nood));
    out.insert_or_assign("actief", std::move(actief));
    return json::Value(std::move(out));
}

std::pair<core::sim::Nutsnet, bool> nutsnet_from_save_value(const json::Value* value) {
    core::sim::Nutsnet net;
    const json::Object* root = object_of(value);
    if (root == nullptr || root->empty()) return {std::move(net), false};
    const json::Object* nood = object_of(member(root, "nood"));
    const json::Object* actief = object_of(member(root, "actief"));
    for (std::size_t k = 0; k < core::sim::UTILITY_KINDS; ++k) {
        const json::Value* pipes = member(object_of(member(root, KIND_KEYS[k])), "pijpen");
        if (const json::Array* list = pipes != nullptr ? pipes->as_array() : nullptr) {
            for (const json::Value& entry : *list) {
                const json::Array* pair = entry.as_array();
                if (pair == nullptr || pair->size() < 2) continue;
                const std::string* a = (*pair)[0].as_string();
                const std::string* b = (*pair)[1].as_string();
                if (a == nullptr || b == nullptr) continue;
                const auto ca = parse_cell_key(*a);
                const auto cb = parse_cell_key(*b);
                if (!ca || !cb || *ca == *cb) continue;
                net.links[k].insert(*ca < *cb ? core::sim::UtilityLink{*ca, *cb} : core::sim::UtilityLink{*cb, *ca});
            }
        }
        const json::Value* ids = member(nood, KIND_KEYS[k]);
        if (const json::Array* list = ids != nullptr ? ids->as_array() : nullptr)
            for (const json::Value& id : *list)
                if (const std::string* s = id.as_string()) net.nood[k].insert(*s);
        const json::Value* flag = member(actief, KIND_KEYS[k]);
        net.actief[k] = flag != nullptr && flag->as_bool().value_or(false);
    }
    const json::Value* version = member(root, "versie");
    const bool restored = version != nullptr && version->as_u64().value_or(0) >= NUTSNET_VERSION;
    return {std::move(net), restored};
}

}  // namespace mirt::save::utilities
