// Tables of the orbital station records and the orbital section.
#include "save/station.h"

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include <glm/vec3.hpp>

#include "save/colony_people.h"
#include "save/enum_text.h"
#include "save/record.h"
#include "save/section_record.h"

namespace mirt::save {

namespace {

constexpr std::array<std::string_view, 3> EVA_TAAK_NAMES{"prospector", "cutter", "welder"};
constexpr std::array<std::string_view, 8> EVA_FASE_NAMES{"uitgaan", "vliegen", "laseren", "slepen",
                                                         "wachten", "lassen",  "terug",   "knocked"};
constexpr std::array<std::string_view, 4> DOEL_NAMES{"brok", "module", "romp", "dock"};

// A core enumeration read and written through the saved enumeration with
// the same values.
template <class Saved, class E>
void read_as(record::Source& s, E& out) {
    out = static_cast<E>(record::read<Saved>(s).value());
}
template <class Saved, class E>
void write_as(record::Writer& w, E e) {
    record::write(w, Saved(static_cast<typename Saved::Kind>(e)));
}

// A field whose member is a point held as glm::dvec3: an array of exactly
// three numbers.
template <class T>
record::Field<T> point(std::string_view key, glm::dvec3 T::*member) {
    record::Field<T> f;
    f.key = std::string(key);
    f.presence = record::Presence::Required;
    f.read = [member](record::Source& s, T& t) {
        const auto p = record::read<std::array<double, 3>>(s);
        t.*member = glm::dvec3(p[0], p[1], p[2]);
    };
    f.write = [member](record::Writer& w, const T& t) {
        const glm::dvec3& p = t.*member;
        record::write(w, std::array<double, 3>{p.x, p.y, p.z});
    };
    return f;
}

// A required one-byte member read and written as a saved enumeration's name.
template <class Saved, class T>
record::Field<T> named(std::string_view key, std::uint8_t T::*member) {
    record::Field<T> f;
    f.key = std::string(key);
    f.presence = record::Presence::Required;
    f.read = [member](record::Source& s, T& t) { t.*member = record::read<Saved>(s).value(); };
    f.write = [member](record::Writer& w, const T& t) {
        record::write(w, Saved(static_cast<typename Saved::Kind>(t.*member)));
    };
    return f;
}

// Craft kinds of a yard queue, by name.
void read_craft_kinds(record::Source& s, std::vector<std::uint8_t>& out) {
    record::read_list_with(s, out, [](record::Source& es, std::uint8_t& k) { k = record::read<CraftKind>(es).value(); });
}

// A point: an array of exactly three numbers.
glm::dvec3 read_point(record::Source& s) {
    const auto p = record::read<std::array<double, 3>>(s);
    return {p[0], p[1], p[2]};
}
void write_point(record::Writer& w, const glm::dvec3& p) { record::write(w, std::array<double, 3>{p.x, p.y, p.z}); }

// A point field that may be left out (its member keeps its initializer).
template <class T>
record::Field<T> defaulted_point(std::string_view key, glm::dvec3 T::*member) {
    record::Field<T> f = point(key, member);
    f.presence = record::Presence::Defaulted;
    return f;
}

// A point field that may be null or left out: none.
template <class T>
record::Field<T> optional_point(std::string_view key, std::optional<glm::dvec3> T::*member) {
    record::Field<T> f;
    f.key = std::string(key);
    f.presence = record::Presence::Optional;
    f.read = [member](record::Source& s, T& t) { t.*member = read_point(s); };
    f.write = [member](record::Writer& w, const T& t) {
        if (t.*member) write_point(w, *(t.*member));
        else w.null();
    };
    return f;
}

// Bags: [rock kind name, amount] pairs.
void read_bags(record::Source& s, std::vector<std::pair<std::uint8_t, double>>& out) {
    record::read_list_with(s, out, [](record::Source& es, std::pair<std::uint8_t, double>& bag) {
        const auto p = record::read<std::pair<BrokSoort, double>>(es);
        bag = {p.first.value(), p.second};
    });
}
void write_bags(record::Writer& w, const std::vector<std::pair<std::uint8_t, double>>& bags) {
    w.begin_array();
    for (const auto& [kind, amount] : bags) {
        record::write(w, std::pair{BrokSoort(static_cast<BrokSoort::Kind>(kind)), amount});
    }
    w.end_array();
}

// The module kind of a target: its name, or its value 0 to 9.
void read_target_module_kind(record::Source& s, std::uint8_t& out) {
    if (s.peek() != record::Peek::Number) {
        out = record::read<ModuleKind>(s).value();
        return;
    }
    const auto n = record::read<std::uint8_t>(s);
    if (n >= ModuleKind::COUNT) record::invalid_value(record::describe_u64(n), "a module kind 0 to 9");
    out = n;
}

}  // namespace

}  // namespace mirt::save

