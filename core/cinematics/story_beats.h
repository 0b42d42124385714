#pragma once
// Story beats: the ids of the story's cinematics, the set of beats already
// played, its restoration from a save (with the migration of older saves
// that only kept story flags), and the rule that picks the beat due next
// from a snapshot of the world.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::cinematics {

// The beats in the order the rule tests them.
inline constexpr std::array<std::string_view, 13> BEAT_IDS = {
    "wake",        "sat-repair", "wolf-rescue",      "sat-kapot",        "bomen",
    "sat-signaal", "ode-rook",   "ode-hut-aankomst", "ode-faro-herkent", "poort-zoem",
    "poort-heuvel", "poort-onthuld", "poort-waarschuwing",
};

// Played beat ids, ascending byte-wise, no duplicates.
using PlayedBeats = std::set<std::string, std::less<>>;

// The older story flags a save may hold, each already read as set or not.
struct StoryFlags {
    bool ode_known = false;      // "odeKnown" true
    bool ode_klus = false;       // "odeKlus" an integer above 0
    bool scherf = false;         // "scherf" true
    bool sat_repaired = false;   // "satRepaired" true
    bool space_unlocked = false; // "spaceUnlocked" true
    bool poort_open = false;     // "poortOpen" true
};

// The played beats of a save: the saved ids, plus "wake" and "bomen" when
// the world is not fresh, plus the beats the older flags imply.
PlayedBeats restore_played_beats(const std::vector<std::string>& saved, const StoryFlags& flags,
                                 bool fresh_world);

// Surface distance in metres between two unit directions on a sphere of
// `radius`: the angle (acos of the clamped dot product) times the radius.
double surface_distance(const glm::dvec3& a, const glm::dvec3& b, double radius);

// What the beat rule reads of the world; an absent scene is an absent
// member.
struct BeatWorld {
    glm::dvec3 player{0.0, 1.0, 0.0};  // unit direction
    double radius = 1.0;               // planet radius, m
    bool crash_site_known = false;
    bool fresh_world = false;
    double signal_clock = 0.0;  // s

    struct Satellite {
        bool repair_requested = false;
        bool on_ground = false;  // neither absent nor launching
        bool placed = false;
        bool repaired = false;
        glm::dvec3 dir{0.0, 1.0, 0.0};
    };
    std::optional<Satellite> satellite;
    std::optional<std::uint8_t> wolf_rescue_state;

    struct Colony {
        bool wood_depot = false;  // a placed building whose entry has "woodDepot"
        std::vector<glm::dvec3> trees;
    };
    std::optional<Colony> colony;

    struct Story {
        glm::dvec3 ode{0.0, 1.0, 0.0};     // Duz's place
        glm::dvec3 gate{0.0, 1.0, 0.0};
        glm::dvec3 anchor{0.0, 1.0, 0.0};  // the story anchor
        bool ode_talking = false;          // a lore line shown or pending
        bool faro_recognised = false;
        bool rocks_cleared = false;
        std::size_t gate_rocks = 0;
        // Faro found, unhurt, free and present: his distance to Duz, m.
        std::optional<double> faro_to_ode;
    };
    std::optional<Story> story;
};

// The first beat, in the order of BEAT_IDS, whose trigger holds this
// frame; none when no trigger holds.
std::optional<std::string_view> next_story_beat(const BeatWorld& world, const PlayedBeats& played);

// The index of the tree nearest to `p` by angle (ties keep the earlier).
std::optional<std::size_t> nearest_tree(const std::vector<glm::dvec3>& trees, const glm::dvec3& p);

}  // namespace mirt::core::cinematics
