// Genes, powers, breeding goals and the inheritance of powers and traits;
// the owned-animal derivations from its uid and its maximum health.
#include "core/sim/creatures/creatures.h"

#include <algorithm>
#include <cmath>

#include "core/base/hash.h"
#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

constexpr std::array<std::string_view, 5> GENE_KEYS{"size", "speed", "carry", "power", "stamina"};
constexpr std::array<std::string_view, 5> GENE_GOAL_WORDS{"size", "speed", "carrying", "power", "stamina"};
constexpr std::array<double, 5> SPREADS{0.12, 0.10, 0.15, 0.14, 0.12};
constexpr std::array<double, 5> HYBRID_BONUS{0.0, 0.0, 0.10, 0.05, 0.0};

double limit(double v) { return num::clamp(v, GENE_MIN, GENE_MAX); }

// Entry min(n - 1, floor(u x n)) of a list of n.
std::size_t pick(double u, std::size_t n) {
    const auto k = num::sat_cast<std::size_t>(std::floor(u * static_cast<double>(n)));
    return std::min(n - 1, k);
}

constexpr std::array<std::string_view, 26> FIRST_SYLLABLES{
    "Bru", "Fen", "Jo", "No", "Plu", "Sto", "Vle", "Ka", "Rex", "Mu", "Su",  "Ta",  "Wo",
    "Bi",  "Go",  "Sno", "Tij", "Ve", "Ze", "Rok", "Dax", "Nim", "Qua", "Zir", "Lo", "Mip",
};
constexpr std::array<std::string_view, 18> SECOND_SYLLABLES{
    "no", "ka", "mi", "os", "ux", "en", "ra", "li", "to", "us", "ki", "wa", "za", "fo", "or", "el", "im", "ar",
};

std::uint32_t uid_hash(std::string_view marker, std::int64_t uid) {
    return key_hash(std::string(marker) + std::to_string(uid));
}

}  // namespace

// [SECTION] Genes

double Lcg64Source::next() {
    state_ = hash::lcg64_step(state_);
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
}

std::optional<GeneStat> Genes::stat_index(std::string_view key) {
    for (std::size_t i = 0; i < GENE_KEYS.size(); ++i) {
        if (GENE_KEYS[i] == key) return static_cast<GeneStat>(i);
    }
    return std::nullopt;
}

Genes Genes::random(UniformSource& rng) {
    Genes g;
    for (std::size_t i = 0; i < 5; ++i) g.values[i] = limit(1.0 + (2.0 * rng.next() - 1.0) * SPREADS[i]);
    return g;
}

Genes Genes::breed(const Genes& a, const Genes& b, bool hybrid, UniformSource& rng) {
    Genes g;
    for (std::size_t i = 0; i < 5; ++i) {
        const double u = rng.next();
        g.values[i] = limit((a.values[i] + b.values[i]) / 2.0 + (2.0 * u - 1.0) * SPREADS[i] +
                            (hybrid ? HYBRID_BONUS[i] : 0.0));
    }
    return g;
}

Genes Genes::blend(const Genes& a, const Genes& b, bool hybrid) {
    Genes g;
    for (std::size_t i = 0; i < 5; ++i) {
        g.values[i] = limit((a.values[i] + b.values[i]) / 2.0 + (hybrid ? HYBRID_BONUS[i] : 0.0));
    }
    return g;
}

// [SECTION] Powers and goals

const std::array<AnimalPower, 6> ANIMAL_POWERS{{
    {"lastreus", "Packtitan", "Carries double on hauling jobs \u2014 a super pack animal.", "#ffb65c", GeneStat::Carry},
    {"snelvoet", "Swiftfoot", "Blazing fast \u2014 super-quick logistics, outruns anything.", "#6fe0ff",
     GeneStat::Speed},
    {"stormstamp", "Stormstomp", "Defends with a shockwave that hits several predators at once.", "#c88cff",
     GeneStat::Power},
    {"rotshuid", "Rockhide", "Nearly invulnerable \u2014 soaks up huge damage.", "#9aa6b2", GeneStat::Size},
    {"genezer", "Healer", "Heals nearby animals and colonists.", "#8ff2a6", GeneStat::Stamina},
    {"gloedvacht", "Glowcoat", "Radiates an aura that makes nearby animals stronger.", "#ffe08a", GeneStat::Power},
}};

