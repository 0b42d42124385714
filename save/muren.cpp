// The saved walls: writing, reading and their place in the configuration.
#include "save/muren.h"

#include <optional>
#include <string>

#include "core/sim/cube_vertices.h"
#include "save/save_cfg.h"

namespace mirt::save {

namespace {

std::optional<core::CubeCell> key_at(const json::Value& link, std::string_view name) {
    const json::Value* v = link.find(name);
    const std::string* text = v != nullptr ? v->as_string() : nullptr;
    if (text == nullptr) return std::nullopt;
    return core::sim::parse_cube_key(*text);
}

}  // namespace

json::Value muren_to_json(const core::sim::Muren& walls) {
    json::Array out;
    out.reserve(walls.edges.size());
    for (const auto& [edge, gate] : walls.edges) {
        out.emplace_back(json::Object{{"a", core::sim::cube_cell_key(edge.a)},
                                      {"b", core::sim::cube_cell_key(edge.b)},
                                      {"poort", gate}});
    }
    return json::Value(std::move(out));
}

core::sim::WallMap read_wall_links(const json::Value& value) {
    core::sim::WallMap out;
    const json::Array* links = value.as_array();
    if (links == nullptr) return out;
    for (const json::Value& link : *links) {
        if (!link.is_object()) continue;
        const std::optional<core::CubeCell> a = key_at(link, "a");
        const std::optional<core::CubeCell> b = key_at(link, "b");
        if (!a || !b || *a == *b) continue;
        const json::Value* poort = link.find("poort");
        const bool gate = poort != nullptr && poort->as_bool().value_or(false);
        out.insert_or_assign(core::sim::WallEdge::between(*a, *b), gate);
    }
    return out;
}

core::sim::Muren colony_walls(const SaveCfg& cfg) {
    core::sim::Muren walls;
    const auto it = cfg.extras.find(MUREN_KEY);
    if (it != cfg.extras.end()) walls.edges = read_wall_links(it->second);
    return walls;
}

void store_walls(SaveCfg& cfg, const core::sim::Muren& walls) {
    cfg.extras.insert_or_assign(std::string(MUREN_KEY), muren_to_json(walls));
}

}  // namespace mirt::save
