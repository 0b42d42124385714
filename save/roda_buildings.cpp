// Tables of the saved city buildings and their decay records.
#include "save/roda_buildings.h"

#include "save/record.h"

namespace mirt::save::roda {

const record::Record<PandSave>& record_table(const PandSave*) {
    static const record::Record<PandSave> rec{"struct PandSave",
                                              {
                                                  record::req("id", &PandSave::id),
                                                  record::req("functie", &PandSave::functie),
                                                  record::def("verval", &PandSave::verval),
                                              }};
    return rec;
}

}  // namespace mirt::save::roda

namespace mirt::core::sim {

const save::record::Record<Verval>& record_table(const Verval*) {
    namespace record = save::record;
    static const record::Record<Verval> rec{
        "struct Verval",
        {
            record::req("v", &Verval::v),
            record::req("leeftijd", &Verval::leeftijd),
            record::def("vervallen", &Verval::vervallen),
            record::def("evenwicht", &Verval::evenwicht).omit_empty(),
            record::def("brandschade", &Verval::brandschade).omit_empty(),
            record::def("stormschade", &Verval::stormschade).omit_empty(),
        }};
    return rec;
}

}  // namespace mirt::core::sim
