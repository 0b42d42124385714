// Field table of the save document's configuration part.
#include "save/save_cfg.h"

#include "save/record.h"
#include "save/save_doc_kept.h"

namespace mirt::save {

namespace {

// A versioned section: absent when missing, anything else (null included)
// read as the section.
template <class S>
record::MemberField<SaveCfg, std::optional<S>> section(std::string_view key, std::optional<S> SaveCfg::*member) {
    return record::def(key, member, [](record::Source& s, std::optional<S>& out) { record::read(s, out.emplace()); })
        .omit_absent();
}

}  // namespace

const record::Record<SaveCfg>& record_table(const SaveCfg*) {
    using C = SaveCfg;
    static const record::Record<C> rec{
        "struct SaveCfg",
        {
            record::def("placedServices", &C::placedServices),
            record::def("zones", &C::zones),
            record::def("roads", &C::roads),
            record::opt("workforce", &C::workforce),
            record::def("placedBlueprints", &C::placedBlueprints),
            record::def("playerObjects", &C::playerObjects),
            record::def("tamed", &C::tamed),
            record::opt("tamedUidSeq", &C::tamedUidSeq).omit_empty(),
            record::opt("starterCompanion", &C::starterCompanion).omit_empty(),
            record::opt("starterCompanionGranted", &C::starterCompanionGranted).omit_empty(),
            record::def("pastures", &C::pastures),
            record::def("breedPrograms", &C::breedPrograms),
            record::opt("arcline", &C::arcline).omit_empty(),
            section("farm", &C::farm),
            section("orbitalV1", &C::orbitalV1),
            section("moonBaseV1", &C::moonBaseV1),
        },
        &C::extras};
    return rec;
}

static_assert(ZoneKindTable::Pasture == core::sim::ZONE_PASTURE);

core::sim::ClearZones clear_zones_from_save_cfg(const SaveCfg& cfg, std::span<const glm::dvec3> extra,
                                                double cell_size, double radius) {
    std::vector<glm::dvec3> services;
    services.reserve(cfg.placedServices.size());
    for (const PlacedService& s : cfg.placedServices) services.emplace_back(s.dir[0], s.dir[1], s.dir[2]);
    std::vector<core::sim::ZoneCellInput> zones;
    zones.reserve(cfg.zones.size());
    for (const PlanetRodaZoneCell& z : cfg.zones) zones.push_back({{z.dir[0], z.dir[1], z.dir[2]}, z.zone.value()});
    return core::sim::ClearZones::build(services, extra, {}, zones, cell_size, radius);
}

}  // namespace mirt::save
