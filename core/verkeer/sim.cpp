// Ground traffic state: vehicle kinds and driver draws, construction from the
// lane network, the per-lane vehicle index and the vehicle operations.
//
// Sections: [SECTION] Kinds, [SECTION] Construction, [SECTION] Lane index,
// [SECTION] Vehicle operations
#include "core/verkeer/sim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/base/hash.h"
#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/verkeer/net.h"
#include "core/verkeer/regeling.h"

namespace mirt::core::verkeer {

using stadsgen::distance;
using stadsgen::dot;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Spawn samples: first at 20 m, then every 25 m, up to 10 m before the end.
constexpr double SAMPLE_FIRST = 20.0;
constexpr double SAMPLE_STEP = 25.0;
constexpr double SAMPLE_END_MARGIN = 10.0;
// The lane raster samples a lane at most this far apart.
constexpr double RASTER_STEP = 50.0;
// Oncoming lanes run opposite (dot below this) and lie nearer than this.
constexpr double ONCOMING_COSINE = -0.9;
constexpr double ONCOMING_REACH = 4.960000000000001;
// Route extension draws its successor from this multiple of the route index.
constexpr std::uint64_t EXTEND_SALT = 81;
// Lists up to this long are sorted by insertion.
constexpr std::size_t INSERTION_SORT_MAX = 20;
// Claims count a vehicle's length plus this much.
constexpr double CLAIM_MARGIN = 3.0;
constexpr double LONG_LENGTH = 8.0;
// The start speed of an inserted vehicle as a share of its desired speed.
constexpr double START_SPEED_SHARE = 0.7;
// Crossing checks: emergency vehicles within this reach, and the braking
// an ordinary vehicle is allowed before a crossing.
constexpr double CROSSING_SIREN_REACH = 70.0;
constexpr double CROSSING_MOVING = 0.8;
constexpr double CROSSING_BRAKE_TERM = 5.0;  // v^2 / (2 * 2.5 m/s2)
constexpr double CROSSING_SPARE = 2.0;
// Reinsertion accepts a heading this close to the lane direction.
constexpr double REINSERT_COSINE = 0.85;

// Salts of the driver draws.
constexpr std::uint64_t DRAW_SALTS[] = {161, 178, 195, 212};

}  // namespace

// [SECTION] Kinds

const SoortWaarden& kind_values(VoertuigSoort kind) {
    if (kind >= KIND_COUNT) mirt::panic("verkeer: vehicle kind " + std::to_string(kind));
    return KINDS[kind];
}

bool is_long_kind(VoertuigSoort kind) { return kind < 8 && ((0xACu >> kind) & 1u); }

bool is_emergency_kind(VoertuigSoort kind) { return kind >= 4 && kind <= 6; }

double uniform_of(std::uint64_t seed) { return first_splitmix_unit(seed); }

Rijgedrag rijgedrag_for(VoertuigSoort kind, std::uint64_t seed) {
    const SoortWaarden& k = kind_values(kind);
    Rijgedrag r;
    r.speed_factor = k.speed_factor;
    r.max_acc = k.max_acc * (0.85 + 0.3 * uniform_of(seed ^ DRAW_SALTS[0]));
    r.comfort_dec = k.comfort_dec * (0.9 + 0.2 * uniform_of(seed ^ DRAW_SALTS[1]));
    r.headway = k.headway * (0.85 + 0.35 * uniform_of(seed ^ DRAW_SALTS[2]));
    r.min_gap = k.min_gap * (0.9 + 0.35 * uniform_of(seed ^ DRAW_SALTS[3]));
    return r;
}

std::string_view wachtreden_label(Wachtreden r) {
    static constexpr std::string_view LABELS[WAIT_REASON_COUNT] = {
        "voorligger",
        "zusterbocht",
        "wegwisselaar",
        "oude strook",
        "oversteek",
        "wijkt",
        "ter plaatse",
        "missie",
        "obstakel",
        "strookwissel",
        "stopstreep",
        "strook-eind",
        "voorligger verderop",
        "zusterbocht verderop",
        "routes-eind",
    };
    return LABELS[static_cast<std::size_t>(r)];
}

CellKey cell_of(Vec2 p) {
    return {num::sat_cast<std::int64_t>(std::floor(p.x / CELL_SIZE)),
            num::sat_cast<std::int64_t>(std::floor(p.y / CELL_SIZE))};
}

