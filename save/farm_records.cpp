// Tables of the farm's beds, animals, workshop, jobs and orders.
#include "save/farm_records.h"

#include "save/record.h"

namespace mirt::save::farm {

const record::Record<FarmRow>& record_table(const FarmRow*) {
    using R = FarmRow;
    static const record::Record<R> rec{"struct FarmRow",
                                       {
                                           record::req("phase", &R::phase),
                                           record::req("work", &R::work),
                                           record::req("growth", &R::growth),
                                           record::req("health", &R::health),
                                           record::req("ripeTime", &R::ripeTime),
                                           record::req("remaining", &R::remaining),
                                           record::req("cuts", &R::cuts),
                                           record::req("weeds", &R::weeds),
                                           record::req("cycle", &R::cycle),
                                       }};
    return rec;
}

const record::Record<FarmAnimal>& record_table(const FarmAnimal*) {
    using A = FarmAnimal;
    static const record::Record<A> rec{"struct FarmAnimal",
                                       {
                                           record::req("id", &A::id),
                                           record::req("name", &A::name),
                                           record::req("dir", &A::dir),
                                           record::req("fwd", &A::fwd),
                                           record::req("power", &A::power),
                                           record::req("carry", &A::carry),
                                           record::req("stamina", &A::stamina),
                                           record::opt("capabilities", &A::capabilities).omit_empty(),
                                           record::req("available", &A::available),
                                           record::req("role", &A::role),
                                           record::req("training", &A::training),
                                           record::req("fatigue", &A::fatigue),
                                           record::opt("worker", &A::worker),
                                           record::req("home", &A::home),
                                           record::opt("target", &A::target),
                                           record::req("work", &A::work),
                                       }};
    return rec;
}

const record::Record<ProcessingJob>& record_table(const ProcessingJob*) {
    using J = ProcessingJob;
    static const record::Record<J> rec{"struct ProcessingJob",
                                       {
                                           record::req("name", &J::name),
                                           record::req("station", &J::station),
                                           record::req("inputs", &J::inputs),
                                           record::req("output", &J::output),
                                           record::req("seconds", &J::seconds),
                                           record::req("water", &J::water),
                                           record::req("energy", &J::energy),
                                           record::req("id", &J::id),
                                           record::req("recipe", &J::recipe),
                                           record::req("remaining", &J::remaining),
                                           record::req("started", &J::started),
                                       }};
    return rec;
}

const record::Record<FarmOrder>& record_table(const FarmOrder*) {
    using O = FarmOrder;
    static const record::Record<O> rec{"struct FarmOrder",
                                       {
                                           record::req("id", &O::id),
                                           record::req("kind", &O::kind),
                                           record::req("sequence", &O::sequence),
                                           record::req("title", &O::title),
                                           record::req("inputs", &O::inputs),
                                           record::req("credits", &O::credits),
                                           record::req("seeds", &O::seeds),
                                       }};
    return rec;
}

const record::Record<FarmWorkshop>& record_table(const FarmWorkshop*) {
    using W = FarmWorkshop;
    static const record::Record<W> rec{"struct FarmWorkshop",
                                       {
                                           record::req("stations", &W::stations),
                                           record::req("stock", &W::stock),
                                           record::req("destinations", &W::destinations),
                                           record::req("keep", &W::keep),
                                           record::req("queue", &W::queue),
                                           record::req("nextJobId", &W::nextJobId),
                                           record::req("repeat", &W::repeat),
                                           record::req("paused", &W::paused),
                                           record::opt("activeOrder", &W::activeOrder),
                                           record::req("completedOrders", &W::completedOrders),
                                           record::req("earnedCredits", &W::earnedCredits),
                                       }};
    return rec;
}

}  // namespace mirt::save::farm
