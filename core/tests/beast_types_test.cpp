// Companion moves: the element chart, moves known by level, the DNA move
// check and the battle AI's choice.
#include "core/sim/beast_types.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

namespace sim = mirt::core::sim;
using E = sim::Element;

std::vector<std::string_view> ids(const std::vector<const sim::MoveDef*>& moves) {
    std::vector<std::string_view> out;
    for (const sim::MoveDef* m : moves) out.push_back(m->id);
    return out;
}

TEST(BeastTypes, ElementChart) {
    struct Case {
        E move, first, second;
        double factor;
    };
    const Case cases[] = {
        {E::Fire, E::None, E::Water, 1.0},      {E::Fire, E::Earth, E::Nature, 1.0},
        {E::Ice, E::Air, E::Water, 1.0},        {E::Electric, E::Water, E::Air, 4.0},
        {E::Water, E::Water, E::Nature, 0.25},  {E::Shadow, E::Light, E::None, 2.0},
        {E::Earth, E::Air, E::None, 0.5},       {E::Light, E::Fire, E::None, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::type_effectiveness(c.move, c.first, c.second), c.factor)
            << sim::element_name(c.move) << " vs " << sim::element_name(c.first);
    }
    const auto [f, s] = sim::species_elements("proto.beest.knaagdier");
    EXPECT_EQ(f, E::Earth);
    EXPECT_EQ(s, E::Nature);
    EXPECT_EQ(sim::species_elements("proto.beest.wolf").first, E::Shadow);
    EXPECT_EQ(sim::species_elements("proto.beest.kat").first, E::Nature);
    EXPECT_EQ(sim::move_damage_multiplier(E::Fire, {E::Fire, E::None}, {E::Nature, E::None}), 2.5);
}

TEST(BeastTypes, MovesByLevel) {
    EXPECT_EQ(sim::move_by_id("band-slag")->name, "Bond Strike");
    EXPECT_EQ(sim::move_by_id("Huil"), nullptr);
    struct Case {
        std::uint32_t level;
        std::vector<std::string_view> known;
    };
    const Case cases[] = {
        {5, {"pantser"}},
        {6, {"pantser", "vonkenregen"}},
        {14, {"pantser", "vonkenregen", "bliksemschicht"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(sim::moves_known_at_level("x.kever", c.level, {})), c.known);
    EXPECT_EQ(ids(sim::moves_known_at_level("x.kever", 0, "ijsvuist")), (std::vector<std::string_view>{"ijsvuist"}));
    EXPECT_EQ(ids(sim::moves_known_at_level("x.kever", 6, "pantser")).size(), 2u);
    EXPECT_EQ(ids(sim::moves_known_at_level("x.kever", 6, "nothing")).size(), 2u);
    EXPECT_EQ(ids(sim::moves_learned_between("x.kever", 5, 6)), (std::vector<std::string_view>{"vonkenregen"}));
    EXPECT_TRUE(sim::moves_learned_between("x.kever", 6, 6).empty());
    EXPECT_EQ(sim::moves_still_to_learn("x.kever", 6).front().move->id, "bliksemschicht");
    EXPECT_EQ(ids(sim::wild_known_moves("x.vos", 0.8)), (std::vector<std::string_view>{"flitsdash", "vuurspat"}));
    EXPECT_EQ(ids(sim::moves_known_at_level("a.zebra", 14, {})), ids(sim::moves_known_at_level("a.wolf", 14, {})));
    EXPECT_TRUE(sim::species_fights_at_range("x.libelle"));
    EXPECT_FALSE(sim::species_fights_at_range("x.bizon"));

    EXPECT_EQ(sim::dna_move_refusal("x.kever", {}, "bliksemschicht"), "That move already belongs to this species.");
    EXPECT_EQ(sim::dna_move_refusal("x.kever", "ijsvuist", "ijsvuist"), "Already knows this move.");
    EXPECT_FALSE(sim::dna_move_refusal("x.kever", "ijsvuist", "gletsjer"));
}

TEST(BeastTypes, BattleMoveChoice) {
    const sim::MoveDef* pounce = sim::move_by_id("sprongaanval");
    const sim::MoveDef* howl = sim::move_by_id("huil");
    const std::vector<const sim::MoveDef*> moves{pounce, howl};
    const sim::Elements attacker{E::Earth, E::None};
    const sim::Elements defender{E::Earth, E::None};  // Shadow is neutral on Earth
    EXPECT_EQ(sim::choose_battle_move(moves, attacker, defender, 17.5), howl);
    EXPECT_EQ(sim::choose_battle_move(moves, attacker, defender, 17.0), pounce);
    const std::vector<const sim::MoveDef*> stomp{sim::move_by_id("hoefstamp")};
    EXPECT_EQ(sim::choose_battle_move(stomp, attacker, defender, 6.6), nullptr);
    EXPECT_EQ(sim::choose_battle_move(stomp, attacker, defender, 6.5), stomp[0]);
    // Equal scores: the later move wins.
    const std::vector<const sim::MoveDef*> twins{sim::move_by_id("sprongaanval"), sim::move_by_id("bokkensprong")};
    EXPECT_EQ(sim::best_scoring_move(twins, attacker, {E::None, E::None}), twins[1]);
    const sim::MoveScore s = sim::move_ai_score(*pounce, {E::Shadow, E::None}, {E::Light, E::None});
    EXPECT_DOUBLE_EQ(s.effectiveness, 2.0);
    EXPECT_DOUBLE_EQ(s.score, 1.8 * 3.0 * 2.0 * 1.25);
}

}  // namespace
