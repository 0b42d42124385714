// Readers and writers of the saved city buildings and their decay records.
#include "save/roda_buildings.h"

#include <cmath>
#include <limits>

#include "save/record.h"

namespace mirt::save::roda {

void read_json(record::Source& s, Verval& out) {
    static const record::Record<Verval> rec{"struct Verval",
                                            {
                                                record::req("v", &Verval::v),
                                                record::req("leeftijd", &Verval::leeftijd),
                                                record::def("vervallen", &Verval::vervallen),
                                                record::def("evenwicht", &Verval::evenwicht),
                                                record::def("brandschade", &Verval::brandschade),
                                                record::def("stormschade", &Verval::stormschade),
                                            }};
    rec.read(s, out);
}

void read_json(record::Source& s, PandSave& out) {
    static const record::Record<PandSave> rec{"struct PandSave",
                                              {
                                                  record::req("id", &PandSave::id),
                                                  record::req("functie", &PandSave::functie),
                                                  record::def("verval", &PandSave::verval),
                                              }};
    rec.read(s, out);
}

json::Result<Verval> Verval::deserialize(const json::Value& v) {
    return record::from_value<Verval>(v);
}

json::Result<std::vector<PandSave>> PandSave::deserialize_list(const json::Value& v) {
    return record::from_value<std::vector<PandSave>>(v);
}

void write_json(std::string& out, const Verval& v) {
    record::ObjectWriter w(out);
    record::write(w.key("v"), v.v);
    record::write(w.key("leeftijd"), v.leeftijd);
    w.field("vervallen", v.vervallen);
    if (v.evenwicht) w.field("evenwicht", true);
    // A NaN damage is not 0.0 and is written.
    if (!(v.brandschade == 0.0)) record::write(w.key("brandschade"), v.brandschade);
    if (!(v.stormschade == 0.0)) record::write(w.key("stormschade"), v.stormschade);
    w.finish();
}

void write_json(std::string& out, const PandSave& p) {
    record::ObjectWriter w(out);
    w.field("id", p.id);
    w.field("functie", p.functie);
    w.field("verval", p.verval);
    w.finish();
}

}  // namespace mirt::save::roda
