// Car following (volg = follow): leaders and passing, oncoming traffic, the
// stretches a vehicle covers, signal aspects, and the constraint search that
// finds what a vehicle must hold its distance to.
//
// Sections: [SECTION] Leaders and passing, [SECTION] Oncoming traffic,
// [SECTION] Constraint search
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

using stadsgen::cross;
using stadsgen::dot;

namespace {

// Side room between two vehicles beyond half their widths.
constexpr double PASS_MARGIN = 0.06;
// A vehicle's front must be this far past another's rear to be beside it.
constexpr double BESIDE_OVERLAP = 0.5;
// Target side offsets of a vehicle on site and of one yielding either way.
constexpr double STANDING = 0.5;           // m/s
constexpr double OFFSET_TOLERANCE = 0.15;  // share of the target
constexpr double PASSING_ON_MINUS = -0.2;  // side offset of a vehicle passing on the minus side
constexpr double PULLED_ASIDE_OFFSET = 1.36;
// The previous route lane counts up to this far past its end.
constexpr double PREVIOUS_SPAN_TAIL = 0.5;

// Constraint search.
constexpr double CROSSING_BEFORE = 0.5;  // a crossing still counts this far behind the front
constexpr double CROSSING_PAST = 0.1;
constexpr double CROSSING_STOP = 1.0;  // stop this far before it
constexpr double YIELD_SHARE = 0.9;
constexpr double OBSTACLE_SIDE_MARGIN = 0.2;
constexpr double OBSTACLE_BEHIND = -1.5;
constexpr double OBSTACLE_AHEAD = 90.0;
constexpr double DETOUR_STAND = 4.0;     // s standing before a detour
constexpr double DETOUR_REACH = 15.0;    // blocking obstacle nearer than this
constexpr double ABANDON_CHANGE = 10.0;  // s standing before a lane change is given up
constexpr double LANE_END_MARGIN = 0.5;
constexpr double LOOK_AHEAD = 90.0;

bool heavy_run(const Voertuig& v) { return v.siren && v.kind == HEAVY_EMERGENCY_KIND; }

}  // namespace

// [SECTION] Leaders and passing

std::optional<std::uint32_t> Verkeer::leader_of(std::size_t i) const {
    const Voertuig& v = vehicle_at(i);
    const std::vector<std::uint32_t>& list = at_index(lane_vehicles, v.lane, "lane");
    const std::size_t k = std::min<std::size_t>(at_index(lane_rank, i, "vehicle"), list.size());
    for (std::size_t j = k; j-- > 0;) {
        if (!can_pass(i, list[j])) return list[j];
    }
    return std::nullopt;
}

bool Verkeer::can_pass(std::size_t follower, std::size_t other) const {
    const Voertuig& f = vehicle_at(follower);
    const Voertuig& c = vehicle_at(other);
    const bool beside = f.lane == c.lane && f.s > c.rear() + BESIDE_OVERLAP;
    const double gap = c.side_offset - f.side_offset;
    const double need = (kind_width(f.kind) + kind_width(c.kind)) * 0.5 + PASS_MARGIN;
    if (beside) return gap >= need;
    if (gap < need) return false;
    return pulled_aside_for(follower, other);
}

bool Verkeer::pulled_aside_for(std::size_t ai, std::size_t ci) const {
    const Voertuig& a = vehicle_at(ai);
    const Voertuig& c = vehicle_at(ci);
    const std::uint8_t state = c.mission_state();
    double target = 0.0;
    if (state == MISSION_ON_SITE) {
        target = ON_SITE_OFFSET;
    } else if (a.siren && c.yield_side != 0) {
        target = c.yield_side > 0 ? YIELD_PLUS_OFFSET : YIELD_MINUS_OFFSET;
    } else {
        return false;
    }
    if (!(c.v < STANDING)) return false;
    const bool reached = std::fabs(c.side_offset - target) < OFFSET_TOLERANCE * std::fabs(target) ||
                         (c.side_held && c.yield_side != 0);
    if (!reached) return false;
    if (state == MISSION_NONE) return a.side_offset < PASSING_ON_MINUS || !a.siren_conflict;
    if (a.side_offset < PASSING_ON_MINUS) return true;
    if (a.siren_conflict) return false;
    if (state == MISSION_ON_SITE && !a.siren) return c.site_passable != 0;
    return true;
}

