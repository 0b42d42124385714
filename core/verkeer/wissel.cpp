// Lane changes (wissel = change): starting the changes a route asks for when
// the indicator has shown long enough, the gaps on the target lane accept the
// vehicle and no obstacle lies along it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/num.h"
#include "core/verkeer/net.h"
#include "core/verkeer/sim.h"

namespace mirt::core::verkeer {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double TARGET_END_MARGIN = 2.0;
constexpr double STOP_LINE_MARGIN = 1.0;
constexpr double INDICATOR_MIN = 1.0;  // s
// Gap acceptance.
constexpr double AHEAD_SHARE = 0.8;
constexpr double BEHIND_CLOSING = 1.5;
constexpr double BEHIND_HEADWAY = 1.1;
// The obstacle sweep along the target lane.
constexpr double OBSTACLE_MARGIN = 0.2;
// Room ahead on the target lane and the change length.
constexpr double ROOM_MARGIN = 1.5;
constexpr double CHANGE_PER_SPEED = 2.6;
constexpr double CHANGE_MIN = 10.0;
constexpr double CHANGE_SHORTEST = 6.0;
// Parallel lanes nearer than this still shift by the default lane width.
constexpr double COINCIDENT = 0.1;
constexpr double DEFAULT_SHIFT = 3.1;

}  // namespace

void Verkeer::start_lane_changes() {
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        const Voertuig& v = vehicles[i];
        const std::uint32_t c = v.lane;
        const Rijstrook& cl = lane_at(c);
        const std::optional<std::uint32_t> next = route_lane_at(i, v.route_pos + 1);
        if (!next || !cl.is_neighbour(*next)) continue;
        const std::uint32_t n = *next;
        const Rijstrook& nl = lane_at(n);
        const double s = v.s;
        const double l = v.length();
        const double speed = v.v;
        if (s < l + 1.0 || s > nl.length - TARGET_END_MARGIN || v.changing ||
            (nl.stop && s > nl.stop->position - STOP_LINE_MARGIN)) {
            continue;
        }
        const std::int8_t side = cl.outer == n ? 1 : -1;
        if (v.indicator != side || !(v.indicator_time >= INDICATOR_MIN)) continue;
        const bool heavy = v.siren && v.kind == HEAVY_EMERGENCY_KIND;

        // Gap acceptance on the target lane and its feeders.
        if (!heavy) {
            const double m = v.rijgedrag.min_gap;
            bool ok = true;
            auto check = [&](std::size_t wi) {
                if (wi == i || pulled_aside_for(i, wi)) return;
                const Voertuig& w = vehicles[wi];
                if (w.s >= s) {
                    ok = ok && w.rear() - s >= num::max(m, AHEAD_SHARE * speed);
                } else {
                    ok = ok &&
                         s - l - w.s >= num::max(m, BEHIND_CLOSING * num::max(w.v - speed, 0.0) +
                                                        BEHIND_HEADWAY * w.v);
                }
            };
            for (const std::uint32_t wi : lane_vehicles[n]) {
                if (vehicles[wi].lane == n) check(wi);
            }
            for (const std::uint32_t wi : changing_from[n]) {
                if (vehicles[wi].changing == n && vehicles[wi].lane != n) check(wi);
            }
            for (const std::uint32_t p : nl.predecessors) {
                const double plen = lane_at(p).length;
                for (const std::uint32_t wi : lane_vehicles[p]) {
                    const Voertuig& w = vehicles[wi];
                    if (wi == i || w.lane != p) continue;
                    ok = ok && (plen - w.s) + (s - l) >=
                                   num::max(m, BEHIND_CLOSING * num::max(w.v - speed, 0.0) +
                                                   BEHIND_HEADWAY * w.v);
                }
            }
            if (!ok) continue;
        }

        // Obstacles along the swept stretch of the target lane.
        const auto [pn, tn] = nl.point_at(s);
        const double q = num::max(AHEAD_SHARE * speed, v.rijgedrag.min_gap);
        const Vec2 sweep_a = pn + q * tn;
        const Vec2 sweep_b = pn - (l + q) * tn;
        bool in_way = false;
        for (const Obstakel& o : obstacles) {
            if (heavy && o.overflyable) continue;
            const double r = (o.width + kind_width(v.kind)) / 2.0 + OBSTACLE_MARGIN;
            const double h = 0.5 * num::max(o.length - o.width, 0.0);
            for (const Vec2 p :
                 {o.centre, o.centre + h * o.direction, o.centre - h * o.direction}) {
                if (nearest_on_segment(sweep_a, sweep_b, p).distance < r) in_way = true;
            }
        }
        if (in_way) continue;

        // Room ahead on the target lane.
        double room = INF;
        if (!heavy) {
            const std::vector<std::uint32_t>& list = lane_vehicles[n];
            for (std::size_t k = list.size(); k-- > 0;) {
                const Voertuig& w = vehicles[list[k]];
                if (w.s > s) {
                    room = w.rear() - s - ROOM_MARGIN;
                    break;
                }
            }
        }
        const double len = num::min(num::max(CHANGE_PER_SPEED * speed, CHANGE_MIN), room);
        if (len < CHANGE_SHORTEST) continue;

        // Start: move onto the target lane with the old lane's offset.
        const Vec2 old = cl.point_at(s).first;
        const Vec2 rel = old - pn;
        double o = rel.x * tn.y - rel.y * tn.x;
        if (std::fabs(o) <= COINCIDENT) o = cl.outer == n ? -DEFAULT_SHIFT : DEFAULT_SHIFT;
        Voertuig& w = vehicles[i];
        w.lane = n;
        ++w.route_pos;
        w.changing = c;
        w.change_offset = o;
        w.change_progress = 0.0;
        w.change_length = len;
        w.stop_time = 0.0;
        if (std::find(changing_vehicles.begin(), changing_vehicles.end(), i) ==
            changing_vehicles.end()) {
            note_changing(i, c);
        }
        std::vector<std::uint32_t>& to = lane_vehicles[n];
        if (to.empty()) touched_lanes.push_back(n);
        const std::size_t at = lane_insert_position(to, vehicles, i);
        to.insert(to.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(i));
        std::vector<std::uint32_t>& from = lane_vehicles[c];
        from.erase(std::remove(from.begin(), from.end(), static_cast<std::uint32_t>(i)),
                   from.end());
        renumber(n);
        renumber(c);
    }
}

}  // namespace mirt::core::verkeer
