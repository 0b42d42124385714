// Traffic population (bende = gang): removal of far and stuck vehicles,
// spawning round the focus as the demand asks, spawning on one lane, and the
// night gangs of small vehicles.
//
// Sections: [SECTION] Removal, [SECTION] Spawning, [SECTION] Spawning on a
// lane, [SECTION] Night gangs
#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/regeling.h"
#include "core/verkeer/route.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

using stadsgen::distance;
using stadsgen::dot;

namespace {

// Removal: mission vehicles beyond radius + 340, others beyond radius + 40,
// long standers beyond 90 m, blocked ones beyond 30 m, dead ends beyond 60 m.
constexpr double MISSION_KEEP = 340.0;
constexpr double KEEP = 40.0;
constexpr double STANDER_REACH = 90.0;
constexpr double STANDER_TIME = 45.0;
constexpr double BLOCKED_REACH = 30.0;
constexpr double BLOCKED_TIME = 20.0;
constexpr double DEAD_END_REACH = 60.0;
constexpr double DEAD_END_MARGIN = 1.0;
// Spawning.
constexpr double WANTED_MAX = 1.2;
constexpr double MOVING = 0.5;  // length of the camera motion
constexpr std::uint64_t ATTEMPTS_PER_SPAWN = 12;
constexpr std::uint64_t PATROL_SHARE = 70;
constexpr double NIGHT_END = 4.5;
constexpr double NIGHT_START = 22.0;
constexpr std::uint64_t SPAWN_MUL = 625341585;
constexpr std::uint64_t CLOCK_MUL = 40503;
constexpr double AHEAD_REACH_SHARE = 0.8;
constexpr double AHEAD_COSINE = 0.35;
constexpr double FIRST_FILL_NEAR = 25.0;
constexpr std::uint64_t ACCEPT_SALT = 0xd1c;
constexpr double MIN_ACCEPT = 0.05;
constexpr double OBSTACLE_CLEARANCE = 25.0;
constexpr std::uint64_t PATROL_SALT = 0x9a70;
constexpr double PATROL_CHANCE = 0.03;
constexpr std::uint64_t SMALL_SALT = 0xb1ce5a7;
constexpr double SMALL_CHANCE = 0.16;
constexpr std::uint64_t SMALL_KIND_SALT = 0x5a2d0717;
constexpr std::uint64_t GANG_SALT = 0xb3de;
constexpr double GANG_CHANCE = 0.4;
// Night gangs.
constexpr double NIGHT_INTERVAL = 45.0;
constexpr std::uint64_t NIGHT_ATTEMPTS = 32;
constexpr std::uint64_t NIGHT_MUL = 1540483477;
constexpr std::uint64_t NIGHT_SALT = 0xbe4de;
constexpr double NIGHT_NEAR_SHARE = 0.7;
constexpr std::uint64_t GANG_SIZE_SALT = 0x60a7;
constexpr std::uint64_t FOLLOWER_SALT = 0x9e3779b9;
constexpr double GANG_GAP = 2.8;
constexpr double GANG_STEP = 3.5;
constexpr double GANG_MIN_S = 4.8;
constexpr double GANG_AHEAD = 3.8;
constexpr double GANG_BEHIND = 1.0;
// Spawning on a lane keeps this clear of the lane ends and other vehicles.
constexpr double SPAWN_START_MARGIN = 8.0;
constexpr double SPAWN_END_MARGIN = 4.0;
constexpr double SPAWN_STOP_MARGIN = 8.0;
constexpr double SPAWN_CLEARANCE = 15.0;
constexpr double SPAWN_DESTINATION_REACH = 300.0;

bool is_night(double hour) {
    double h = std::fmod(hour, 24.0);
    if (h < 0.0) h += 24.0;
    return h < NIGHT_END || h >= NIGHT_START;
}

std::uint64_t clock_millis(double clock) { return num::sat_cast<std::uint64_t>(clock * 1000.0); }

}  // namespace

// [SECTION] Removal

void Verkeer::remove_far_and_stuck(Vec2 focus) {
    for (std::size_t i = 0; i < vehicles.size();) {
        const Voertuig& v = vehicles[i];
        const double d = distance(focus, v.front);
        bool gone;
        if (v.mission) {
            gone = d > radius + MISSION_KEEP;
        } else {
            const Rijstrook& lane = lane_at(v.lane);
            gone = (d > STANDER_REACH && v.stop_time > STANDER_TIME) ||
                   (v.stop_time > BLOCKED_TIME && v.blocked && d > BLOCKED_REACH) ||
                   d > radius + KEEP ||
                   (lane.successors.empty() && v.s >= lane.length - DEAD_END_MARGIN &&
                    d > DEAD_END_REACH);
        }
        if (!gone) {
            ++i;
            continue;
        }
        remove_at(i);
        ++counters.removed;
    }
}