namespace mirt::core::station {

using save::record::Presence;
namespace record = save::record;

void read_json(record::Source& s, ModuleKind& out) { save::read_as<save::ModuleKind>(s, out); }
void write_json(record::Writer& w, const ModuleKind& k) { save::write_as<save::ModuleKind>(w, k); }

const record::Record<Station>& record_table(const Station*) {
    using S = Station;
    static const record::Record<S> rec{
        "struct Station",
        {
            record::req("id", &S::id),
            save::point("pos", &S::pos),
            save::point("up", &S::up),
            save::point("fwd", &S::fwd),
            record::req("modules", &S::modules),
            record::def("buffer", &S::buffer),
            record::def("verwerking", &S::verwerking),
            record::def("schade", &S::schade),
            [] {
                auto f = record::def("werf", &S::werf);
                f.omit = [](const S& s) { return s.werf.rij.empty(); };
                return f;
            }(),
            [] {
                auto f = record::def("crew", &S::crew);
                f.omit = [](const S& s) { return !s.crew.in_use(); };
                return f;
            }(),
            [] {
                auto f = record::def("eva", &S::eva);
                f.omit = [](const S& s) { return !s.eva.in_use(); };
                return f;
            }(),
        }};
    return rec;
}

const record::Record<Module>& record_table(const Module*) {
    static const record::Record<Module> rec{"struct Module",
                                            {
                                                record::req("kind", &Module::kind),
                                                record::req("gebouwdOp", &Module::gebouwdOp),
                                                record::def("printRest", &Module::printRest),
                                                record::def("slot", &Module::slot).omit_empty(),
                                            }};
    return rec;
}

const record::Record<Brok>& record_table(const Brok*) {
    static const record::Record<Brok> rec{"struct Brok",
                                          {
                                              save::named<save::BrokSoort>("soort", &Brok::soort),
                                              record::req("massa", &Brok::massa),
                                          }};
    return rec;
}

const record::Record<Verwerking>& record_table(const Verwerking*) {
    static const record::Record<Verwerking> rec{"struct Batch",
                                                {
                                                    record::req("module", &Verwerking::module),
                                                    record::req("rest", &Verwerking::rest),
                                                    record::req("tRest", &Verwerking::tRest),
                                                }};
    return rec;
}

const record::Record<Yield>& record_table(const Yield*) {
    static const record::Record<Yield> rec{"struct Yield",
                                           {
                                               record::req("energie", &Yield::energie),
                                               record::req("materiaal", &Yield::materiaal),
                                               record::req("water", &Yield::water),
                                           }};
    return rec;
}

const record::Record<StationSchade>& record_table(const StationSchade*) {
    using S = StationSchade;
    static const record::Record<S> rec{"struct StationSchade",
                                       {
                                           record::def("schade", &S::schade),
                                           record::def("offline", &S::offline),
                                           record::def("rust", &S::rust),
                                           record::def("opgebouwd", &S::opgebouwd),
                                           record::def("kreupel", &S::kreupel),
                                           record::opt("torenSlot", &S::torenSlot).omit_absent(),
                                       }};
    return rec;
}

const record::Record<Wachtrij>& record_table(const Wachtrij*) {
    static const record::Record<Wachtrij> rec{"struct Wachtrij",
                                              {
                                                  [] {
                                                      auto f = record::def("rij", &Wachtrij::rij, save::read_craft_kinds);
                                                      f.write = [](record::Writer& w, const Wachtrij& q) {
                                                          w.begin_array();
                                                          for (std::uint8_t k : q.rij) {
                                                              record::write(w, save::CraftKind(static_cast<save::CraftKind::Kind>(k)));
                                                          }
                                                          w.end_array();
                                                      };
                                                      return f;
                                                  }(),
                                                  record::def("klok", &Wachtrij::klok),
                                              }};
    return rec;
}

}  // namespace mirt::core::station

