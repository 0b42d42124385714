// Junction entry (doorgang = passage): whether a vehicle may drive into a
// junction lane now, the chain of junctions too close to stop between, and
// the step phase that calls signal phases, advances the controllers, records
// long waits and grants the claims.
//
// Sections: [SECTION] Entry check, [SECTION] Signal calls and claims
#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

namespace {

constexpr double AMBER_BRAKE_SHARE = 1.6;
constexpr double SIREN_CREEP = 3.5;  // m/s through red
constexpr double EXIT_CROSSING_REACH = 10.0;
constexpr double EMPTY_EXIT_EXTRA = 30.0;
constexpr double PRIORITY_PATIENCE = 20.0;  // s before priority stops holding back
constexpr double PRIORITY_NEAR = 6.0;
constexpr double PRIORITY_TIME = 4.0;
constexpr double PRIORITY_MIN_SPEED = 0.5;
constexpr std::size_t CHAIN_MAX = 5;
// Signal calls and long waits.
constexpr double CALL_REACH = 45.0;
constexpr double READY_PER_SPEED = 3.0;
constexpr double READY_MIN = 10.0;
constexpr double LONG_WAIT_LONG_KIND = 3.0;
constexpr double LONG_WAIT = 20.0;
// Granting.
constexpr std::uint64_t ROUTE_AHEAD = 11;
constexpr double RECKLESS_REACH = 60.0;
constexpr double FAR_EXTRA = 6.0;
constexpr double FAR_MIN = 8.0;
constexpr double CHECK_EXTRA = 15.0;
constexpr double WAIT_START = 12.0;
constexpr double GRIDLOCK_WAIT = 15.0;

const JunctionLane* junction_of(const Rijstrook& lane) { return lane.junction_lane(); }

bool has(std::span<const std::uint16_t> list, std::uint16_t x) {
    return std::find(list.begin(), list.end(), x) != list.end();
}

}  // namespace

// [SECTION] Entry check

std::optional<double> Verkeer::rearmost_rear(std::size_t i, std::uint32_t lane) const {
    const std::vector<std::uint32_t>& list = at_index(lane_vehicles, lane, "lane");
    for (std::size_t m = list.size(); m-- > 0;) {
        const std::uint32_t wi = list[m];
        if (wi == i || pulled_aside_for(i, wi)) continue;
        return rear_of(wi);
    }
    return std::nullopt;
}

double Verkeer::rear_of(std::size_t i) const { return vehicle_at(i).rear(); }

bool Verkeer::overruns_stop_line(std::size_t i, std::uint32_t lane) const {
    const Voertuig& v = vehicle_at(i);
    const Rijstrook& l = lane_at(lane);
    return l.stop && v.rijgedrag.min_gap + v.length() + 1.0 > l.stop->position;
}

