#pragma once
// The player's gear: the fixed gear item table, owned item instances, the
// inventory with its twelve-place pack, seven-slot loadout and the items on
// the ground, and the moves of items between them.
//
// Sections: [SECTION] Table, [SECTION] Inventory, [SECTION] Ground drops.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

// [SECTION] Table

enum class EquipSlot : std::uint8_t { Head, Body, Feet, Back, MainHand, OffHand, Relic };
inline constexpr std::array<std::string_view, 7> EQUIP_SLOT_NAMES{"head",     "body",    "feet", "back",
                                                                  "mainHand", "offHand", "relic"};

enum class GearRarity : std::uint8_t { Common, Dominion, Unique };
enum class FirstPower : std::uint8_t { Stillwater, Hushveil, None };

struct GearStats {
    float armour = 0.0f;
    float warmth = 0.0f;
    float speed = 0.0f;
    float melee = 0.0f;
};

inline constexpr std::uint8_t NOT_HELD = 255;

struct HeldForm {
    std::array<float, 5> melee{};    // handling numbers for the melee runtime
    std::array<float, 11> ranged{};  // numbers for the ranged runtime
    std::uint8_t magazine = 0;
    std::array<std::uint8_t, 2> flags{};
    std::uint8_t held_kind = NOT_HELD;  // 0, 1 ranged; 2 melee; 255 not held
    std::uint32_t style = 0;            // 0 saber, 1 blade, 2 spear, 3 club, 4 rifle
};

struct GearPiece {
    std::array<float, 3> offset{};
    std::uint8_t mesh = 0;
    std::uint8_t anchor = 0;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct GearItem {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    GearStats stats;
    HeldForm held;
    std::array<GearPiece, 2> pieces{};
    std::uint8_t piece_count = 0;
    std::optional<Rgb> tint_a;
    std::optional<Rgb> tint_b;
    EquipSlot slot = EquipSlot::Head;
    GearRarity rarity = GearRarity::Common;
    FirstPower power = FirstPower::None;
};

inline constexpr std::string_view FIRST_POWER_LINE = "A gift of the First. Its power is not awake yet.";

const GearItem* gear_item_by_id(std::string_view id);
const std::vector<GearItem>& gear_items();

struct ItemInst {
    std::string item;
    std::uint64_t uid = 0;  // never 0
    float wear = 0.0f;
    friend bool operator==(const ItemInst&, const ItemInst&) = default;
};

using Loadout = std::map<EquipSlot, ItemInst>;

GearStats equipment_stat_totals(const Loadout& loadout);
// One or two distinct common item ids for a defeated wrecker ship.
std::vector<std::string_view> wrecker_loot_roll(std::uint64_t key, std::uint64_t salt);

// [SECTION] Ground drops

inline constexpr double DROP_LIFE = 600.0;  // seconds
inline constexpr std::size_t DROP_CAP = 24;

struct GroundDrop {
    ItemInst inst;
    glm::dvec3 dir{};
    double life = DROP_LIFE;
    float yaw = 0.0f;
    friend bool operator==(const GroundDrop&, const GroundDrop&) = default;
};

// Appends a drop; past 24 drops the non-unique one with the least life goes.
void drop_on_ground(std::vector<GroundDrop>& drops, ItemInst inst, const glm::dvec3& dir, float yaw);

// [SECTION] Inventory

inline constexpr std::size_t PACK_SIZE = 12;

enum class GearError : std::uint8_t { PackFull, NothingToDo, NotInTable };

struct Wardrobe {
    std::set<std::string> known;
    std::vector<ItemInst> stock;
    friend bool operator==(const Wardrobe&, const Wardrobe&) = default;
};

struct AddOutcome {
    enum class Kind : std::uint8_t { Equipped, DisplacedToPack, DisplacedBack, NotInTable };
    Kind kind = Kind::Equipped;
    std::optional<ItemInst> item;  // the displaced item (a copy when packed), or the item handed back
    std::size_t index = 0;         // its pack place, for DisplacedToPack
};

struct GiveOutcome {
    enum class Kind : std::uint8_t { Equipped, Packed, NoRoom, NotInTable };
    Kind kind = Kind::Equipped;
    std::size_t index = 0;         // for Packed
    std::optional<ItemInst> back;  // for NoRoom
};

// A pack index, or an error.
struct PlaceResult {
    std::optional<std::size_t> index;
    std::optional<GearError> error;
};

struct Inventory {
    std::array<std::optional<ItemInst>, PACK_SIZE> pack;
    Loadout loadout;
    std::vector<GroundDrop> drops;
    std::uint64_t next_uid = 1;
    bool drawn = false;
    Wardrobe wardrobe;
    std::map<std::string, std::map<EquipSlot, std::string>> uniforms;

    const GearItem* main_hand() const;
    const GearItem* drawn_main_hand() const;
    void toggle_drawn();
    void clear_drawn_unless_armed();

    std::optional<ItemInst> new_instance(std::string_view id);
    // Moves the item into the lowest empty pack place and gives its index;
    // when all twelve are full the item stays with the caller.
    std::optional<std::size_t> put_in_free_slot(ItemInst& inst);
    AddOutcome add_item(ItemInst inst);
    GiveOutcome give_item(std::string_view id);
    // The displaced item, when there was one.
    std::optional<ItemInst> equip_from_pack(std::size_t index, std::optional<GearError>& error);
    PlaceResult unequip(EquipSlot slot);
    PlaceResult move_equipped_to_pack(EquipSlot slot, std::size_t index);
    std::size_t free_pack_slots() const;
    bool has_item(std::string_view id) const;
    std::pair<std::optional<Rgb>, std::optional<Rgb>> outfit_tints() const;
    bool grant_energy_saber(bool equip_now, const glm::dvec3& drop_dir);
    void age_drops(double dt);
    void repair_after_load();

  private:
    std::uint64_t take_uid();
};

}  // namespace mirt::core::sim
