// Emergency vehicles (nood = emergency): traffic ahead of a siren pulls
// over, junction signals are pre-empted, missions drive out, stand on site
// and are released, and heavy emergency vehicles rise over blocked traffic
// and knock vehicles aside.
//
// Sections: [SECTION] Yielding and pre-emption, [SECTION] Missions,
// [SECTION] Lift and knock-aside
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/regeling.h"
#include "core/verkeer/route.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

using stadsgen::distance;
using stadsgen::dot;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Yielding: the reach ahead of a siren, and its oncoming stretch.
constexpr double YIELD_REACH = 60.0;
constexpr double YIELD_PER_SPEED = 3.0;
constexpr double YIELD_BEHIND = 2.0;
constexpr double ONCOMING_REACH = 35.0;
// Missions.
constexpr double SIREN_ON_REACH = 120.0;
constexpr double REROUTE_PAUSE = 8.0;
constexpr double STUCK_STAND = 8.0;
constexpr double STUCK_STOP_LINE = 12.0;
constexpr double RETURN_STOP_EXTRA = 4.0;
constexpr double RETURN_END_MARGIN = 3.0;
constexpr double ARRIVE_BEFORE = 3.0;
constexpr double STANDING = 0.3;
constexpr double ARRIVE_STAND = 3.0;
constexpr double RELEASE_BEHIND = 14.0;
constexpr double RETURN_WEIGHT = 0.55;
// Lift of a heavy emergency vehicle over blocked traffic.
constexpr double LIFT_HEIGHT = 3.4;
constexpr double LIFT_REACH_PER_SPEED = 1.3;
constexpr double LIFT_REACH = 7.0;
constexpr double LIFT_WINDOW = 5.5;
constexpr double LIFT_SIDE = 1.25 + 0.2;
constexpr double LIFT_SPRING = 7.0;
constexpr double LIFT_RATE_MIN = -2.6;
constexpr double LIFT_RATE_MAX = 4.5;
// Knock-aside probes along the axis.
constexpr double KNOCK_LIFT_MAX = 1.6;
constexpr double PROBE_OFFSET = 0.2;
constexpr double PROBE_STEP = 1.1125;
constexpr int PROBE_HALF_COUNT = 4;
constexpr double PROBE_RADIUS = 1.25;
constexpr double KNOCK_REACH = 6.9;
constexpr std::size_t MAX_CIRCLES = 16;

bool heavy_run(const Voertuig& v) { return v.siren && v.kind == HEAVY_EMERGENCY_KIND; }

}  // namespace

std::vector<Cirkel> vehicle_collision_circles(Vec2 centre, Vec2 heading, double length,
                                              double width) {
    const double r = num::max(width / 2.0, 0.1);
    const double reach = num::max(length / 2.0 - r, 0.0);
    const std::size_t n = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::ceil(2.0 * reach / r)) + 1, 1, MAX_CIRCLES);
    std::vector<Cirkel> out;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = n == 1 ? 0.0 : -reach + 2.0 * reach * static_cast<double>(k) / (n - 1);
        out.push_back({centre + t * heading, r});
    }
    return out;
}

// [SECTION] Yielding and pre-emption

void Verkeer::mark_yielding(std::size_t e, std::uint32_t lane, double a, double b,
                            std::int8_t side) {
    if (is_junction(lane)) return;
    for (const std::uint32_t wi : lane_vehicles[lane]) {
        if (wi == e) continue;
        Voertuig& w = vehicles[wi];
        if (!(a < w.s && w.rear() <= b)) continue;
        if (w.siren || w.mission || w.changing || w.entry) continue;
        w.yield_side = side;
    }
}

