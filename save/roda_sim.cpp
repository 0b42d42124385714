// Table of the city simulation's saved state.
#include "save/roda_sim.h"

#include "core/sim/roda_sim.h"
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


core::sim::RodaSavedState to_sim(const RodaSimSaveState& saved) {
    core::sim::RodaSavedState out;
    out.population = saved.population;
    out.money = saved.money;
    out.lots = saved.lots;
    for (const PandSave& p : saved.panden) out.buildings.push_back({p.id, p.functie.value(), p.verval});
    return out;
}

RodaSimSaveState from_sim(const core::sim::RodaSavedState& state) {
    RodaSimSaveState out;
    out.population = state.population;
    out.money = state.money;
    out.lots = state.lots;
    for (const core::sim::RodaSavedBuilding& b : state.buildings) {
        const auto use = static_cast<PandFunctie::Kind>(b.use < PandFunctie::COUNT ? b.use : PandFunctie::Werkplaats);
        out.panden.push_back({b.id, PandFunctie(use), b.verval});
    }
    return out;
}

}  // namespace mirt::save::roda
