// The creature model: traits, species facts, wild individuals, genes and
// inheritance, and the owned-animal derivations, against worked values.
#include "core/sim/creatures/creatures.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

namespace sim = mirt::core::sim;
using Strings = std::vector<std::string>;

// A source that hands out fixed draws and counts them.
class Draws final : public sim::UniformSource {
  public:
    explicit Draws(std::deque<double> d) : draws_(std::move(d)) {}
    double next() override {
        ++used;
        if (draws_.empty()) return 0.99;
        const double v = draws_.front();
        draws_.pop_front();
        return v;
    }
    int used = 0;

  private:
    std::deque<double> draws_;
};

// [SECTION] Traits and species

TEST(Creatures, TraitLookupAndFactors) {
    EXPECT_EQ(sim::trait_by_id("sociaal"), &sim::ANIMAL_TRAITS[7]);
    EXPECT_EQ(sim::trait_by_id("Moedig"), nullptr);
    EXPECT_EQ(sim::trait_by_id(""), nullptr);
    EXPECT_EQ(sim::traits_factor(Strings{}, sim::TraitFactor::Attack), 1.0);
    EXPECT_EQ(sim::traits_factor(Strings{"nope", "Tam"}, sim::TraitFactor::Tameness), 1.0);
    EXPECT_DOUBLE_EQ(sim::traits_factor(Strings{"moedig", "vraatzuchtig"}, sim::TraitFactor::Attack), 2.025);
    EXPECT_DOUBLE_EQ(sim::traits_factor(Strings{"taai", "taai"}, sim::TraitFactor::Health), 2.25);
}

TEST(Creatures, SpeciesFacts) {
    EXPECT_EQ(sim::key_hash(""), 2166136261u);
    EXPECT_EQ(sim::key_hash("a"), 0xe40c292cu);
    // Code points, not bytes: "é" is one step of 0xe9.
    EXPECT_EQ(sim::key_hash("\u00e9"), (2166136261u ^ 0xe9u) * 16777619u);

    ASSERT_TRUE(sim::species_profile("proto.beest.BiZoN"));
    EXPECT_EQ(sim::species_profile("x.bison")->speed_factor, 0.6);
    EXPECT_FALSE(sim::species_profile("proto.bizon.kalf"));
    EXPECT_FALSE(sim::species_profile("proto.bizon."));
    for (std::uint64_t seed : {0u, 1u, 7u, 1000u}) {
        EXPECT_EQ(sim::species_temperament("proto.beest.hert", seed), sim::Temperament::Skittish);
    }
    bool changes = false;
    for (std::uint64_t seed = 1; seed < 20; ++seed) {
        changes |= sim::species_temperament("proto.beest.wolf", seed) != sim::species_temperament("proto.beest.wolf", 0);
    }
    EXPECT_TRUE(changes);
    EXPECT_EQ(sim::species_diet("a.libelle"), sim::Diet::Meat);
    EXPECT_FALSE(sim::species_is_herd("a.libelle"));
    EXPECT_TRUE(sim::species_is_predator("a.libelle", 0));
    EXPECT_EQ(sim::species_display_name(""), "Quailhorn");
    const std::uint32_t d = sim::key_hash("#d") % 5;
    EXPECT_EQ(sim::species_diet(""), d == 3 ? sim::Diet::Anything : d == 4 ? sim::Diet::Meat : sim::Diet::Plants);
    EXPECT_DOUBLE_EQ(sim::hash_unit("", ""), sim::key_hash("|") / 4294967295.0);
    const double s = sim::species_speed_factor("proto.beest.wolf");
    EXPECT_GE(s, 0.85);
    EXPECT_LE(s, 1.54);
}

// [SECTION] Wild individuals

TEST(Creatures, WildIndividualsFromIdAndHerdIndex) {
    struct Case {
        const char* id;
        std::uint64_t seed;
        double base, score;
        sim::Rarity tier;
        Strings traits;
        double chance;  // approach 0.35, no bonus
    };
    const Case cases[] = {
        {"proto.beest.bizon", 0, 0.19, 0.216, sim::Rarity::Uncommon, {"tam", "eenling"}, 0.97},
        {"proto.beest.bizon", 1, 0.19, 0.0255, sim::Rarity::Common, {"taai"}, (0.105 + 0.8347)},
        {"proto.beest.hert", 1, 0.78, 0.877, sim::Rarity::Legendary, {"koppig"}, (0.105 + 0.3238) * 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.seed);
        EXPECT_DOUBLE_EQ(sim::rarity_base(c.id), c.base);
        EXPECT_NEAR(sim::rarity_score(c.id, c.seed), c.score, 1e-12);
        EXPECT_EQ(sim::rarity_tier(sim::rarity_score(c.id, c.seed)), c.tier);
        EXPECT_EQ(sim::wild_animal_traits(c.id, c.seed), c.traits);
        EXPECT_NEAR(sim::tame_chance(c.id, c.seed, false, 0.35), c.chance, 1e-12);
    }
    EXPECT_EQ(sim::species_summary_line("proto.beest.bizon", 0),
              "Uncommon \u00b7 calm \u00b7 eats plants \u00b7 herd");
    EXPECT_EQ(sim::rarity_tier(1.0), sim::Rarity::Legendary);
    EXPECT_EQ(sim::rarity_tier(0.0), sim::Rarity::Common);
}

// [SECTION] Genes and inheritance

