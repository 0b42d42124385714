// Tables of the gear record: items, ground drops, the bag, the loadout, the
// colony wardrobe and the uniforms; the slot names.

#include "save/gear.h"

#include "core/sim/gear.h"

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

namespace {

core::sim::ItemInst to_sim(const ItemInst& i) { return {i.item, i.uid, i.wear}; }
ItemInst to_save(const core::sim::ItemInst& i) { return {i.uid, i.item, i.wear}; }

}  // namespace

core::sim::Inventory to_inventory(const Gear& gear) {
    core::sim::Inventory inv;
    for (std::size_t i = 0; i < PACK_PLACES; ++i) {
        if (gear.pack[i]) inv.pack[i] = to_sim(*gear.pack[i]);
    }
    for (const auto& [slot, item] : gear.loadout) inv.loadout[static_cast<core::sim::EquipSlot>(slot.kind)] = to_sim(item);
    for (const GroundDrop& d : gear.drops) {
        inv.drops.push_back({to_sim(d.inst), {d.dir[0], d.dir[1], d.dir[2]}, d.life, d.yaw});
    }
    inv.next_uid = gear.next_uid;
    inv.drawn = gear.drawn;
    inv.wardrobe.known = gear.wardrobe.known;
    for (const ItemInst& s : gear.wardrobe.stock) inv.wardrobe.stock.push_back(to_sim(s));
    for (const auto& [name, slots] : gear.uniforms) {
        for (const auto& [slot, text] : slots) inv.uniforms[name][static_cast<core::sim::EquipSlot>(slot.kind)] = text;
    }
    return inv;
}

Gear from_inventory(const core::sim::Inventory& inv) {
    Gear gear;
    for (std::size_t i = 0; i < PACK_PLACES; ++i) {
        if (inv.pack[i]) gear.pack[i] = to_save(*inv.pack[i]);
    }
    for (const auto& [slot, item] : inv.loadout) {
        gear.loadout[GearSlot(static_cast<GearSlot::Kind>(slot))] = to_save(item);
    }
    for (const core::sim::GroundDrop& d : inv.drops) {
        gear.drops.push_back({to_save(d.inst), {d.dir.x, d.dir.y, d.dir.z}, d.yaw, d.life});
    }
    gear.next_uid = inv.next_uid;
    gear.drawn = inv.drawn;
    gear.wardrobe.known = inv.wardrobe.known;
    for (const core::sim::ItemInst& s : inv.wardrobe.stock) gear.wardrobe.stock.push_back(to_save(s));
    for (const auto& [name, slots] : inv.uniforms) {
        for (const auto& [slot, text] : slots) gear.uniforms[name][GearSlot(static_cast<GearSlot::Kind>(slot))] = text;
    }
    return gear;
}

}  // namespace mirt::save::gear
