// Animal traits, species facts and wild individuals: the fixed tables and
// the hashed derivations from species ids and herd seeds.
#include "core/sim/creatures/creatures.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/base/utf8.h"

namespace mirt::core::sim {

std::uint32_t key_hash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char32_t c : utf8::chars(text)) {
        h ^= static_cast<std::uint32_t>(c);
        h *= 16777619u;
    }
    return h;
}

namespace {

std::uint32_t key_hash(std::string_view a, std::string_view b) {
    std::string key(a);
    key += b;
    return sim::key_hash(key);
}

}  // namespace

// [SECTION] Traits

const std::array<AnimalTrait, TRAIT_COUNT> ANIMAL_TRAITS{{
    {"moedig", "Brave", "Never flees, fights harder", {1, 1, 1.35, 1.1, 0.4, 1, 1, 1}},
    {"schuw", "Skittish", "Spooks easily, hard to catch", {0.95, 1, 1, 1, 1.8, 0.6, 1, 1}},
    {"gulzig", "Greedy", "Eats a lot, breeds easily", {1, 1.6, 1, 1, 1, 1, 1.4, 1}},
    {"lui", "Lazy", "Works slower, eats little", {0.7, 0.8, 1, 1, 1, 1, 1, 1}},
    {"ijverig", "Diligent", "Works harder, eats more", {1.35, 1.15, 1, 1, 1, 1, 1, 1}},
    {"waaks", "Watchful", "Spots predators, guards the herd", {1, 1, 1.15, 1, 0.7, 1, 1, 1.3}},
    {"koppig", "Stubborn", "Sometimes does its own thing", {0.85, 1, 1, 1.15, 1, 0.75, 1, 1}},
    {"sociaal", "Social", "Sticks with its kind, breeds well", {1, 1, 1, 1, 1, 1, 1.25, 1.6}},
    {"eenling", "Loner", "Prefers to roam alone", {1.1, 1, 1, 1, 1, 1, 1, 0.3}},
    {"taai", "Tough", "Takes a beating", {1.05, 1, 1, 1.5, 0.8, 1, 1, 1}},
    {"tam", "Tame", "Naturally easy to approach", {1, 1, 1, 1, 0.6, 1.6, 1, 1}},
    {"vraatzuchtig", "Ravenous", "Hunts fiercely, eats a lot", {1, 1.4, 1.5, 1, 0.5, 1, 1, 1}},
}};

