// Field tables of the colony's mine and base-life sections.
#include "save/colony_life.h"

#include <array>
#include <string_view>

#include "save/record.h"

namespace mirt::core::sim {

namespace record = save::record;

namespace {

constexpr std::array<std::string_view, 2> ROCK_SOORT_NAMES{"Steen", "Erts"};
constexpr std::array<std::string_view, 4> HULP_ROL_NAMES{"Drager", "Bosbouwer", "Prospector", "Wichelaar"};
constexpr std::array<std::string_view, 6> HULP_FASE_NAMES{"Zoeken", "Heen", "Werken", "Terug", "Afleveren", "Rusten"};
constexpr std::array<std::string_view, 2> ADER_SOORT_NAMES{"Erts", "Water"};

template <class E, std::size_t N>
void write_name(record::Writer& w, E v, const std::array<std::string_view, N>& names) {
    w.string(names[static_cast<std::size_t>(v)]);
}

}  // namespace

void read_json(record::Source& s, RockSoort& out) { record::read_unit_enum(s, out, ROCK_SOORT_NAMES); }
void read_json(record::Source& s, HulpRol& out) { record::read_unit_enum(s, out, HULP_ROL_NAMES); }
void read_json(record::Source& s, HulpFase& out) { record::read_unit_enum(s, out, HULP_FASE_NAMES); }
void read_json(record::Source& s, AderSoort& out) { record::read_unit_enum(s, out, ADER_SOORT_NAMES); }
void write_json(record::Writer& w, const RockSoort& v) { write_name(w, v, ROCK_SOORT_NAMES); }
void write_json(record::Writer& w, const HulpRol& v) { write_name(w, v, HULP_ROL_NAMES); }
void write_json(record::Writer& w, const HulpFase& v) { write_name(w, v, HULP_FASE_NAMES); }
void write_json(record::Writer& w, const AderSoort& v) { write_name(w, v, ADER_SOORT_NAMES); }

const record::Record<RockBlock>& record_table(const RockBlock*) {
    using R = RockBlock;
    static const record::Record<R> rec{"struct RockBlock",
                                       {
                                           record::req("soort", &R::soort),
                                           record::req("id", &R::id),
                                           record::def("site", &R::site),
                                           record::req("dir", &R::dir),
                                           record::def("radius", &R::radius),
                                           record::def("yaw", &R::yaw),
                                           record::def("regrow", &R::regrow),
                                           record::req("chunks_max", &R::chunks_max),
                                           record::req("hits_left", &R::hits_left),
                                           record::def("seed", &R::seed),
                                       }};
    return rec;
}

const record::Record<RockField>& record_table(const RockField*) {
    using R = RockField;
    static const record::Record<R> rec{"struct RockField",
                                       {
                                           record::def("blocks", &R::blocks),
                                           record::def("next_id", &R::next_id),
                                           record::def("voorraad", &R::voorraad),
                                       }};
    return rec;
}

const record::Record<MineState>& record_table(const MineState*) {
    using R = MineState;
    static const record::Record<R> rec{"struct MijnSave",
                                       {
                                           record::req("rocks", &R::rocks),
                                           record::def("dag", &R::dag),
                                           record::def("brokken", &R::brokken),
                                           record::def("hoop", &R::hoop),
                                           record::def("knoop_voorraad", &R::knoop_voorraad),
                                           record::def("gemeld_op", &R::gemeld_op),
                                           record::def("auto_ader", &R::auto_ader),
                                       }};
    return rec;
}

const record::Record<Hulp>& record_table(const Hulp*) {
    using R = Hulp;
    static const record::Record<R> rec{"struct Hulp",
                                       {
                                           record::req("id", &R::id),
                                           record::req("rol", &R::rol),
                                           record::req("dir", &R::dir),
                                           record::def("fwd", &R::fwd),
                                           record::def("fase", &R::fase),
                                           record::opt("doel", &R::doel),
                                           record::opt("doel_id", &R::doel_id),
                                           record::def("t", &R::t),
                                           record::def("lading", &R::lading),
                                           record::def("loopt", &R::loopt),
                                           record::def("trilling", &R::trilling),
                                           record::def("seed", &R::seed),
                                       }};
    return rec;
}

const record::Record<Jong>& record_table(const Jong*) {
    using R = Jong;
    static const record::Record<R> rec{"struct Jong",
                                       {
                                           record::req("id", &R::id),
                                           record::req("dir", &R::dir),
                                           record::def("leeftijd", &R::leeftijd),
                                       }};
    return rec;
}

const record::Record<Bosstapel>& record_table(const Bosstapel*) {
    using R = Bosstapel;
    static const record::Record<R> rec{"struct Bosstapel",
                                       {
                                           record::req("id", &R::id),
                                           record::req("dir", &R::dir),
                                           record::def("stammen", &R::stammen),
                                       }};
    return rec;
}

const record::Record<Ader>& record_table(const Ader*) {
    using R = Ader;
    static const record::Record<R> rec{"struct Ader",
                                       {
                                           record::req("id", &R::id),
                                           record::req("soort", &R::soort),
                                           record::req("dir", &R::dir),
                                           record::def("gevonden", &R::gevonden),
                                           record::def("voorraad", &R::voorraad),
                                           record::def("put", &R::put),
                                       }};
    return rec;
}

const record::Record<BaseLife>& record_table(const BaseLife*) {
    using R = BaseLife;
    static const record::Record<R> rec{"struct LevenSave",
                                       {
                                           record::def("hulp", &R::hulp),
                                           record::def("jong", &R::jong),
                                           record::def("bosstapels", &R::bosstapels),
                                           record::def("aders", &R::aders),
                                           record::def("aders_gezaaid", &R::aders_gezaaid),
                                           record::def("auto_dragers", &R::auto_dragers),
                                           record::def("volgende_id", &R::volgende_id),
                                           record::def("ooit_gekapt", &R::ooit_gekapt),
                                           record::def("water_aquifers", &R::water_aquifers),
                                           record::def("potten", &R::potten),
                                       }};
    return rec;
}

}  // namespace mirt::core::sim

namespace mirt::save::colony {

namespace {

template <class T>
T section_or_empty(const json::Value* section) {
    if (section == nullptr) return T{};
    json::Result<T> read = record::from_value<T>(*section);
    return read ? std::move(*read) : T{};
}

}  // namespace

core::sim::MineState mine_state_from(const json::Value* section) {
    return section_or_empty<core::sim::MineState>(section);
}

core::sim::BaseLife base_life_from(const json::Value* section) {
    return section_or_empty<core::sim::BaseLife>(section);
}

}  // namespace mirt::save::colony
