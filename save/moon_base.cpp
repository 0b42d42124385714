// Tables of the moon base's records and its section.
#include "save/moon_base.h"

#include "save/colony_people.h"
#include "save/record.h"
#include "save/section_record.h"

namespace mirt::core::maan {

namespace record = save::record;

void read_json(record::Source& s, MaanGebouwSoort& out) {
    out = static_cast<MaanGebouwSoort>(record::read<save::MaanGebouwSoort>(s).value());
}
void write_json(record::Writer& w, const MaanGebouwSoort& k) {
    record::write(w, save::MaanGebouwSoort(static_cast<save::MaanGebouwSoort::Kind>(k)));
}

const record::Record<Gebouw>& record_table(const Gebouw*) {
    static const record::Record<Gebouw> rec{"struct Gebouw",
                                            {
                                                record::req("id", &Gebouw::id),
                                                record::req("soort", &Gebouw::soort),
                                                record::req("dir", &Gebouw::dir),
                                                record::req("draai", &Gebouw::draai),
                                                record::req("voet", &Gebouw::voet),
                                                record::req("print", &Gebouw::print),
                                                record::def("printS", &Gebouw::printS),
                                            }};
    return rec;
}

}  // namespace mirt::core::maan

namespace mirt::save {

const record::Record<Crewlid>& record_table(const Crewlid*) {
    static const record::Record<Crewlid> rec{"struct Crewlid",
                                             {
                                                 record::req("kolonist", &Crewlid::kolonist),
                                                 record::req("dir", &Crewlid::dir),
                                                 record::req("fwd", &Crewlid::fwd),
                                                 record::def("staat", &Crewlid::staat),
                                                 record::def("t", &Crewlid::t),
                                                 record::opt("huis", &Crewlid::huis),
                                                 record::opt("werk", &Crewlid::werk),
                                             }};
    return rec;
}

const record::Record<MaanCrew>& record_table(const MaanCrew*) {
    static const record::Record<MaanCrew> rec{"struct Crew",
                                              {
                                                  record::def("leden", &MaanCrew::leden),
                                                  record::def("shuttle", &MaanCrew::shuttle),
                                                  record::opt("doel", &MaanCrew::doel),
                                                  record::def("nuSturen", &MaanCrew::nuSturen),
                                                  record::def("klok", &MaanCrew::klok),
                                              }};
    return rec;
}

const record::Record<MaanBasisSection>& record_table(const MaanBasisSection*) {
    using M = MaanBasisSection;
    static const record::Record<M> rec{"struct Maanbasis",
                                       {
                                           record::def("gebouwen", &M::gebouwen),
                                           record::def("volgendeId", &M::volgendeId),
                                           record::def("voorraad", &M::voorraad),
                                           record::def("crew", &M::crew),
                                       },
                                       &M::extras};
    return rec;
}

namespace space {

std::string section_text(const Section<MaanBasisSection>& section) { return section_text_of(section); }
void read_json(record::Source& s, Section<MaanBasisSection>& out) { read_section(s, out); }
void write_json(record::Writer& w, const Section<MaanBasisSection>& section) { write_section(w, section); }

}  // namespace space

}  // namespace mirt::save