std::size_t CellHash::operator()(const CellKey& k) const {
    return static_cast<std::size_t>(hash::splitmix64_mix(
        static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.y)));
}

// [SECTION] Construction

Verkeer Verkeer::make(std::shared_ptr<const VerkeersNet> network, const VerkeerSettings& settings) {
    if (!network) mirt::panic("verkeer: traffic without a lane network");
    Verkeer v;
    v.net = std::move(network);
    const VerkeersNet& n = *v.net;
    v.max_vehicles = settings.max_vehicles;
    v.detail_radius = settings.detail_radius;
    v.min_spawn_distance = settings.min_spawn_distance;
    v.radius = settings.radius;
    v.spawns_per_step = settings.spawns_per_step;

    // Spawn samples and their raster.
    for (const Rijstrook& lane : n.lanes) {
        if (lane.is_junction_lane()) continue;
        const double end = lane.stop ? lane.stop->position : lane.length;
        for (double s = SAMPLE_FIRST; s < end - SAMPLE_END_MARGIN; s += SAMPLE_STEP) {
            const Vec2 p = lane.point_at(s).first;
            v.sample_cells[cell_of(p)].push_back(
                static_cast<std::uint32_t>(v.spawn_samples.size()));
            v.spawn_samples.push_back({s, lane.index, p});
        }
    }

    // Lane raster: points at most 50 m apart, consecutive repeats skipped.
    for (const Rijstrook& lane : n.lanes) {
        if (lane.is_junction_lane()) continue;
        const double count = num::max(1.0, std::ceil(lane.length / RASTER_STEP));
        const auto steps = num::sat_cast<std::uint64_t>(count);
        for (std::uint64_t t = 0; t <= steps; ++t) {
            const Vec2 p = lane.point_at(static_cast<double>(t) * lane.length / count).first;
            std::vector<std::uint32_t>& list = v.lane_cells[cell_of(p)];
            if (list.empty() || list.back() != lane.index) list.push_back(lane.index);
        }
    }

    // Oncoming lanes: the nearest opposite innermost lane around the midpoint.
    v.tegenstrook.assign(n.lanes.size(), std::nullopt);
    for (const Rijstrook& lane : n.lanes) {
        if (lane.is_junction_lane() || lane.inner) continue;
        const auto [p, d] = lane.point_at(lane.length / 2.0);
        const CellKey c = cell_of(p);
        double best = INF;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = v.lane_cells.find({c.x + dx, c.y + dy});
                if (it == v.lane_cells.end()) continue;
                for (const std::uint32_t id : it->second) {
                    const Rijstrook& cand = at_index(n.lanes, id, "lane");
                    if (id == lane.index || cand.inner) continue;
                    const auto [q, e] = cand.point_at(cand.project(p));
                    const double dist = distance(p, q);
                    if (dot(e, d) < ONCOMING_COSINE && dist < ONCOMING_REACH && dist < best) {
                        best = dist;
                        v.tegenstrook[lane.index] = id;
                    }
                }
            }
        }
    }

    // Signal controllers, phase calls and pre-emption per junction.
    for (const Kruispunt& k : n.junctions) {
        if (k.signal_plan) {
            v.signal_states.push_back(Regelaar::start(*k.signal_plan, k.id));
            const std::size_t phases = k.signal_plan->phases.size();
            v.phase_calls.push_back(
                {std::vector<bool>(phases, false), std::vector<bool>(phases, false)});
        } else {
            v.signal_states.push_back(std::nullopt);
            v.phase_calls.push_back({});
        }
        v.preemption.push_back({});
    }

    v.lane_vehicles.assign(n.lanes.size(), {});
    v.changing_from.assign(n.lanes.size(), {});
    for (const Rijstrook& lane : n.lanes)
        v.junction_flags.push_back(lane.is_junction_lane() ? 1 : 0);
    v.lane_claims.assign(n.lanes.size(), 0);
    v.lane_long_claims.assign(n.lanes.size(), 0);
    v.lane_claimed_length.assign(n.lanes.size(), 0.0);
    v.emergency_lanes.assign(n.lanes.size(), 0);
    v.crossing_busy.assign(n.crossings.size(), 0);
    return v;
}

const Rijstrook& Verkeer::lane_at(std::uint32_t lane) const {
    return at_index(net->lanes, lane, "lane");
}

