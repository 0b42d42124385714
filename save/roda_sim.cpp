// Reader and writer of the city simulation's saved state.
#include "save/roda_sim.h"

#include "save/record.h"

namespace mirt::save::roda {

void read_json(record::Source& s, RodaSimSaveState& out) {
    using R = RodaSimSaveState;
    static const record::Record<R> rec{"struct RodaSimSaveState",
                                       {
                                           record::req("population", &R::population),
                                           record::req("money", &R::money),
                                           record::req("lots", &R::lots),
                                           record::def("panden", &R::panden),
                                       }};
    rec.read(s, out);
}

json::Result<RodaSimSaveState> RodaSimSaveState::deserialize(const json::Value& v) {
    return record::from_value<RodaSimSaveState>(v);
}

void write_json(std::string& out, const RodaSimSaveState& st) {
    record::ObjectWriter w(out);
    record::write(w.key("population"), st.population);
    record::write(w.key("money"), st.money);
    record::write_list_with(w.key("lots"), st.lots, [](std::string& o, const LotLevel& lot) {
        o.push_back('[');
        json::write_string(o, lot.first);
        o.push_back(',');
        record::write(o, lot.second);
        o.push_back(']');
    });
    if (!st.panden.empty()) w.field("panden", st.panden);
    w.finish();
}

}  // namespace mirt::save::roda
