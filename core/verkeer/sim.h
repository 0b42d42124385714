#pragma once
// Ground traffic state (verkeer = traffic) of one city: the vehicles on the
// lane network, the per-lane index the step keeps over them, junction claims,
// signal controllers, emergency pre-emption, spawn samples, obstacles and the
// event lists the traffic scene reads after each step.
//
// Sections: [SECTION] Vehicle kinds, [SECTION] Records, [SECTION] Demand,
// [SECTION] Traffic state

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/stadsgen/geo.h"
#include "core/verkeer/lichtbeeld.h"

namespace mirt::core::verkeer {

using stadsgen::Vec2;

struct Rijstrook;
struct VerkeersNet;

// [SECTION] Vehicle kinds

// A vehicle kind, 0 to 10: 4, 5 and 6 are emergency kinds, 2, 3, 5 and 7 the
// long kinds, 8 the kind of a night gang.
using VoertuigSoort = std::uint8_t;
constexpr std::size_t KIND_COUNT = 11;
constexpr VoertuigSoort GANG_KIND = 8;
constexpr VoertuigSoort HEAVY_EMERGENCY_KIND = 5;
// The emergency kind that patrols and is sent to incidents.
constexpr VoertuigSoort PATROL_KIND = 4;

// Per-kind body size and base driver values.
struct SoortWaarden {
    double length;
    double width;
    double speed_factor;
    double max_acc;
    double comfort_dec;
    double headway;
    double min_gap;
};

constexpr std::array<SoortWaarden, KIND_COUNT> KINDS = {{
    {5.6, 2.2, 1.0, 1.8, 2.4, 1.3, 2.3},
    {6.4, 2.3, 0.95, 1.4, 2.2, 1.4, 2.4},
    {10.5, 2.4, 0.8, 0.8, 1.8, 1.8, 2.8},
    {16.0, 2.5, 0.85, 0.9, 1.6, 1.6, 2.8},
    {5.4, 2.2, 1.0, 2.8, 3.2, 1.1, 2.2},
    {11.0, 2.5, 0.85, 1.1, 2.0, 1.6, 2.8},
    {7.2, 2.35, 0.95, 1.8, 2.6, 1.3, 2.4},
    {12.0, 2.5, 0.78, 0.75, 1.7, 1.9, 3.0},
    {2.8, 1.05, 1.05, 2.8, 3.0, 1.0, 1.7},
    {3.8, 1.0, 1.0, 2.2, 2.7, 1.2, 1.9},
    {3.6, 0.95, 1.12, 3.8, 3.6, 0.9, 1.7},
}};

// The values of a kind; a kind beyond the table stops the program.
const SoortWaarden& kind_values(VoertuigSoort kind);
inline double kind_length(VoertuigSoort kind) { return kind_values(kind).length; }
inline double kind_width(VoertuigSoort kind) { return kind_values(kind).width; }
// Kinds 2, 3, 5 and 7 (at least 8 m long).
bool is_long_kind(VoertuigSoort kind);
bool is_emergency_kind(VoertuigSoort kind);

// Driver parameters, drawn once per vehicle.
struct Rijgedrag {
    double speed_factor = 1.0;
    double max_acc = 0.0;      // m/s2
    double comfort_dec = 0.0;  // m/s2
    double headway = 0.0;      // s
    double min_gap = 0.0;      // m
};

// The driver parameters of a vehicle of `kind` with `seed`.
Rijgedrag rijgedrag_for(VoertuigSoort kind, std::uint64_t seed);

// The top 53 bits of the first SplitMix64 output for `seed` as a fraction.
double uniform_of(std::uint64_t seed);

// [SECTION] Records

constexpr std::uint8_t NOT_RECKLESS = 255;
constexpr std::uint8_t MISSION_DRIVING = 0;
constexpr std::uint8_t MISSION_ON_SITE = 1;
constexpr std::uint8_t MISSION_NONE = 2;
constexpr std::uint8_t MISSION_HELD = 2;

// Side offsets a vehicle pulls over to: on site, and yielding toward the
// plus or the minus side.
constexpr double ON_SITE_OFFSET = 1.75;
constexpr double YIELD_PLUS_OFFSET = 1.7;
constexpr double YIELD_MINUS_OFFSET = -1.1;

// An emergency or service vehicle's mission.
struct Missie {
    std::uint8_t state = MISSION_DRIVING;  // 0 driving to the target, 1 on site
    double arrived_at = 0.0;
    std::uint64_t has_return = 0;
    std::uint32_t return_lane = 0;
    double return_s = 0.0;
    double target_s = 0.0;
    double started_at = 0.0;
    double rerouted_at = -std::numeric_limits<double>::infinity();
    std::uint32_t target_lane = 0;
    std::uint8_t returning = 0;
    std::uint8_t release = MISSION_HELD;  // 2 held; 0 or 1 released (the later `siren`)
};

struct Voertuig {
    std::optional<double> wait_since;  // clock time it began waiting at a stop line
    std::optional<Missie> mission;
    std::vector<std::uint32_t> route;        // lanes to drive; holds `lane` at `route_pos`
    std::vector<std::uint32_t> entry_queue;  // further junction lanes granted with `entry`
    std::optional<std::uint32_t> entry;      // granted junction lane (counted claim)
    std::optional<std::uint32_t> exit;       // junction lane being left, claim held
    std::optional<std::uint32_t> changing;   // the lane a lane change leaves
    double change_offset = 0.0;              // old lane relative to the new one, m
    double change_progress = 0.0;            // fraction of change_length
    double change_length = 0.0;              // m
    std::optional<std::uint32_t> free_pass;  // junction lane entered without a claim
    double reckless_since = 0.0;
    std::uint32_t reckless_ref = 0;
    std::uint8_t reckless = NOT_RECKLESS;  // 0 runs red, 1 ignores the vehicle ahead, 2 fast turns
    double s = 0.0;                        // front along `lane`, m
    double v = 0.0;                        // m/s, never negative
    double acc = 0.0;                      // m/s2 of the last step
    std::uint64_t route_pos = 0;
    double stop_time = 0.0;  // s continuously below 0.3 m/s
    double change_shift = 0.0;
    double indicator_time = 0.0;
    Vec2 front;
    Vec2 heading;
    Vec2 centre;
    std::uint64_t seed = 0;
    Rijgedrag rijgedrag;
    double side_offset = 0.0;  // along the plus side (dy, -dx) of the lane
    double lift = 0.0;
    double lift_rate = 0.0;
    std::uint32_t id = 0;
    std::uint32_t lane = 0;
    std::uint8_t gang = 0;
    std::uint8_t braking = 0;
    std::uint8_t path_clear = 0;
    std::uint8_t near_camera = 0;
    std::uint8_t blocked = 0;
    std::uint8_t siren = 0;
    std::uint8_t passing = 0;
    std::uint8_t red_run = 0;
    std::uint8_t site_passable = 0;
    std::uint8_t siren_conflict = 0;
    std::uint8_t side_held = 0;
    VoertuigSoort kind = 0;
    std::int8_t indicator = 0;   // 1 plus side, -1 minus side, 0 off
    std::int8_t yield_side = 0;  // 1 plus side, -1 minus side, 0 none