namespace mirt::core::haven {

namespace record = save::record;

void read_json(record::Source& s, BewonerBezig& out) { save::read_as<save::BewonerBezig>(s, out); }
void read_json(record::Source& s, MessActiviteit& out) { save::read_as<save::MessActiviteit>(s, out); }
void read_json(record::Source& s, ShuttleFase& out) { save::read_as<save::ShuttleFase>(s, out); }
void read_json(record::Source& s, EvaTaak& out) {
    out = static_cast<EvaTaak>(save::enum_detail::read_spelling(s, save::EVA_TAAK_NAMES));
}
void write_json(record::Writer& w, const BewonerBezig& e) { save::write_as<save::BewonerBezig>(w, e); }
void write_json(record::Writer& w, const MessActiviteit& e) { save::write_as<save::MessActiviteit>(w, e); }
void write_json(record::Writer& w, const ShuttleFase& e) { save::write_as<save::ShuttleFase>(w, e); }
void write_json(record::Writer& w, const EvaTaak& e) {
    w.string(save::EVA_TAAK_NAMES[static_cast<std::size_t>(e)]);
}
void read_json(record::Source& s, EvaFase& out) {
    out = static_cast<EvaFase>(save::enum_detail::read_spelling(s, save::EVA_FASE_NAMES));
}
void write_json(record::Writer& w, const EvaFase& e) { w.string(save::EVA_FASE_NAMES[static_cast<std::size_t>(e)]); }

namespace {

// The fields of the targets with data.
struct DoelBrok {
    std::uint8_t veld = 0;
    std::uint32_t uid = 0;
};
struct DoelModule {
    std::uint8_t kind = 0;
};
struct DoelRomp {
    std::uint8_t n = 0;
};

}  // namespace

void read_json(record::Source& s, Doel& out) {
    using Soort = Doel::Soort;
    static const record::Record<DoelBrok> brok{"struct variant Doel::Brok",
                                               {record::req("veld", &DoelBrok::veld), record::req("uid", &DoelBrok::uid)}};
    static const record::Record<DoelModule> module{
        "struct variant Doel::Module", {record::req("kind", &DoelModule::kind, save::read_target_module_kind)}};
    static const record::Record<DoelRomp> romp{"struct variant Doel::Romp", {record::req("n", &DoelRomp::n)}};
    static const auto e = record::Enum<Doel>::internal(
        "Doel", "soort",
        {
            record::structure<Doel, DoelBrok>("brok", brok, [](DoelBrok&& d, Doel& o) { o = Doel::brok(d.veld, d.uid); }),
            record::structure<Doel, DoelModule>("module", module,
                                                [](DoelModule&& d, Doel& o) { o = {Soort::Module, d.kind, 0}; }),
            record::structure<Doel, DoelRomp>("romp", romp, [](DoelRomp&& d, Doel& o) { o = Doel::romp(d.n); }),
            record::unit<Doel>("dock", [](Doel& o) { o = Doel::dock(); }),
        });
    // The array form holds exactly the variant's fields: the dock has none.
    if (s.peek() == record::Peek::Array) {
        const record::Source::Mark start = s.mark();
        const save::json::Value v = s.read_value();
        const save::json::Array& items = *v.as_array();
        if (items.size() > 1 && items[0].as_string() != nullptr && *items[0].as_string() == "dock") {
            record::invalid_length(items.size(), record::expect::FEWER_ELEMENTS_IN_ARRAY);
        }
        s.rewind(start);
    }
    e.read(s, out);
}

void write_json(record::Writer& w, const Doel& d) {
    w.begin_object();
    w.key("soort");
    w.string(save::DOEL_NAMES[static_cast<std::size_t>(d.soort)]);
    switch (d.soort) {
    case Doel::Soort::Brok:
        w.key("veld");
        w.u64(d.veld);
        w.key("uid");
        w.u64(d.uid);
        break;
    case Doel::Soort::Module:
        w.key("kind");
        write_json(w, d.module_kind());
        break;
    case Doel::Soort::Romp:
        w.key("n");
        w.u64(d.veld);
        break;
    case Doel::Soort::Dock: break;
    }
    w.end_object();
}

void read_json(record::Source& s, MijnBevel& out) {
    const auto p = record::read<std::pair<std::uint8_t, std::uint32_t>>(s);
    out = {p.first, p.second};
}
void write_json(record::Writer& w, const MijnBevel& m) { record::write(w, std::pair{m.veld, m.uid}); }

const record::Record<Last>& record_table(const Last*) {
    static const record::Record<Last> rec{"struct Last",
                                          {
                                              record::req("veld", &Last::veld),
                                              record::req("uid", &Last::uid),
                                              save::named<save::BrokSoort>("kind", &Last::kind),
                                              record::req("straal", &Last::straal),
                                          }};
    return rec;
}

const record::Record<Eva>& record_table(const Eva*) {
    static const record::Record<Eva> rec{"struct Eva",
                                         {
                                             save::optional_point("bevel", &Eva::bevel),
                                             record::req("id", &Eva::id),
                                             record::req("taak", &Eva::taak),
                                             save::point("pos", &Eva::pos),
                                             save::defaulted_point("vel", &Eva::vel),
                                             save::point("kijk", &Eva::kijk),
                                             record::def("fase", &Eva::fase),
                                             record::opt("doel", &Eva::doel),
                                             record::opt("last", &Eva::last),
                                             [] {
                                                 auto f = record::def("zakken", &Eva::zakken, save::read_bags);
                                                 f.write = [](record::Writer& w, const Eva& e) { save::write_bags(w, e.zakken); };
                                                 return f;
                                             }(),
                                             record::def("t", &Eva::t),
                                             record::def("gevaar", &Eva::gevaar),
                                         }};
    return rec;
}

const record::Record<Voorraad>& record_table(const Voorraad*) {
    static const record::Record<Voorraad> rec{"struct Voorraad",
                                              {
                                                  record::def("energie", &Voorraad::energie),
                                                  record::def("materiaal", &Voorraad::materiaal),
                                                  record::def("water", &Voorraad::water),
                                              }};
    return rec;
}

const record::Record<Shuttle>& record_table(const Shuttle*) {
    using S = Shuttle;
    static const record::Record<S> rec{"struct Shuttle",
                                       {
                                           record::def("fase", &S::fase),
                                           record::def("t", &S::t),
                                           record::def("aanBoord", &S::aanBoord),
                                           record::def("vracht", &S::vracht),
                                           record::def("eten", &S::eten).omit_empty(),
                                           record::opt("pad", &S::pad),
                                       }};
    return rec;
}

const record::Record<Mess>& record_table(const Mess*) {
    static const record::Record<Mess> rec{"struct Mess",
                                          {
                                              record::def("doe", &Mess::doe),
                                              record::opt("plek", &Mess::plek),
                                              record::opt("met", &Mess::met),
                                              record::def("sinds", &Mess::sinds),
                                              record::def("rang", &Mess::rang),
                                              record::def("maal", &Mess::maal),
                                          }};
    return rec;
}

const record::Record<Baan>& record_table(const Baan*) {
    static const record::Record<Baan> rec{"struct Baan",
                                          {
                                              record::req("kind", &Baan::kind),
                                              record::req("slot", &Baan::slot),
                                              record::req("n", &Baan::n),
                                          }};
    return rec;
}

const record::Record<Bewoner>& record_table(const Bewoner*) {
    using B = Bewoner;
    static const record::Record<B> rec{"struct Bewoner",
                                       {
                                           record::req("kolonist", &B::kolonist),
                                           record::req("pos", &B::pos),
                                           record::req("kijk", &B::kijk),
                                           record::def("bezig", &B::bezig),
                                           record::def("aan", &B::aan),
                                           record::def("t", &B::t),
                                           record::opt("bed", &B::bed),
                                           record::opt("werk", &B::werk),
                                           record::def("moe", &B::moe),
                                           record::opt("buitenTaak", &B::buitenTaak),
                                           record::def("buiten", &B::buiten),
                                           record::def("mess", &B::mess).omit_empty(),
                                           record::def("dienst", &B::dienst),
                                       }};
    return rec;
}

const record::Record<HavenCrew>& record_table(const HavenCrew*) {
    using C = HavenCrew;
    static const record::Record<C> rec{"struct HavenCrew",
                                       {
                                           record::def("leden", &C::leden),
                                           record::def("bevelen", &C::bevelen),
                                           record::def("shuttle", &C::shuttle),
                                           record::opt("doel", &C::doel),
                                           record::def("nuSturen", &C::nuSturen),
                                           record::def("klok", &C::klok),
                                           record::def("dag", &C::dag),
                                           record::def("eten", &C::eten),
                                           record::opt("houd", &C::houd).omit_absent(),
                                       }};
    return rec;
}

const record::Record<HavenEva>& record_table(const HavenEva*) {
    using E = HavenEva;
    static const record::Record<E> rec{"struct HavenEva",
                                       {
                                           record::def("mijnbevelen", &E::mijnbevelen),
                                           record::def("rollen", &E::rollen),
                                           record::def("buiten", &E::buiten),
                                       }};
    return rec;
}

}  // namespace mirt::core::haven