void Verkeer::yield_to_sirens() {
    struct Request {
        std::uint32_t junction;
        std::uint16_t group;
        std::uint32_t vehicle;
    };
    std::vector<Request> requests;
    if (sirens_enabled) {
        for (std::size_t e = 0; e < vehicles.size(); ++e) {
            if (!vehicles[e].siren) continue;
            const Voertuig& v = vehicles[e];
            const double s = v.s;
            const double w_reach = YIELD_REACH + YIELD_PER_SPEED * v.v;
            const double a = v.rear() - YIELD_BEHIND;
            const double b = s + w_reach;
            const Rijstrook& c = lane_at(v.lane);
            mark_yielding(e, v.lane, a, b, 1);
            if (v.route_pos > 0 && a < 0.0 && v.route_pos - 1 < v.route.size()) {
                const std::uint32_t p = v.route[v.route_pos - 1];
                const double len = lane_at(p).length;
                mark_yielding(e, p, a + len, len + 1.0, 1);
                yield_oncoming(e, p, a + len, len + 1.0);
            }
            if (c.inner && !is_junction(*c.inner)) {
                mark_yielding(e, *c.inner, a, b, -1);
            }
            yield_oncoming(e, v.lane, a, s + ONCOMING_REACH);

            double d = -s;
            for (std::uint64_t k = v.route_pos; k < v.route.size() && !(d > w_reach); ++k) {
                const std::uint32_t r = v.route[k];
                const Rijstrook& rl = lane_at(r);
                if (k > v.route_pos && lane_at(v.route[k - 1]).is_neighbour(r)) {
                    mark_yielding(e, r, a, b, 1);
                } else if (const JunctionLane* j = rl.junction_lane()) {
                    emergency_lanes[r] = 1;
                    if (net->junctions[j->junction].signal_plan) {
                        requests.push_back({j->junction, j->turn_index, v.id});
                    }
                    d += rl.length;
                } else if (k > v.route_pos) {
                    mark_yielding(e, r, -INF, w_reach - d, 1);
                    if (d < ONCOMING_REACH) yield_oncoming(e, r, -INF, ONCOMING_REACH - d);
                    if (rl.inner && !is_junction(*rl.inner)) {
                        mark_yielding(e, *rl.inner, -INF, w_reach - d, -1);
                    }
                    d += rl.length;
                } else {
                    d += rl.length;
                }
            }
        }
    }

    // Pre-emption records: held while requested, and 4.5 s after.
    for (std::uint32_t j = 0; j < preemption.size(); ++j) {
        Ingreep& p = preemption[j];
        if (p.active) {
            if (p.end + CHANGE_INTERVAL <= clock) {
                p.active = false;
            } else if (std::isinf(p.end) &&
                       std::none_of(requests.begin(), requests.end(), [&](const Request& r) {
                           return r.junction == j && r.vehicle == p.vehicle;
                       })) {
                p.end = clock;
            }
        }
        if (!p.active) {
            const auto it = std::find_if(requests.begin(), requests.end(),
                                         [&](const Request& r) { return r.junction == j; });
            if (it != requests.end()) {
                p.active = true;
                p.start = clock;
                p.end = INF;
                p.vehicle = it->vehicle;
                p.lane = it->group;
            }
        }
    }
}

// [SECTION] Missions

void Verkeer::advance_missions() {
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        if (!vehicles[i].mission) continue;
        Voertuig& v = vehicles[i];
        Missie& m = *v.mission;
        const Rijstrook& lane = lane_at(v.lane);

        if (m.state == MISSION_DRIVING) {
            if (m.target_lane != v.lane && v.route_pos + 1 >= v.route.size() &&
                !lane.is_junction_lane()) {
                if (const auto r =
                        lane_route(net->lanes, v.lane, m.target_lane, std::nullopt, 1.0)) {
                    v.route.insert(v.route.end(), r->begin() + 1, r->end());
                }
            }
            if (!m.returning && !is_emergency_kind(v.kind) && !v.siren &&
                distance(v.front, lane_at(m.target_lane).point_at(m.target_s).first) <
                    SIREN_ON_REACH) {
                v.siren = 1;
            }
            if (v.siren && !v.entry && clock - m.rerouted_at > REROUTE_PAUSE &&
                v.stop_time > STUCK_STAND && !leader_of(i) && v.route_pos + 1 < v.route.size() &&
                lane.stop) {
                const Doorgangscode q = queue_head_entry(i);
                const std::uint32_t next = v.route[v.route_pos + 1];
                if (lane.stop->position - v.s < STUCK_STOP_LINE && q != ENTRY_CLEAR &&
                    is_junction(next) && (q == ENTRY_CONFLICT || q == ENTRY_NO_ROOM)) {
                    if (const auto r = lane_route(net->lanes, v.lane, m.target_lane, next, 1.0);
                        r && r->size() > 1) {
                        v.route.resize(v.route_pos);
                        v.route.insert(v.route.end(), r->begin(), r->end());
                        ++counters.mission_reroutes;
                    }
                    m.rerouted_at = clock;
                }
            }
            if (m.returning && m.target_lane == v.lane && v.s > m.target_s + 1.0) {
                const double end = lane.stop ? lane.stop->position : lane.length;
                m.target_s = num::max(v.s, num::min(v.v * v.v / (2.0 * v.rijgedrag.comfort_dec) +
                                                        RETURN_STOP_EXTRA + v.s,
                                                    end - RETURN_END_MARGIN));
                continue;
            }
            const bool on_target =
                m.target_lane == v.lane && v.s >= m.target_s - ARRIVE_BEFORE && v.v < STANDING;
            const bool exhausted = m.target_lane != v.lane && v.route_pos + 1 >= v.route.size() &&
                                   v.v < STANDING && v.stop_time > ARRIVE_STAND &&
                                   v.s > lane.length - ARRIVE_BEFORE;
            if (on_target || exhausted) {
                m.state = MISSION_ON_SITE;
                m.arrived_at = clock;
                v.siren = 0;
                ++counters.arrivals_on_site;
                continue;
            }
        }
        if (m.release == MISSION_HELD) continue;

        // Released by its owner: leave once nothing moves close behind.
        const double s = v.s;
        const double l = v.length();
        const bool traffic_behind = std::any_of(
            lane_vehicles[v.lane].begin(), lane_vehicles[v.lane].end(), [&](std::uint32_t wi) {
                const Voertuig& w = vehicles[wi];
                return wi != i && w.v > STANDING && w.s > s - l - RELEASE_BEHIND && w.s <= s + 1.0;
            });
        if (traffic_behind) continue;
        const Missie ended = m;
        v.mission.reset();
        v.siren = ended.release;
        v.route.resize(v.route_pos + 1);
        if (ended.has_return) {
            const auto r =
                lane_route(net->lanes, v.lane, ended.return_lane, std::nullopt, RETURN_WEIGHT);
            if (r && (r->size() > 1 || ended.return_s > s)) {
                v.route.insert(v.route.end(), r->begin() + 1, r->end());
                Missie back;
                back.state = MISSION_DRIVING;
                back.has_return = 0;
                back.target_s = ended.return_s;
                back.started_at = clock;
                back.target_lane = ended.return_lane;
                back.returning = 1;
                back.release = MISSION_HELD;
                v.mission = back;
            }
        }
    }
}

