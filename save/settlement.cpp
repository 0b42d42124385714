// Tables of the settlement and freight records.
#include "save/settlement.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<BeschavingSave>& record_table(const BeschavingSave*) {
    using B = BeschavingSave;
    static const record::Record<B> rec{"struct BeschavingSave",
                                       {
                                           record::def("bezetting", &B::bezetting),
                                           record::def("tevredenheid", &B::tevredenheid),
                                       }};
    return rec;
}

const record::Record<VrachtSave>& record_table(const VrachtSave*) {
    using V = VrachtSave;
    static const record::Record<V> rec{"struct VrachtSave",
                                       {
                                           record::def("fabrieken", &V::fabrieken),
                                           record::def("winkels", &V::winkels),
                                           record::def("mijnen", &V::mijnen),
                                           record::def("gemaakt", &V::gemaakt),
                                           record::def("afgeleverd", &V::afgeleverd),
                                       }};
    return rec;
}

}  // namespace mirt::save
