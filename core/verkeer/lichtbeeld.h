#pragma once
// Signal controller and light aspects (lichtbeeld = light aspect): the
// actuated controller (regelaar) of a signalised junction, emergency
// pre-emption (ingreep), and what a junction lane's light and the walk
// signal show at a moment, with a controller or by the fixed-time schedule.

#include <cstdint>
#include <vector>

#include "core/verkeer/regeling.h"

namespace mirt::core::verkeer {

// Aspects of a lane's light.
constexpr std::uint8_t ASPECT_GREEN = 0;
constexpr std::uint8_t ASPECT_AMBER = 1;
constexpr std::uint8_t ASPECT_RED = 2;

// An emergency vehicle's pre-emption of a junction.
struct Ingreep {
    bool active = false;
    double start = 0.0;  // seconds
    double end = 0.0;    // +infinity while the vehicle still asks for it
    std::uint32_t vehicle = 0;
    std::uint16_t lane = 0;  // turn_index of the junction lane it will take
};

// Per phase: vehicles wait for it, and vehicles are about to use it. Missing
// entries count as false.
struct SignalDemand {
    std::vector<bool> waiting;
    std::vector<bool> in_use;
};

// The actuated controller of one junction.
struct Regelaar {
    bool switching = false;             // the current phase is in its change interval
    double change_start = 0.0;          // seconds
    std::size_t next = 0;               // phase that turns green when the change ends
    std::vector<double> waiting_since;  // per phase; +infinity without demand
    std::size_t current = 0;            // phase that is green or changing away
    double green_start = 0.0;           // seconds
    double last_walk_end = 0.0;         // seconds

    // The start state of the controller of junction `id`: a seeded current
    // phase and a green start spread over the 5 s before time 0.
    static Regelaar start(const Regeling& plan, std::uint32_t id);

    // Advances the controller to `now`.
    void step(const std::vector<Fase>& phases, double now, const SignalDemand& demand,
              const Ingreep& preempt);
};

// The aspect of junction lane `lane` (its turn_index) at `now`. With a
// controller the controller decides (pre-emption included); without one the
// fixed-time schedule does, overridden by an active pre-emption.
std::uint8_t lane_aspect(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
                         std::uint16_t lane, double now);

// Whether the walk phase shows walk, its time left and its green time (both
// 0 when not walking).
bool walk_now(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller, double now);
double walk_remaining(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
                      double now);
double walk_length(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
                   double now);

}  // namespace mirt::core::verkeer