double Verkeer::gap_to_rear(std::size_t i, double p) const { return vehicle_at(i).rear() - p; }

bool any_claimed(std::span<const std::uint16_t>& list,
                 std::span<const std::uint32_t> junction_lanes,
                 std::span<const std::uint16_t> lane_claims) {
    while (!list.empty()) {
        const std::uint16_t local = list.front();
        list = list.subspan(1);
        const std::uint32_t lane = at_index(junction_lanes, local, "junction lane");
        if (at_index(lane_claims, lane, "lane") != 0) return true;
    }
    return false;
}

// [SECTION] Oncoming traffic

namespace {

// The stretch of `lane` that a vehicle's body covers, from its front and rear.
std::pair<double, double> projected_body(const Rijstrook& lane, const Voertuig& w) {
    const double s1 = lane.project(w.front);
    double s2 = lane.project(w.front - w.length() * w.heading);
    if (std::isnan(s2)) s2 = s1;
    return {num::min(s1, s2), num::max(s1, s2)};
}

}  // namespace

bool Verkeer::oncoming_busy(std::uint32_t lane, double a, double b) const {
    const auto other = at_index(tegenstrook, lane, "lane");
    if (!other) return false;
    const Rijstrook& l = lane_at(lane);
    for (const std::uint32_t wi : lane_vehicles[*other]) {
        const Voertuig& w = vehicles[wi];
        if (w.v < STANDING && w.side_offset > PULLED_ASIDE_OFFSET) continue;
        const auto [lo, hi] = projected_body(l, w);
        if (a < hi && b > lo) return true;
    }
    return false;
}

void Verkeer::yield_oncoming(std::size_t i, std::uint32_t lane, double a, double b) {
    const auto other = at_index(tegenstrook, lane, "lane");
    if (!other) return;
    const Rijstrook& l = lane_at(lane);
    for (const std::uint32_t wi : lane_vehicles[*other]) {
        Voertuig& w = vehicles[wi];
        if (wi == i || w.siren || w.mission || w.changing || is_junction(w.lane)) continue;
        const auto [lo, hi] = projected_body(l, w);
        if (a < hi && b > lo) w.yield_side = 1;
    }
}

Bezetting Verkeer::occupied_spans(std::size_t i, double x) const {
    const Voertuig& v = vehicle_at(i);
    const Rijstrook& lane = lane_at(v.lane);
    Bezetting out;
    const double rear = v.rear();
    if (rear < 0.0 && v.route_pos > 0 && v.route_pos - 1 < v.route.size()) {
        const std::uint32_t p = v.route[v.route_pos - 1];
        const double len = lane_at(p).length;
        out.previous = Span{rear + len, p, len + PREVIOUS_SPAN_TAIL};
    }
    out.current = Span{num::max(rear, 0.0), v.lane, v.s + x};
    if (v.s + x > lane.length && v.route_pos + 1 < v.route.size()) {
        const std::uint32_t n = v.route[v.route_pos + 1];
        if (!lane.is_neighbour(n)) out.next = Span{0.0, n, v.s + x - lane.length};
    }
    return out;
}

std::uint8_t Verkeer::signal_aspect(std::uint32_t junction, std::uint16_t group) const {
    if (junction >= net->junctions.size()) return 255;
    const Kruispunt& k = net->junctions[junction];
    if (!k.signal_plan) return 255;
    const std::optional<Regelaar>* state =
        junction < signal_states.size() ? &signal_states[junction] : nullptr;
    const Regelaar* controller = state && *state ? &**state : nullptr;
    return lane_aspect(at_index(preemption, junction, "junction"), *k.signal_plan, controller,
                       group, clock);
}

// [SECTION] Constraint search

