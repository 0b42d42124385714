// Table of the placements file and the index rule its consumers share.

#include "save/placements.h"

#include <cmath>

#include "save/record.h"

namespace mirt::save {

const record::Record<PlacementsFileJson>& record_table(const PlacementsFileJson*) {
    using T = PlacementsFileJson;
    static const record::Record<T> rec{"struct PlacementsFileJson",
                                       {
                                           record::req("radius", &T::radius),
                                           record::def("treeProtos", &T::tree_protos),
                                           record::def("instancedProtos", &T::instanced_protos),
                                           record::req("protos", &T::protos),
                                           record::req("items", &T::items),
                                       }};
    return rec;
}

core::Result<PlacementsFileJson> PlacementsFileJson::deserialize(std::string_view text) {
    auto r = record::from_text<PlacementsFileJson>(text);
    if (!r) return core::Err("placements.json: " + r.error().to_string());
    return std::move(r).value();
}

std::optional<std::size_t> PlacementsFileJson::proto_index(const Placement& p) const {
    const double x = p[0];
    // Compared as doubles first, so an index of any size (or +inf) is simply
    // out of range; NaN and negatives fall to 0.
    if (!(x > 0.0)) return protos.empty() ? std::nullopt : std::optional<std::size_t>(0);
    if (!(x < static_cast<double>(protos.size()))) return std::nullopt;
    return static_cast<std::size_t>(x);
}

const Placement* PlacementsFileJson::first_of(std::string_view name) const {
    for (const Placement& p : items) {
        const auto i = proto_index(p);
        if (i && protos[*i] == name) return &p;
    }
    return nullptr;
}

}  // namespace mirt::save