Doorgangscode Verkeer::entry_check(std::size_t i, std::uint32_t lane, double x, bool full) const {
    const Voertuig& v = vehicle_at(i);
    const Rijstrook& jl = lane_at(lane);
    const JunctionLane* j = junction_of(jl);
    if (!j) return ENTRY_NOT_JUNCTION;
    const Kruispunt& k = at_index(net->junctions, j->junction, "junction");
    const std::uint16_t g = j->turn_index;
    const std::uint32_t exit_lane = at_index(jl.successors, 0, "exit lane");
    const bool long_kind = is_long_kind(v.kind);

    // Signal.
    if (k.signal_plan) {
        const std::uint8_t aspect = full ? signal_aspect(j->junction, g) : 255;
        if (aspect == ASPECT_AMBER && !v.siren &&
            x > v.v * v.v / (2.0 * AMBER_BRAKE_SHARE * v.rijgedrag.comfort_dec) + 1.0) {
            return ENTRY_SIGNAL;
        }
        if (aspect == ASPECT_RED && !(v.siren && v.v <= SIREN_CREEP)) return ENTRY_SIGNAL;
    }
    if (v.siren && v.kind == HEAVY_EMERGENCY_KIND) return ENTRY_CLEAR;

    // Occupied conflicts.
    const std::vector<std::uint16_t>& conflicts = at_index(k.conflicts, g, "junction lane");
    for (const std::uint16_t c : conflicts) {
        if (lane_claims[at_index(k.lanes, c, "junction lane")] != 0) return ENTRY_CONFLICT;
    }
    const double t = v.wait_since ? *v.wait_since : clock;
    if (!v.siren) {
        for (const std::uint16_t c : conflicts) {
            if (emergency_lanes[k.lanes[c]]) return ENTRY_EMERGENCY_LANE;
        }
        for (const LongWait& r : long_waits) {
            if (r.vehicle == v.id) continue;
            if (!(r.since < t || (r.since == t && r.vehicle < v.id))) continue;
            for (const std::uint32_t u : r.lanes) {
                if (u == lane) return ENTRY_CONFLICT;
                const Rijstrook& ul = lane_at(u);
                if (const JunctionLane* uj = junction_of(ul); uj && uj->junction == j->junction) {
                    if (has(at_index(k.conflicts, uj->turn_index, "junction lane"), g))
                        return ENTRY_CONFLICT;
                    if ((r.long_kind || long_kind) &&
                        has(at_index(k.wide_conflicts, uj->turn_index, "junction lane"), g)) {
                        return ENTRY_CONFLICT;
                    }
                }
                if (!ul.successors.empty() && ul.successors[0] == exit_lane) return ENTRY_NO_ROOM;
            }
        }
    }

    // Sweep conflicts of long vehicles.
    for (const std::uint16_t c : at_index(k.wide_conflicts, g, "junction lane")) {
        const std::uint32_t gl = at_index(k.lanes, c, "junction lane");
        if (lane_long_claims[gl] != 0) return ENTRY_CONFLICT;
        if (long_kind && lane_claims[gl] != 0) return ENTRY_CONFLICT;
    }

    // Crossings on the current lane and at the exit.
    if (full) {
        for (const LaneCrossing& c : lane_at(v.lane).crossings) {
            if (c.clear_at > v.s && crossing_busy[c.crossing]) return ENTRY_CROSSING;
        }
    }
    const Rijstrook& xl = lane_at(exit_lane);
    for (const LaneCrossing& c : xl.crossings) {
        if (c.stop_at < EXIT_CROSSING_REACH && crossing_busy[c.crossing]) return ENTRY_CROSSING;
    }

    // Room on the exit lane.
    std::optional<double> room_end = rearmost_rear(i, exit_lane);
    if (!room_end) {
        room_end = xl.stop && !overruns_stop_line(i, exit_lane) ? xl.stop->position
                                                                : xl.length + EMPTY_EXIT_EXTRA;
    }
    double committed = 0.0;
    for (const std::uint32_t p : xl.predecessors) {
        if (is_junction(p)) committed += lane_claimed_length[p];
    }
    const double needed = v.rijgedrag.min_gap + v.length() + 1.0;
    if (needed > *room_end - committed) return ENTRY_NO_ROOM;
    if (!full) return ENTRY_CLEAR;

    // Priority at a junction without signals.
    if (!k.signal_plan && !v.siren && clock - t <= PRIORITY_PATIENCE) {
        const auto rank = [&](std::size_t a) {
            return static_cast<std::uint8_t>(at_index(k.approaches, a, "approach").road_class);
        };
        const std::uint8_t r = rank(j->from_approach);
        for (std::size_t a = 0; a < k.approaches.size(); ++a) {
            if (a == j->from_approach) continue;
            const std::uint8_t rk = rank(a);
            for (const std::uint32_t p : k.approaches[a].incoming) {
                const std::vector<std::uint32_t>& list = lane_vehicles[p];
                if (list.empty()) continue;
                const Voertuig& w = vehicles[list.front()];
                if (w.entry || w.route_pos + 1 >= w.route.size()) continue;
                const JunctionLane* nj = junction_of(lane_at(w.route[w.route_pos + 1]));
                if (!nj || nj->junction != j->junction || !has(conflicts, nj->turn_index)) continue;
                const Rijstrook& pl = lane_at(p);
                if (rk > r) {
                    if (!pl.stop) return ENTRY_PRIORITY;
                    const double to_stop = pl.stop->position - w.s;
                    if (to_stop < PRIORITY_NEAR ||
                        to_stop / num::max(w.v, PRIORITY_MIN_SPEED) < PRIORITY_TIME) {
                        return ENTRY_PRIORITY;
                    }
                } else if (rk == r && w.wait_since &&
                           (*w.wait_since < t || (*w.wait_since == t && w.id < v.id))) {
                    return ENTRY_PRIORITY;
                }
            }
        }
    }
    return ENTRY_CLEAR;
}