namespace mirt::save::space {

const record::Record<OrbitalSection>& record_table(const OrbitalSection*) {
    using O = OrbitalSection;
    static const record::Record<O> rec{"struct Orbitaal",
                                       {
                                           record::req("stations", &O::stations),
                                           record::def("volgendId", &O::volgendId),
                                           record::def("versie", &O::versie),
                                       },
                                       &O::extras};
    return rec;
}

void read_json(record::Source& s, Section<OrbitalSection>& out) { read_section(s, out); }
void write_json(record::Writer& w, const Section<OrbitalSection>& section) { write_section(w, section); }
std::string section_text(const Section<OrbitalSection>& section) { return section_text_of(section); }

core::station::Orbitaal orbital_state(const Section<OrbitalSection>& section) {
    using core::station::ModuleKind;
    core::station::Orbitaal o;
    o.versie = 0;
    if (!section.record) return o;
    o.stations = section.record->stations;
    o.volgendId = section.record->volgendId;
    for (core::station::Station& s : o.stations) {
        std::tie(s.up, s.fwd) = core::station::orthonormal_pair(s.up, s.fwd);
        s.eva.after_load();
        if (section.record->versie >= 2) continue;
        // Older layouts: every module again on the first port its rules offer.
        std::vector<core::station::Module> modules = std::move(s.modules);
        s.modules.clear();
        bool core_placed = false;
        for (core::station::Module m : modules) {
            if (m.kind == ModuleKind::Core) {
                if (core_placed) continue;
                core_placed = true;
                m.slot = 0;
            } else {
                const std::vector<std::uint8_t> free = s.free_slots(m.kind);
                if (free.empty()) continue;
                m.slot = free.front();
            }
            s.modules.push_back(m);
        }
    }
    o.versie = 2;
    return o;
}

}  // namespace mirt::save::space
