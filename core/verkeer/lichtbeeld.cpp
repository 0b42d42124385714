// The actuated signal controller, the fixed-time schedule with emergency
// pre-emption, and the lane and walk aspects read from either.
//
// Sections: [SECTION] Fixed-time schedule, [SECTION] Controller,
// [SECTION] Aspects
#include "core/verkeer/lichtbeeld.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/base/num.h"

namespace mirt::core::verkeer {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Walk is asked for again this long after the walk phase last ended.
constexpr double WALK_REQUEST_AFTER = 40.0;
constexpr double MIN_VEHICLE_GREEN = 5.0;
// The current phase yields once a candidate has waited this long, or after
// this multiple of its planned green.
constexpr double LONGEST_WAIT = 20.0;
constexpr double LONGEST_GREEN_FACTOR = 1.5;
constexpr std::uint64_t CURRENT_SEED_MASK = 0x7e6e1;
constexpr std::uint64_t GREEN_START_SEED_MASK = 0x51;
constexpr double GREEN_START_SPREAD = 5.0;

// [SECTION] Fixed-time schedule

struct FixedPhase {
    const Fase* phase;
    double m;  // seconds into the phase
};

std::optional<FixedPhase> fixed_phase(const Regeling& plan, double t) {
    if (plan.phases.empty()) return std::nullopt;
    double m = std::fmod(t + plan.offset, plan.cycle);
    if (m < 0.0) m += std::fabs(plan.cycle);
    for (const Fase& f : plan.phases) {
        if (m < f.green + CHANGE_INTERVAL) return FixedPhase{&f, m};
        m -= f.green + CHANGE_INTERVAL;
    }
    return FixedPhase{&plan.phases.back(), 0.0};
}

std::uint8_t fixed_aspect(const Regeling& plan, std::uint16_t lane, double t) {
    const auto f = fixed_phase(plan, t);
    if (!f || !f->phase->has(lane)) return ASPECT_RED;
    if (f->m < f->phase->green) return ASPECT_GREEN;
    if (f->m < f->phase->green + AMBER_TIME) return ASPECT_AMBER;
    return ASPECT_RED;
}

// An active pre-emption that still matters at `now` (its 4.5 s wind-down included).
bool preempting(const Ingreep& p, double now) {
    return p.active && p.start <= now && now < p.end + CHANGE_INTERVAL;
}

bool in_range(const Regelaar& c, const Regeling& plan) { return c.current < plan.phases.size(); }

}  // namespace

// [SECTION] Controller

Regelaar Regelaar::start(const Regeling& plan, std::uint32_t id) {
    Regelaar c;
    const std::uint64_t n = plan.phases.empty() ? 1 : plan.phases.size();
    c.current = static_cast<std::size_t>(first_splitmix(id ^ CURRENT_SEED_MASK) % n);
    c.green_start = -GREEN_START_SPREAD * first_splitmix_unit(id ^ GREEN_START_SEED_MASK);
    c.waiting_since.assign(plan.phases.size(), INF);
    return c;
}

void Regelaar::step(const std::vector<Fase>& phases, double now, const SignalDemand& demand,
                    const Ingreep& preempt) {
    const std::size_t n = phases.size();
    if (n == 0) return;
    if (waiting_since.size() != n) waiting_since.resize(n, INF);
    if (current >= n) current = 0;
    if (switching) {
        if (now < change_start + CHANGE_INTERVAL) return;
        if (phases[current].walk) last_walk_end = change_start;
        current = next < n ? next : 0;
        green_start = change_start + CHANGE_INTERVAL;
        switching = false;
    }

    for (std::size_t i = 0; i < n; ++i) {
        const bool wanted = phases[i].walk ? now - last_walk_end > WALK_REQUEST_AFTER
                                           : i < demand.waiting.size() && demand.waiting[i];
        if (i != current && wanted) {
            if (std::isinf(waiting_since[i])) {
                waiting_since[i] = phases[i].walk ? last_walk_end + WALK_REQUEST_AFTER : now;
            }
        } else {
            waiting_since[i] = INF;
        }
    }

    auto change_to = [&](std::size_t phase) {
        switching = true;
        change_start = now;
        next = phase;
    };

    if (preempt.active && preempt.start <= now && now < preempt.end) {
        if (phases[current].has(preempt.lane)) return;
        for (std::size_t i = 0; i < n; ++i) {
            if (!phases[i].has(preempt.lane)) continue;
            if (i != current) change_to(i);
            return;
        }
        return;
    }

    const double elapsed = now - green_start;
    const double minimum = phases[current].walk ? phases[current].green : MIN_VEHICLE_GREEN;
    if (elapsed < minimum || n == 1) return;

    std::optional<std::size_t> candidate;
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t i = (current + k) % n;
        if (!candidate) {
            if (std::isfinite(waiting_since[i])) candidate = i;
            continue;
        }
        if (num::total_cmp(waiting_since[i], waiting_since[*candidate]) < 0) candidate = i;
    }
    if (!candidate) return;
    if (phases[current].walk || current >= demand.in_use.size()) {
        change_to(*candidate);
        return;
    }
    if (now - waiting_since[*candidate] >= LONGEST_WAIT || !demand.in_use[current] ||
        elapsed >= LONGEST_GREEN_FACTOR * phases[current].green) {
        change_to(*candidate);
    }
}

