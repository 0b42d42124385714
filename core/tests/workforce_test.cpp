// The colony's job table and its queries, the roster operations, and the
// made-up names the roster gives new colonists.

#include "core/sim/colony/workforce.h"
#include "core/sim/people/names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirt::core::sim {
namespace {

using J = ColonistJob;

std::vector<J> kinds_of(const std::vector<ColonistJobInfo>& jobs) {
    std::vector<J> out;
    for (const ColonistJobInfo& j : jobs) out.push_back(j.kind);
    return out;
}

TEST(JobTable, OffersFollowTheFacilities) {
    const struct {
        const char* name;
        FacilitySet facilities;
        std::vector<J> want;
    } cases[] = {
        {"none", {}, {J::Idle}},
        {"berry depot", {"berryDepot"}, {J::Idle, J::Voedsel, J::Wichelaar}},
        {"case differs", {"Mine", "MINE"}, {J::Idle}},
        {"unknown ids", {"", "akker "}, {J::Idle}},
        {"everything",
         {"akker", "weiland", "onderhoud", "woodDepot", "berryDepot", "mine", "waterDepot",
          "bosstapel", "stronk", "prospectie", "kazerne", "stadsbaan"},
         {J::Landbouw, J::Veehouder, J::Idle, J::Mechanic, J::Hout, J::Voedsel, J::Mijn, J::Water,
          J::Drager, J::Bosbouwer, J::Prospector, J::Wichelaar, J::Wacht, J::Stad}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kinds_of(offered_jobs(c.facilities)), c.want) << c.name;
        const std::set<J> kinds = offered_job_kinds(c.facilities);
        EXPECT_EQ(kinds, std::set<J>(c.want.begin(), c.want.end())) << c.name;
        EXPECT_TRUE(kinds.contains(J::Idle)) << c.name;
    }
}

TEST(JobTable, EntriesAndLookups) {
    const std::vector<ColonistJobInfo>& table = job_table();
    ASSERT_EQ(table.size(), 14u);
    EXPECT_EQ(&table, &job_table());  // built once
    EXPECT_EQ(table, build_job_table());

    const ColonistJobInfo seeker = clone_job_info(13);
    EXPECT_EQ(seeker.title, "Water Seeker");
    EXPECT_EQ(seeker.icon, "drop");
    EXPECT_EQ(seeker.facility, "berryDepot");
    EXPECT_EQ(seeker.hint,
              "Walks the land with a resonance rod that trembles near hidden water, and digs a well "
              "where it finds a vein.");

    const ColonistJobInfo unknown = clone_job_info(200);
    EXPECT_EQ(unknown.kind, J::Idle);
    EXPECT_EQ(unknown.title, "Wandering");
    EXPECT_EQ(unknown.icon, "walk");
    EXPECT_EQ(unknown.hint, "No task: the clone roams the colony.");
    EXPECT_FALSE(unknown.facility);

    EXPECT_EQ(clone_job_info(6).title, "On guard");
    EXPECT_EQ(clone_job_info(7).title, "Dizi work");
    EXPECT_EQ(clone_job_info(7).facility, "stadsbaan");
    EXPECT_EQ(clone_job_info(1).hint, "Fells trees and hauls the logs to the Biomass.");
}

WorkforceState roster_of(std::vector<J> tasks) {
    WorkforceState r;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        Colonist c;
        c.id = static_cast<std::int64_t>(i);
        c.name = "C" + std::to_string(i);
        c.task = tasks[i];
        r.colonists.push_back(c);
    }
    r.nextId = static_cast<std::int64_t>(tasks.size());
    return r;
}

std::vector<J> tasks_of(const WorkforceState& r) {
    std::vector<J> out;
    for (const Colonist& c : r.colonists) out.push_back(c.task);
    return out;
}

TEST(JobTable, HeadcountsCoverEveryKind) {
    const auto empty = job_headcounts(WorkforceState{});
    ASSERT_EQ(empty.size(), 14u);
    for (const auto& [kind, count] : empty) EXPECT_EQ(count, 0u) << int(kind);

    const auto counts = job_headcounts(roster_of({J::Hout, J::Hout, static_cast<J>(20), J::Hout}));
    ASSERT_EQ(counts.size(), 15u);
    EXPECT_EQ(counts.at(1), 3u);
    EXPECT_EQ(counts.at(20), 1u);
    EXPECT_EQ(counts.at(0), 0u);
}

TEST(Roster, StaffAndReleaseJobs) {
    const std::optional<std::set<J>> any;
    const struct {
        const char* name;
        std::vector<J> before;
        J kind;
        double delta;
        std::optional<std::set<J>> offered;
        double moved;
        std::vector<J> after;
    } cases[] = {
        {"wandering first, then city workers from the end",
         {J::Idle, J::Stad, J::Stad, J::Stad, J::Stad}, J::Hout, 3, any, 3,
         {J::Hout, J::Stad, J::Stad, J::Hout, J::Hout}},
        {"city work takes only the wandering", {J::Idle, J::Hout, J::Idle}, J::Stad, 1, any, 1,
         {J::Stad, J::Hout, J::Idle}},
        {"city work short of hands", {J::Idle, J::Hout}, J::Stad, 3, any, 1, {J::Stad, J::Hout}},
        {"release the first ones", {J::Hout, J::Idle, J::Hout, J::Hout}, J::Hout, -2, any, 2,
         {J::Idle, J::Idle, J::Idle, J::Hout}},
        {"fraction rounds up", {J::Idle, J::Idle, J::Idle, J::Idle}, J::Mijn, 2.5, any, 3,
         {J::Mijn, J::Mijn, J::Mijn, J::Idle}},
        {"wandering is no job", {J::Hout, J::Idle}, J::Idle, 3, any, 0, {J::Hout, J::Idle}},
        {"not offered", {J::Idle}, J::Mijn, 1, std::set<J>{J::Idle, J::Hout}, 0, {J::Idle}},
        {"empty offer", {J::Idle}, J::Mijn, 1, std::set<J>{}, 0, {J::Idle}},
        {"offered", {J::Idle}, J::Mijn, 1, std::set<J>{J::Mijn}, 1, {J::Mijn}},
        {"release ignores the offer", {J::Mijn}, J::Mijn, -1, std::set<J>{}, 1, {J::Idle}},
        {"zero delta", {J::Idle}, J::Mijn, 0, any, 0, {J::Idle}},
    };
    for (const auto& c : cases) {
        WorkforceState r = roster_of(c.before);
        EXPECT_EQ(staff_job(r, c.kind, c.delta, c.offered), c.moved) << c.name;
        EXPECT_EQ(tasks_of(r), c.after) << c.name;
    }
}

