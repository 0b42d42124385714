// Story beats: the restore of played beats with the migration of older
// saves, and the beat due next in the rule's fixed order.
#include "core/cinematics/story_beats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

namespace cn = mirt::core::cinematics;

namespace {

constexpr double R = 1000.0;

// The direction `metres` from the north pole towards +x.
glm::dvec3 at(double metres) { return {std::sin(metres / R), std::cos(metres / R), 0.0}; }

cn::BeatWorld fresh_world() {
    cn::BeatWorld w;
    w.player = at(0.0);
    w.radius = R;
    w.crash_site_known = true;
    w.fresh_world = true;
    return w;
}

}  // namespace

TEST(StoryBeats, RestoreMigratesTheOlderFlags) {
    struct Case {
        const char* name;
        std::vector<std::string> saved;
        cn::StoryFlags flags;
        bool fresh;
        cn::PlayedBeats expected;
    };
    cn::StoryFlags klus;
    klus.ode_klus = true;
    cn::StoryFlags space;
    space.space_unlocked = true;
    cn::StoryFlags gate;
    gate.poort_open = true;
    const Case cases[] = {
        {"saved ids kept, unknown ones too", {"ode-rook", "x", "ode-rook"}, {}, true, {"ode-rook", "x"}},
        {"a touched world has woken", {}, {}, false, {"bomen", "wake"}},
        {"Duz's task", {}, klus, true, {"ode-faro-herkent", "ode-hut-aankomst", "ode-rook", "sat-signaal"}},
        {"space", {}, space, true, {"sat-kapot"}},
        {"gate open", {"poort-waarschuwing"}, gate, true,
         {"poort-heuvel", "poort-onthuld", "poort-waarschuwing", "poort-zoem"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cn::restore_played_beats(c.saved, c.flags, c.fresh), c.expected) << c.name;
    }
}

TEST(StoryBeats, TheFirstTriggerInOrderWins) {
    cn::BeatWorld w = fresh_world();
    cn::PlayedBeats played;
    EXPECT_EQ(cn::next_story_beat(w, played), "wake");
    w.crash_site_known = false;
    EXPECT_EQ(cn::next_story_beat(w, played), std::nullopt);

    // After waking: a tree within 17 m and the grounded satellite within
    // 22 m; the satellite comes first.
    played.insert("wake");
    w.colony = cn::BeatWorld::Colony{false, {at(30.0), at(16.0)}};
    w.satellite = cn::BeatWorld::Satellite{false, true, true, false, at(21.0)};
    EXPECT_EQ(cn::next_story_beat(w, played), "sat-kapot");
    w.satellite->dir = at(22.5);
    EXPECT_EQ(cn::next_story_beat(w, played), "bomen");
    w.colony->wood_depot = true;
    EXPECT_EQ(cn::next_story_beat(w, played), std::nullopt);
    // A repair request plays whether played or not.
    played.insert("sat-repair");
    w.satellite->repair_requested = true;
    EXPECT_EQ(cn::next_story_beat(w, played), "sat-repair");
}

TEST(StoryBeats, DistancesAreStrictAndTheGateWaitsForDuz) {
    cn::BeatWorld w = fresh_world();
    cn::PlayedBeats played{"wake", "bomen", "sat-signaal"};
    w.story = cn::BeatWorld::Story{};
    w.story->ode = at(139.0);
    w.story->gate = at(5000.0);
    w.story->anchor = at(5000.0);
    EXPECT_EQ(cn::next_story_beat(w, played), "ode-rook");
    w.story->ode = at(140.0);
    EXPECT_EQ(cn::next_story_beat(w, played), std::nullopt);

    // The warning follows the reveal even with the rocks cleared, but never
    // while Duz talks.
    played.insert({"ode-rook", "ode-hut-aankomst", "ode-faro-herkent", "poort-zoem", "poort-heuvel", "poort-onthuld"});
    w.story->anchor = at(39.0);
    w.story->rocks_cleared = true;
    EXPECT_EQ(cn::next_story_beat(w, played), "poort-waarschuwing");
    w.story->ode_talking = true;
    EXPECT_EQ(cn::next_story_beat(w, played), std::nullopt);
}

TEST(StoryBeats, FaroIsRecognisedOnlyCloseToDuz) {
    cn::BeatWorld w = fresh_world();
    const cn::PlayedBeats played{"wake", "bomen", "sat-signaal", "ode-rook", "ode-hut-aankomst"};
    w.story = cn::BeatWorld::Story{};
    w.story->ode = at(9.9);
    w.story->faro_to_ode = -3.0;  // a negative distance counts as 0
    EXPECT_EQ(cn::next_story_beat(w, played), "ode-faro-herkent");
    w.story->faro_to_ode = 20.5;
    EXPECT_EQ(cn::next_story_beat(w, played), std::nullopt);
    w.story->faro_to_ode.reset();
    EXPECT_EQ(cn::next_story_beat(w, played), std::nullopt);
}
