// Tables of the colony's building definitions, the built-in definitions and
// the building table made from the city configuration.
#include "save/colony_buildings.h"

#include <array>
#include <string_view>

#include "save/record.h"
#include "save/roda_config.h"

namespace mirt::core::sim {

namespace record = save::record;

const record::Record<BuildingReq>& record_table(const BuildingReq*) {
    static const record::Record<BuildingReq> rec{"struct BuildingReq",
                                                 {
                                                     record::req("kind", &BuildingReq::kind),
                                                     record::opt("count", &BuildingReq::count),
                                                 }};
    return rec;
}

const record::Record<Requirement>& record_table(const Requirement*) {
    using R = Requirement;
    static const record::Record<R> rec{"struct Requirement",
                                       {
                                           record::opt("pop", &R::pop),
                                           record::opt("research", &R::research),
                                           record::opt("credits", &R::credits),
                                           record::opt("energy", &R::energy),
                                           record::opt("buildings", &R::buildings),
                                           record::opt("techs", &R::techs),
                                           record::opt("finds", &R::finds),
                                       }};
    return rec;
}

}  // namespace mirt::core::sim

namespace mirt::save::colony {

const record::Record<ServiceDefense>& record_table(const ServiceDefense*) {
    using D = ServiceDefense;
    static const record::Record<D> rec{"struct ServiceDefense",
                                       {
                                           record::req("range", &D::range),
                                           record::req("damage", &D::damage),
                                           record::opt("cooldown", &D::cooldown),
                                           record::opt("color", &D::color),
                                       }};
    return rec;
}

const record::Record<ServiceDef>& record_table(const ServiceDef*) {
    using S = ServiceDef;
    static const record::Record<S> rec{"struct ServiceDef",
                                       {
                                           record::req("kind", &S::kind),
                                           record::req("label", &S::label),
                                           record::req("proto", &S::proto),
                                           record::req("radius", &S::radius),
                                           record::opt("cost", &S::cost),
                                           record::opt("upkeep", &S::upkeep),
                                           record::opt("color", &S::color),
                                           record::opt("utility", &S::utility),
                                           record::opt("amenity", &S::amenity),
                                           record::opt("hub", &S::hub),
                                           record::opt("production", &S::production),
                                           record::opt("defense", &S::defense),
                                           record::opt("agitation", &S::agitation),
                                           record::opt("woodDepot", &S::woodDepot),
                                           record::opt("berryDepot", &S::berryDepot),
                                           record::opt("waterDepot", &S::waterDepot),
                                           record::opt("butcher", &S::butcher),
                                           record::opt("bioConverter", &S::bioConverter),
                                           record::opt("reservaat", &S::reservaat),
                                           record::opt("harvestDepot", &S::harvestDepot),
                                           record::opt("irrigator", &S::irrigator),
                                           record::opt("polluter", &S::polluter),
                                           record::opt("solar", &S::solar),
                                           record::opt("req", &S::req),
                                       },
                                       &S::extra_keys};
    return rec;
}

namespace {

// The energy a cell bank stores, as its description gives it.
constexpr std::string_view CELL_BANK_ENERGY = "2500";

// The built-in definitions before their own values: kind, label, proto,
// colour, radius, cost, upkeep.
struct Prototype {
    std::string_view kind, label, proto, color;
    double radius, cost, upkeep;
};

constexpr std::array<Prototype, 15> PROTOTYPES{{
    {"school", "School", "proto.school", "#7fb6e0", 95.0, 120.0, 2.0},
    {"lab", "Research Lab", "proto.lab", "#8f7fe0", 90.0, 320.0, 3.0},
    {"clonebay", "Clone-Bay", "proto.clonebay", "#5affd8", 80.0, 140.0, 2.0},
    {"voedseldepot", "Food Depot", "proto.voedseldepot", "#e0a24a", 90.0, 60.0, 1.0},
    {"dronefab", "Drone Factory", "proto.dronefab", "#8fd0ff", 70.0, 180.0, 2.0},
    {"voertuigfabriek", "Vehicle Factory", "proto.voertuigfabriek", "#e07a3a", 90.0, 240.0, 3.0},
    {"cisterne", "Cistern", "proto.cisterne", "#5ab6ff", 80.0, 90.0, 1.0},
    {"slachterij", "Slaughterhouse", "proto.slachterij", "#b0503a", 80.0, 110.0, 1.0},
    {"bioreactor", "Biomass Reactor", "proto.bioreactor", "#57d17a", 80.0, 130.0, 1.0},
    {"reservaat", "Reserve", "proto.reservaat", "#b98cff", 90.0, 170.0, 2.0},
    {"rioolzuivering", "Sewage Plant", "proto.rioolzuivering", "#8a7a66", 60.0, 130.0, 1.0},
    {"kapselstapel", "Pod Stack", "proto.kapselstapel", "#9fd4ff", 14.0, 70.0, 1.0},
    {"emberhall", "Ember Hall", "proto.voertuigfabriek", "#e0502a", 160.0, 220.0, 2.0},
    {"cellbank", "Cell Bank", "proto.cellbank", "#7fe0ff", 12.0, 140.0, 1.0},
    {"colossus", "Mirt Colossus", "proto.colossus", "#d8d1c4", 120.0, 400.0, 2.0},
}};

void describe(ServiceDef& d, std::string text) {
    d.extra_keys.insert_or_assign("description", json::Value(std::move(text)));
}

}  // namespace

std::vector<ServiceDef> builtin_service_defs() {
    std::vector<ServiceDef> out;
    out.reserve(PROTOTYPES.size());
    for (const Prototype& p : PROTOTYPES) {
        ServiceDef d;
        d.kind = p.kind;
        d.label = p.label;
        d.proto = p.proto;
        d.color = std::string(p.color);
        d.radius = p.radius;
        d.cost = p.cost;
        d.upkeep = p.upkeep;
        out.push_back(std::move(d));
    }
    auto at = [&](std::size_t i) -> ServiceDef& { return out[i]; };
    at(0).amenity = true;
    at(1).amenity = true;
    at(2).amenity = true;
    at(3).berryDepot = true;
    at(4).amenity = true;
    at(4).req.emplace().techs = std::vector<std::string>{"dronefab"};
    at(5).polluter = true;
    at(5).agitation = 0.4;
    at(6).waterDepot = true;
    at(7).butcher = true;
    at(7).polluter = true;
    at(8).bioConverter = true;
    at(8).polluter = true;
    at(9).reservaat = true;
    at(9).amenity = true;
    at(10).utility = true;
    describe(at(10),
             "Source of the sewer network: lay sewer pipes from here to your districts. "
             "Without sewers, residents get sicker and land value drops.");
    describe(at(11),
             "Housing for your clones: four sleep pods per level. Anyone with a pod sleeps "
             "inside, safe from the night. Click it to build another level on top.");
    describe(at(12),
             "Home of the Emberguard. Quenchers roll out from here with sirens blaring when a "
             "building catches fire; the closer a district, the faster they arrive.");
    at(13).utility = true;
    describe(at(13), "A rack of glowing power cells. Stores +" + std::string(CELL_BANK_ENERGY) +
                         " energy, so a busy base can keep printing through a quiet spell.");
    at(14).amenity = true;
    describe(at(14),
             "A towering stone Mirt on a stepped plinth, raising a glowing star crystal. Comes "
             "with its own plaza, benches and lights, and lifts land value all around it.");
    return out;
}

std::map<std::string, ServiceDef> colony_service_table(std::span<const save::ServiceDef> city) {
    std::map<std::string, ServiceDef> table;
    for (const save::ServiceDef& entry : city) {
        // The entry's object: its named keys and every further key it carries.
        json::Result<ServiceDef> d = record::from_value<ServiceDef>(record::to_value(entry));
        if (!d) {
            table.clear();
            break;
        }
        std::string kind = d->kind;
        table.insert_or_assign(std::move(kind), std::move(*d));
    }
    for (ServiceDef& d : builtin_service_defs()) {
        if (!table.contains(d.kind)) {
            std::string kind = d.kind;
            table.emplace(std::move(kind), std::move(d));
        }
    }
    return table;
}

}  // namespace mirt::save::colony
