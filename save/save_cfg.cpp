// Reader and writer of the save document's configuration part.
#include "save/save_cfg.h"

#include "save/record.h"
#include "save/save_doc_kept.h"

namespace mirt::save {

void read_json(record::Source& s, SaveCfg& out) {
    using C = SaveCfg;
    static const record::Record<C> rec{
        "struct SaveCfg",
        {
            record::def("placedServices", &C::placedServices),
            record::def("zones", &C::zones),
            record::def("roads", &C::roads),
            record::opt("workforce", &C::workforce, KeptRecord{"struct Workforce"}),
            record::def("placedBlueprints", &C::placedBlueprints),
            record::def("playerObjects", &C::playerObjects),
            record::def("tamed", &C::tamed),
            record::opt("tamedUidSeq", &C::tamedUidSeq),
            record::opt("starterCompanion", &C::starterCompanion,
                        KeptRecord{"struct StarterCompanion"}),
            record::opt("starterCompanionGranted", &C::starterCompanionGranted),
            record::def("pastures", &C::pastures),
            record::def("breedPrograms", &C::breedPrograms),
            record::opt("arcline", &C::arcline, KeptRecord{"struct Arcline"}),
        },
        &C::extras};
    rec.read(s, out);
}

json::Result<SaveCfg> SaveCfg::deserialize(const json::Value& v) {
    return record::from_value<SaveCfg>(v);
}

void SaveCfg::write_json(std::string& out) const {
    record::ObjectWriter w(out);
    w.field("placedServices", placedServices);
    w.field("zones", zones);
    w.field("roads", roads);
    w.field("workforce", workforce);
    w.field("placedBlueprints", placedBlueprints);
    w.field("playerObjects", playerObjects);
    w.field("tamed", tamed);
    w.field_if("tamedUidSeq", tamedUidSeq);
    w.field_if("starterCompanion", starterCompanion);
    w.field_if("starterCompanionGranted", starterCompanionGranted);
    w.field("pastures", pastures);
    w.field("breedPrograms", breedPrograms);
    w.field_if("arcline", arcline);
    write_kept_members(w, extras);
    w.finish();
}

}  // namespace mirt::save