    // Mission state, MISSION_NONE without a mission.
    std::uint8_t mission_state() const { return mission ? mission->state : MISSION_NONE; }
    double length() const { return kind_length(kind); }
    double rear() const { return s - kind_length(kind); }
};

// An obstacle box the scene writes each frame.
struct Obstakel {
    Vec2 centre;
    Vec2 direction;  // unit
    double length = 0.0;
    double width = 0.0;
    double speed = 0.0;  // along `direction`
    std::uint8_t blocking = 0;
    std::uint8_t overflyable = 0;
};

constexpr std::uint8_t SOUND_HARD_BRAKING = 0;
constexpr std::uint8_t SOUND_PULLING_AWAY = 1;

struct VerkeerGeluid {
    std::uint8_t kind = SOUND_HARD_BRAKING;
    Vec2 at;
};

constexpr std::uint32_t CRASH_TURN = 0;
constexpr std::uint32_t CRASH_COLLISION = 1;

struct Aanrijding {
    std::uint32_t kind = CRASH_COLLISION;
    std::uint32_t other = 0;  // other vehicle id (collisions)
    Vec2 at;
    double speed = 0.0;
    std::uint32_t own = 0;
    std::uint32_t reckless_ref = 0;
    std::uint8_t reckless = NOT_RECKLESS;
};

// A circle of a vehicle's footprint.
struct Cirkel {
    Vec2 centre;
    double radius = 0.0;
};

// Up to 16 circles of radius max(width / 2, 0.1) along a vehicle's axis that
// cover its body from end to end.
std::vector<Cirkel> vehicle_collision_circles(Vec2 centre, Vec2 heading, double length,
                                              double width);

// A vehicle taken out of traffic and handed over as a free body.
struct Uitvaller {
    Voertuig vehicle;
    Vec2 centre;
    Vec2 heading;
    double speed = 0.0;
    VoertuigSoort kind = 0;
};

// A spawn sample along a lane.
struct Strookmonster {
    double s = 0.0;
    std::uint32_t lane = 0;
    Vec2 point;
};

// A 100 m cell of the traffic rasters.
struct CellKey {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const CellKey&) const = default;
};
constexpr double CELL_SIZE = 100.0;
CellKey cell_of(Vec2 p);
struct CellHash {
    std::size_t operator()(const CellKey& k) const;
};
using Monsterraster = std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash>;
using Strookraster = std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash>;