std::optional<std::vector<std::uint32_t>> Verkeer::entry_chain(std::size_t i, std::uint32_t lane,
                                                               double x) const {
    if (entry_check(i, lane, x, true) != ENTRY_CLEAR) return std::nullopt;
    const Voertuig& v = vehicle_at(i);
    const double needed = v.rijgedrag.min_gap + v.length() + 1.0;
    std::uint64_t k = v.route_pos + 1;
    std::uint32_t cur = lane;
    std::vector<std::uint32_t> out;
    while (out.size() < CHAIN_MAX) {
        const std::uint32_t xl = at_index(lane_at(cur).successors, 0, "exit lane");
        const Rijstrook& xr = lane_at(xl);
        if (!xr.stop || needed <= xr.stop->position) break;
        if (!(k + 2 < v.route.size() && v.route[k] == cur && v.route[k + 1] == xl)) break;
        cur = v.route[k + 2];
        k += 2;
        if (!is_junction(cur)) break;
        if (entry_check(i, cur, x, false) != ENTRY_CLEAR) return std::nullopt;
        out.push_back(cur);
    }
    return out;
}

Doorgangscode Verkeer::queue_head_entry(std::size_t i) const {
    std::size_t h = i;
    while (const auto l = leader_of(h)) h = *l;
    const Voertuig& v = vehicle_at(h);
    if (v.entry) return ENTRY_CLEAR;
    const Rijstrook& lane = lane_at(v.lane);
    if (!lane.stop || v.route_pos + 1 >= v.route.size()) return ENTRY_CLEAR;
    const std::uint32_t n = v.route[v.route_pos + 1];
    if (!is_junction(n)) return ENTRY_NOT_JUNCTION;
    const Doorgangscode c = entry_check(h, n, lane.stop->position - v.s, true);
    return c == ENTRY_CLEAR ? ENTRY_NOT_JUNCTION : c;
}

// [SECTION] Signal calls and claims

