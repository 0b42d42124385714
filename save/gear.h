#pragma once
// Saved records of the player's gear: owned items, items lying on the ground,
// the bag, the equipped items by slot, the colony wardrobe and the uniforms.
//
// Sections:
//   [SECTION] Items and drops
//   [SECTION] Gear slots
//   [SECTION] Gear record
//   [SECTION] Readers for record::read

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "save/json.h"

namespace mirt::save::record {
class Source;
class ObjectWriter;
}  // namespace mirt::save::record

namespace mirt::save::gear {

//-----------------------------------------------------------------------------
// [SECTION] Items and drops
//-----------------------------------------------------------------------------

// One owned item, wherever it lies.
struct ItemInst {
    std::uint64_t uid = 0;  // distinct per item: taken from Gear::next_uid
    std::string item;       // id in the gear item table, e.g. "energy_saber"
    float wear = 0.0f;

    // An object, or the array [uid, item] / [uid, item, wear].
    static json::Result<ItemInst> deserialize(const json::Value& v);
    // Reads the value at the text reader's position and leaves the reader
    // after it; failures are thrown as record::Failure like every reader
    // called from record::read.
    static ItemInst from_json_text(record::Source& s);
    // {"uid":..,"item":..,"wear":..}
    static void write_json(const ItemInst& inst, std::string& out);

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

    static json::Result<std::vector<GroundDrop>> deserialize_list(const json::Value& v);
    static void write_json(const GroundDrop& d, std::string& out);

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

    // An array of strings; a repeated name is held once.
    static json::Result<std::set<std::string>> deserialize_known(const json::Value& v);
    static json::Result<std::vector<ItemInst>> deserialize_stock(const json::Value& v);

    friend bool operator==(const ColonyWardrobe&, const ColonyWardrobe&) = default;
};

inline constexpr std::size_t PACK_PLACES = 12;

using Pack = std::array<std::optional<ItemInst>, PACK_PLACES>;
using Loadout = std::map<GearSlot, ItemInst>;
// Uniform name -> the text it sets per slot.
using Uniforms = std::map<std::string, std::map<GearSlot, std::string>>;

// The runtime part's "gear".
struct Gear {
    Pack pack;         // place k of the bag; empty places hold nothing
    Loadout loadout;   // at most one item per slot
    std::vector<GroundDrop> drops;  // in the order of dropping
    std::uint64_t next_uid = 1;     // "nextUid"; 0 counts as 1
    bool drawn = false;             // the sword is drawn
    ColonyWardrobe wardrobe;
    Uniforms uniforms;

    // Every key may be absent and then keeps the value above.
    static json::Result<Gear> deserialize(const json::Value& v);
    // Exactly twelve entries, each an item or null.
    static json::Result<Pack> deserialize_pack(const json::Value& v);
    // An object keyed by slot names.
    static json::Result<Loadout> deserialize_loadout(const json::Value& v);

    // The gear object: "pack", "loadout", "drops", "nextUid", "drawn", then
    // "wardrobe" and "uniforms" only when not empty.
    static void write_json(const Gear& g, std::string& out);

    friend bool operator==(const Gear&, const Gear&) = default;
};

// Appends the member "gear" to the object `w` is writing (null when absent).
void write_gear_field(record::ObjectWriter& w, const std::optional<Gear>& gear);

//-----------------------------------------------------------------------------
// [SECTION] Readers for record::read
//-----------------------------------------------------------------------------

// Both reading paths: a parsed value or the JSON text at the reader's
// position (where a key given twice in one object fails).
void read_json(record::Source& s, ItemInst& out);
void read_json(record::Source& s, GroundDrop& out);
void read_json(record::Source& s, GearSlot& out);
void read_json(record::Source& s, ColonyWardrobe& out);
void read_json(record::Source& s, Gear& out);

}  // namespace mirt::save::gear