const AnimalTrait* trait_by_id(std::string_view id) {
    for (const AnimalTrait& t : ANIMAL_TRAITS) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

double traits_factor(std::span<const std::string> ids, TraitFactor factor) {
    double product = 1.0;
    for (const std::string& id : ids) {
        if (const AnimalTrait* t = trait_by_id(id)) product *= t->factors[static_cast<std::size_t>(factor)];
    }
    return product;
}

// [SECTION] Species

namespace {

struct ProfileRow {
    std::string_view key;
    SpeciesProfile profile;
};

constexpr SpeciesProfile BISON{0.6, Diet::Plants, 0, 2, false};
constexpr SpeciesProfile BOAR{0.8, Diet::Anything, 1, 2, true};
constexpr SpeciesProfile SHEEP{1.0, Diet::Plants, 0, 2, false};
constexpr SpeciesProfile DRAGONFLY{0.5, Diet::Meat, 1, 1, true};
constexpr SpeciesProfile ICE_GOLEM{0.0, Diet::Anything, 0, 2, false};
constexpr SpeciesProfile DEER{2.4, Diet::Plants, 2, 2, false};

constexpr std::array<ProfileRow, 12> PROFILES{{
    {"bizon", BISON},
    {"bison", BISON},
    {"zwijn", BOAR},
    {"everzwijn", BOAR},
    {"boar", BOAR},
    {"sheep", SHEEP},
    {"schaap", SHEEP},
    {"libelle", DRAGONFLY},
    {"dragonfly", DRAGONFLY},
    {"ijsgolem", ICE_GOLEM},
    {"hert", DEER},
    {"deer", DEER},
}};

constexpr std::array<std::string_view, 16> DISPLAY_NAMES{
    "Grassnibbler", "Rockhorn",   "Mossback",    "Duneleaper", "Mistbuck",      "Quailhorn",
    "Mudrooter",    "Fernfowl",   "Spiketail",   "Boomhorn",   "Duskprowler",   "Woolpuff",
    "Cliffwhistler", "Tumbleneck", "Bogstomper", "Sporeback",
};

constexpr std::array<std::string_view, 3> DIET_NAMES{"plants", "meat", "anything"};
constexpr std::array<std::string_view, 4> TEMPERAMENT_NAMES{"skittish", "calm", "curious", "aggressive"};
constexpr std::array<std::string_view, 5> RARITY_NAMES{"Common", "Uncommon", "Rare", "Epic", "Legendary"};

Temperament nature_temperament(std::uint8_t nature) {
    switch (nature) {
    case 1:
        return Temperament::Aggressive;
    case 2:
        return Temperament::Skittish;
    default:
        return Temperament::Calm;
    }
}

}  // namespace

std::string_view diet_name(Diet d) { return DIET_NAMES[static_cast<std::size_t>(d)]; }
std::string_view temperament_name(Temperament t) { return TEMPERAMENT_NAMES[static_cast<std::size_t>(t)]; }

std::optional<SpeciesProfile> species_profile(std::string_view id) {
    const std::string lower = utf8::to_lowercase(id);
    const std::size_t dot = lower.rfind('.');
    const std::string_view key = dot == std::string::npos ? std::string_view(lower) : std::string_view(lower).substr(dot + 1);
    for (const ProfileRow& row : PROFILES) {
        if (row.key == key) return row.profile;
    }
    return std::nullopt;
}

Diet species_diet(std::string_view id) {
    if (const auto p = species_profile(id)) return p->diet;
    switch (key_hash(id, "#d") % 5) {
    case 3:
        return Diet::Anything;
    case 4:
        return Diet::Meat;
    default:
        return Diet::Plants;
    }
}

Temperament species_temperament(std::string_view id, std::uint64_t seed) {
    if (const auto p = species_profile(id)) return nature_temperament(p->nature);
    return static_cast<Temperament>(key_hash(id, ":" + std::to_string(seed)) % 4);
}

bool species_is_herd(std::string_view id) {
    if (const auto p = species_profile(id)) return p->grouping == 2;
    const std::uint32_t h = key_hash(id, "#h") % 100;
    return species_diet(id) == Diet::Meat ? h < 25 : h < 68;
}

std::string_view species_display_name(std::string_view id) { return DISPLAY_NAMES[key_hash(id) % 16]; }

double species_speed_factor(std::string_view id) {
    if (const auto p = species_profile(id)) return p->speed_factor;
    return static_cast<double>(key_hash(id, "#s") % 70) / 100.0 + 0.85;
}

bool species_is_predator(std::string_view id, std::uint64_t seed) {
    if (const auto p = species_profile(id)) return p->predator;
    const Diet d = species_diet(id);
    return d == Diet::Meat || (d == Diet::Anything && species_temperament(id, seed) == Temperament::Aggressive);
}

double hash_unit(std::string_view a, std::string_view b) {
    std::string key(a);
    key += '|';
    key += b;
    return static_cast<double>(key_hash(key)) / 4294967295.0;
}

// [SECTION] Wild individuals

std::string_view rarity_name(Rarity r) { return RARITY_NAMES[static_cast<std::size_t>(r)]; }

Rarity rarity_tier(double score) {
    const auto tier = num::sat_cast<std::int64_t>(std::floor(score * 5.0));
    return static_cast<Rarity>(std::clamp<std::int64_t>(tier, 0, 4));
}

double rarity_base(std::string_view id) { return static_cast<double>(key_hash(id, "#r") % 100) / 100.0; }

double rarity_score(std::string_view id, std::uint64_t seed) {
    const double j = static_cast<double>(key_hash(id, "~" + std::to_string(seed)) % 1000);
    return num::clamp(rarity_base(id) + (j / 1000.0 - 0.5) * 0.5, 0.0, 1.0);
}

std::vector<std::string> wild_animal_traits(std::string_view id, std::uint64_t seed) {
    const std::uint32_t h = key_hash(id, "@t" + std::to_string(seed));
    std::vector<std::string> out{std::string(ANIMAL_TRAITS[h % 12].id)};
    if ((h >> 7) % 100 < 35) {
        const std::string_view second = ANIMAL_TRAITS[(h >> 11) % 12].id;
        if (second != out[0]) out.emplace_back(second);
    }
    return out;
}

double tame_chance(std::string_view id, std::uint64_t seed, bool bonus, double approach) {
    const double r = rarity_score(id, seed);
    const double t = traits_factor(wild_animal_traits(id, seed), TraitFactor::Tameness);
    double base = 0.85 - 0.6 * r;
    if (bonus) base += 0.3;
    return num::clamp((approach * 0.3 + base) * t, 0.05, 0.97);
}

std::string species_summary_line(std::string_view id, std::uint64_t seed) {
    constexpr std::string_view DOT = " \u00b7 ";
    std::string line(rarity_name(rarity_tier(rarity_score(id, seed))));
    line += DOT;
    line += temperament_name(species_temperament(id, seed));
    line += DOT;
    line += "eats ";
    line += diet_name(species_diet(id));
    line += DOT;
    line += species_is_herd(id) ? "herd" : "loner";
    return line;
}

}  // namespace mirt::core::sim
