// Companion moves: the fixed move, element and species tables and the
// move choices over them.
#include "core/sim/beast_types.h"

#include <algorithm>

#include "core/base/panic.h"

namespace mirt::core::sim {

namespace {

using E = Element;
using K = MoveKind;
using S = StatusEffect;

constexpr std::array<MoveDef, 30> MOVES{{
    {"sprongaanval", "Pounce", "Leaps onto a target up to 16 m away.", 1.8, 1.4, 0.8, 3, 16, 4, 0.55, K::Leap, E::Shadow, S::None},
    {"huil", "Howl", "Team within 20 m deals 25% more damage for 6 s.", 0, 0, 0, 0, 0, 16, 6, K::TeamBuff, E::Shadow, S::None},
    {"schimmenbeet", "Shade Bite", "Flashes through the shadows and bites hard.", 2.6, 1.2, 1.2, 2.6, 16, 10, 0.3, K::Dash, E::Shadow, S::None},
    {"stormloop", "Stampede", "Charges ahead, flinging everything aside.", 2, 3, 1.2, 4, 16, 4, 1.6, K::Charge, E::Earth, S::None},
    {"hoefstamp", "Hoof Stomp", "Shockwave all around that knocks enemies down.", 1.6, 2.5, 1, 6, 0, 12, 0.2, K::AreaAroundSelf, E::Earth, S::None},
    {"aardbeving", "Quake", "The ground splits open 9 m all around.", 2.4, 3.5, 1.6, 9, 0, 22, 0.2, K::AreaAroundSelf, E::Earth, S::None},
    {"ramstoot", "Ram", "A straight ram that breaks through defenses.", 2.2, 2.4, 1.5, 3, 16, 3.5, 0.7, K::Ram, E::Earth, S::None},
    {"gloeitand", "Ember Tusk", "Glowing tusks; the target keeps burning.", 1.8, 1.6, 0.8, 2.6, 14, 9, 0.6, K::Ram, E::Fire, S::Burning},
    {"lavastoot", "Lava Rush", "A charge through a trail of lava.", 2.6, 3, 1.4, 4, 18, 16, 1.4, K::Charge, E::Fire, S::Burning},
    {"bokkensprong", "Stag Leap", "A high leap with an antler impact.", 1.8, 1.4, 0.8, 3, 16, 4, 0.55, K::Leap, E::Nature, S::None},
    {"doornrank", "Thornvine", "Vines shoot up and hold tight.", 1.2, 0.4, 1.2, 3.5, 20, 10, 0.2, K::AreaAtTarget, E::Nature, S::Held},
    {"zonnestraal", "Sunbeam", "Focused sunlight on a single target.", 3, 1, 1, 1.5, 24, 14, 0.2, K::Strike, E::Light, S::None},
    {"flitsdash", "Flash Dash", "A quick dash past the target.", 1.4, 0.8, 0.4, 2.5, 16, 3, 0.35, K::Dash, E::Fire, S::None},
    {"vuurspat", "Fire Splash", "A fireball that bursts; everything keeps burning.", 1.4, 0.6, 0.5, 3.5, 20, 9, 0.2, K::AreaAtTarget, E::Fire, S::Burning},
    {"vossenvuur", "Foxfire", "A ring of blue fire around the fox.", 2.2, 1.5, 0.8, 6, 0, 16, 0.2, K::AreaAroundSelf, E::Fire, S::Burning},
    {"ondergronds", "Burrow", "Tunnels under the target and stuns it.", 1.5, 0.5, 2, 2.6, 16, 4, 1.2, K::Burrow, E::Earth, S::None},
    {"zadenregen", "Seed Rain", "A rain of hard seeds.", 1.1, 0.3, 0.6, 4, 20, 9, 0.2, K::AreaAtTarget, E::Nature, S::Held},
    {"instorting", "Cave-in", "Undermines the ground beneath the target.", 2.4, 2, 2, 4.5, 20, 16, 0.2, K::AreaAtTarget, E::Earth, S::None},
    {"wol-aura", "Wool Aura", "Team within 10 m heals faster.", 0, 0, 0, 10, 0, 9, 6, K::Aura, E::Light, S::None},
    {"wolwolk", "Wool Cloud", "A blinding cloud; enemies stagger for a long time.", 0.6, 0.2, 2.2, 4.5, 20, 11, 0.2, K::AreaAtTarget, E::Light, S::None},
    {"stralenkrans", "Halo Burst", "A wave of light around the sheep.", 1.8, 1.5, 1, 7, 0, 18, 0.2, K::AreaAroundSelf, E::Light, S::None},
    {"pantser", "Armor", "\u221260% damage and draws attention.", 0, 0, 0, 14, 0, 9, 5, K::Armour, E::Electric, S::None},
    {"vonkenregen", "Spark Shower", "Sparks all around; enemies get paralyzed.", 1.3, 1, 1, 5, 0, 10, 0.2, K::AreaAroundSelf, E::Electric, S::Paralysed},
    {"bliksemschicht", "Lightning Bolt", "Lightning on a single target.", 3.2, 1.2, 1.8, 2, 24, 15, 0.2, K::Strike, E::Electric, S::Paralysed},
    {"zoemstoot", "Buzz Strike", "A buzz that stuns a single target.", 0.8, 0.2, 2.5, 4, 22, 3.5, 0.3, K::Strike, E::Air, S::None},
    {"waterstraal", "Water Jet", "A hard jet of water.", 1.8, 1.2, 0.4, 1.5, 22, 7, 0.2, K::Strike, E::Water, S::None},
    {"wervelstorm", "Whirlwind", "A whirlwind that lifts everything.", 2, 2.5, 1.5, 5, 22, 16, 0.2, K::AreaAtTarget, E::Air, S::None},
    {"ijsvuist", "Ice Fist", "A punch that freezes.", 2, 2, 1.2, 3, 14, 3.5, 0.7, K::Ram, E::Ice, S::Frozen},
    {"sneeuwjacht", "Blizzard", "Icy wind all around.", 1.4, 1, 1, 6, 0, 12, 0.2, K::AreaAroundSelf, E::Ice, S::Frozen},
    {"gletsjer", "Glacier", "A block of ice drops on the target.", 2.6, 2, 1.6, 4.5, 22, 18, 0.2, K::AreaAtTarget, E::Ice, S::Frozen},
}};

constexpr MoveDef BOND_STRIKE{"band-slag", "Bond Strike", "A joint finisher by you and your companion.", 0, 3, 2, 4, 60, 0, 0.6, K::Leap, E::Light, S::None};

constexpr std::array<std::string_view, 9> ELEMENT_NAMES{"Fire", "Water", "Ice", "Electric", "Nature",
                                                        "Earth", "Air", "Light", "Shadow"};

struct ChartRow {
    std::array<Element, 3> strong;  // None pads
    std::array<Element, 3> weak;
};

constexpr std::array<ChartRow, 9> CHART{{
    {{E::Nature, E::Ice, E::None}, {E::Fire, E::Water, E::Earth}},        // Fire
    {{E::Fire, E::Earth, E::None}, {E::Water, E::Nature, E::Ice}},        // Water
    {{E::Nature, E::Air, E::Earth}, {E::Fire, E::Water, E::Ice}},         // Ice
    {{E::Water, E::Air, E::None}, {E::Electric, E::Nature, E::Earth}},    // Electric
    {{E::Water, E::Earth, E::None}, {E::Fire, E::Nature, E::Air}},        // Nature
    {{E::Fire, E::Electric, E::None}, {E::Nature, E::Air, E::None}},      // Earth
    {{E::Nature, E::Earth, E::None}, {E::Electric, E::Ice, E::None}},     // Air
    {{E::Shadow, E::Ice, E::None}, {E::Light, E::Nature, E::None}},       // Light
    {{E::Light, E::None, E::None}, {E::Shadow, E::Fire, E::None}},        // Shadow
}};

struct SpeciesRow {
    std::string_view key;
    Element first, second;
    std::array<std::string_view, 3> moves;  // learned at levels 1, 6 and 14
};

constexpr std::array<SpeciesRow, 10> SPECIES{{
    {"vos", E::Fire, E::None, {"flitsdash", "vuurspat", "vossenvuur"}},
    {"wolf", E::Shadow, E::None, {"sprongaanval", "huil", "schimmenbeet"}},
    {"hert", E::Nature, E::Light, {"bokkensprong", "doornrank", "zonnestraal"}},
    {"bizon", E::Earth, E::None, {"stormloop", "hoefstamp", "aardbeving"}},
    {"kever", E::Electric, E::None, {"pantser", "vonkenregen", "bliksemschicht"}},
    {"schaap", E::Light, E::None, {"wol-aura", "wolwolk", "stralenkrans"}},
    {"libelle", E::Air, E::Water, {"zoemstoot", "waterstraal", "wervelstorm"}},
    {"ijsgolem", E::Ice, E::None, {"ijsvuist", "sneeuwjacht", "gletsjer"}},
    {"everzwijn", E::Earth, E::Fire, {"ramstoot", "gloeitand", "lavastoot"}},
    {"knaagdier", E::Earth, E::Nature, {"ondergronds", "zadenregen", "instorting"}},
}};

// Other species: Nature with the wolf's moves.
constexpr SpeciesRow OTHER_SPECIES{"", E::Nature, E::None, {"sprongaanval", "huil", "schimmenbeet"}};
constexpr std::array<std::uint32_t, 3> UNLOCK_LEVELS{1, 6, 14};

std::string_view species_key(std::string_view id) {
    const std::size_t dot = id.rfind('.');
    return dot == std::string_view::npos ? id : id.substr(dot + 1);
}

const SpeciesRow& species_row(std::string_view id) {
    const std::string_view key = species_key(id);
    for (const SpeciesRow& r : SPECIES) {
        if (r.key == key) return r;
    }
    return OTHER_SPECIES;
}

double factor(Element move, Element defender) {
    const ChartRow& row = CHART[static_cast<std::size_t>(move)];
    if (std::find(row.strong.begin(), row.strong.end(), defender) != row.strong.end()) return 2.0;
    if (std::find(row.weak.begin(), row.weak.end(), defender) != row.weak.end()) return 0.5;
    return 1.0;
}

bool own_element(Element move, Elements attacker) { return move == attacker.first || move == attacker.second; }

bool is_support(MoveKind k) { return k == K::Aura || k == K::Armour || k == K::TeamBuff; }

}  // namespace

std::string_view element_name(Element e) {
    const auto i = static_cast<std::size_t>(e);
    return i < ELEMENT_NAMES.size() ? ELEMENT_NAMES[i] : std::string_view{};
}

const MoveDef* move_by_id(std::string_view id) {
    for (const MoveDef& m : MOVES) {
        if (m.id == id) return &m;
    }
    return id == BOND_STRIKE.id ? &BOND_STRIKE : nullptr;
}

double type_effectiveness(Element move, Element defender_first, Element defender_second) {
    if (defender_first == E::None || move == E::None) return 1.0;
    double f = factor(move, defender_first);
    if (defender_second != E::None) f *= factor(move, defender_second);
    return f;
}

std::pair<Element, Element> species_elements(std::string_view species) {
    const SpeciesRow& r = species_row(species);
    return {r.first, r.second};
}

std::array<LearnedMove, 3> species_signature_moves(std::string_view species) {
    const SpeciesRow& r = species_row(species);
    std::array<LearnedMove, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const MoveDef* m = move_by_id(r.moves[i]);
        if (m == nullptr) panic("leerlijst verwijst naar bestaande aanval");
        out[i] = {UNLOCK_LEVELS[i], m};
    }
    return out;
}

