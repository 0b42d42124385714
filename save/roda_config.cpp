// Tables of the city configuration and its service entries.

#include "save/roda_config.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<ServiceDef>& record_table(const ServiceDef*) {
    using T = ServiceDef;
    static const record::Record<T> rec{"struct ServiceDef",
                                       {
                                           record::req("kind", &T::kind),
                                           record::req("proto", &T::proto),
                                           record::def("label", &T::label),
                                           record::def("radius", &T::radius),
                                           record::def("cost", &T::cost),
                                           record::opt("utility", &T::utility),
                                           record::opt("amenity", &T::amenity),
                                           record::opt("production", &T::production),
                                       },
                                       &T::extra};
    return rec;
}

const record::Record<RodaConfig>& record_table(const RodaConfig*) {
    using T = RodaConfig;
    static const record::Record<T> rec{"struct RodaConfig",
                                       {
                                           record::def("services", &T::services),
                                           record::def("roadTypes", &T::road_types),
                                           record::opt("buildingKit", &T::building_kit),
                                           record::def("radius", &T::radius),
                                           record::def("gridCell", &T::grid_cell),
                                           record::def("zoneRadius", &T::zone_radius),
                                           record::def("lotDepth", &T::lot_depth),
                                           record::def("roadReach", &T::road_reach),
                                           record::def("roadAccessBoost", &T::road_access_boost),
                                           record::def("centralityBoost", &T::centrality_boost),
                                           record::def("buildingHp", &T::building_hp),
                                           record::def("protos", &T::protos),
                                           record::def("variants", &T::variants),
                                           record::def("dayLength", &T::day_length),
                                       },
                                       &T::extra};
    return rec;
}

core::Result<RodaConfig> read_roda_config(std::string_view text) {
    auto r = record::from_text<RodaConfig>(text);
    if (!r) return core::Err("roda.json: " + r.error().to_string());
    return std::move(r).value();
}

}  // namespace mirt::save