// [SECTION] Lift and knock-aside

namespace {

// Whether a box with centre `c`, direction `dir` and size lies in the window
// ahead of vehicle v's centre.
bool in_lift_window(const Voertuig& v, double reach, Vec2 c, Vec2 dir, double length,
                    double width) {
    const Vec2 d = c - v.centre;
    const Vec2 side = stadsgen::right(v.heading);
    const double l = dot(d, v.heading);
    const double k = dot(d, side);
    const double hl =
        0.5 * (length * std::fabs(dot(dir, v.heading)) + width * std::fabs(dot(dir, side)));
    const double hc =
        0.5 * (length * std::fabs(dot(dir, side)) + width * std::fabs(dot(dir, v.heading)));
    return l + hl > -LIFT_WINDOW && reach + LIFT_WINDOW > l - hl && hc + LIFT_SIDE > std::fabs(k);
}

}  // namespace

void Verkeer::lift_heavy_vehicles(double dt) {
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        Voertuig& v = vehicles[i];
        const bool heavy = heavy_run(v);
        if (!heavy && !(v.lift > 0.0) && v.lift_rate == 0.0) continue;
        bool blocked = false;
        if (heavy) {
            const double reach = LIFT_REACH_PER_SPEED * v.v + LIFT_REACH;
            for (std::size_t j = 0; j < vehicles.size() && !blocked; ++j) {
                const Voertuig& w = vehicles[j];
                if (j == i || is_emergency_kind(w.kind)) continue;
                blocked =
                    in_lift_window(v, reach, w.centre, w.heading, w.length(), kind_width(w.kind));
            }
            for (const Obstakel& o : obstacles) {
                if (blocked) break;
                blocked = o.overflyable &&
                          in_lift_window(v, reach, o.centre, o.direction, o.length, o.width);
            }
        }
        const double target = heavy && blocked ? LIFT_HEIGHT : 0.0;
        v.lift_rate +=
            dt * (LIFT_SPRING * (target - v.lift) - 2.0 * std::sqrt(LIFT_SPRING) * v.lift_rate);
        v.lift_rate = num::clamp(v.lift_rate, LIFT_RATE_MIN, LIFT_RATE_MAX);
        v.lift += dt * v.lift_rate;
        if (v.lift <= 0.0) {
            v.lift = 0.0;
            v.lift_rate = num::max(v.lift_rate, 0.0);
            if (target == 0.0) v.lift_rate = 0.0;
        }
    }
}

void Verkeer::knock_aside() {
    std::vector<std::uint32_t> marked;
    for (const Voertuig& e : vehicles) {
        if (!heavy_run(e) || !e.near_camera || !(e.lift < KNOCK_LIFT_MAX)) continue;
        Vec2 probes[2 * PROBE_HALF_COUNT + 1];
        for (int k = -PROBE_HALF_COUNT; k <= PROBE_HALF_COUNT; ++k) {
            probes[k + PROBE_HALF_COUNT] = e.centre + (PROBE_OFFSET + k * PROBE_STEP) * e.heading;
        }
        for (const Voertuig& w : vehicles) {
            if (&w == &e || is_emergency_kind(w.kind)) continue;
            if (std::find(marked.begin(), marked.end(), w.id) != marked.end()) continue;
            if (distance(w.centre, e.centre) > w.length() / 2.0 + KNOCK_REACH) continue;
            bool hit = false;
            for (const Cirkel& c :
                 vehicle_collision_circles(w.centre, w.heading, w.length(), kind_width(w.kind))) {
                for (const Vec2& p : probes) {
                    if (c.radius + PROBE_RADIUS > distance(c.centre, p)) hit = true;
                }
            }
            if (hit) marked.push_back(w.id);
        }
    }
    for (const std::uint32_t id : marked) {
        if (auto w = take_vehicle(id)) {
            const Vec2 centre = w->centre;
            const Vec2 heading = w->heading;
            const double speed = w->v;
            const VoertuigSoort kind = w->kind;
            knocked_out.push_back({std::move(*w), centre, heading, speed, kind});
        }
    }
}

}  // namespace mirt::core::verkeer