Voertuig& Verkeer::vehicle_at(std::size_t i) { return at_index(vehicles, i, "vehicle"); }

const Voertuig& Verkeer::vehicle_at(std::size_t i) const {
    return at_index(vehicles, i, "vehicle");
}

// [SECTION] Lane index

std::size_t lane_insert_position(std::span<const std::uint32_t> list,
                                 std::span<const Voertuig> vehicles, std::size_t i) {
    const double s = at_index(vehicles, i, "vehicle").s;
    const auto it = std::partition_point(list.begin(), list.end(), [&](std::uint32_t j) {
        return num::total_cmp(vehicles[j].s, s) > 0;
    });
    return static_cast<std::size_t>(it - list.begin());
}

void Verkeer::renumber(std::uint32_t lane) {
    const std::vector<std::uint32_t>& list = lane_vehicles[lane];
    for (std::size_t k = 0; k < list.size(); ++k)
        lane_rank[list[k]] = static_cast<std::uint32_t>(k);
}

void Verkeer::note_changing(std::size_t i, std::uint32_t from) {
    changing_vehicles.push_back(static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t>& list = at_index(changing_from, from, "lane");
    if (list.empty()) changing_from_lanes.push_back(from);
    list.push_back(static_cast<std::uint32_t>(i));
}

void Verkeer::rebuild_lane_index() {
    for (const std::uint32_t l : touched_lanes) lane_vehicles[l].clear();
    touched_lanes.clear();
    changing_vehicles.clear();
    for (const std::uint32_t l : changing_from_lanes) changing_from[l].clear();
    changing_from_lanes.clear();
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        std::vector<std::uint32_t>& list = at_index(lane_vehicles, vehicles[i].lane, "lane");
        if (list.empty()) touched_lanes.push_back(vehicles[i].lane);
        list.push_back(static_cast<std::uint32_t>(i));
        if (vehicles[i].changing) note_changing(i, *vehicles[i].changing);
    }
    lane_rank.resize(vehicles.size());
    // Front-most first; equal s by ascending index (the lists start ascending).
    auto before = [&](std::uint32_t a, std::uint32_t b) {
        const auto c = num::total_cmp(vehicles[a].s, vehicles[b].s);
        return c != 0 ? c > 0 : a < b;
    };
    for (const std::uint32_t l : touched_lanes) {
        std::vector<std::uint32_t>& list = lane_vehicles[l];
        if (list.size() <= INSERTION_SORT_MAX) {
            for (std::size_t k = 1; k < list.size(); ++k) {
                const std::uint32_t x = list[k];
                std::size_t m = k;
                for (; m > 0 && before(x, list[m - 1]); --m) list[m] = list[m - 1];
                list[m] = x;
            }
        } else {
            std::stable_sort(list.begin(), list.end(), before);
        }
        renumber(l);
    }
}

std::optional<Verkeer::LanePlace> Verkeer::nearest_lane(Vec2 p) const {
    const CellKey c = cell_of(p);
    std::optional<LanePlace> best;
    for (std::int64_t i = -1; i <= 1; ++i) {
        for (std::int64_t j = -1; j <= 1; ++j) {
            const auto it = lane_cells.find({c.x + i, c.y + j});
            if (it == lane_cells.end()) continue;
            for (const std::uint32_t id : it->second) {
                const Rijstrook& lane = lane_at(id);
                for (std::size_t k = 1; k < lane.points.size(); ++k) {
                    const SegmentNearest n =
                        nearest_on_segment(lane.points[k - 1], lane.points[k], p);
                    if (best && !(n.distance < best->distance)) continue;
                    const double s = lane.cum[k - 1] + n.t * (lane.cum[k] - lane.cum[k - 1]);
                    best = LanePlace{id, s, n.distance};
                }
            }
        }
    }
    return best;
}

// [SECTION] Vehicle operations

namespace {

// The quintic ease of a lane change's lateral shift.
double ease(double t) { return t * t * t * (t * (6.0 * t - 15.0) + 10.0); }

// The lateral shift of a lane change x metres behind the front.
double change_shift_at(const Voertuig& v, double x) {
    if (!v.changing || !(v.change_length > 0.0)) return 0.0;
    const double t = num::clamp(v.change_progress - x / v.change_length, 0.0, 1.0);
    return (1.0 - ease(t)) * v.change_offset;
}

bool contains(std::span<const std::uint32_t> list, std::uint32_t x) {
    return std::find(list.begin(), list.end(), x) != list.end();
}

}  // namespace

