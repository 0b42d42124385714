#pragma once
// The player's orbital stations ("Havens") at run time: the `Station` record
// with its pose, printed modules, rock buffer, processing jobs and damage
// state; the module placement rules over it; rock deliveries; the station
// step (printing, processing, solar energy, staffing); and the registry
// `Orbitaal` with its spatial queries.
//
// Positions are metres in the orbital scenes' frame (home planet's centre at
// the origin), times seconds.
//
// Sections: [SECTION] Records, [SECTION] Station, [SECTION] Registry

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "core/haven/crew.h"
#include "core/haven/eva.h"
#include "core/station/modules.h"

namespace mirt::core::station {

// [SECTION] Records

// Goods made by processing and stations.
struct Yield {
    double energie = 0.0;
    double materiaal = 0.0;
    double water = 0.0;

    Yield& operator+=(const Yield& o) {
        energie += o.energie;
        materiaal += o.materiaal;
        water += o.water;
        return *this;
    }
    bool operator==(const Yield&) const = default;
};

struct Module {
    ModuleKind kind = ModuleKind::Core;
    double gebouwdOp = 0.0;  // the caller's clock when placed
    double printRest = 0.0;  // seconds of printing left; finished at <= 0
    std::uint8_t slot = 0;   // port

    bool finished() const { return printRest <= 0.0; }
};

// A delivered rock waiting for a processor.
struct Brok {
    std::uint8_t soort = 0;  // 0 stone, 1 ore, 2 ice
    double massa = 0.0;
};

// A processing job: what it still has to yield over its time left.
struct Verwerking {
    ModuleKind module = ModuleKind::Smelter;
    Yield rest;
    double tRest = 0.0;
};

struct StationSchade {
    double schade = 0.0;  // hull damage, capped at 150 per finished non-core module + 500
    std::vector<std::pair<ModuleKind, double>> offline;  // knocked-out kinds, seconds left
    double rust = 0.0;        // seconds since the last hit
    double opgebouwd = 0.0;   // damage gathered towards the next knock-out
    bool kreupel = false;     // crippled: no docking, no solar, no new jobs
    std::optional<std::uint8_t> torenSlot;  // port of the last turret knocked out
};

// The orbital yard's print queue.
struct Wachtrij {
    std::vector<std::uint8_t> rij;  // craft kinds in print order
    double klok = 0.0;              // print clock of the head of the queue
};

// A station's pose: `up` and `fwd` orthonormal.
struct StationPose {
    glm::dvec3 pos{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    glm::dvec3 fwd{0.0, 0.0, 1.0};

    bool operator==(const StationPose&) const = default;
};

// Multipliers per module kind from the crew at work; 1 unstaffed, 2.8 fully staffed.
using Staffing = std::array<double, MODULE_KIND_COUNT>;
Staffing unstaffed();

// At most this many jobs per processor kind; the rock buffer holds
// BUFFER_BASE rocks plus BUFFER_PER_SILO per finished cargo silo.
constexpr std::size_t MAX_JOBS_PER_PROCESSOR = 4;
constexpr std::size_t BUFFER_BASE = 4;
constexpr std::size_t BUFFER_PER_SILO = 16;
// The mass of a stone rock of radius 6: a job of size factor 1.
constexpr double REFERENCE_ROCK_MASS = 2442.9024474314233;

// [SECTION] Station

struct Station {
    std::uint32_t id = 0;
    glm::dvec3 pos{0.0};
    glm::dvec3 up{0.0, 1.0, 0.0};
    glm::dvec3 fwd{0.0, 0.0, 1.0};
    std::vector<Module> modules;  // in the order added; one is the core
    std::vector<Brok> buffer;     // oldest first
    std::vector<Verwerking> verwerking;
    StationSchade schade;
    Wachtrij werf;
    haven::HavenCrew crew;
    haven::HavenEva eva;

    // A station with only its core, printing.
    static Station create(std::uint32_t id, const glm::dvec3& pos, const glm::dvec3& up, const glm::dvec3& fwd,
                          double t);