TEST(Roster, AddedColonistsGetIdsNamesAndPersons) {
    WorkforceState r = restore_roster(std::nullopt);
    const Colonist first = add_colonist(r, std::nullopt, std::string("Zodu"));
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(first.task, J::Idle);
    EXPECT_FALSE(first.persoon);
    // A given name is kept even when it is taken.
    const Colonist twin = add_colonist(r, std::nullopt, std::string("Zodu"));
    EXPECT_EQ(twin.id, 1);
    EXPECT_EQ(twin.name, "Zodu");

    // The person of the next colonist is the one add_random_colonist gives it,
    // and the one a restore generates for that id under a name of no sex.
    const Persoon next = person_for_next(r, 0, 0);
    EXPECT_EQ(r.nextId, 2);
    const Colonist random = add_random_colonist(r, std::nullopt);
    EXPECT_EQ(random.id, 2);
    EXPECT_EQ(random.persoon, next);
    EXPECT_EQ(random.persoon, colonist_person(2, "Ada"));
    EXPECT_EQ(person_for_next(r, 4, 0), colonist_person(7, "Ada"));
    EXPECT_EQ(person_for_next(r, 0, 12).geborenDag, 12);

    // Generated names are unique, reproducible, and differ from the given ones.
    std::set<std::string> names;
    for (const Colonist& c : r.colonists) names.insert(c.name);
    for (int i = 0; i < 40; ++i) {
        const Colonist c = add_random_colonist(r, std::nullopt);
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
    EXPECT_EQ(r.nextId, 43);
    EXPECT_EQ(r.colonists.size(), 43u);
    EXPECT_EQ(r.colonists[2], random);

    WorkforceState again = restore_roster(std::nullopt);
    add_colonist(again, std::nullopt, std::string("Zodu"));
    add_colonist(again, std::nullopt, std::string("Zodu"));
    for (int i = 0; i < 41; ++i) add_random_colonist(again, std::nullopt);
    EXPECT_EQ(again, r);
}

TEST(Roster, NameAndPersonSeedsDiffer) {
    for (std::int64_t id : {0, 1, 7, -3}) {
        EXPECT_NE(colonist_name_seed(id), colonist_person_seed(static_cast<std::uint64_t>(id))) << id;
        EXPECT_EQ(colonist_name_seed(id), colonist_name_seed(id));
    }
    EXPECT_NE(colonist_name_seed(0), colonist_name_seed(1));
}

bool is_vowel(char c) { return std::string_view("aeiouy").find(c) != std::string_view::npos; }

TEST(ResidentName, WordsFollowTheRules) {
    for (bool open : {false, true}) {
        std::uint64_t state = 12345;
        for (int i = 0; i < 300; ++i) {
            const std::string name = resident_name(open, state, [](std::string_view) { return false; });
            ASSERT_GE(name.size(), 3u) << name;
            ASSERT_LE(name.size(), 8u) << name;
            EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
            std::string lower = name;
            lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
            for (std::size_t k = 0; k + 2 < lower.size(); ++k) {
                const bool v = is_vowel(lower[k]);
                EXPECT_FALSE(is_vowel(lower[k + 1]) == v && is_vowel(lower[k + 2]) == v) << name;
            }
        }
    }
}

TEST(ResidentName, SameStateSameNamesAndTakenNamesNumbered) {
    std::uint64_t a = 99, b = 99;
    const auto none = [](std::string_view) { return false; };
    EXPECT_EQ(resident_name(true, a, none), resident_name(true, b, none));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, 99u);

    // Everything taken but numbered names: 400 tries, then the base with " 2".
    std::uint64_t s = 7;
    const std::string two = resident_name(false, s, [](std::string_view n) {
        return n.find(' ') == std::string_view::npos;
    });
    ASSERT_GT(two.size(), 2u);
    EXPECT_EQ(two.substr(two.size() - 2), " 2");
    // " 2" taken as well: " 3".
    s = 7;
    const std::string three = resident_name(false, s, [](std::string_view n) {
        return n.find(' ') == std::string_view::npos || n.ends_with(" 2");
    });
    EXPECT_EQ(three, two.substr(0, two.size() - 2) + " 3");
}

TEST(ResidentName, CapitaliseFirst) {
    EXPECT_EQ(capitalise_first(""), "");
    EXPECT_EQ(capitalise_first("zodu"), "Zodu");
    EXPECT_EQ(capitalise_first("\xc3\x9f" "a"), "SSa");  // sharp s has a two-letter capital
    EXPECT_EQ(capitalise_first("1ab"), "1ab");
}

}  // namespace
}  // namespace mirt::core::sim