Vec2 Verkeer::point_behind(std::size_t i, double x) const {
    const Voertuig& v = vehicle_at(i);
    const Rijstrook* w = &lane_at(v.lane);
    double a = v.s - x;
    Vec2 p;
    Vec2 t;
    if (a >= 0.0) {
        std::tie(p, t) = w->point_at(a);
    } else {
        std::uint64_t k = v.route_pos;
        while (true) {
            std::optional<std::uint32_t> next;
            if (k > 0 && k - 1 < v.route.size() && contains(w->predecessors, v.route[k - 1])) {
                next = v.route[k - 1];
            } else if (w->predecessors.size() == 1) {
                next = w->predecessors[0];
            }
            if (!next) {
                const auto [p0, t0] = w->point_at(0.0);
                p = p0 + a * t0;
                t = t0;
                break;
            }
            w = &lane_at(*next);
            a += w->length;
            k = k > 0 ? k - 1 : 0;
            if (a >= 0.0) {
                std::tie(p, t) = w->point_at(a);
                break;
            }
        }
    }
    const double d = v.side_offset + change_shift_at(v, x);
    return p + d * stadsgen::right(t);
}

void Verkeer::update_pose(std::size_t i) {
    const double l = vehicle_at(i).length();
    const Vec2 a = point_behind(i, 0.2 * l);
    const Vec2 b = point_behind(i, 0.8 * l);
    Voertuig& v = vehicles[i];
    const Vec2 ab = a - b;
    const double len = stadsgen::length(ab);
    v.heading = len > 1e-6 ? (1.0 / len) * ab : lane_at(v.lane).point_at(v.s).second;
    v.centre = 0.5 * (a + b);
    v.front = v.centre + (l / 2.0) * v.heading;
    v.change_shift = change_shift_at(v, 0.0);
}

void Verkeer::release_claim(std::size_t i, std::uint32_t lane, double length) {
    Voertuig& v = vehicle_at(i);
    if (v.free_pass == lane) {
        v.free_pass.reset();
        return;
    }
    const std::uint16_t c = at_index(lane_claims, lane, "lane");
    lane_claims[lane] = c > 0 ? c - 1 : 0;
    lane_claimed_length[lane] =
        c >= 2 ? num::max(lane_claimed_length[lane] - length - CLAIM_MARGIN, 0.0) : 0.0;
    if (length >= LONG_LENGTH && lane_long_claims[lane] > 0) --lane_long_claims[lane];
}

void Verkeer::claim(std::size_t i, std::uint32_t lane) {
    const Voertuig& v = vehicle_at(i);
    ++at_index(lane_claims, lane, "lane");
    lane_claimed_length[lane] += v.length() + CLAIM_MARGIN;
    if (is_long_kind(v.kind)) ++lane_long_claims[lane];
}

std::optional<std::uint32_t> Verkeer::route_lane_at(std::size_t i, std::uint64_t k) {
    Voertuig& v = vehicle_at(i);
    while (k >= v.route.size()) {
        if (v.route.empty() || (v.mission && v.mission->release == MISSION_HELD))
            return std::nullopt;
        const std::uint64_t j = v.route.size();
        const Rijstrook& last = lane_at(v.route.back());
        if (!last.successors.empty()) {
            const std::uint64_t pick =
                first_splitmix((j * EXTEND_SALT) ^ v.seed) % last.successors.size();
            v.route.push_back(last.successors[pick]);
        } else if (last.inner) {
            v.route.push_back(*last.inner);
        } else if (last.outer) {
            v.route.push_back(*last.outer);
        } else {
            return std::nullopt;
        }
    }
    return v.route[k];
}

