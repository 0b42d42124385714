// The person generator, the hairstyle of a genome, the clone copy and the
// colonist looks derived from a person.

#include "core/sim/colony/colonist.h"
#include "core/sim/people/looks.h"
#include "core/sim/people/names.h"
#include "core/sim/people/persoon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

namespace mirt::core::sim {
namespace {

float linear(std::uint32_t byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

TEST(PersonGenerator, SameSeedSamePersonAndKnownDraws) {
    struct Case {
        std::uint64_t seed;
        Geslacht sex;
        float allele_a, allele_b;  // gene 0
        std::uint8_t hairstyle;
    };
    // Worked out by hand from the SplitMix64 stream of each seed.
    const Case cases[] = {
        {0, Geslacht::Man, 0.02643377147614956f, 0.970881998538971f, 10},
        {1, Geslacht::Vrouw, 0.219481959939003f, 0.4262344539165497f, 5},
        {42, Geslacht::Man, 0.27860113978385925f, 0.34419071674346924f, 9},
        {0xDEADBEEF, Geslacht::Vrouw, 0.3541030287742615f, 0.6072582602500916f, 1},
    };
    for (const Case& c : cases) {
        const Persoon p = Persoon::random(c.seed, 0, 2);
        EXPECT_EQ(p, Persoon::random(c.seed, 0, 2));
        EXPECT_EQ(p.geslacht, c.sex) << c.seed;
        ASSERT_EQ(p.genoom.allelen.size(), GENE_COUNT);
        EXPECT_EQ(p.genoom.allelen[0][0], c.allele_a) << c.seed;
        EXPECT_EQ(p.genoom.allelen[0][1], c.allele_b) << c.seed;
        EXPECT_EQ(p.kapsel_index(), c.hairstyle) << c.seed;
        EXPECT_EQ(p.oorsprong, Oorsprong::Kloon);
        EXPECT_EQ(p.geborenDag, 0);
        EXPECT_FALSE(p.ouders || p.lijn || p.familie);
    }
    EXPECT_EQ(colonist_person_seed(0), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(colonist_person_seed(7), 0xe5c79186cde46bc5ull);
}

TEST(PersonGenerator, SeedsSpreadAndWeightsHold) {
    std::set<std::vector<AllelePair>> genomes;
    std::set<std::uint8_t> styles[2];
    int women = 0;
    constexpr int N = 400;
    for (std::uint64_t seed = 0; seed < N; ++seed) {
        const Persoon p = Persoon::random(seed, 5, 2);
        genomes.insert(p.genoom.allelen);
        const std::uint8_t style = p.kapsel_index();
        styles[static_cast<int>(p.geslacht)].insert(style);
        women += p.geslacht == Geslacht::Vrouw ? 1 : 0;
        // The hairstyle gene holds the style, never the stream's values.
        const AllelePair& g = p.genoom.allelen[HAIRSTYLE_GENE];
        EXPECT_EQ(g[0], g[1]);
        EXPECT_EQ(g[0], (static_cast<float>(style) + 0.5f) / 12.0f);
        for (const AllelePair& a : p.genoom.allelen) {
            EXPECT_TRUE(a[0] >= 0.0f && a[0] <= 1.0f && a[1] >= 0.0f && a[1] <= 1.0f);
        }
        // A given sex changes nothing else.
        const Persoon given = Persoon::random(seed, 5, static_cast<std::uint8_t>(p.geslacht));
        EXPECT_EQ(given, p);
        EXPECT_EQ(given.geborenDag, 5);
        EXPECT_EQ(Persoon::random(seed, 5, static_cast<std::uint8_t>(p.geslacht) + 2 * 3), p);
    }
    EXPECT_EQ(genomes.size(), static_cast<std::size_t>(N));
    EXPECT_GT(women, N / 3);
    EXPECT_LT(women, 2 * N / 3);
    // Zero weights are never drawn; every other style turns up.
    EXPECT_EQ(styles[0], (std::set<std::uint8_t>{0, 1, 2, 3, 4, 9, 10}));
    EXPECT_EQ(styles[1], (std::set<std::uint8_t>{1, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(PersonGenerator, HairstyleOfAnyGenome) {
    Persoon p = Persoon::random(3, 0, 0);
    p.genoom.allelen[HAIRSTYLE_GENE] = {1.0f, 1.0f};
    EXPECT_EQ(p.kapsel_index(), 11);
    p.genoom.allelen[HAIRSTYLE_GENE] = {std::numeric_limits<float>::quiet_NaN(), 0.3f};
    EXPECT_EQ(p.kapsel_index(), 3);
    p.genoom.allelen[HAIRSTYLE_GENE] = {-1.0f, -0.5f};
    EXPECT_EQ(p.kapsel_index(), 0);
    // Short genomes hash to a style of their sex's row: an empty one to the
    // draw of 0x3C6EF372FE94F82A.
    Persoon empty;
    EXPECT_EQ(empty.kapsel_index(), 2);
    empty.geslacht = Geslacht::Vrouw;
    EXPECT_EQ(empty.kapsel_index(), 7);
    Persoon shortg = Persoon::random(9, 0, 1);
    shortg.genoom.allelen.resize(4);
    const std::uint8_t s = shortg.kapsel_index();
    EXPECT_EQ(s, shortg.kapsel_index());
    EXPECT_LT(s, HAIRSTYLE_COUNT);
}

TEST(PersonGenerator, CloneCopiesGenesAndLine) {
    Persoon src = Persoon::random(11, 2, 2);
    src.oorsprong = Oorsprong::Geboren;
    src.ouders = std::array<std::int64_t, 2>{1, 2};
    src.familie = "Veld";
    Persoon c = Persoon::kloon_van(src, 77, 30);
    EXPECT_EQ(c.genoom, src.genoom);
    EXPECT_EQ(c.geslacht, src.geslacht);
    EXPECT_EQ(c.oorsprong, Oorsprong::Kloon);
    EXPECT_EQ(c.geborenDag, 30);
    EXPECT_FALSE(c.ouders.has_value());
    EXPECT_EQ(c.lijn, 77);
    EXPECT_EQ(c.familie, "Veld");
    src.lijn = 4;
    EXPECT_EQ(Persoon::kloon_van(src, 77, 30).lijn, 4);
}

TEST(ColonistLooks, FromGenesAsTheTableGives) {
    struct Case {
        Geslacht sex;
        std::vector<AllelePair> genes;
        float width, height;
        std::array<float, 3> skin;  // expected linear skin colour
    };
    const std::array<float, 3> first{linear(0xf6), linear(0xc7), linear(0xa8)};
    const std::array<float, 3> last{linear(0x6f), linear(0x43), linear(0x27)};
    const std::array<float, 3> middle{linear(0xd7), linear(0x9a), linear(0x6e)};  // stop 4 of 9
    const Case cases[] = {
        {Geslacht::Man, {}, 1.0f, 1.0f, middle},
        {Geslacht::Vrouw, {}, 0.97f, 0.94f, middle},
        {Geslacht::Man, {{1, 1}, {0, 0}, {1, 1}}, 1.11f, 1.0f, last},
        {Geslacht::Vrouw, {{0, 0}, {0, 0}, {1, 1}}, 1.08f, 0.94f, first},
        {Geslacht::Vrouw, {{0, 0}, {0, 0}, {0, 0}, {1, 1}}, 0.9f, 1.05f, first},
        {Geslacht::Man, {{0.5f, 0.5f}, {0, 0}, {0.5f, 0.5f}, {0, 0}}, 1.0f, 0.89f, middle},
    };
    for (const Case& c : cases) {
        Persoon p;
        p.geslacht = c.sex;
        p.genoom.allelen = c.genes;
        const ColonistLooks l = colonist_looks_from_genes(p);
        EXPECT_NEAR(l.width, c.width, 1e-6f);
        EXPECT_NEAR(l.height, c.height, 1e-6f);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(l.skin[k], c.skin[k], 1e-6f);
        EXPECT_EQ(l.woman, c.sex == Geslacht::Vrouw);
        EXPECT_EQ(l.shape, c.sex == Geslacht::Vrouw ? (std::array<float, 2>{0.9f, 1.12f})
                                                    : (std::array<float, 2>{1.0f, 1.0f}));
        EXPECT_EQ(l.hairstyle, p.kapsel_index());
    }
    // Exact end stops, and the hair ramp's middle (between stops 3 and 4 of 8).
    Persoon p;
    p.genoom.allelen = {{1, 1}, {0.5f, 0.5f}};
    const ColonistLooks l = colonist_looks_from_genes(p);
    EXPECT_EQ(l.skin, last);
    EXPECT_NEAR(l.hair[0], (linear(0x5b) + linear(0x7a)) * 0.5f, 1e-6f);
    p.genoom.allelen = {{0, 0}};
    EXPECT_EQ(colonist_looks_from_genes(p).skin, first);
}

TEST(Names, GeslachtFromName) {
    const struct {
        std::string_view name;
        std::uint8_t want;
    } cases[] = {
        {"Zephyr", 0},    {"Milo", 0},     {"Bo", 0},         {"Tessa", 1},        {"Zodu", 1},
        {" Zodu ", 1},    {"\tBo\n", 0},   {"Milo\u00a0", 0}, {"\u3000Juno", 1},   {"zodu", 2},
        {"Tess", 2},      {"", 2},         {"Bo Kai", 2},     {"Zodu\u200b", 2},  // not white space
    };
    for (const auto& c : cases) EXPECT_EQ(geslacht_from_name(c.name), c.want) << c.name;
}

TEST(ColonistPerson, GeneratedFromIdAndName) {
    // A known first name fixes the sex; any other name leaves it to the seed,
    // exactly as for a colonist generated with a drawn sex.
    for (std::int64_t id : {0, 1, 7, 42, -3}) {
        const Persoon zodu = colonist_person(id, "Zodu");
        EXPECT_EQ(zodu, colonist_person(id, " Zodu"));
        EXPECT_EQ(zodu.geslacht, Geslacht::Vrouw);
        EXPECT_EQ(zodu.geborenDag, 0);
        EXPECT_EQ(zodu.oorsprong, Oorsprong::Kloon);
        EXPECT_EQ(colonist_person(id, "Milo").geslacht, Geslacht::Man);
        EXPECT_EQ(colonist_person(id, "Ada"),
                  Persoon::random(colonist_person_seed(static_cast<std::uint64_t>(id)), 0, 2));
    }
    // The genome follows the id, not the name.
    EXPECT_EQ(colonist_person(7, "Zodu").genoom.allelen[0], colonist_person(7, "Milo").genoom.allelen[0]);
    EXPECT_NE(colonist_person(7, "Ada").genoom, colonist_person(8, "Ada").genoom);
}

Colonist colonist(std::int64_t id, std::string name, std::optional<Persoon> persoon = std::nullopt) {
    Colonist c;
    c.id = id;
    c.name = std::move(name);
    c.persoon = std::move(persoon);
    return c;
}

TEST(ColonistPerson, RosterRestoredFromASave) {
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* name;
        std::vector<std::int64_t> ids;
        std::int64_t saved_next;
        std::int64_t want_next;
    } cases[] = {
        {"stale counter", {4, 9}, 3, 10},
        {"counter ahead", {4, 9}, 25, 25},
        {"empty list", {}, 0, 0},
        {"negative counter", {}, -5, 0},
        {"negative ids", {-7, -2}, -9, 0},
        {"highest id last possible", {MAX, 2}, 0, 3},
    };
    for (const auto& c : cases) {
        WorkforceState saved;
        for (std::int64_t id : c.ids) saved.colonists.push_back(colonist(id, "Ada"));
        saved.nextId = c.saved_next;
        EXPECT_EQ(restore_roster(saved).nextId, c.want_next) << c.name;
    }
    EXPECT_EQ(restore_roster(std::nullopt), WorkforceState{});

    // A stored person is kept; a missing one is generated, the same on every restore.
    const Persoon own = Persoon::random(99, 12, 1);
    WorkforceState saved;
    saved.colonists = {colonist(3, "Zodu"), colonist(5, "Milo", own), colonist(8, "Ada")};
    saved.colonists[0].task = ColonistJob::Hout;
    const WorkforceState roster = restore_roster(saved);
    ASSERT_EQ(roster.colonists.size(), 3u);
    EXPECT_EQ(roster.colonists[0].persoon, colonist_person(3, "Zodu"));
    EXPECT_EQ(roster.colonists[0].persoon->geslacht, Geslacht::Vrouw);
    EXPECT_EQ(roster.colonists[0].task, ColonistJob::Hout);
    EXPECT_EQ(roster.colonists[1].persoon, own);
    EXPECT_EQ(roster.colonists[2].persoon, colonist_person(8, "Ada"));
    EXPECT_EQ(roster, restore_roster(saved));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(person_of(saved.colonists[i]), *roster.colonists[i].persoon);
}

}  // namespace
}  // namespace mirt::core::sim
