// Field table of the save document's configuration part.
#include "save/save_cfg.h"

#include "save/record.h"
#include "save/save_doc_kept.h"

namespace mirt::save {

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
            // Null included: a value that is not a farm is kept as stored.
            record::def("farm", &C::farm,
                        [](record::Source& s, std::optional<farm::FarmSection>& out) {
                            record::read(s, out.emplace());
                        })
                .omit_absent(),
        },
        &C::extras};
    return rec;
}

}  // namespace mirt::save