std::size_t Verkeer::insert_vehicle(std::uint32_t lane, double s, VoertuigSoort kind,
                                    std::uint64_t seed, std::vector<std::uint32_t> route,
                                    std::optional<double> gap_limit) {
    const SoortWaarden& k = kind_values(kind);
    const Rijstrook& l = lane_at(lane);
    if (route.empty() || route[0] != lane) mirt::panic("verkeer: a route must start on its lane");
    double speed = k.speed_factor * l.speed_limit * START_SPEED_SHARE;
    if (gap_limit) speed = num::min(speed, num::max((*gap_limit - s - k.min_gap) / k.headway, 0.0));

    Voertuig v;
    v.id = next_id++;
    v.seed = first_splitmix(seed ^ v.id);
    v.rijgedrag = rijgedrag_for(kind, v.seed);
    v.route = std::move(route);
    v.s = s;
    v.v = speed;
    const auto [p, t] = l.point_at(s);
    v.front = p;
    v.heading = t;
    v.centre = p - (k.length / 2.0) * t;
    v.lane = lane;
    v.kind = kind;
    v.near_camera = 1;
    vehicles.push_back(std::move(v));
    const std::size_t i = vehicles.size() - 1;
    update_pose(i);

    std::vector<std::uint32_t>& list = lane_vehicles[lane];
    if (list.empty()) touched_lanes.push_back(lane);
    const std::size_t at = lane_insert_position(list, vehicles, i);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(i));
    lane_rank.resize(vehicles.size());
    renumber(lane);
    ++counters.spawned;
    return i;
}

Voertuig Verkeer::remove_at(std::size_t i) {
    const double l = vehicle_at(i).length();
    if (const auto e = vehicles[i].entry) release_claim(i, *e, l);
    if (const auto x = vehicles[i].exit) release_claim(i, *x, l);
    const std::vector<std::uint32_t> queue = vehicles[i].entry_queue;
    for (const std::uint32_t q : queue) release_claim(i, q, l);
    Voertuig out = std::move(vehicles[i]);
    if (i + 1 < vehicles.size()) vehicles[i] = std::move(vehicles.back());
    vehicles.pop_back();
    return out;
}

std::optional<Voertuig> Verkeer::take_vehicle(std::uint32_t id) {
    const auto it = std::find_if(vehicles.begin(), vehicles.end(),
                                 [&](const Voertuig& v) { return v.id == id; });
    if (it == vehicles.end()) return std::nullopt;
    Voertuig out = remove_at(static_cast<std::size_t>(it - vehicles.begin()));
    rebuild_lane_index();
    return out;
}

bool Verkeer::reinsert_vehicle(VoertuigSoort kind, std::uint64_t seed, Vec2 centre, Vec2 heading,
                               double reach, Vraagbron& demand, double hour) {
    const auto place = nearest_lane(centre);
    if (!place || place->distance > reach) return false;
    const Vec2 t = lane_at(place->lane).point_at(place->s).second;
    if (dot(heading, t) < REINSERT_COSINE) return false;
    const std::size_t before = vehicles.size();
    if (!spawn_on_lane(place->lane, place->s + kind_length(kind) / 2.0, kind, seed, demand, hour) ||
        vehicles.size() == before) {
        return false;
    }
    Voertuig& v = vehicles.back();
    v.seed = seed;
    v.rijgedrag = rijgedrag_for(kind, seed);
    v.v = 0.0;
    return true;
}

bool Verkeer::crossing_clear(std::uint32_t crossing) const {
    if (crossing >= net->crossings.size()) return false;
    const Zebrapad& z = net->crossings[crossing];
    for (const CrossingLane& span : z.lanes) {
        for (const Voertuig& w : vehicles) {
            if (!w.siren) continue;
            if (w.lane == span.lane) {
                if (span.stop_at - w.s < CROSSING_SIREN_REACH && span.stop_at + 1.0 > w.rear())
                    return false;
            } else if (w.route_pos + 1 < w.route.size() && w.route[w.route_pos + 1] == span.lane) {
                if (lane_at(w.lane).length - w.s + span.stop_at < CROSSING_SIREN_REACH)
                    return false;
            }
        }
    }
    if (z.junction) {
        const Kruispunt& k = at_index(net->junctions, *z.junction, "junction");
        if (k.signal_plan) {
            const auto& state = at_index(signal_states, *z.junction, "junction");
            return walk_now(preemption[*z.junction], *k.signal_plan, state ? &*state : nullptr,
                            clock);
        }
    }
    for (const CrossingLane& span : z.lanes) {
        for (const std::uint32_t wi : at_index(lane_vehicles, span.lane, "lane")) {
            const Voertuig& w = vehicles[wi];
            if (w.lane != span.lane) continue;
            if (span.stop_at < w.s && span.clear_at > w.rear()) return false;
            if (w.s <= span.stop_at && w.v > CROSSING_MOVING &&
                w.v * w.v / CROSSING_BRAKE_TERM + CROSSING_SPARE > span.stop_at - w.s) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace mirt::core::verkeer
