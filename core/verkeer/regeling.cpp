// Signal plan build: movement groups, facing approach sets, two stage
// colourings with filling and pruning, phase green times, the walk phase,
// cycle and offset; and the busiest-junction query.
#include "core/verkeer/regeling.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "core/base/hash.h"
#include "core/base/num.h"
#include "core/verkeer/net.h"

namespace mirt::core::verkeer {

namespace {

// Outward directions of two approaches facing each other have a dot product below this.
constexpr double FACING_DOT = -0.85;
constexpr double GREEN_MAIN_STRAIGHT = 18.0;
constexpr double GREEN_STRAIGHT = 12.0;
constexpr double GREEN_TURNS = 8.0;
constexpr double MIN_CYCLE = 1.0;
constexpr std::uint64_t OFFSET_SEED_MASK = 0x5eed11c7;

// All junction lanes from one approach to one exit approach.
struct Beweging {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t turn = 0;
    std::vector<std::uint16_t> lanes;
};

using Groups = std::map<std::pair<std::uint8_t, std::uint8_t>, Beweging>;
// A stage: groups (by pointer into the map) that may be green together.
using Stage = std::vector<const Beweging*>;

bool groups_conflict(const Beweging& a, const Beweging& b,
                     const std::vector<std::vector<std::uint16_t>>& conflicts) {
    for (const std::uint16_t la : a.lanes) {
        const std::vector<std::uint16_t>& row = at_index(conflicts, la, "conflict row");
        for (const std::uint16_t lb : b.lanes) {
            if (std::find(row.begin(), row.end(), lb) != row.end()) return true;
        }
    }
    return false;
}

bool fits(const Stage& stage, const Beweging& g,
          const std::vector<std::vector<std::uint16_t>>& conflicts) {
    return std::none_of(stage.begin(), stage.end(),
                        [&](const Beweging* m) { return groups_conflict(*m, g, conflicts); });
}

bool contains(const Stage& stage, const Beweging* g) {
    return std::find(stage.begin(), stage.end(), g) != stage.end();
}

// Adds every group that fits to each stage, then drops stages contained in
// another one that comes earlier or is larger.
void fill_and_prune(std::vector<Stage>& stages, const Groups& groups,
                    const std::vector<std::vector<std::uint16_t>>& conflicts) {
    for (Stage& stage : stages) {
        for (const auto& [key, g] : groups) {
            if (!contains(stage, &g) && fits(stage, g, conflicts)) stage.push_back(&g);
        }
    }
    std::size_t j = 0;
    while (j < stages.size()) {
        bool drop = false;
        for (std::size_t k = 0; k < stages.size() && !drop; ++k) {
            if (k == j) continue;
            const bool covers =
                std::all_of(stages[j].begin(), stages[j].end(),
                            [&](const Beweging* g) { return contains(stages[k], g); });
            drop = covers && (k < j || stages[j].size() < stages[k].size());
        }
        if (drop) {
            stages.erase(stages.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            ++j;
        }
    }
}

}  // namespace

std::uint64_t first_splitmix(std::uint64_t seed) { return hash::splitmix64_next(seed); }

double first_splitmix_unit(std::uint64_t seed) {
    return static_cast<double>(first_splitmix(seed) >> 11) * 0x1.0p-53;
}

bool Fase::has(std::uint16_t lane) const {
    return std::find(lanes.begin(), lanes.end(), lane) != lanes.end();
}

Regeling Regeling::build(const Kruispunt& junction, std::span<const Rijstrook> lanes) {
    const std::vector<Tak>& approaches = junction.approaches;
    const auto& conflicts = junction.conflicts;

    // Movement groups keyed by (from, to).
    Groups groups;
    for (std::size_t pos = 0; pos < junction.lanes.size(); ++pos) {
        const std::uint32_t l = junction.lanes[pos];
        const JunctionLane* j = at_index(lanes, l, "lane").junction_lane();
        if (!j) continue;
        auto [it, added] = groups.try_emplace({j->from_approach, j->to_approach});
        if (added) {
            it->second.from = j->from_approach;
            it->second.to = j->to_approach;
            it->second.turn = j->turn;
        }
        it->second.lanes.push_back(static_cast<std::uint16_t>(pos));
    }

    // Sets of facing approaches.
    struct Pair {
        double d;
        std::size_t i, j;
    };
    std::vector<Pair> facing;
    for (std::size_t i = 0; i < approaches.size(); ++i) {
        for (std::size_t j = i + 1; j < approaches.size(); ++j) {
            const double d = stadsgen::dot(approaches[i].direction, approaches[j].direction);
            if (d < FACING_DOT) facing.push_back({d, i, j});
        }
    }
    std::stable_sort(facing.begin(), facing.end(),
                     [](const Pair& a, const Pair& b) { return a.d < b.d; });
    constexpr std::size_t NO_SET = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> set_of(approaches.size(), NO_SET);
    std::vector<RoadClass> set_class;
    for (const Pair& p : facing) {
        if (set_of[p.i] != NO_SET || set_of[p.j] != NO_SET) continue;
        set_of[p.i] = set_of[p.j] = set_class.size();
        set_class.push_back(std::max(approaches[p.i].road_class, approaches[p.j].road_class));
    }
    for (std::size_t i = 0; i < approaches.size(); ++i) {
        if (set_of[i] != NO_SET) continue;
        set_of[i] = set_class.size();
        set_class.push_back(approaches[i].road_class);
    }
    auto set_at = [&](std::uint8_t a) { return at_index(set_of, a, "approach"); };

    // Group order for colouring A.
    std::vector<const Beweging*> ordered;
    for (const auto& [key, g] : groups) ordered.push_back(&g);
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Beweging* x, const Beweging* y) {
        const std::size_t sx = set_at(x->from);
        const std::size_t sy = set_at(y->from);
        if (set_class[sx] != set_class[sy]) return set_class[sx] > set_class[sy];
        if (sx != sy) return sx < sy;
        if ((x->turn & 1) != (y->turn & 1)) return (x->turn & 1) < (y->turn & 1);
        if (x->from != y->from) return x->from < y->from;
        return x->to < y->to;
    });