void Verkeer::grant_junction_entry() {
    const VerkeersNet& n = *net;

    // 1. Signal calls.
    for (PhaseCalls& pc : phase_calls) {
        std::fill(pc.waiting.begin(), pc.waiting.end(), false);
        std::fill(pc.in_use.begin(), pc.in_use.end(), false);
    }
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& v = vehicles[i];
        const Rijstrook& lane = lane_at(v.lane);
        if (v.entry || !lane.stop || lane.stop->position - v.s > CALL_REACH) continue;
        const auto next = route_lane_at(i, v.route_pos + 1);
        if (!next) continue;
        const JunctionLane* j = junction_of(lane_at(*next));
        if (!j) continue;
        const Kruispunt& k = at_index(n.junctions, j->junction, "junction");
        if (!k.signal_plan) continue;
        const double p = lane.stop->position - v.s;
        const bool ready = p < num::max(READY_PER_SPEED * v.v, READY_MIN) &&
                           entry_check(i, *next, p, true) != ENTRY_NO_ROOM;
        PhaseCalls& pc = phase_calls[j->junction];
        for (std::size_t ph = 0; ph < k.signal_plan->phases.size(); ++ph) {
            if (!k.signal_plan->phases[ph].has(j->turn_index)) continue;
            pc.waiting[ph] = true;
            pc.in_use[ph] = pc.in_use[ph] || ready;
        }
    }

    // 2. Signal controllers.
    for (std::size_t jn = 0; jn < n.junctions.size(); ++jn) {
        if (!signal_states[jn] || !n.junctions[jn].signal_plan) continue;
        signal_states[jn]->step(n.junctions[jn].signal_plan->phases, clock, phase_calls[jn],
                                preemption[jn]);
    }

    // 3. Long waits.
    long_waits.clear();
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& v = vehicles[i];
        if (!v.wait_since || v.entry || v.siren || v.yield_side != 0) continue;
        const bool long_kind = is_long_kind(v.kind);
        if (clock - *v.wait_since < (long_kind ? LONG_WAIT_LONG_KIND : LONG_WAIT)) continue;
        if (v.route_pos + 1 >= v.route.size()) continue;
        const std::uint32_t nl = v.route[v.route_pos + 1];
        const JunctionLane* j = junction_of(lane_at(nl));
        if (!j) continue;
        if (n.junctions[j->junction].signal_plan &&
            signal_aspect(j->junction, j->turn_index) != ASPECT_GREEN) {
            continue;
        }
        if (leader_of(i)) continue;
        std::vector<std::uint32_t> path{nl};
        std::uint64_t k = v.route_pos + 1;
        while (path.size() <= CHAIN_MAX) {
            const std::uint32_t x = at_index(lane_at(path.back()).successors, 0, "exit lane");
            const Rijstrook& xr = lane_at(x);
            if (!(xr.stop && xr.stop->position < v.rijgedrag.min_gap + v.length() + 1.0)) break;
            if (!(k + 2 < v.route.size() && v.route[k + 1] == x && is_junction(v.route[k + 2]))) {
                break;
            }
            path.push_back(v.route[k + 2]);
            k += 2;
        }
        long_waits.push_back(
            {std::move(path), *v.wait_since, v.id, long_kind ? std::uint8_t{1} : std::uint8_t{0}});
    }

    // 4. Entry.
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        Voertuig& v = vehicles[i];
        v.path_clear = 0;
        const double l = v.length();
        if (v.entry) {
            const bool current = *v.entry == v.lane;
            const bool next =
                v.route_pos + 1 < v.route.size() && *v.entry == v.route[v.route_pos + 1];
            if (current || next) continue;
            release_claim(i, *v.entry, l);
            const std::vector<std::uint32_t> queue = std::move(v.entry_queue);
            for (const std::uint32_t q : queue) release_claim(i, q, l);
            vehicles[i].entry_queue.clear();
            vehicles[i].entry.reset();
        }
        const Rijstrook& lane = lane_at(v.lane);
        if (!lane.stop) continue;
        const auto next = route_lane_at(i, v.route_pos + 1);
        if (!next || !is_junction(*next)) continue;
        route_lane_at(i, v.route_pos + ROUTE_AHEAD);
        const double p = lane.stop->position - v.s;
        const Rijgedrag& r = v.rijgedrag;
        const bool heavy = v.siren && v.kind == HEAVY_EMERGENCY_KIND;
        const std::optional<std::uint32_t> leader = leader_of(i);

        if (p < RECKLESS_REACH && v.reckless == 0 && !leader) {
            v.entry = *next;
            v.free_pass = *next;
            continue;
        }
        if (p > num::max(v.v * v.v / (2.0 * r.comfort_dec) + v.v + FAR_EXTRA, FAR_MIN)) {
            v.wait_since.reset();
            const bool far = p > v.v * v.v / (2.0 * std::sqrt(r.max_acc * r.comfort_dec)) +
                                     r.headway * v.v + r.min_gap + CHECK_EXTRA;
            if (!far && (heavy || !leader) && entry_chain(i, *next, p)) v.path_clear = 1;
            continue;
        }
        if (p < WAIT_START && !v.wait_since) v.wait_since = clock;
        if (v.yield_side != 0) continue;
        if (leader && !heavy && !vehicles[*leader].entry) continue;

        auto grant = [&](std::uint32_t first, std::vector<std::uint32_t> rest) {
            claim(i, first);
            for (const std::uint32_t q : rest) claim(i, q);
            Voertuig& w = vehicles[i];
            w.entry_queue = std::move(rest);
            w.entry = first;
            const JunctionLane* j = junction_of(lane_at(first));
            w.red_run = w.siren && n.junctions[j->junction].signal_plan &&
                                signal_aspect(j->junction, j->turn_index) == ASPECT_RED
                            ? 1
                            : 0;
        };
        if (auto chain = entry_chain(i, *next, p)) {
            grant(*next, std::move(*chain));
            continue;
        }

        // Gridlock relief: after a long wait behind a full exit, another way out.
        if (v.siren || v.mission || !v.wait_since || clock - *v.wait_since < GRIDLOCK_WAIT)
            continue;
        const std::uint32_t x = at_index(lane_at(*next).successors, 0, "exit lane");
        std::optional<double> room = rearmost_rear(i, x);
        if (!room) continue;
        for (const std::uint32_t pl : lane_at(x).predecessors) {
            if (is_junction(pl)) *room -= lane_claimed_length[pl];
        }
        if (!(l + r.min_gap + 1.0 > *room)) continue;
        const std::vector<std::uint32_t> saved = v.route;
        const std::uint64_t pos = v.route_pos;
        bool granted = false;
        for (const std::uint32_t u : lane.successors) {
            if (u == *next) continue;
            Voertuig& w = vehicles[i];
            w.route.assign(w.route.begin(), w.route.begin() + static_cast<std::ptrdiff_t>(pos + 1));
            w.route.push_back(u);
            route_lane_at(i, pos + ROUTE_AHEAD);
            if (auto chain = entry_chain(i, u, p)) {
                grant(u, std::move(*chain));
                granted = true;
                break;
            }
        }
        if (!granted) vehicles[i].route = saved;
    }
}

}  // namespace mirt::core::verkeer