// [SECTION] Spawning

namespace {

// The spawn samples of the cells within `reach` of the focus, x outer.
void samples_around(const Monsterraster& cells, Vec2 focus, double reach,
                    std::vector<std::uint32_t>& out) {
    out.clear();
    const CellKey lo = cell_of({focus.x - reach, focus.y - reach});
    const CellKey hi = cell_of({focus.x + reach, focus.y + reach});
    for (std::int64_t x = lo.x; x <= hi.x; ++x) {
        for (std::int64_t y = lo.y; y <= hi.y; ++y) {
            const auto it = cells.find({x, y});
            if (it != cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
}

// Whether a sample lies ahead of a moving camera, where it would be seen appear.
bool ahead_of_camera(Vec2 focus, Vec2 motion, Vec2 p, double d, double radius) {
    if (!(stadsgen::length(motion) > MOVING) || !(d < AHEAD_REACH_SHARE * radius)) return false;
    const Vec2 u = d > 0.0 ? (1.0 / d) * (p - focus) : Vec2{};
    return dot(u, motion) > AHEAD_COSINE;
}

}  // namespace

std::uint64_t Verkeer::spawn_vehicles(Vec2 focus, Vec2 motion, double hour, Vraagbron& demand) {
    const double f = num::clamp(demand.wanted(hour), 0.0, WANTED_MAX);
    const std::uint64_t target =
        num::sat_cast<std::uint64_t>(num::round(f * static_cast<double>(max_vehicles)));
    const bool night = is_night(hour);

    if (vehicles.size() >= target || spawn_samples.empty()) {
        filled = 1;
    } else {
        const std::uint64_t quota = filled ? spawns_per_step : target;
        samples_around(sample_cells, focus, radius, spawn_scratch);
        const std::uint64_t n = spawn_scratch.size();
        if (n > 0) {
            const std::uint64_t attempts = ATTEMPTS_PER_SPAWN * quota + ATTEMPTS_PER_SPAWN;
            const std::uint64_t patrol_cap = std::max<std::uint64_t>(target / PATROL_SHARE, 1);
            std::uint64_t patrols = static_cast<std::uint64_t>(std::count_if(
                vehicles.begin(), vehicles.end(),
                [](const Voertuig& v) { return v.kind == PATROL_KIND && !v.mission; }));
            std::uint64_t added = 0;
            for (std::uint64_t k = 1; k <= attempts && added < quota && vehicles.size() < target;
                 ++k) {
                const std::uint64_t h =
                    (counters.spawned * SPAWN_MUL) ^ (clock_millis(clock) * CLOCK_MUL);
                const std::uint64_t a = first_splitmix(h ^ k);
                const Strookmonster m = spawn_samples[spawn_scratch[a % n]];
                const double d = distance(m.point, focus);
                if (filled) {
                    if (d > radius || d < min_spawn_distance) continue;
                    if (ahead_of_camera(focus, motion, m.point, d, radius)) continue;
                } else if (d < FIRST_FILL_NEAR || d > radius) {
                    continue;
                }
                const double p = num::clamp(demand.demand(m.point, hour), MIN_ACCEPT, 1.0);
                if (!(uniform_of(a ^ ACCEPT_SALT) <= p)) continue;
                const bool near_obstacle =
                    std::any_of(obstacles.begin(), obstacles.end(), [&](const Obstakel& o) {
                        return distance(o.centre, m.point) < o.length + OBSTACLE_CLEARANCE;
                    });
                if (near_obstacle) continue;

                VoertuigSoort kind = 0;
                if (uniform_of(a ^ PATROL_SALT) < PATROL_CHANCE && patrols < patrol_cap) {
                    kind = PATROL_KIND;
                } else if (const VoertuigSoort asked = demand.kind_at(m.point, hour, a);
                           asked != 0) {
                    kind = asked;
                } else if (uniform_of(a ^ SMALL_SALT) < SMALL_CHANCE) {
                    const double u3 = uniform_of(a ^ SMALL_KIND_SALT);
                    kind = u3 < 0.68 ? GANG_KIND : u3 < 0.92 ? 9 : 10;
                }
                if (!spawn_on_lane(m.lane, m.s, kind, a, demand, hour)) continue;
                ++added;
                if (kind == PATROL_KIND) ++patrols;
                const std::size_t leader = vehicles.size() - 1;
                if (kind == GANG_KIND && night &&
                    uniform_of(vehicles[leader].seed ^ GANG_SALT) < GANG_CHANCE) {
                    added += spawn_gang(leader);
                }
            }
        }
    }

    // Night gangs.
    if (night && clock >= night_timer) {
        night_timer = clock + NIGHT_INTERVAL;
        samples_around(sample_cells, focus, radius, spawn_scratch);
        const std::uint64_t n = spawn_scratch.size();
        for (std::uint64_t j = 0; n > 0 && j < NIGHT_ATTEMPTS; ++j) {
            const std::uint64_t a =
                first_splitmix((clock_millis(clock) * SPAWN_MUL) ^ (j * NIGHT_MUL) ^ NIGHT_SALT);
            const Strookmonster m = spawn_samples[spawn_scratch[a % n]];
            const double d = distance(m.point, focus);
            if (d < NIGHT_NEAR_SHARE * min_spawn_distance || d > radius) continue;
            if (ahead_of_camera(focus, motion, m.point, d, radius)) continue;
            if (!spawn_on_lane(m.lane, m.s, GANG_KIND, a, demand, hour)) continue;
            spawn_gang(vehicles.size() - 1);
            break;
        }
    }
    return target;
}

// [SECTION] Spawning on a lane

bool Verkeer::spawn_on_lane(std::uint32_t lane, double s, VoertuigSoort kind, std::uint64_t seed,
                            Vraagbron& demand, double hour) {
    const Rijstrook& l = lane_at(lane);
    const double len = kind_length(kind);
    if (s < len + SPAWN_START_MARGIN || l.is_junction_lane() || s > l.length - SPAWN_END_MARGIN ||
        (l.stop && s > l.stop->position - SPAWN_STOP_MARGIN)) {
        return false;
    }
    std::optional<double> ahead_rear;
    auto clear_of = [&](const Voertuig& w) {
        if (s - len < w.s + SPAWN_CLEARANCE && s > w.rear() - SPAWN_CLEARANCE) return false;
        if (w.s > s && (!ahead_rear || w.rear() < *ahead_rear)) ahead_rear = w.rear();
        return true;
    };
    for (const std::uint32_t wi : lane_vehicles[lane]) {
        if (!clear_of(vehicles[wi])) return false;
    }
    for (const std::uint32_t wi : changing_from[lane]) {
        if (vehicles[wi].changing == lane && !clear_of(vehicles[wi])) return false;
    }
    std::vector<std::uint32_t> route{lane};
    const Vec2 p = l.point_at(s).first;
    if (auto dest = demand.destination(p, hour, seed)) {
        const double d = distance(p, *dest);
        if (d > SPAWN_DESTINATION_REACH) {
            *dest = p + (SPAWN_DESTINATION_REACH / d) * (*dest - p);
        }
        if (const auto target = nearest_lane(*dest)) {
            if (auto r = lane_route(net->lanes, lane, target->lane, std::nullopt, 1.0)) {
                route = std::move(*r);
            }
        }
    }
    insert_vehicle(lane, s, kind, seed, std::move(route), ahead_rear);
    return true;
}

// [SECTION] Night gangs

std::size_t Verkeer::spawn_gang(std::size_t leader) {
    Voertuig& l = vehicle_at(leader);
    l.gang = 1;
    const std::uint64_t seed = l.seed;
    const std::uint32_t lane = l.lane;
    const std::vector<std::uint32_t> route = l.route;
    const std::uint64_t size = first_splitmix(seed ^ GANG_SIZE_SALT) % 3 + 2;
    double c = l.s - GANG_GAP;
    std::size_t added = 0;
    for (std::uint64_t i = 1; added < size; ++i) {
        const double f = c - GANG_STEP;
        if (f < GANG_MIN_S) break;
        const bool taken = std::any_of(
            lane_vehicles[lane].begin(), lane_vehicles[lane].end(), [&](std::uint32_t w) {
                return vehicles[w].s >= f - GANG_AHEAD && vehicles[w].rear() <= f + GANG_BEHIND;
            });
        if (taken) break;
        const std::size_t k = insert_vehicle(lane, f, GANG_KIND,
                                             first_splitmix(seed ^ (i * FOLLOWER_SALT)), route, c);
        vehicles[k].gang = 1;
        c = f - GANG_GAP;
        ++added;
    }
    return added;
}

}  // namespace mirt::core::verkeer