// A vehicle that waited long at a stop line: the lanes it wants to cross.
struct LongWait {
    std::vector<std::uint32_t> lanes;
    double since = 0.0;
    std::uint32_t vehicle = 0;  // id
    std::uint8_t long_kind = 0;
};

// A position on a lane.
struct Plek {
    std::uint32_t lane = 0;
    double s = 0.0;
};

// A stretch of a lane: distances along `lane`.
struct Span {
    double from = 0.0;
    std::uint32_t lane = 0;
    double to = 0.0;
};

// The stretches a vehicle covers: on its lane, the previous and the next route lane.
struct Bezetting {
    std::optional<Span> current;
    std::optional<Span> previous;
    std::optional<Span> next;
};

// Why a vehicle holds back: the nearest constraint of its search.
enum class Wachtreden : std::uint8_t {
    Voorligger,
    Zusterbocht,
    Wegwisselaar,
    OudeStrook,
    Oversteek,
    Wijkt,
    TerPlaatse,
    Missie,
    Obstakel,
    Strookwissel,
    Stopstreep,
    StrookEind,
    VoorliggerVerderop,
    ZusterbochtVerderop,
    RoutesEind,
};
constexpr std::size_t WAIT_REASON_COUNT = 15;

// The fixed label of a reason ("voorligger", "stopstreep", ...).
std::string_view wachtreden_label(Wachtreden r);

// The outcome of the constraint search.
struct Beperking {
    double gap = 0.0;    // m from the front
    double speed = 0.0;  // m/s of what is there
    Wachtreden reason = Wachtreden::Voorligger;
};

// [SECTION] Demand

// What the city asks of the traffic: how much, where, whereto and which kind.
class Vraagbron {
public:
    virtual ~Vraagbron() = default;
    // The fraction of `max_vehicles` wanted now.
    virtual double wanted(double hour) = 0;
    // The acceptance probability of a spawn at `point`.
    virtual double demand(Vec2 point, double hour) = 0;
    virtual std::optional<Vec2> destination(Vec2 point, double hour, std::uint64_t seed) = 0;
    // A kind to spawn at `point`, or 0 to let the traffic choose.
    virtual VoertuigSoort kind_at(Vec2 point, double hour, std::uint64_t seed) = 0;
};

// [SECTION] Traffic state

// The settings a city's traffic is built with.
struct VerkeerSettings {
    std::uint64_t max_vehicles = 0;
    double detail_radius = 230.0;
    double min_spawn_distance = 150.0;
    double radius = 380.0;
    std::uint64_t spawns_per_step = 3;
};

struct VerkeerStats {
    std::uint64_t vehicles = 0;
    std::uint64_t near_camera = 0;
    std::uint64_t far = 0;
    std::uint64_t stopped = 0;
    std::uint64_t on_junction_lanes = 0;
    std::uint64_t target = 0;
    std::uint64_t with_siren = 0;
    std::uint64_t stuck_missions = 0;
    std::uint64_t yielding = 0;
};

struct VerkeerCounters {
    std::uint64_t spawned = 0;
    std::uint64_t removed = 0;
    std::uint64_t missions_started = 0;
    std::uint64_t arrivals_on_site = 0;
    std::uint64_t mission_reroutes = 0;
};

// Per junction: the phases with a vehicle calling them and with one ready to go.
using PhaseCalls = SignalDemand;

// Junction entry answers, in the order the checks run.
using Doorgangscode = std::uint8_t;
constexpr Doorgangscode ENTRY_SIGNAL = 0;
constexpr Doorgangscode ENTRY_CONFLICT = 1;
constexpr Doorgangscode ENTRY_EMERGENCY_LANE = 2;
constexpr Doorgangscode ENTRY_CROSSING = 3;
constexpr Doorgangscode ENTRY_NO_ROOM = 4;
constexpr Doorgangscode ENTRY_PRIORITY = 5;
constexpr Doorgangscode ENTRY_NOT_JUNCTION = 6;
constexpr Doorgangscode ENTRY_CLEAR = 255;

