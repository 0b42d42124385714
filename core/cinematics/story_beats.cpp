// Story beats: restoration with the migration of older saves, and the beat
// that is due next.
#include "core/cinematics/story_beats.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace mirt::core::cinematics {

namespace {

constexpr double SAT_KAPOT_RANGE = 22.0;      // m from the grounded satellite
constexpr double BOMEN_RANGE = 17.0;          // m from the nearest tree
constexpr double SIGNAL_DELAY = 6.0;          // s of signal clock
constexpr double ODE_ROOK_RANGE = 140.0;      // m from Duz's place
constexpr double ODE_HUT_RANGE = 18.0;
constexpr double FARO_PLAYER_RANGE = 10.0;
constexpr double FARO_ODE_RANGE = 20.0;
constexpr double POORT_ZOEM_RANGE = 90.0;     // m from the gate
constexpr double POORT_HEUVEL_RANGE = 20.0;
constexpr double WARNING_RANGE = 40.0;        // m from the story anchor

bool has(const PlayedBeats& played, std::string_view id) { return played.contains(id); }

}  // namespace

PlayedBeats restore_played_beats(const std::vector<std::string>& saved, const StoryFlags& flags,
                                 bool fresh_world) {
    PlayedBeats s(saved.begin(), saved.end());
    if (!fresh_world) {
        s.emplace("wake");
        s.emplace("bomen");
    }
    if (flags.ode_known || flags.ode_klus || flags.scherf) {
        for (const char* id : {"sat-signaal", "ode-rook", "ode-hut-aankomst", "ode-faro-herkent"}) s.emplace(id);
    }
    if (flags.sat_repaired || flags.space_unlocked) s.emplace("sat-kapot");
    if (flags.poort_open) {
        for (const char* id : {"poort-zoem", "poort-heuvel", "poort-onthuld"}) s.emplace(id);
    }
    return s;
}

double surface_distance(const glm::dvec3& a, const glm::dvec3& b, double radius) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0, 1.0)) * radius;
}

std::optional<std::size_t> nearest_tree(const std::vector<glm::dvec3>& trees, const glm::dvec3& p) {
    std::optional<std::size_t> best;
    double best_angle = 0.0;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const double a = std::acos(std::clamp(glm::dot(trees[i], p), -1.0, 1.0));
        if (!best || a < best_angle) {
            best = i;
            best_angle = a;
        }
    }
    return best;
}

std::optional<std::string_view> next_story_beat(const BeatWorld& w, const PlayedBeats& played) {
    const auto dist = [&](const glm::dvec3& d) { return surface_distance(w.player, d, w.radius); };
    const auto played_ = [&](std::string_view id) { return has(played, id); };

    if (!played_("wake") && w.crash_site_known && w.fresh_world) return "wake";
    if (w.satellite && w.satellite->repair_requested) return "sat-repair";
    if (w.wolf_rescue_state == 1) return "wolf-rescue";
    if (played_("wake") && !played_("sat-kapot") && w.satellite) {
        const BeatWorld::Satellite& s = *w.satellite;
        if (s.on_ground && s.placed && !s.repaired && dist(s.dir) < SAT_KAPOT_RANGE) return "sat-kapot";
    }
    if (!played_("bomen") && w.colony && !w.colony->wood_depot) {
        if (const auto i = nearest_tree(w.colony->trees, w.player)) {
            if (dist(w.colony->trees[*i]) < BOMEN_RANGE) return "bomen";
        }
    }
    if (!played_("sat-signaal") && w.signal_clock > SIGNAL_DELAY) return "sat-signaal";
    if (!w.story) return std::nullopt;
    const BeatWorld::Story& st = *w.story;
    if (!played_("ode-rook") && dist(st.ode) < ODE_ROOK_RANGE) return "ode-rook";
    if (played_("ode-rook") && !played_("ode-hut-aankomst") && dist(st.ode) < ODE_HUT_RANGE) {
        return "ode-hut-aankomst";
    }
    if (played_("ode-hut-aankomst") && !played_("ode-faro-herkent") && st.faro_to_ode &&
        dist(st.ode) <= FARO_PLAYER_RANGE && std::max(*st.faro_to_ode, 0.0) <= FARO_ODE_RANGE) {
        return "ode-faro-herkent";
    }
    if (st.ode_talking) return std::nullopt;
    const bool gate_flags = st.faro_recognised && !st.rocks_cleared;
    if (gate_flags && !played_("poort-zoem") && dist(st.gate) < POORT_ZOEM_RANGE) return "poort-zoem";
    if (gate_flags && played_("poort-zoem") && !played_("poort-heuvel") && dist(st.gate) < POORT_HEUVEL_RANGE) {
        return "poort-heuvel";
    }
    if (gate_flags && played_("poort-heuvel") && !played_("poort-onthuld") && st.gate_rocks == 0) {
        return "poort-onthuld";
    }
    if (played_("poort-onthuld") && !played_("poort-waarschuwing") && dist(st.anchor) < WARNING_RANGE) {
        return "poort-waarschuwing";
    }
    return std::nullopt;
}

}  // namespace mirt::core::cinematics
