// Mission vehicles (missie = mission) placed from outside the step: where a
// vehicle can stop at the curb or park, a new vehicle near a point routed to
// a place, the nearest free patrol car sent out, a called car, and a vehicle
// on site sent on its way.
//
// Sections: [SECTION] Curb and parking places, [SECTION] Placing vehicles
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/route.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

using stadsgen::distance;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Curb places.
constexpr int CURB_STEPS = 5;
constexpr double END_MARGIN = 3.0;
constexpr double START_MARGIN = 2.0;
constexpr int CURB_PASSES = 4;
constexpr double CROSSING_MARGIN = 1.0;
constexpr double OBSTACLE_REACH = 3.1;
constexpr double OBSTACLE_MARGIN = 2.0;
constexpr double OBSTACLE_BACK = 3.0;
constexpr double SITE_MARGIN = 2.0;
constexpr double SITE_BACK = 2.5;
constexpr double MIN_FRONT = 1.0;
// Parking places.
constexpr double PARKING_MIN = 14.0;
constexpr double PARKING_REACH = 45.0;
// Spawning near a point.
constexpr std::size_t NEAREST_SAMPLES = 60;
constexpr std::size_t TRIED_SAMPLES = 24;
constexpr double NEAR_START = 2.0;
constexpr double NEAR_END = 2.0;
constexpr double NEAR_CLEARANCE = 10.0;
constexpr double PREFERRED_WEIGHT = 0.55;

}  // namespace

// [SECTION] Curb and parking places

std::optional<Plek> Verkeer::curb_place(Vec2 p, double x) const {
    const auto near = nearest_lane(p);
    if (!near) return std::nullopt;
    std::uint32_t a = near->lane;
    for (int k = 0; k < CURB_STEPS && lane_at(a).outer; ++k) a = *lane_at(a).outer;
    const Rijstrook& lane = lane_at(a);
    const double end = lane.stop ? lane.stop->position : lane.length;
    double m = num::max(num::min(near->s, end - END_MARGIN), x + START_MARGIN);
    double o = m;
    for (int pass = 0; pass < CURB_PASSES; ++pass) {
        o = m;
        for (const LaneCrossing& c : lane.crossings) {
            if (o > c.stop_at - CROSSING_MARGIN && c.clear_at + CROSSING_MARGIN > o - x) {
                o = c.stop_at - CROSSING_MARGIN;
            }
        }
        for (const Obstakel& ob : obstacles) {
            if (!ob.blocking) continue;
            const auto [u, q] = lane.project_offset(ob.centre);
            if (!(std::fabs(q) <= OBSTACLE_REACH)) continue;
            const double h = ob.length / 2.0;
            if (o > u - h - OBSTACLE_MARGIN && o - x < u + h + OBSTACLE_MARGIN) {
                o = u - h - OBSTACLE_BACK;
            }
        }
        for (const Voertuig& w : vehicles) {
            if (!w.mission || w.mission->target_lane != a || w.mission->release != MISSION_HELD)
                continue;
            const double r = w.mission->target_s - w.length();
            if (o > r - SITE_MARGIN && o - x < w.mission->target_s + SITE_MARGIN) {
                o = r - SITE_BACK;
            }
        }
        const bool same = o == m;
        m = o;
        if (same) break;
    }
    if (o >= x + MIN_FRONT && o <= lane.length) return Plek{a, o};
    return std::nullopt;
}

std::optional<Plek> Verkeer::parking_place(Vec2 p, double x) const {
    if (const auto direct = curb_place(p, x); direct && direct->s >= x + PARKING_MIN) {
        return direct;
    }
    const auto near = nearest_lane(p);
    if (!near) return std::nullopt;
    const Rijstrook& lane = lane_at(near->lane);
    const double s0 = near->s;
    std::optional<Plek> best;
    double best_d = INF;
    for (const double s : {s0 + x + 6.0, s0 + x + 16.0, s0 + x + 28.0, s0 - 12.0, s0 - 24.0}) {
        const Vec2 q = lane.point_at(num::clamp(s, 0.0, lane.length)).first;
        const auto place = curb_place(q, x);
        if (!place || place->s < x + PARKING_MIN) continue;
        const double d = distance(lane_at(place->lane).point_at(place->s).first, p);
        if (!(d < PARKING_REACH)) continue;
        if (d < best_d) {
            best = place;
            best_d = d;
        }
    }
    return best;
}

// [SECTION] Placing vehicles

void Verkeer::start_mission(std::size_t i, Plek target, std::uint8_t siren) {
    Voertuig& v = vehicle_at(i);
    v.siren = siren;
    Missie m;
    m.state = MISSION_DRIVING;
    m.has_return = 0;
    m.target_s = target.s;
    m.target_lane = target.lane;
    m.started_at = clock;
    m.rerouted_at = -INF;
    m.returning = 0;
    m.release = MISSION_HELD;
    v.mission = m;
    ++counters.missions_started;
}

