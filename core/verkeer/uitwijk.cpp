// Sideways moves (uitwijken = to swerve aside): whether an on-site vehicle
// can be passed and which sirens must give way, the room a vehicle needs to
// pass pulled-over vehicles and standing obstacles, and the lateral moves
// toward that room, bounded by the vehicles alongside.
//
// Sections: [SECTION] Site and siren checks, [SECTION] Pass widths,
// [SECTION] Sideways moves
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

constexpr double INF = std::numeric_limits<double>::infinity();
// On site: the stretch round the vehicle that oncoming traffic must leave
// free, and how long a follower waits before it is let past.
constexpr double SITE_BEHIND = 22.0;
constexpr double SITE_AHEAD = 50.0;
constexpr double SITE_WAIT = 5.0;
// Sirens meeting head-on.
constexpr double SIREN_BEHIND = 10.0;
constexpr double SIREN_AHEAD = 40.0;
// Passing pulled-over vehicles.
constexpr double PASS_LOOK = 14.0;
constexpr double PASS_MARGIN = 0.12;
constexpr double STRETCH_BEHIND = 4.0;
constexpr double STRETCH_AHEAD = 60.0;
// Passing standing obstacles over the oncoming lane.
constexpr double OBSTACLE_OFFSET_MAX = 3.72;
constexpr double OBSTACLE_AHEAD = 30.0;
constexpr double OBSTACLE_MARGIN = 0.35;
constexpr double OBSTACLE_SHIFT_MAX = 3.565;
constexpr double ALREADY_OUT = -0.5;
constexpr double ONCOMING_CLEAR = 25.0;
constexpr double ONCOMING_YIELD_BEHIND = 30.0;
// Sideways moves.
constexpr double SIDE_MARGIN = 0.06;
constexpr double OVERLAP_MARGIN = 0.3;
constexpr double SIDE_SPEED_SIREN = 1.54;  // m/s
constexpr double SIDE_SPEED = 1.1;

}  // namespace

// [SECTION] Site and siren checks

void Verkeer::check_sites_and_sirens() {
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& m = vehicles[i];
        if (m.mission_state() != MISSION_ON_SITE) continue;
        const double s = m.s;
        const double rear = m.rear();
        const std::vector<std::uint32_t>& list = lane_vehicles[m.lane];
        std::optional<std::uint32_t> behind;
        for (const std::uint32_t wi : list) {
            const Voertuig& w = vehicles[wi];
            if (w.mission || !(w.s < rear)) continue;
            if (!behind || w.s >= vehicles[*behind].s) behind = wi;
        }
        if (behind && vehicles[*behind].stop_time > SITE_WAIT) {
            yield_oncoming(*behind, m.lane, rear - SITE_BEHIND, s + SITE_AHEAD);
        }
        vehicles[i].site_passable =
            oncoming_busy(m.lane, rear - SITE_BEHIND, s + SITE_AHEAD) ? 0 : 1;
    }
    for (Voertuig& e : vehicles) {
        if (!e.siren) continue;
        e.siren_conflict = 0;
        const auto other = tegenstrook[e.lane];
        if (!other) continue;
        const Rijstrook& lane = lane_at(e.lane);
        for (const std::uint32_t wi : lane_vehicles[*other]) {
            const Voertuig& w = vehicles[wi];
            if (!w.siren || !(w.id < e.id)) continue;
            const double sp = lane.project(w.front);
            if (e.rear() - SIREN_BEHIND < sp && e.s + SIREN_AHEAD > sp - w.length()) {
                e.siren_conflict = 1;
                break;
            }
        }
    }
}

// [SECTION] Pass widths

