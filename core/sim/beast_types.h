#pragma once
// Companion moves: the move table, the nine elements and their chart, each
// species' elements and signature moves, the moves known at a level, the
// DNA move check and the battle AI's move choice.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace mirt::core::sim {

enum class Element : std::uint8_t { Fire, Water, Ice, Electric, Nature, Earth, Air, Light, Shadow, None = 255 };

enum class MoveKind : std::uint8_t {
    Charge,
    Ram,
    Leap,
    Dash,
    Burrow,
    Strike,       // one target at range
    AreaAtTarget,
    AreaAroundSelf,
    Aura,
    Armour,
    TeamBuff,
};

enum class StatusEffect : std::uint8_t { None, Burning, Frozen, Paralysed, Held };

struct MoveDef {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    double power;      // damage factor
    double knockback;
    double stagger;    // seconds
    double radius;     // metres: area or contact radius
    double range;      // metres to the target
    double cooldown;   // seconds
    double duration;   // seconds: the motion, or the effect of buffs, auras and armour
    MoveKind kind;
    Element element;
    StatusEffect status;
};

std::string_view element_name(Element e);

const MoveDef* move_by_id(std::string_view id);
double type_effectiveness(Element move, Element defender_first, Element defender_second);
std::pair<Element, Element> species_elements(std::string_view species);

struct LearnedMove {
    std::uint32_t level;
    const MoveDef* move;
};

std::array<LearnedMove, 3> species_signature_moves(std::string_view species);
std::vector<const MoveDef*> moves_known_at_level(std::string_view species, std::uint32_t level,
                                                 std::optional<std::string_view> dna_move);
std::vector<LearnedMove> moves_still_to_learn(std::string_view species, std::uint32_t level);
std::vector<const MoveDef*> moves_learned_between(std::string_view species, std::uint32_t from, std::uint32_t to);
std::vector<const MoveDef*> wild_known_moves(std::string_view species, double x);
// None when the candidate may be given through DNA, else the refusal text.
std::optional<std::string_view> dna_move_refusal(std::string_view species, std::optional<std::string_view> current,
                                                 std::string_view candidate);

struct Elements {
    Element first = Element::None;
    Element second = Element::None;
};

double move_damage_multiplier(Element move, Elements attacker, Elements defender);

struct MoveScore {
    double score;
    double effectiveness;
};

MoveScore move_ai_score(const MoveDef& move, Elements attacker, Elements defender);
bool species_fights_at_range(std::string_view species);
const MoveDef* choose_battle_move(std::span<const MoveDef* const> moves, Elements attacker, Elements defender,
                                  double distance);
// The best of a non-empty list; among equal scores the last.
const MoveDef* best_scoring_move(std::span<const MoveDef* const> moves, Elements attacker, Elements defender);

}  // namespace mirt::core::sim
