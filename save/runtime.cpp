// Field table of the save document's runtime part.
#include "save/runtime.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<RuntimeState>& record_table(const RuntimeState*) {
    using R = RuntimeState;
    static const record::Record<R> rec{
        "struct RuntimeState",
        {
            record::opt("alchemy", &R::alchemy).omit_empty(),
            record::opt("stock", &R::stock),
            record::opt("research", &R::research),
            record::def("techs", &R::techs),
            record::opt("upgrades", &R::upgrades),
            record::opt("clock", &R::clock),
            record::opt("day", &R::day),
            record::opt("playerDir", &R::playerDir),
            record::opt("sim", &R::sim),
            record::opt("beschaving", &R::beschaving).omit_empty(),
            record::def("blueprints", &R::blueprints),
            record::def("felledTrees", &R::felledTrees),
            record::opt("gear", &R::gear).omit_empty(),
            record::opt("vracht", &R::vracht).omit_empty(),
        },
        &R::extras};
    return rec;
}

}  // namespace mirt::save