void Verkeer::compute_pass_widths() {
    pass_width.assign(vehicles.size(), 0.0);
    // Without a siren only vehicles on site count as pulled over.
    const bool any_on_site = std::any_of(vehicles.begin(), vehicles.end(), [](const Voertuig& v) {
        return v.mission_state() == MISSION_ON_SITE;
    });
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& v = vehicles[i];
        if (v.yield_side != 0 || v.mission_state() == MISSION_ON_SITE) continue;
        const double width = kind_width(v.kind);
        std::optional<Span> stretch;

        // Pulled-over vehicles on the stretch ahead.
        const Bezetting b = any_on_site || v.siren ? occupied_spans(i, PASS_LOOK) : Bezetting{};
        for (const std::optional<Span>& span : {b.current, b.previous, b.next}) {
            if (!span) continue;
            for (const std::uint32_t wi : lane_vehicles[span->lane]) {
                if (wi == i) continue;
                const Voertuig& w = vehicles[wi];
                if (!(span->from - 1.0 < w.s && w.rear() < span->to)) continue;
                if (!pulled_aside_for(i, wi)) continue;
                vehicles[i].passing = 1;
                if (w.side_offset > 0.0) {
                    pass_width[i] = num::max(pass_width[i], (kind_width(w.kind) + width) / 2.0 +
                                                                PASS_MARGIN - w.side_offset);
                }
                if (!v.siren && w.mission) {
                    const double from = v.lane == span->lane ? v.rear() : span->from;
                    stretch = Span{num::min(from, w.rear()) - STRETCH_BEHIND, span->lane,
                                   w.s + STRETCH_AHEAD};
                }
            }
        }

        // Standing obstacles, passed over the oncoming lane.
        const Rijstrook& c = lane_at(v.lane);
        if (!obstacles.empty() && !c.is_junction_lane() && !c.inner && !v.changing &&
            tegenstrook[v.lane]) {
            std::optional<std::pair<double, double>> widest;  // (shift, s)
            bool impassable = false;
            for (const Obstakel& o : obstacles) {
                if (!o.blocking) continue;
                const auto [so, q] = c.project_offset(o.centre);
                const Vec2 t = c.point_at(so).second;
                if (!(std::fabs(q) <= OBSTACLE_OFFSET_MAX)) continue;
                const double e = 0.5 * (o.width * std::fabs(cross(t, o.direction)) +
                                        o.length * std::fabs(dot(t, o.direction)));
                if (so - e > v.s + OBSTACLE_AHEAD || v.rear() > e + so) continue;
                const double n = 0.5 * (o.width * std::fabs(dot(t, o.direction)) +
                                        o.length * std::fabs(cross(t, o.direction))) +
                                 width / 2.0 + OBSTACLE_MARGIN + q;
                if (n > OBSTACLE_SHIFT_MAX) {
                    impassable = true;
                    break;
                }
                if (n > 0.0 && (!widest || n > widest->first)) widest = {n, so};
            }
            if (!impassable && widest) {
                const auto [n, so] = *widest;
                const double l = v.length();
                if (v.side_offset < ALREADY_OUT ||
                    !oncoming_busy(v.lane, so - l - ONCOMING_CLEAR, so + ONCOMING_CLEAR)) {
                    pass_width[i] = num::max(pass_width[i], n);
                    vehicles[i].passing = 1;
                    yield_oncoming(i, v.lane, so - ONCOMING_YIELD_BEHIND, so + ONCOMING_CLEAR);
                }
            }
        }
        if (stretch) yield_oncoming(i, stretch->lane, stretch->from, stretch->to);
    }
}

// [SECTION] Sideways moves

void Verkeer::move_sideways(double dt) {
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& v = vehicles[i];
        double target;
        if (v.mission_state() == MISSION_ON_SITE) {
            target = ON_SITE_OFFSET;
        } else if (v.yield_side != 0) {
            target = v.yield_side > 0 ? YIELD_PLUS_OFFSET : YIELD_MINUS_OFFSET;
        } else {
            target = -num::max(pass_width[i], 0.0);
        }
        if (std::fabs(target - v.side_offset) < 1e-9) {
            vehicles[i].side_held = 0;
            continue;
        }

        // Bounds from the vehicles alongside.
        double upper = INF;
        double lower = -INF;
        const double width = kind_width(v.kind);
        const Bezetting b = occupied_spans(i, 0.0);
        for (const std::optional<Span>& span : {b.current, b.previous, b.next}) {
            if (!span) continue;
            const Rijstrook& lane = lane_at(span->lane);
            const double qi = lane.project_offset(v.centre).second;
            for (const std::optional<std::uint32_t> l :
                 {std::optional<std::uint32_t>(span->lane), lane.inner, lane.outer}) {
                if (!l) continue;
                for (const std::uint32_t wi : lane_vehicles[*l]) {
                    if (wi == i) continue;
                    const Voertuig& w = vehicles[wi];
                    const auto [sw, qw] = lane.project_offset(w.centre);
                    const double half = w.length() / 2.0;
                    if (!(span->from + OVERLAP_MARGIN < sw + half &&
                          span->to - OVERLAP_MARGIN > sw - half)) {
                        continue;
                    }
                    const double p = qw - qi + v.side_offset;
                    const double m = (width + kind_width(w.kind)) / 2.0 + SIDE_MARGIN;
                    if (qw - qi >= 0.0) {
                        upper = num::min(upper, p - m);
                    } else {
                        lower = num::max(lower, p + m);
                    }
                }
            }
        }

        const double r = dt * (v.siren ? SIDE_SPEED_SIREN : SIDE_SPEED);
        const double x = v.side_offset + num::clamp(target - v.side_offset, -r, r);
        const double bounded =
            num::max(num::min(x, num::max(upper, v.side_offset)), num::min(lower, v.side_offset));
        vehicles[i].side_held = std::fabs(bounded - x) > 1e-9 ? 1 : 0;
        vehicles[i].side_offset = bounded;
    }
}

}  // namespace mirt::core::verkeer