class Verkeer {
public:
    std::vector<Voertuig> vehicles;
    std::vector<VerkeerGeluid> sounds;                      // emptied at the start of each step
    std::vector<Uitvaller> knocked_out;                     // emptied at the start of each step
    std::vector<std::vector<std::uint32_t>> lane_vehicles;  // per lane, front-most first
    std::vector<std::uint32_t> lane_rank;  // per vehicle, its position in its lane's list
    std::vector<std::uint16_t> lane_claims;
    std::vector<std::uint16_t> lane_long_claims;
    std::vector<double> lane_claimed_length;
    std::vector<std::uint8_t> crossing_busy;  // set by the scene from street life
    std::vector<Obstakel> obstacles;          // replaced by the scene each frame
    std::vector<std::uint32_t> touched_lanes;
    std::vector<std::uint32_t> changing_vehicles;
    // Per lane, the vehicles of `changing_vehicles` changing away from it, in
    // that list's order.
    std::vector<std::vector<std::uint32_t>> changing_from;
    std::vector<std::uint32_t> spawn_scratch;
    std::vector<Strookmonster> spawn_samples;
    std::vector<Ingreep> preemption;  // per junction
    std::vector<std::uint8_t> emergency_lanes;
    std::vector<double> pass_width;                         // per vehicle scratch
    std::vector<std::optional<std::uint32_t>> tegenstrook;  // per lane, the oncoming lane
    std::vector<std::optional<Regelaar>> signal_states;     // per junction; none without a plan
    std::vector<PhaseCalls> phase_calls;                    // per junction
    std::vector<Vec2> slow_points;
    std::vector<Aanrijding> crashes;
    std::vector<LongWait> long_waits;
    std::shared_ptr<const VerkeersNet> net;
    Monsterraster sample_cells;
    Strookraster lane_cells;
    double clock = 0.0;
    std::uint64_t max_vehicles = 0;
    double detail_radius = 230.0;
    double min_spawn_distance = 150.0;
    double radius = 380.0;
    std::uint64_t spawns_per_step = 3;
    VerkeerStats stats;
    VerkeerCounters counters;
    double night_timer = 20.0;
    double last_sound = -10.0;
    std::uint32_t next_id = 1;
    std::uint8_t filled = 0;
    std::uint8_t sirens_enabled = 1;
    // Per vehicle, the reason of its constraint in the last driving phase
    // (none when nothing held it); what the scene and tests read of the
    // otherwise transient constraint search.
    std::vector<std::optional<Wachtreden>> wait_reasons;

    // Construction: spawn samples and their raster, the lane raster,
    // oncoming lanes and the signal controllers' start states.
    static Verkeer make(std::shared_ptr<const VerkeersNet> net, const VerkeerSettings& settings);

    // Lane index and vehicle operations.
    void rebuild_lane_index();
    struct LanePlace {
        std::uint32_t lane = 0;
        double s = 0.0;
        double distance = 0.0;
    };
    std::optional<LanePlace> nearest_lane(Vec2 p) const;
    void update_pose(std::size_t i);
    Vec2 point_behind(std::size_t i, double x) const;
    void release_claim(std::size_t i, std::uint32_t lane, double length);
    std::optional<std::uint32_t> route_lane_at(std::size_t i, std::uint64_t k);
    std::size_t insert_vehicle(std::uint32_t lane, double s, VoertuigSoort kind, std::uint64_t seed,
                               std::vector<std::uint32_t> route, std::optional<double> gap_limit);
    std::optional<Voertuig> take_vehicle(std::uint32_t id);
    bool reinsert_vehicle(VoertuigSoort kind, std::uint64_t seed, Vec2 centre, Vec2 heading,
                          double reach, Vraagbron& demand, double hour);
    bool crossing_clear(std::uint32_t crossing) const;

    // Spawning and removal.
    bool spawn_on_lane(std::uint32_t lane, double s, VoertuigSoort kind, std::uint64_t seed,
                       Vraagbron& demand, double hour);
    std::size_t spawn_gang(std::size_t leader);

    // Mission vehicles placed from outside the step; the ids of the vehicles
    // placed or sent, none when nothing could be done.
    std::optional<Plek> curb_place(Vec2 p, double length) const;
    std::optional<Plek> parking_place(Vec2 p, double length) const;
    std::optional<std::uint32_t> spawn_near(VoertuigSoort kind, Vec2 p, Plek target,
                                            std::uint64_t seed, std::uint8_t siren, bool preferred);
    std::optional<std::uint32_t> dispatch_nearest(Vec2 origin, double reach, Vec2 destination);
    std::optional<std::uint32_t> call_vehicle(VoertuigSoort kind, Vec2 start, Vec2 destination,
                                              std::uint64_t seed);
    bool set_return_place(std::uint32_t id, Vec2 p);