std::optional<std::uint32_t> Verkeer::spawn_near(VoertuigSoort kind, Vec2 p, Plek target,
                                                 std::uint64_t seed, std::uint8_t siren,
                                                 bool preferred) {
    std::vector<std::pair<double, std::uint32_t>> near;  // (distance, sample)
    near.reserve(spawn_samples.size());
    for (std::uint32_t k = 0; k < spawn_samples.size(); ++k) {
        near.emplace_back(distance(spawn_samples[k].point, p), k);
    }
    auto closer = [](const auto& a, const auto& b) {
        const auto c = num::total_cmp(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    };
    if (near.size() > NEAREST_SAMPLES) {
        std::nth_element(near.begin(), near.begin() + NEAREST_SAMPLES, near.end(), closer);
        near.resize(NEAREST_SAMPLES);
    }
    std::sort(near.begin(), near.end(), closer);

    const double len = kind_length(kind);
    const double weight = preferred ? PREFERRED_WEIGHT : 1.0;
    for (std::size_t k = 0; k < near.size() && k < TRIED_SAMPLES; ++k) {
        const Strookmonster m = spawn_samples[near[k].second];
        const Rijstrook& lane = lane_at(m.lane);
        const double s = m.s;
        if (s < len + NEAR_START || lane.is_junction_lane() || s > lane.length - NEAR_END) continue;
        auto too_near = [&](const Voertuig& w) {
            return s - len < w.s + NEAR_CLEARANCE && s > w.rear() - NEAR_CLEARANCE;
        };
        if (std::any_of(lane_vehicles[m.lane].begin(), lane_vehicles[m.lane].end(),
                        [&](std::uint32_t w) { return too_near(vehicles[w]); }) ||
            std::any_of(changing_from[m.lane].begin(), changing_from[m.lane].end(),
                        [&](std::uint32_t w) {
                            return vehicles[w].changing == m.lane && too_near(vehicles[w]);
                        })) {
            continue;
        }
        auto route = lane_route(net->lanes, m.lane, target.lane, std::nullopt, weight);
        if (!route || (target.s < s && route->size() == 1)) continue;
        const std::size_t i =
            insert_vehicle(m.lane, s, kind, seed, std::move(*route), std::nullopt);
        start_mission(i, target, siren);
        return vehicles[i].id;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Verkeer::dispatch_nearest(Vec2 origin, double reach,
                                                       Vec2 destination) {
    const auto place = curb_place(destination, kind_length(PATROL_KIND));
    if (!place) return std::nullopt;
    std::optional<std::size_t> chosen;
    std::vector<std::uint32_t> chosen_route;
    double chosen_d = INF;
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& c = vehicles[i];
        const double d = distance(c.front, origin);
        if (c.kind != PATROL_KIND || !(d <= reach) || c.mission || is_junction(c.lane) ||
            c.changing || c.entry) {
            continue;
        }
        if (chosen && !(d < chosen_d)) continue;
        auto route = lane_route(net->lanes, c.lane, place->lane, std::nullopt, 1.0);
        if (!route || !(route->size() > 1 || place->s > c.s)) continue;
        chosen = i;
        chosen_d = d;
        chosen_route = std::move(*route);
    }
    if (!chosen) return std::nullopt;
    Voertuig& v = vehicles[*chosen];
    v.route.resize(v.route_pos);
    v.route.insert(v.route.end(), chosen_route.begin(), chosen_route.end());
    start_mission(*chosen, *place, 1);
    return v.id;
}

std::optional<std::uint32_t> Verkeer::call_vehicle(VoertuigSoort kind, Vec2 start, Vec2 destination,
                                                   std::uint64_t seed) {
    const auto place = parking_place(destination, kind_length(kind));
    if (!place) return std::nullopt;
    const auto id = spawn_near(kind, start, *place, seed, 0, true);
    if (!id) return std::nullopt;
    --counters.missions_started;
    for (Voertuig& v : vehicles) {
        if (v.id == *id && v.mission) v.mission->returning = 1;
    }
    return id;
}

bool Verkeer::set_return_place(std::uint32_t id, Vec2 p) {
    const auto it = std::find_if(vehicles.begin(), vehicles.end(),
                                 [&](const Voertuig& v) { return v.id == id; });
    if (it == vehicles.end()) return false;
    const auto place = parking_place(p, it->length());
    if (!it->mission || it->mission->state != MISSION_ON_SITE) return false;
    it->mission->release = 0;
    if (!place) return false;
    it->mission->has_return = 1;
    it->mission->return_lane = place->lane;
    it->mission->return_s = place->s;
    return true;
}

}  // namespace mirt::core::verkeer