std::optional<Beperking> Verkeer::find_constraint(std::size_t i) {
    std::optional<Beperking> best;
    auto offer = [&](double gap, double speed, Wachtreden reason) {
        if (!best || gap < best->gap) best = Beperking{gap, speed, reason};
    };
    Voertuig& v = vehicle_at(i);
    const double s = v.s;
    const Rijstrook& lane = lane_at(v.lane);
    const bool heavy = heavy_run(v);

    // 1. Vehicles on the lane.
    bool has_leader = false;
    if (!heavy) {
        if (const auto l = leader_of(i)) {
            has_leader = true;
            const Voertuig& w = vehicles[*l];
            const double moved_on = w.lane != v.lane ? lane.length : 0.0;
            offer(w.s + moved_on - w.length() - s, w.v, Wachtreden::Voorligger);
        }
        if (lane.is_junction_lane() && !lane.predecessors.empty()) {
            const Rijstrook& p = lane_at(lane.predecessors[0]);
            for (const std::uint32_t k : p.successors) {
                if (k == v.lane) continue;
                const std::vector<std::uint32_t>& list = lane_vehicles[k];
                if (list.empty()) continue;
                const Voertuig& w = vehicles[list.back()];
                if (w.lane != k || !(w.rear() > 0.0)) continue;
                const auto [on, ps] = lane.on_lane_at(lane_at(k).point_at(w.rear()).first);
                if (on && ps > s - 1.0) offer(ps - s, w.v, Wachtreden::Zusterbocht);
            }
        }
        for (const std::uint32_t wi : changing_from[v.lane]) {
            const Voertuig& w = vehicles[wi];
            if (w.changing == v.lane && w.s > s && lane.is_neighbour(w.lane))
                offer(w.rear() - s, w.v, Wachtreden::Wegwisselaar);
        }
        if (v.changing && lane_at(*v.changing).is_neighbour(v.lane)) {
            const std::vector<std::uint32_t>& list = lane_vehicles[*v.changing];
            for (std::size_t k = list.size(); k-- > 0;) {
                const Voertuig& w = vehicles[list[k]];
                if (w.s > s) {
                    offer(w.rear() - s, w.v, Wachtreden::OudeStrook);
                    break;
                }
            }
        }
    }

    // 2. Busy pedestrian crossings.
    for (const LaneCrossing& c : lane.crossings) {
        if (c.stop_at >= s - CROSSING_BEFORE && s - CROSSING_PAST < c.clear_at &&
            at_index(crossing_busy, c.crossing, "crossing")) {
            offer(c.stop_at - CROSSING_STOP - s, 0.0, Wachtreden::Oversteek);
        }
    }

    // 3. Yielding to an emergency vehicle.
    if (v.yield_side != 0) {
        const Rijgedrag& r = v.rijgedrag;
        const double gap =
            v.v < STANDING
                ? 0.0
                : YIELD_SHARE * (v.v * v.v / (2.0 * std::sqrt(r.max_acc * r.comfort_dec)) +
                                 r.headway * v.v + r.min_gap);
        offer(gap, 0.0, Wachtreden::Wijkt);
    }

    // 4. A held mission.
    if (v.mission && v.mission->release == MISSION_HELD) {
        if (v.mission->state == MISSION_ON_SITE) {
            offer(0.0, 0.0, Wachtreden::TerPlaatse);
        } else if (v.mission->target_lane == v.lane && s - 0.5 <= v.mission->target_s) {
            offer(v.mission->target_s - s + v.rijgedrag.min_gap, 0.0, Wachtreden::Missie);
        }
    }

    // 5. Obstacles in the path.
    std::optional<double> blocking_gap;
    const double half_width = kind_width(v.kind) / 2.0;
    for (const Obstakel& o : obstacles) {
        if (heavy && o.overflyable) continue;
        const Vec2 d = o.centre - v.front;
        const Vec2 h = v.heading;
        const double c = std::fabs(cross(o.direction, h));
        const double k = std::fabs(dot(o.direction, h));
        if (std::fabs(h.x * d.y - h.y * d.x) >
            0.5 * (o.width * k + o.length * c) + half_width + OBSTACLE_SIDE_MARGIN) {
            continue;
        }
        const double dist = dot(h, d) - 0.5 * (o.width * c + o.length * k);
        if (!(dist >= OBSTACLE_BEHIND && dist <= OBSTACLE_AHEAD)) continue;
        const double gap = num::max(dist, 0.0);
        if (o.blocking && (!blocking_gap || gap < *blocking_gap)) blocking_gap = gap;
        offer(gap, num::max(dot(h, o.direction) * o.speed, 0.0), Wachtreden::Obstakel);
    }

    // 6. Blocked when the nearest constraint is a blocking obstacle.
    v.blocked = blocking_gap && best && best->gap >= *blocking_gap - 1e-9 ? 1 : 0;

    // 7. Detour into the neighbour lane around a blocking obstacle.
    if (!v.entry && !lane.is_junction_lane() && s >= v.length() + 1.0 &&
        (!lane.stop || s < lane.stop->position - 1.0) && v.blocked && v.stop_time > DETOUR_STAND &&
        (lane.inner || lane.outer) && *blocking_gap < DETOUR_REACH) {
        const std::uint32_t side = lane.inner ? *lane.inner : *lane.outer;
        if (!is_junction(side)) {
            const std::uint64_t next = v.route_pos + 1;
            if (!(next < v.route.size() && v.route[next] == side)) {
                v.route.resize(v.route_pos + 1);
                v.route.push_back(side);
            }
        }
    }

    // 8. The next route lane.
    const std::optional<std::uint32_t> n = route_lane_at(i, v.route_pos + 1);
    bool n_is_neighbour = false;
    if (n && lane.is_neighbour(*n)) {
        n_is_neighbour = true;
        const double e = lane.stop ? lane.stop->position : lane.length - LANE_END_MARGIN;
        if (v.stop_time > ABANDON_CHANGE) {
            v.route.resize(v.route_pos + 1);
            v.stop_time = 0.0;
        } else {
            offer(e - s, 0.0, Wachtreden::Strookwissel);
        }
    } else if (n && is_junction(*n)) {
        if (v.entry != *n && !v.path_clear) {
            if (lane.stop) {
                offer(lane.stop->position - s, 0.0, Wachtreden::Stopstreep);
            } else {
                offer(lane.length - LANE_END_MARGIN - s, 0.0, Wachtreden::StrookEind);
            }
        }
    } else if (!n) {
        offer(lane.length - LANE_END_MARGIN - s, 0.0, Wachtreden::RoutesEind);
    }

    // 9. Look-ahead along the route.
    if (!heavy && !has_leader && n && !n_is_neighbour) {
        double dd = lane.length - s;
        std::uint32_t c = v.lane;
        std::uint64_t k = v.route_pos;
        while (dd < LOOK_AHEAD) {
            const std::optional<std::uint32_t> m = route_lane_at(i, k + 1);
            if (!m || lane_at(c).is_neighbour(*m)) break;
            const Rijstrook& ml = lane_at(*m);
            for (const std::uint32_t sk : lane_at(c).successors) {
                if (sk == *m) continue;
                const std::vector<std::uint32_t>& list = lane_vehicles[sk];
                if (list.empty()) continue;
                const Voertuig& w = vehicles[list.back()];
                if (w.lane != sk) continue;
                if (w.rear() <= 0.0) {
                    offer(dd + w.rear(), w.v, Wachtreden::ZusterbochtVerderop);
                } else {
                    const auto [on, ps] = ml.on_lane_at(lane_at(sk).point_at(w.rear()).first);
                    if (on) offer(dd + ps, w.v, Wachtreden::ZusterbochtVerderop);
                }
            }
            bool ended = false;
            const std::vector<std::uint32_t>& list = lane_vehicles[*m];
            for (std::size_t j = list.size(); j-- > 0;) {
                if (list[j] == i || can_pass(i, list[j])) continue;
                const Voertuig& w = vehicles[list[j]];
                if (w.lane == *m) {
                    offer(dd + w.rear(), w.v, Wachtreden::VoorliggerVerderop);
                    ended = true;
                }
                break;
            }
            if (ended) break;
            dd += ml.length;
            c = *m;
            ++k;
        }
    }
    return best;
}

}  // namespace mirt::core::verkeer