    std::vector<Stage> a;
    for (const Beweging* g : ordered) {
        auto it = std::find_if(a.begin(), a.end(),
                               [&](const Stage& s) { return fits(s, *g, conflicts); });
        if (it == a.end()) {
            a.push_back({g});
        } else {
            it->push_back(g);
        }
    }

    // Colouring B: every stage serves one approach.
    std::vector<Stage> b;
    for (std::size_t j = 0; j < approaches.size(); ++j) {
        for (const auto& [key, g] : groups) {
            if (g.from != j) continue;
            auto it = std::find_if(b.begin(), b.end(), [&](const Stage& s) {
                return std::all_of(s.begin(), s.end(),
                                   [&](const Beweging* m) { return m->from == j; }) &&
                       fits(s, g, conflicts);
            });
            if (it == b.end()) {
                b.push_back({&g});
            } else {
                it->push_back(&g);
            }
        }
    }

    fill_and_prune(a, groups, conflicts);
    fill_and_prune(b, groups, conflicts);
    const std::vector<Stage>& stages = b.size() < a.size() ? b : a;

    RoadClass main_class = RoadClass::Street;
    if (!approaches.empty()) {
        main_class = approaches[0].road_class;
        for (const Tak& t : approaches) main_class = std::max(main_class, t.road_class);
    }

    Regeling plan;
    for (const Stage& stage : stages) {
        Fase f;
        bool straight = false;
        bool main_straight = false;
        for (const Beweging* g : stage) {
            f.lanes.insert(f.lanes.end(), g->lanes.begin(), g->lanes.end());
            if (g->turn == TURN_STRAIGHT) {
                straight = true;
                if (at_index(approaches, g->from, "approach").road_class == main_class)
                    main_straight = true;
            }
        }
        std::stable_sort(f.lanes.begin(), f.lanes.end());
        f.green = main_straight ? GREEN_MAIN_STRAIGHT : straight ? GREEN_STRAIGHT : GREEN_TURNS;
        plan.phases.push_back(std::move(f));
    }
    const bool zebra = std::any_of(approaches.begin(), approaches.end(),
                                   [](const Tak& t) { return t.has_crossing != 0; });
    if (zebra) plan.phases.push_back({{}, WALK_GREEN, true});

    double cycle = 0.0;
    for (const Fase& f : plan.phases) cycle += (f.green + AMBER_TIME) + ALL_RED_TIME;
    plan.cycle = cycle < MIN_CYCLE ? MIN_CYCLE : cycle;
    plan.offset = first_splitmix_unit(junction.id ^ OFFSET_SEED_MASK) * plan.cycle;
    return plan;
}

std::optional<std::uint32_t> busiest_junction_near(const VerkeersNet& net, stadsgen::Vec2 p) {
    std::optional<std::uint32_t> best;
    double best_score = 0.0;
    for (std::size_t i = 0; i < net.junctions.size(); ++i) {
        const Kruispunt& k = net.junctions[i];
        if (k.approaches.size() < 3) continue;
        double score = 0.0;
        for (const Tak& t : k.approaches) score += static_cast<double>(t.incoming.size());
        if (k.signal_plan) score += 8.0;
        score -= stadsgen::distance(p, k.centre) / 50.0;
        if (!best || score >= best_score) {
            best = static_cast<std::uint32_t>(i);
            best_score = score;
        }
    }
    return best;
}

}  // namespace mirt::core::verkeer