// [SECTION] Aspects

std::uint8_t lane_aspect(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
                         std::uint16_t lane, double now) {
    if (controller) {
        const Regelaar& c = *controller;
        if (!in_range(c, plan) || !plan.phases[c.current].has(lane)) return ASPECT_RED;
        if (!c.switching) return ASPECT_GREEN;
        if (c.next < plan.phases.size() && plan.phases[c.next].has(lane)) return ASPECT_GREEN;
        return now < c.change_start + AMBER_TIME ? ASPECT_AMBER : ASPECT_RED;
    }

    const std::uint8_t fixed = fixed_aspect(plan, lane, now);
    if (!preempting(preempt, now)) return fixed;

    bool served = false;
    for (const Fase& f : plan.phases) {
        if (f.has(preempt.lane)) {
            served = f.has(lane);
            break;
        }
    }
    const std::uint8_t before = fixed_aspect(plan, lane, preempt.start);
    const double since = now - preempt.start;
    if (now < preempt.end) {
        if (served) {
            if (since >= CHANGE_INTERVAL) return ASPECT_GREEN;
            return before == ASPECT_RED ? ASPECT_RED : ASPECT_GREEN;
        }
        if (since >= AMBER_TIME) return ASPECT_RED;
        if (before == ASPECT_GREEN) return ASPECT_AMBER;
        if (before == ASPECT_RED) return ASPECT_RED;
        return fixed == ASPECT_AMBER ? ASPECT_AMBER : ASPECT_RED;
    }
    if (!served) return ASPECT_RED;
    if (preempt.end - preempt.start < CHANGE_INTERVAL && before == ASPECT_RED) return ASPECT_RED;
    if (fixed == ASPECT_RED) return now - preempt.end < AMBER_TIME ? ASPECT_AMBER : ASPECT_RED;
    return fixed;
}

namespace {

// Seconds of walk left; none when the walk signal does not show walk.
std::optional<std::pair<double, double>> walking(const Ingreep& preempt, const Regeling& plan,
                                                 const Regelaar* controller, double now) {
    if (controller) {
        const Regelaar& c = *controller;
        if (!in_range(c, plan)) return std::nullopt;
        const Fase& f = plan.phases[c.current];
        const double left = c.green_start + f.green - now;
        if (!f.walk || c.switching || !(left > 0.0)) return std::nullopt;
        return std::pair{left, f.green};
    }
    if (preempting(preempt, now)) return std::nullopt;
    const auto f = fixed_phase(plan, now);
    if (!f || !f->phase->walk || !(f->m < f->phase->green)) return std::nullopt;
    return std::pair{f->phase->green - f->m, f->phase->green};
}

}  // namespace

bool walk_now(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
              double now) {
    return walking(preempt, plan, controller, now).has_value();
}

double walk_remaining(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
                      double now) {
    const auto w = walking(preempt, plan, controller, now);
    return w ? w->first : 0.0;
}

double walk_length(const Ingreep& preempt, const Regeling& plan, const Regelaar* controller,
                   double now) {
    const auto w = walking(preempt, plan, controller, now);
    return w ? w->second : 0.0;
}

}  // namespace mirt::core::verkeer
