// Readers and writers of the gear record: items, ground drops, the bag, the
// loadout, the colony wardrobe and the uniforms.
//
// Sections:
//   [SECTION] Items and drops
//   [SECTION] Gear slots and wardrobe
//   [SECTION] Gear record

#include "save/gear.h"

#include "save/record.h"

namespace mirt::save::gear {

namespace {

void put_dir(std::string& out, const Dir& d) {
    out.push_back('[');
    record::write(out, d[0]);
    out.push_back(',');
    record::write(out, d[1]);
    out.push_back(',');
    record::write(out, d[2]);
    out.push_back(']');
}

// An object keyed by slot names, in slot order.
template <class V, class F>
void put_slot_map(std::string& out, const std::map<GearSlot, V>& m, F&& put_value) {
    record::ObjectWriter w(out);
    for (const auto& [slot, value] : m) put_value(w.key(slot.name()), value);
    w.finish();
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Items and drops
//-----------------------------------------------------------------------------

void read_json(record::Source& s, ItemInst& out) {
    static const record::Record<ItemInst> rec{"struct ItemInst",
                                              {
                                                  record::req("uid", &ItemInst::uid),
                                                  record::req("item", &ItemInst::item),
                                                  record::def("wear", &ItemInst::wear),
                                              }};
    rec.read(s, out);
}

void read_json(record::Source& s, GroundDrop& out) {
    static const record::Record<GroundDrop> rec{"struct GroundDrop",
                                                {
                                                    record::req("inst", &GroundDrop::inst),
                                                    record::req("dir", &GroundDrop::dir),
                                                    record::def("yaw", &GroundDrop::yaw),
                                                    record::req("life", &GroundDrop::life),
                                                }};
    rec.read(s, out);
}

json::Result<ItemInst> ItemInst::deserialize(const json::Value& v) {
    return record::from_value<ItemInst>(v);
}

ItemInst ItemInst::from_json_text(record::Source& s) { return record::read<ItemInst>(s); }

void ItemInst::write_json(const ItemInst& inst, std::string& out) {
    record::ObjectWriter w(out);
    w.field("uid", inst.uid);
    w.field("item", inst.item);
    w.field("wear", inst.wear);
    w.finish();
}

json::Result<std::vector<GroundDrop>> GroundDrop::deserialize_list(const json::Value& v) {
    return record::from_value<std::vector<GroundDrop>>(v);
}

void GroundDrop::write_json(const GroundDrop& d, std::string& out) {
    record::ObjectWriter w(out);
    ItemInst::write_json(d.inst, w.key("inst"));
    put_dir(w.key("dir"), d.dir);
    w.field("yaw", d.yaw);
    w.field("life", d.life);
    w.finish();
}

//-----------------------------------------------------------------------------
// [SECTION] Gear slots and wardrobe
//-----------------------------------------------------------------------------

void read_json(record::Source& s, GearSlot& out) {
    out.kind = static_cast<GearSlot::Kind>(record::read_unit_variant(s, GEAR_SLOT_NAMES));
}

namespace {

void read_known(record::Source& s, std::set<std::string>& out) {
    s.read_seq(record::expect::SEQUENCE, [&](record::SeqAccess& seq) {
        while (seq.next()) out.insert(record::read<std::string>(seq.source()));
    });
}

}  // namespace

void read_json(record::Source& s, ColonyWardrobe& out) {
    static const record::Record<ColonyWardrobe> rec{
        "struct ColonyWardrobe",
        {
            record::def("known", &ColonyWardrobe::known, read_known),
            record::def("stock", &ColonyWardrobe::stock),
        }};
    rec.read(s, out);
}

json::Result<std::set<std::string>> ColonyWardrobe::deserialize_known(const json::Value& v) {
    return record::from_value_with<std::set<std::string>>(v, read_known);
}

json::Result<std::vector<ItemInst>> ColonyWardrobe::deserialize_stock(const json::Value& v) {
    return record::from_value<std::vector<ItemInst>>(v);
}

//-----------------------------------------------------------------------------
// [SECTION] Gear record
//-----------------------------------------------------------------------------

void read_json(record::Source& s, Gear& out) {
    static const record::Record<Gear> rec{"struct Gear",
                                          {
                                              record::def("pack", &Gear::pack),
                                              record::def("loadout", &Gear::loadout),
                                              record::def("drops", &Gear::drops),
                                              record::def("nextUid", &Gear::next_uid),
                                              record::def("drawn", &Gear::drawn),
                                              record::def("wardrobe", &Gear::wardrobe),
                                              record::def("uniforms", &Gear::uniforms),
                                          }};
    rec.read(s, out);
}

json::Result<Gear> Gear::deserialize(const json::Value& v) { return record::from_value<Gear>(v); }

json::Result<Pack> Gear::deserialize_pack(const json::Value& v) { return record::from_value<Pack>(v); }

json::Result<Loadout> Gear::deserialize_loadout(const json::Value& v) {
    return record::from_value<Loadout>(v);
}

void Gear::write_json(const Gear& g, std::string& out) {
    record::ObjectWriter w(out);

    std::string& pack = w.key("pack");
    pack.push_back('[');
    for (std::size_t i = 0; i < g.pack.size(); ++i) {
        if (i > 0) pack.push_back(',');
        if (g.pack[i]) ItemInst::write_json(*g.pack[i], pack);
        else pack += "null";
    }
    pack.push_back(']');

    put_slot_map(w.key("loadout"), g.loadout, [](std::string& o, const ItemInst& inst) {
        ItemInst::write_json(inst, o);
    });

    record::write_list_with(w.key("drops"), g.drops, [](std::string& o, const GroundDrop& d) {
        GroundDrop::write_json(d, o);
    });
    w.field("nextUid", g.next_uid);
    w.field("drawn", g.drawn);

    if (!g.wardrobe.empty()) {
        record::ObjectWriter ww(w.key("wardrobe"));
        record::write_list_with(ww.key("known"), g.wardrobe.known,
                                [](std::string& o, const std::string& name) {
                                    json::write_string(o, name);
                                });
        record::write_list_with(ww.key("stock"), g.wardrobe.stock,
                                [](std::string& o, const ItemInst& inst) {
                                    ItemInst::write_json(inst, o);
                                });
        ww.finish();
    }

    if (!g.uniforms.empty()) {
        record::ObjectWriter uw(w.key("uniforms"));
        for (const auto& [name, slots] : g.uniforms) {
            put_slot_map(uw.key(name), slots, [](std::string& o, const std::string& text) {
                json::write_string(o, text);
            });
        }
        uw.finish();
    }

    w.finish();
}

void write_gear_field(record::ObjectWriter& w, const std::optional<Gear>& gear) {
    std::string& out = w.key("gear");
    if (gear) Gear::write_json(*gear, out);
    else out += "null";
}

}  // namespace mirt::save::gear