    // Station-local offset into the world.
    glm::dvec3 to_world(const glm::dvec3& local) const;
    glm::dvec3 slot_position(ModuleKind kind, std::uint8_t port) const;
    // The port point itself and its world direction; none above port 14.
    std::optional<std::pair<glm::dvec3, glm::dvec3>> port_pose(std::uint8_t port) const;
    // Where the dock ring hangs, built or not.
    glm::dvec3 dock_ring_position() const;
    // The first orbital yard's position, or where one on port 1 would stand.
    glm::dvec3 yard_position() const;

    bool has_finished(ModuleKind kind) const;
    std::size_t count(ModuleKind kind) const;  // finished or not
    std::size_t finished_count(ModuleKind kind) const;
    bool offline(ModuleKind kind) const;
    // Finished and, but for the core, neither crippled nor knocked out.
    bool module_working(ModuleKind kind) const;
    bool dock_ring_working() const;
    bool port_taken(std::uint8_t port) const;
    // Ports of the kind's class still free, ascending; empty at the build limit.
    std::vector<std::uint8_t> free_slots(ModuleKind kind) const;
    std::optional<PlacementRefusal> check_placement(ModuleKind kind, std::uint8_t port, double funds) const;
    std::optional<PlacementRefusal> check_placement_anywhere(ModuleKind kind, double funds) const;
    // Adds the module, printing; no dock ring or price check (the caller checks first).
    bool add_module(ModuleKind kind, std::uint8_t port, double t);
    std::optional<std::uint8_t> add_module_first_free(ModuleKind kind, double t);

    // Whether a rock of that kind can be delivered now (processed or buffered).
    bool can_take_rock(std::uint8_t soort) const;
    // Starts a job for the rock, or buffers it; the job's total yield or zero.
    Yield deliver_rock(std::uint8_t soort, double massa);

    // The staffing multipliers from the residents at work.
    Staffing staffing() const;
    // Prints, re-delivers the buffer, makes solar energy and pays out jobs.
    Yield step(double dt, const Staffing& m);
};

// [SECTION] Registry

// A module placement: the station index it would go on, or why not.
using ModulePlacement = std::variant<std::size_t, PlacementRefusal>;
using NewStation = std::variant<StationPose, PlacementRefusal>;

struct Orbitaal {
    std::vector<Station> stations;
    std::uint32_t volgendId = 0;
    std::uint32_t versie = 2;  // layout version of module ports

    // Appends a station with its core printing; returns its index.
    std::size_t add_station(const StationPose& pose, double t);
    // Steps every station with its own staffing; the sum of their yields.
    Yield step(double dt);
    // Index and distance of the nearest station; ties: the earliest.
    std::optional<std::pair<std::size_t, double>> nearest_station(const glm::dvec3& point) const;
    // The station whose working dock ring is within 25 m; the closest.
    std::optional<std::size_t> dock_ring_near(const glm::dvec3& point) const;
    ModulePlacement module_placement(ModuleKind kind, const glm::dvec3& point, double funds) const;
    NewStation check_new_station(const glm::dvec3& point, const glm::dvec3& dir, double min_radius,
                                 double funds) const;
};

// The first station with that id that can take a delivery: a finished dock
// ring, not crippled and the dock ring not knocked out; none otherwise.
std::optional<std::size_t> find_delivery_station(std::span<const Station> stations, std::uint32_t id);

// A new station 76 m ahead of the player, at least 150 m above the sphere
// of min_radius, upright from the planet and facing the player.
StationPose station_placement_pose(const glm::dvec3& point, const glm::dvec3& dir, double min_radius);

// a made unit ((0, 1, 0) when about zero) and b made unit and perpendicular
// to it (a fallback perpendicular when b is about parallel to a).
std::pair<glm::dvec3, glm::dvec3> orthonormal_pair(const glm::dvec3& a, const glm::dvec3& b);

}  // namespace mirt::core::station
