#pragma once
// Saved records of the player's gear: owned items, items lying on the ground,
// the bag, the equipped items by slot, the colony wardrobe and the uniforms.
//
// Sections:
//   [SECTION] Items and drops
//   [SECTION] Gear slots
//   [SECTION] Gear record
//   [SECTION] Tables, readers and writers

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "save/record_types.h"

namespace mirt::core::sim {
struct Inventory;
}

namespace mirt::save::gear {

//-----------------------------------------------------------------------------
// [SECTION] Items and drops
//-----------------------------------------------------------------------------

// One owned item, wherever it lies. Read from an object or the array
// [uid, item] / [uid, item, wear]; written as {"uid":..,"item":..,"wear":..}.
struct ItemInst {
    std::uint64_t uid = 0;  // distinct per item: taken from Gear::next_uid
    std::string item;       // id in the gear item table, e.g. "energy_saber"
    float wear = 0.0f;

    friend bool operator==(const ItemInst&, const ItemInst&) = default;
};

// Unit direction from the planet's centre: x, y, z.
using Dir = std::array<double, 3>;

// An item lying on the planet's ground.
struct GroundDrop {
    ItemInst inst;
    Dir dir{};
    float yaw = 0.0f;    // turn about the local vertical
    double life = 0.0;   // seconds left; a new drop has 600

    friend bool operator==(const GroundDrop&, const GroundDrop&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Gear slots
//-----------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 7> GEAR_SLOT_NAMES{
    "head", "body", "feet", "back", "mainHand", "offHand", "relic",
};

// An equipment slot, held as its place in GEAR_SLOT_NAMES and saved by its
// name. Maps keyed by it keep (and write) the slots in this order.
struct GearSlot {
    enum Kind : std::uint8_t { Head, Body, Feet, Back, MainHand, OffHand, Relic };
    Kind kind = Head;

    constexpr GearSlot() = default;
    constexpr GearSlot(Kind k) : kind(k) {}

    constexpr std::string_view name() const { return GEAR_SLOT_NAMES[kind]; }

    friend constexpr bool operator==(GearSlot, GearSlot) = default;
    friend constexpr auto operator<=>(GearSlot, GearSlot) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Gear record
//-----------------------------------------------------------------------------

// The colony wardrobe.
struct ColonyWardrobe {
    std::set<std::string> known;  // ascending byte order, each name once
    std::vector<ItemInst> stock;

    bool empty() const { return known.empty() && stock.empty(); }

    friend bool operator==(const ColonyWardrobe&, const ColonyWardrobe&) = default;
};

inline constexpr std::size_t PACK_PLACES = 12;

using Pack = std::array<std::optional<ItemInst>, PACK_PLACES>;
using Loadout = std::map<GearSlot, ItemInst>;
// Uniform name -> the text it sets per slot.
using Uniforms = std::map<std::string, std::map<GearSlot, std::string>>;

// The runtime part's "gear". Every key may be absent and then keeps the
// value below; the pack holds exactly twelve entries (each an item or null),
// the loadout and the uniforms are objects keyed by slot names. The wardrobe
// and the uniforms are written only when not empty.
struct Gear {
    Pack pack;         // place k of the bag; empty places hold nothing
    Loadout loadout;   // at most one item per slot
    std::vector<GroundDrop> drops;  // in the order of dropping
    std::uint64_t next_uid = 1;     // "nextUid"; 0 counts as 1
    bool drawn = false;             // the sword is drawn
    ColonyWardrobe wardrobe;
    Uniforms uniforms;

    friend bool operator==(const Gear&, const Gear&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Tables, readers and writers
//-----------------------------------------------------------------------------

// A slot is its name (read also from a one-key object {name: null}).
void read_json(record::Source& s, GearSlot& out);
void write_json(record::Writer& w, const GearSlot& slot);

const record::Record<ItemInst>& record_table(const ItemInst*);
const record::Record<GroundDrop>& record_table(const GroundDrop*);
const record::Record<ColonyWardrobe>& record_table(const ColonyWardrobe*);
const record::Record<Gear>& record_table(const Gear*);

// The simulation's inventory from the saved record and back; a next uid of
// 0 is kept as written (the inventory hands out 1 for it).
core::sim::Inventory to_inventory(const Gear& gear);
Gear from_inventory(const core::sim::Inventory& inv);

}  // namespace mirt::save::gear
