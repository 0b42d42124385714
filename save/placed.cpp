// Tables of the placed things of the configuration part.
#include "save/placed.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<PlacedService>& record_table(const PlacedService*) {
    using P = PlacedService;
    static const record::Record<P> rec{"struct PlacedService",
                                       {
                                           record::req("id", &P::id),
                                           record::req("kind", &P::kind),
                                           record::req("dir", &P::dir),
                                           record::def("yaw", &P::yaw),
                                           record::opt("floors", &P::floors).omit_empty(),
                                           record::opt("bouw", &P::bouw).omit_absent(),
                                       }};
    return rec;
}

const record::Record<PlanetRodaZoneCell>& record_table(const PlanetRodaZoneCell*) {
    using Z = PlanetRodaZoneCell;
    static const record::Record<Z> rec{"struct PlanetRodaZoneCell",
                                       {
                                           record::req("id", &Z::id),
                                           record::req("dir", &Z::dir),
                                           record::req("zone", &Z::zone),
                                       }};
    return rec;
}

const record::Record<Pasture>& record_table(const Pasture*) {
    static const record::Record<Pasture> rec{"struct Pasture",
                                             {record::req("points", &Pasture::points)}};
    return rec;
}

const record::Record<VehiclePose>& record_table(const VehiclePose*) {
    static const record::Record<VehiclePose> rec{"struct VehiclePose",
                                                 {
                                                     record::req("pos", &VehiclePose::pos),
                                                     record::req("quat", &VehiclePose::quat),
                                                 }};
    return rec;
}

const record::Record<PlacedBlueprint>& record_table(const PlacedBlueprint*) {
    using B = PlacedBlueprint;
    static const record::Record<B> rec{
        "struct PlacedBlueprint",
        {
            record::req("id", &B::id),
            record::req("bp", &B::bp),
            record::def("dir", &B::dir),
            record::def("yaw", &B::yaw),
            record::opt("charge", &B::charge).omit_absent(),
            record::opt("physicsPose", &B::physicsPose).omit_empty(),
        },
        &B::extras};
    return rec;
}

}  // namespace mirt::save

namespace mirt::core::sim {

const save::record::Record<PlanetRodaRoad>& record_table(const PlanetRodaRoad*) {
    namespace record = save::record;
    using R = PlanetRodaRoad;
    static const record::Record<R> rec{"struct PlanetRodaRoad",
                                       {
                                           record::req("points", &R::points),
                                           record::opt("width", &R::width).omit_absent(),
                                           record::opt("kind", &R::kind).omit_empty(),
                                       }};
    return rec;
}

}  // namespace mirt::core::sim