const AnimalPower* power_by_id(std::string_view id) {
    for (const AnimalPower& p : ANIMAL_POWERS) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

std::string_view power_for_genes(const Genes& g) {
    const AnimalPower* best = &ANIMAL_POWERS[0];
    for (const AnimalPower& p : ANIMAL_POWERS) {
        if (g[p.gene] >= g[best->gene]) best = &p;
    }
    return best->id;
}

std::vector<std::string> breed_goal_options() {
    std::vector<std::string> out;
    for (std::string_view k : GENE_KEYS) out.push_back("gene:" + std::string(k));
    for (const AnimalPower& p : ANIMAL_POWERS) out.push_back("power:" + std::string(p.id));
    return out;
}

std::string breed_goal_label(std::string_view key) {
    constexpr std::string_view GENE = "gene:";
    constexpr std::string_view POWER = "power:";
    if (key.starts_with(GENE)) {
        const std::string_view rest = key.substr(GENE.size());
        const auto stat = Genes::stat_index(rest);
        return "Maximize " + std::string(stat ? GENE_GOAL_WORDS[static_cast<std::size_t>(*stat)] : rest);
    }
    if (key.starts_with(POWER)) {
        const std::string_view rest = key.substr(POWER.size());
        const AnimalPower* p = power_by_id(rest);
        return "\u2726 Superpower: " + std::string(p != nullptr ? p->name : rest);
    }
    return std::string(key);
}

// [SECTION] Inheritance

std::optional<std::string> inherit_power(const std::optional<std::string>& a, const std::optional<std::string>& b,
                                         UniformSource& rng) {
    std::vector<const std::string*> candidates;
    if (a) candidates.push_back(&*a);
    if (b) candidates.push_back(&*b);
    if (candidates.empty()) return std::nullopt;
    if (!(rng.next() < 0.3)) return std::nullopt;
    return *candidates[pick(rng.next(), candidates.size())];
}

std::vector<std::string> inherit_traits(std::span<const std::string> a, std::span<const std::string> b,
                                        UniformSource& rng) {
    std::vector<std::string> pool;
    for (std::span<const std::string> parent : {a, b}) {
        for (const std::string& t : parent) {
            if (std::find(pool.begin(), pool.end(), t) == pool.end()) pool.push_back(t);
        }
    }
    std::vector<std::string> out;
    if (!pool.empty()) {
        const std::size_t n = pool.size();
        out.push_back(pool[pick(rng.next(), n)]);
        if (n > 1 && rng.next() < 0.45) {
            const std::string& second = pool[pick(rng.next(), n)];
            if (second != out[0]) out.push_back(second);
        }
    }
    if (rng.next() < 0.12) {
        const std::string mutation(ANIMAL_TRAITS[pick(rng.next(), TRAIT_COUNT)].id);
        if (std::find(out.begin(), out.end(), mutation) == out.end()) out.push_back(mutation);
    }
    if (out.size() > 2) out.resize(2);
    return out;
}

// [SECTION] Owned animals

std::string pet_name_from_uid(std::int64_t uid) {
    const std::uint32_t h = uid_hash("nm", uid);
    return std::string(FIRST_SYLLABLES[h % 26]) + std::string(SECOND_SYLLABLES[(h >> 9) % 18]);
}

std::string_view trait_from_uid(std::int64_t uid) { return ANIMAL_TRAITS[uid_hash("tr", uid) % 12].id; }

Temperament temperament_from_uid(std::int64_t uid) { return static_cast<Temperament>(uid_hash("t", uid) % 4); }

double TamedAnimal::max_health() const {
    double hp = 70.0 * genes[GeneStat::Size];
    hp *= traits_factor(traits, TraitFactor::Health);
    if (hp_factor > 0.0) hp *= hp_factor;
    const double lvl = static_cast<double>(std::max<std::uint32_t>(level, 1));
    return hp * (1.0 + 0.07 * (lvl - 1.0));
}

}  // namespace mirt::core::sim
