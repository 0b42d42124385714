// The gear item table, stat totals, wrecker loot, ground drops and the
// inventory's moves of items between pack, loadout and ground.
#include "core/sim/gear.h"

#include <algorithm>
#include <cmath>

#include "core/base/hash.h"

namespace mirt::core::sim {

namespace {

using S = EquipSlot;
using Rar = GearRarity;

HeldForm melee_form(std::array<float, 5> m, std::uint32_t style) {
    HeldForm h;
    h.melee = m;
    h.held_kind = 2;
    h.style = style;
    return h;
}

HeldForm rifle_form(std::uint8_t kind, std::array<float, 11> ranged, std::uint8_t magazine) {
    HeldForm h;
    h.melee = {1, 0, 1, 1, 1};
    h.ranged = ranged;
    h.magazine = magazine;
    h.flags = {0, 1};
    h.held_kind = kind;
    h.style = 4;
    return h;
}

GearItem row(std::string_view id, std::string_view name, std::string_view description, S slot, Rar rarity,
             GearStats stats, HeldForm held, std::vector<std::pair<std::uint8_t, std::uint8_t>> pieces,
             std::optional<Rgb> a, std::optional<Rgb> b, FirstPower power) {
    GearItem g;
    g.id = id;
    g.name = name;
    g.description = description;
    g.stats = stats;
    g.held = held;
    for (const auto& [mesh, anchor] : pieces) g.pieces[g.piece_count++] = GearPiece{{}, mesh, anchor};
    g.tint_a = a;
    g.tint_b = b;
    g.slot = slot;
    g.rarity = rarity;
    g.power = power;
    return g;
}

std::vector<GearItem> build_table() {
    const HeldForm none;
    const auto N = FirstPower::None;
    return {
        row("energy_saber", "Energy Saber", "Taken from the desert temple. A blade of light that hums when it wakes.",
            S::MainHand, Rar::Unique, {}, melee_form({1, 0, 1, 1, 1}, 0), {{0, 0}}, {}, {}, N),
        row("wrecker_blade", "Scrapfang", "A hull-steel blade, filed sharp on a grinding wheel.", S::MainHand,
            Rar::Common, {}, melee_form({0.8f, -0.2f, 1.12f, 0.8f, 1.0f}, 1), {{1, 0}}, {}, {}, N),
        row("wrecker_spear", "Hullspike Lance", "A long spike torn from a wreck, wrapped for grip.", S::MainHand,
            Rar::Common, {0, 0, -0.02f, 0}, melee_form({0.85f, 0.8f, 0.92f, 0.9f, 0.7f}, 2), {{2, 0}}, {}, {}, N),
        row("wrecker_club", "Breaker Maul", "Heavy, crude, and very convincing.", S::MainHand, Rar::Common,
            {0, 0, -0.04f, 0}, melee_form({1.15f, -0.1f, 0.78f, 1.5f, 1.1f}, 3), {{3, 0}}, {}, {}, N),
        row("wrecker_shield", "Hullplate Ward", "A slab of ship armor with a strap welded on.", S::OffHand,
            Rar::Common, {10, 0, -0.03f, 0}, none, {{4, 1}}, {}, {}, N),
        row("wrecker_rifle", "Scatterbolt Carbine", "Bolt carbine, rebuilt from three broken ones.", S::MainHand,
            Rar::Common, {},
            rifle_form(1, {22, 0.13f, 1.8f, 90, 0.035f, 0.006f, 0.01f, 0.025f, 0.07f, 0.12f, 0.012f}, 24), {{5, 0}},
            {}, {}, N),
        row("dominion_rifle", "Lancet Repeater",
            "A Dominion line rifle. Every bolt it fires is logged against a tithe.", S::MainHand, Rar::Dominion, {},
            rifle_form(0, {40, 0.3f, 2.2f, 120, 0.03f, 0.003f, 0.018f, 0.03f, 0.08f, 0.16f, 0.028f}, 12), {{6, 0}},
            {}, {}, N),
        row("wrecker_coat", "Scrapcoat", "Patched sailcloth over stitched plating. Keeps the wind out.", S::Body,
            Rar::Common, {6, 10, 0, 0}, none, {{10, 4}}, Rgb{92, 70, 52}, Rgb{150, 120, 86}, N),
        row("wrecker_helm", "Slagvisor", "A welded visor with a scratched eye-slit.", S::Head, Rar::Common,
            {5, 2, 0, 0}, none, {{7, 2}}, {}, {}, N),
        row("wrecker_boots", "Ashwalk Boots", "Light boots with thick soles for hot ground.", S::Feet, Rar::Common,
            {1, 4, 0.06f, 0}, none, {}, {}, Rgb{58, 52, 48}, N),
        row("wrecker_pack", "Salvager Rig", "A frame pack for hauling scrap. Sits well, carries more.", S::Back,
            Rar::Common, {1, 2, 0, 0}, none, {{9, 3}}, {}, {}, N),
        row("dominion_plate", "Tithe Plate", "Pressed Dominion armor, stamped with a tithe number.", S::Body,
            Rar::Dominion, {16, 4, -0.04f, 0}, none, {{10, 4}, {10, 5}}, Rgb{38, 40, 46}, Rgb{196, 160, 92}, N),
        row("dominion_crest", "Lancet Crest", "A Lancet officer's crested helm.", S::Head, Rar::Dominion, {9, 3, 0, 0},
            none, {{8, 2}}, {}, {}, N),
        row("first_stillwater", "Stillwater Sigil",
            "Cold to the touch. The surface of water seems to hold still around it.", S::Relic, Rar::Unique, {}, none,
            {}, {}, {}, FirstPower::Stillwater),
        row("first_hushveil", "Hushveil Mantle",
            "Woven from something that is not cloth. The blighted ones look straight through it.", S::Back,
            Rar::Unique, {}, none, {}, {}, Rgb{180, 196, 204}, FirstPower::Hushveil),
    };
}

bool unique(const ItemInst& inst) {
    const GearItem* g = gear_item_by_id(inst.item);
    return g != nullptr && g->rarity == GearRarity::Unique;
}

bool armed(const Inventory& inv) { return inv.main_hand() != nullptr; }

}  // namespace

// [SECTION] Table

const std::vector<GearItem>& gear_items() {
    static const std::vector<GearItem> TABLE = build_table();
    return TABLE;
}

const GearItem* gear_item_by_id(std::string_view id) {
    for (const GearItem& g : gear_items()) {
        if (g.id == id) return &g;
    }
    return nullptr;
}

GearStats equipment_stat_totals(const Loadout& loadout) {
    GearStats t;
    for (const auto& [slot, inst] : loadout) {
        if (const GearItem* g = gear_item_by_id(inst.item)) {
            t.armour += g->stats.armour;
            t.warmth += g->stats.warmth;
            t.speed += g->stats.speed;
            t.melee += g->stats.melee;
        }
    }
    return t;
}

std::vector<std::string_view> wrecker_loot_roll(std::uint64_t key, std::uint64_t salt) {
    std::vector<std::string_view> candidates;
    for (const GearItem& g : gear_items()) {
        if (g.rarity == GearRarity::Common) candidates.push_back(g.id);
    }
    const std::uint64_t x = (key << 32) ^ salt;
    std::uint64_t h = x ^ (x >> 33) ^ 0x9E3779B9ull;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    const int draws = static_cast<int>(h & 1u) + 1;
    std::vector<std::string_view> out;
    for (int i = 0; i < draws; ++i) {
        h = hash::fmix64(h);
        const std::string_view id = candidates[h % candidates.size()];
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

// [SECTION] Ground drops

void drop_on_ground(std::vector<GroundDrop>& drops, ItemInst inst, const glm::dvec3& dir, float yaw) {
    const bool full = drops.size() >= DROP_CAP;
    drops.push_back({std::move(inst), dir, DROP_LIFE, yaw});
    if (!full) return;
    std::optional<std::size_t> least;
    for (std::size_t i = 0; i < drops.size(); ++i) {
        if (unique(drops[i].inst)) continue;
        if (!least || drops[i].life < drops[*least].life) least = i;
    }
    if (least) drops.erase(drops.begin() + static_cast<std::ptrdiff_t>(*least));
}

void Inventory::age_drops(double dt) {
    for (GroundDrop& d : drops) {
        if (!unique(d.inst)) d.life -= dt;
    }
    std::erase_if(drops, [](const GroundDrop& d) { return !(d.life > 0.0); });
}

// [SECTION] Inventory

std::uint64_t Inventory::take_uid() {
    const std::uint64_t uid = next_uid == 0 ? 1 : next_uid;
    next_uid = uid + 1;
    return uid;
}

const GearItem* Inventory::main_hand() const {
    const auto it = loadout.find(EquipSlot::MainHand);
    if (it == loadout.end()) return nullptr;
    const GearItem* g = gear_item_by_id(it->second.item);
    return g != nullptr && g->held.held_kind != NOT_HELD ? g : nullptr;
}

const GearItem* Inventory::drawn_main_hand() const { return drawn ? main_hand() : nullptr; }

void Inventory::toggle_drawn() { drawn = !drawn && armed(*this); }

void Inventory::clear_drawn_unless_armed() {
    if (!armed(*this)) drawn = false;
}

std::optional<ItemInst> Inventory::new_instance(std::string_view id) {
    if (gear_item_by_id(id) == nullptr) return std::nullopt;
    return ItemInst{std::string(id), take_uid(), 0.0f};
}

std::optional<std::size_t> Inventory::put_in_free_slot(ItemInst& inst) {
    for (std::size_t i = 0; i < PACK_SIZE; ++i) {
        if (!pack[i]) {
            pack[i] = std::move(inst);
            return i;
        }
    }
    return std::nullopt;
}

AddOutcome Inventory::add_item(ItemInst inst) {
    const GearItem* g = gear_item_by_id(inst.item);
    if (g == nullptr) return {AddOutcome::Kind::NotInTable, std::move(inst), 0};
    std::optional<ItemInst> displaced;
    if (const auto it = loadout.find(g->slot); it != loadout.end()) displaced = std::move(it->second);
    loadout[g->slot] = std::move(inst);
    if (!displaced) return {};
    ItemInst copy = *displaced;
    if (const auto i = put_in_free_slot(*displaced)) return {AddOutcome::Kind::DisplacedToPack, std::move(copy), *i};
    return {AddOutcome::Kind::DisplacedBack, std::move(*displaced), 0};
}

GiveOutcome Inventory::give_item(std::string_view id) {
    const GearItem* g = gear_item_by_id(id);
    if (g == nullptr) return {GiveOutcome::Kind::NotInTable, 0, std::nullopt};
    ItemInst inst{std::string(id), take_uid(), 0.0f};
    if (!loadout.contains(g->slot)) {
        loadout[g->slot] = std::move(inst);
        return {};
    }
    if (const auto i = put_in_free_slot(inst)) return {GiveOutcome::Kind::Packed, *i, std::nullopt};
    return {GiveOutcome::Kind::NoRoom, 0, std::move(inst)};
}

std::optional<ItemInst> Inventory::equip_from_pack(std::size_t index, std::optional<GearError>& error) {
    error.reset();
    if (index >= PACK_SIZE || !pack[index]) {
        error = GearError::NothingToDo;
        return std::nullopt;
    }
    const GearItem* g = gear_item_by_id(pack[index]->item);
    if (g == nullptr) {
        error = GearError::NotInTable;
        return std::nullopt;
    }
    std::optional<ItemInst> displaced;
    if (const auto it = loadout.find(g->slot); it != loadout.end()) displaced = std::move(it->second);
    loadout[g->slot] = std::move(*pack[index]);
    pack[index] = displaced;
    return displaced;
}

PlaceResult Inventory::unequip(EquipSlot slot) {
    const auto it = loadout.find(slot);
    if (it == loadout.end()) return {std::nullopt, GearError::NothingToDo};
    const auto i = put_in_free_slot(it->second);
    if (!i) return {std::nullopt, GearError::PackFull};
    loadout.erase(it);
    clear_drawn_unless_armed();
    return {i, std::nullopt};
}

PlaceResult Inventory::move_equipped_to_pack(EquipSlot slot, std::size_t index) {
    const auto it = loadout.find(slot);
    if (it == loadout.end() || index >= PACK_SIZE) return {std::nullopt, GearError::NothingToDo};
    if (!pack[index]) {
        pack[index] = std::move(it->second);
        loadout.erase(it);
        clear_drawn_unless_armed();
        return {index, std::nullopt};
    }
    const GearItem* there = gear_item_by_id(pack[index]->item);
    if (there != nullptr && there->slot == slot) {
        std::optional<GearError> error;
        equip_from_pack(index, error);
        if (error) return {std::nullopt, error};
        return {index, std::nullopt};
    }
    return unequip(slot);
}

std::size_t Inventory::free_pack_slots() const {
    return static_cast<std::size_t>(std::count_if(pack.begin(), pack.end(), [](const auto& p) { return !p; }));
}

bool Inventory::has_item(std::string_view id) const {
    for (const auto& [slot, inst] : loadout) {
        if (inst.item == id) return true;
    }
    for (const auto& p : pack) {
        if (p && p->item == id) return true;
    }
    for (const GroundDrop& d : drops) {
        if (d.inst.item == id) return true;
    }
    for (const ItemInst& s : wardrobe.stock) {
        if (s.item == id) return true;
    }
    return false;
}

std::pair<std::optional<Rgb>, std::optional<Rgb>> Inventory::outfit_tints() const {
    std::pair<std::optional<Rgb>, std::optional<Rgb>> out;
    for (S slot : {S::Head, S::Feet, S::Back, S::MainHand, S::OffHand, S::Relic, S::Body}) {
        const auto it = loadout.find(slot);
        if (it == loadout.end()) continue;
        const GearItem* g = gear_item_by_id(it->second.item);
        if (g == nullptr) continue;
        if (g->tint_a) out.first = g->tint_a;
        if (g->tint_b) out.second = g->tint_b;
    }
    return out;
}

bool Inventory::grant_energy_saber(bool equip_now, const glm::dvec3& drop_dir) {
    constexpr std::string_view SABER = "energy_saber";
    if (has_item(SABER)) return false;
    const auto place = [&](ItemInst inst) {
        AddOutcome r = add_item(std::move(inst));
        if (r.kind == AddOutcome::Kind::DisplacedBack && r.item) drop_on_ground(drops, std::move(*r.item), drop_dir, 0.0f);
    };
    if (equip_now && loadout.contains(EquipSlot::MainHand)) {
        place(ItemInst{std::string(SABER), take_uid(), 0.0f});
        drawn = true;
        return true;
    }
    GiveOutcome g = give_item(SABER);
    switch (g.kind) {
    case GiveOutcome::Kind::Equipped:
        drawn = equip_now;
        break;
    case GiveOutcome::Kind::Packed:
        break;
    case GiveOutcome::Kind::NoRoom:
        place(std::move(*g.back));
        drawn = equip_now;
        break;
    case GiveOutcome::Kind::NotInTable:
        break;
    }
    return true;
}

void Inventory::repair_after_load() {
    for (auto& p : pack) {
        if (p && gear_item_by_id(p->item) == nullptr) p.reset();
    }
    std::erase_if(loadout, [](const auto& e) {
        const GearItem* g = gear_item_by_id(e.second.item);
        return g == nullptr || g->slot != e.first;
    });
    std::erase_if(drops, [](const GroundDrop& d) {
        return gear_item_by_id(d.inst.item) == nullptr || !(d.life > 0.0) || !std::isfinite(d.dir.x) ||
               !std::isfinite(d.dir.y) || !std::isfinite(d.dir.z);
    });
    std::uint64_t largest = 0;
    bool any = false;
    const auto see = [&](const ItemInst& i) {
        largest = std::max(largest, i.uid);
        any = true;
    };
    for (const auto& p : pack) {
        if (p) see(*p);
    }
    for (const auto& [slot, inst] : loadout) see(inst);
    for (const GroundDrop& d : drops) see(d.inst);
    for (const ItemInst& s : wardrobe.stock) see(s);
    next_uid = std::max(next_uid, any ? largest + 1 : 1);
    clear_drawn_unless_armed();
}

}  // namespace mirt::core::sim
