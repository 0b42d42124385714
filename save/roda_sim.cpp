// Table of the city simulation's saved state.
#include "save/roda_sim.h"

#include "save/record.h"

namespace mirt::save::roda {

const record::Record<RodaSimSaveState>& record_table(const RodaSimSaveState*) {
    using R = RodaSimSaveState;
    static const record::Record<R> rec{"struct RodaSimSaveState",
                                       {
                                           record::req("population", &R::population),
                                           record::req("money", &R::money),
                                           record::req("lots", &R::lots),
                                           record::def("panden", &R::panden).omit_empty(),
                                       }};
    return rec;
}

}  // namespace mirt::save::roda
