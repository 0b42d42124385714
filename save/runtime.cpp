// Reader and writer of the save document's runtime part.
#include "save/runtime.h"

#include "save/record.h"
#include "save/save_doc_kept.h"

namespace mirt::save {

void read_json(record::Source& s, RuntimeState& out) {
    using R = RuntimeState;
    static const record::Record<R> rec{
        "struct RuntimeState",
        {
            record::opt("alchemy", &R::alchemy),
            record::opt("stock", &R::stock),
            record::opt("research", &R::research),
            record::def("techs", &R::techs),
            record::opt("upgrades", &R::upgrades),
            record::opt("clock", &R::clock),
            record::opt("day", &R::day),
            record::opt("playerDir", &R::playerDir),
            record::opt("sim", &R::sim),
            record::opt("beschaving", &R::beschaving, KeptRecord{"struct BeschavingSave"}),
            record::def("blueprints", &R::blueprints),
            record::def("felledTrees", &R::felledTrees),
            record::opt("gear", &R::gear),
            record::opt("vracht", &R::vracht, KeptRecord{"struct VrachtSave"}),
        },
        &R::extras};
    rec.read(s, out);
}

RuntimeState RuntimeState::from_json_text(record::Source& s) {
    RuntimeState out;
    read_json(s, out);
    return out;
}

void RuntimeState::write_json(std::string& out) const {
    record::ObjectWriter w(out);
    if (alchemy) herbs::write_alchemy_field(w, *alchemy);
    w.field("stock", stock);
    w.field("research", research);
    w.field("techs", techs);
    w.field("upgrades", upgrades);
    w.field("clock", clock);
    w.field("day", day);
    w.field("playerDir", playerDir);
    w.field("sim", sim);
    w.field_if("beschaving", beschaving);
    w.field("blueprints", blueprints);
    w.field("felledTrees", felledTrees);
    if (gear) gear::write_gear_field(w, gear);
    w.field_if("vracht", vracht);
    write_kept_members(w, extras);
    w.finish();
}

}  // namespace mirt::save