    // Leaders, passing and oncoming traffic.
    std::optional<std::uint32_t> leader_of(std::size_t i) const;
    bool can_pass(std::size_t follower, std::size_t other) const;
    bool pulled_aside_for(std::size_t a, std::size_t c) const;
    bool oncoming_busy(std::uint32_t lane, double a, double b) const;
    void yield_oncoming(std::size_t i, std::uint32_t lane, double a, double b);
    Bezetting occupied_spans(std::size_t i, double x) const;
    std::uint8_t signal_aspect(std::uint32_t junction, std::uint16_t group) const;
    double gap_to_rear(std::size_t i, double p) const;

    // The nearest constraint ahead of vehicle i, with its side effects on
    // `blocked`, a detour and an abandoned lane change.
    std::optional<Beperking> find_constraint(std::size_t i);

    // Junction entry.
    Doorgangscode entry_check(std::size_t i, std::uint32_t lane, double x, bool full) const;
    std::optional<std::vector<std::uint32_t>> entry_chain(std::size_t i, std::uint32_t lane,
                                                          double x) const;
    Doorgangscode queue_head_entry(std::size_t i) const;
    bool overruns_stop_line(std::size_t i, std::uint32_t lane) const;
    double rear_of(std::size_t i) const;

    // One frame of ground traffic; returns the vehicle count.
    std::size_t step(double dt, Vec2 focus, Vec2 motion, double hour, Vraagbron& demand);

    // Phases of the step, public for the tests of single rules.
    void remove_far_and_stuck(Vec2 focus);
    void start_lane_changes();
    // Marks the traffic ahead of sirens to pull over, requests and keeps the
    // signal pre-emptions.
    void yield_to_sirens();
    void advance_missions();
    void check_sites_and_sirens();
    void compute_pass_widths();
    void move_sideways(double dt);
    void grant_junction_entry();
    void drive(std::size_t i, double dt, Vec2 focus);
    void reckless_crash_checks();
    void lift_heavy_vehicles(double dt);
    void knock_aside();
    // Fills up toward the demand's target round the focus; returns the target.
    std::uint64_t spawn_vehicles(Vec2 focus, Vec2 motion, double hour, Vraagbron& demand);
    void compute_stats(std::uint64_t target);

    const Rijstrook& lane_at(std::uint32_t lane) const;
    // Whether a lane lies inside a junction, from a compact per-lane table.
    // A lane out of range stops the program in `lane_at`.
    bool is_junction(std::uint32_t lane) const {
        if (lane >= junction_flags.size()) lane_at(lane);
        return junction_flags[lane] != 0;
    }
    Voertuig& vehicle_at(std::size_t i);
    const Voertuig& vehicle_at(std::size_t i) const;

private:
    void renumber(std::uint32_t lane);
    // Lists vehicle i, which has just begun changing away from its lane `from`.
    void note_changing(std::size_t i, std::uint32_t from);
    std::vector<std::uint32_t> changing_from_lanes;  // lanes whose `changing_from` list is in use
    std::vector<std::uint8_t> junction_flags;        // per lane, 1 inside a junction
    // Releases vehicle i's claims and moves the last vehicle into its place;
    // the lane index is left stale.
    Voertuig remove_at(std::size_t i);
    // The rear of the rearmost vehicle on `lane` that vehicle i may not pass
    // as pulled aside (i itself skipped); none on an empty lane.
    std::optional<double> rearmost_rear(std::size_t i, std::uint32_t lane) const;
    void claim(std::size_t i, std::uint32_t lane);
    // Starts vehicle i's held mission toward `target`.
    void start_mission(std::size_t i, Plek target, std::uint8_t siren);
    // Tells the ordinary vehicles on `lane` from a to b (their front past a,
    // their rear up to b) to pull over to `side` for vehicle e.
    void mark_yielding(std::size_t e, std::uint32_t lane, double a, double b, std::int8_t side);
    void lane_advance(std::size_t i);
    std::int8_t indicator_side(std::size_t i) const;
};

// Whether any of the junction-local lanes in `list` holds a claim; the
// scanned entries are consumed, so after true the rest is left for a later call.
bool any_claimed(std::span<const std::uint16_t>& list,
                 std::span<const std::uint32_t> junction_lanes,
                 std::span<const std::uint16_t> lane_claims);

// Where vehicle i goes in a lane list sorted by s descending: after every
// entry of greater s, before those of equal or smaller s.
std::size_t lane_insert_position(std::span<const std::uint32_t> list,
                                 std::span<const Voertuig> vehicles, std::size_t i);

}  // namespace mirt::core::verkeer
