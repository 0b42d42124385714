// Tables of the gear record: items, ground drops, the bag, the loadout, the
// colony wardrobe and the uniforms; the slot names.

#include "save/gear.h"

#include "save/record.h"

namespace mirt::save::gear {

void read_json(record::Source& s, GearSlot& out) {
    out.kind = static_cast<GearSlot::Kind>(record::read_unit_variant(s, GEAR_SLOT_NAMES));
}

void write_json(record::Writer& w, const GearSlot& slot) { w.string(slot.name()); }

const record::Record<ItemInst>& record_table(const ItemInst*) {
    static const record::Record<ItemInst> rec{"struct ItemInst",
                                              {
                                                  record::req("uid", &ItemInst::uid),
                                                  record::req("item", &ItemInst::item),
                                                  record::def("wear", &ItemInst::wear),
                                              }};
    return rec;
}

const record::Record<GroundDrop>& record_table(const GroundDrop*) {
    static const record::Record<GroundDrop> rec{"struct GroundDrop",
                                                {
                                                    record::req("inst", &GroundDrop::inst),
                                                    record::req("dir", &GroundDrop::dir),
                                                    record::def("yaw", &GroundDrop::yaw),
                                                    record::req("life", &GroundDrop::life),
                                                }};
    return rec;
}

const record::Record<ColonyWardrobe>& record_table(const ColonyWardrobe*) {
    static const record::Record<ColonyWardrobe> rec{
        "struct ColonyWardrobe",
        {
            record::def("known", &ColonyWardrobe::known),
            record::def("stock", &ColonyWardrobe::stock),
        }};
    return rec;
}

const record::Record<Gear>& record_table(const Gear*) {
    static const record::Record<Gear> rec{"struct Gear",
                                          {
                                              record::def("pack", &Gear::pack),
                                              record::def("loadout", &Gear::loadout),
                                              record::def("drops", &Gear::drops),
                                              record::def("nextUid", &Gear::next_uid),
                                              record::def("drawn", &Gear::drawn),
                                              record::def("wardrobe", &Gear::wardrobe).omit_empty(),
                                              record::def("uniforms", &Gear::uniforms).omit_empty(),
                                          }};
    return rec;
}

}  // namespace mirt::save::gear