TEST(Creatures, GenesBreedBlendAndPowers) {
    sim::Genes top;
    top.values = {1.9, 1.9, 1.9, 1.9, 1.9};
    Draws high({0.99, 0.99, 0.99, 0.99, 0.99});
    EXPECT_EQ(sim::Genes::breed(top, top, true, high), top);
    EXPECT_EQ(high.used, 5);

    sim::Genes a, b;
    a.values = {1.0, 1.2, 0.8, 1.0, 1.4};
    b.values = {1.2, 1.0, 1.0, 1.6, 1.0};
    Draws mid({0.5, 0.0, 1.0, 0.25, 0.75});
    const sim::Genes child = sim::Genes::breed(a, b, true, mid);
    const double expected[] = {1.1, 1.1 - 0.10, 0.9 + 0.15 + 0.10, 1.3 - 0.07 + 0.05, 1.2 + 0.06};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(child.values[i], expected[i], 1e-12) << i;
    const sim::Genes blend = sim::Genes::blend(a, b, true);
    EXPECT_NEAR(blend[sim::GeneStat::Carry], 1.0, 1e-12);
    EXPECT_NEAR(blend[sim::GeneStat::Power], 1.35, 1e-12);

    // Fixed seed of the ranch's source: reproducible and in range.
    sim::Lcg64Source s1(42), s2(42);
    EXPECT_EQ(sim::Genes::random(s1), sim::Genes::random(s2));
    EXPECT_EQ(sim::Genes::breed(a, b, false, s1), sim::Genes::breed(a, b, false, s2));

    struct Case {
        std::array<double, 5> genes;
        const char* power;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, "gloedvacht"},
        {{1.2, 1, 1, 1, 1}, "rotshuid"},
        {{1, 1.3, 1.3, 1, 1}, "snelvoet"},
        {{1, 1.3, 1.4, 1, 1}, "lastreus"},
        {{1.5, 1, 1, 1, 1.5}, "genezer"},
    };
    for (const Case& c : cases) {
        sim::Genes g;
        g.values = c.genes;
        EXPECT_EQ(sim::power_for_genes(g), c.power);
    }
}

TEST(Creatures, GoalLabels) {
    const Strings options = sim::breed_goal_options();
    ASSERT_EQ(options.size(), 11u);
    EXPECT_EQ(options.front(), "gene:size");
    EXPECT_EQ(options[5], "power:lastreus");
    EXPECT_EQ(options.back(), "power:gloedvacht");
    struct Case {
        const char* key;
        const char* label;
    };
    const Case cases[] = {
        {"", ""},
        {"gene:carry", "Maximize carrying"},
        {"gene:luck", "Maximize luck"},
        {"power:genezer", "\u2726 Superpower: Healer"},
        {"power:vliegen", "\u2726 Superpower: vliegen"},
        {"other", "other"},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::breed_goal_label(c.key), c.label);
}

TEST(Creatures, InheritedPowersAndTraits) {
    Draws none({});
    EXPECT_FALSE(sim::inherit_power(std::nullopt, std::nullopt, none));
    EXPECT_EQ(none.used, 0);
    Draws second({0.1, 0.9});
    EXPECT_EQ(sim::inherit_power(std::string("genezer"), std::string("lastreus"), second), "lastreus");
    Draws miss({0.3});
    EXPECT_FALSE(sim::inherit_power(std::string("genezer"), std::nullopt, miss));

    const Strings same{"moedig", "tam"};
    // First pick entry 1, second pick (u < 0.45) entry 0, mutation row 11: dropped as a third.
    Draws both({0.6, 0.2, 0.1, 0.05, 0.99});
    EXPECT_EQ(sim::inherit_traits(same, same, both), (Strings{"tam", "moedig"}));
    // A single-trait pool: one trait, plus a mutation when it differs.
    Draws single({0.5, 0.05, 0.0});
    EXPECT_EQ(sim::inherit_traits(Strings{"lui"}, Strings{"lui"}, single), (Strings{"lui", "moedig"}));
    Draws quiet({0.5, 0.5});
    EXPECT_EQ(sim::inherit_traits(Strings{"lui"}, Strings{}, quiet), (Strings{"lui"}));
}

// [SECTION] Owned animals

TEST(Creatures, OwnedAnimalFromUid) {
    struct Case {
        std::int64_t uid;
        const char* name;
        const char* trait;
        sim::Temperament temperament;
    };
    const Case cases[] = {
        {1, "Stoux", "tam", sim::Temperament::Curious},
        {2, "Vlefo", "vraatzuchtig", sim::Temperament::Aggressive},
        {42, "Suza", "taai", sim::Temperament::Calm},
        {-1, "Zeen", "waaks", sim::Temperament::Calm},
        {1000, "Nimka", "gulzig", sim::Temperament::Curious},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::pet_name_from_uid(c.uid), c.name) << c.uid;
        EXPECT_EQ(sim::trait_from_uid(c.uid), c.trait) << c.uid;
        EXPECT_EQ(sim::temperament_from_uid(c.uid), c.temperament) << c.uid;
    }
    sim::TamedAnimal plain;
    EXPECT_DOUBLE_EQ(plain.max_health(), 70.0);
    plain.level = 0;
    EXPECT_DOUBLE_EQ(plain.max_health(), 70.0);
    sim::TamedAnimal strong;
    strong.genes[sim::GeneStat::Size] = 1.2;
    strong.traits = {"taai", "moedig"};
    strong.hp_factor = 1.1;
    strong.level = 5;
    EXPECT_NEAR(strong.max_health(), 195.1488, 1e-9);
}

}  // namespace