std::vector<const MoveDef*> moves_known_at_level(std::string_view species, std::uint32_t level,
                                                 std::optional<std::string_view> dna_move) {
    std::vector<const MoveDef*> out;
    for (const LearnedMove& l : species_signature_moves(species)) {
        if (l.level <= level) out.push_back(l.move);
    }
    if (dna_move) {
        const MoveDef* m = move_by_id(*dna_move);
        if (m != nullptr && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    return out;
}

std::vector<LearnedMove> moves_still_to_learn(std::string_view species, std::uint32_t level) {
    std::vector<LearnedMove> out;
    for (const LearnedMove& l : species_signature_moves(species)) {
        if (l.level > level) out.push_back(l);
    }
    return out;
}

std::vector<const MoveDef*> moves_learned_between(std::string_view species, std::uint32_t from, std::uint32_t to) {
    std::vector<const MoveDef*> out;
    for (const LearnedMove& l : species_signature_moves(species)) {
        if (from < l.level && l.level <= to) out.push_back(l.move);
    }
    return out;
}

std::vector<const MoveDef*> wild_known_moves(std::string_view species, double x) {
    const auto sig = species_signature_moves(species);
    std::vector<const MoveDef*> out{sig[0].move};
    if (x >= 0.75) out.push_back(sig[1].move);
    return out;
}

std::optional<std::string_view> dna_move_refusal(std::string_view species, std::optional<std::string_view> current,
                                                 std::string_view candidate) {
    for (const LearnedMove& l : species_signature_moves(species)) {
        if (l.move->id == candidate) return "That move already belongs to this species.";
    }
    if (current && *current == candidate) return "Already knows this move.";
    return std::nullopt;
}

double move_damage_multiplier(Element move, Elements attacker, Elements defender) {
    return type_effectiveness(move, defender.first, defender.second) * (own_element(move, attacker) ? 1.25 : 1.0);
}

MoveScore move_ai_score(const MoveDef& move, Elements attacker, Elements defender) {
    const double eff = type_effectiveness(move.element, defender.first, defender.second);
    return {std::max(move.power, 1.0) * 3.0 * eff * (own_element(move.element, attacker) ? 1.25 : 1.0), eff};
}

bool species_fights_at_range(std::string_view species) {
    int ranged = 0;
    for (const LearnedMove& l : species_signature_moves(species)) {
        const MoveKind k = l.move->kind;
        if (k == K::Strike || k == K::AreaAtTarget || k == K::Aura || k == K::Armour) ++ranged;
    }
    return ranged >= 2;
}

const MoveDef* best_scoring_move(std::span<const MoveDef* const> moves, Elements attacker, Elements defender) {
    const MoveDef* best = nullptr;
    double best_score = 0.0;
    for (const MoveDef* m : moves) {
        const double score = is_support(m->kind)
                                 ? 0.9
                                 : std::max(m->power, 0.5) * type_effectiveness(m->element, defender.first, defender.second) *
                                       (own_element(m->element, attacker) ? 1.25 : 1.0);
        if (best == nullptr || score >= best_score) {
            best = m;
            best_score = score;
        }
    }
    return best;
}

const MoveDef* choose_battle_move(std::span<const MoveDef* const> moves, Elements attacker, Elements defender,
                                  double distance) {
    std::vector<const MoveDef*> usable;
    for (const MoveDef* m : moves) {
        const bool ok = is_support(m->kind)                 ? true
                        : m->kind == K::AreaAroundSelf ? distance <= m->radius + 0.5
                                                            : distance <= m->range + 1.0;
        if (ok) usable.push_back(m);
    }
    if (usable.empty()) return nullptr;
    return best_scoring_move(usable, attacker, defender);
}

}  // namespace mirt::core::sim
