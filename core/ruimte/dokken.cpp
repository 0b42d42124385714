// Rediza's apron and the Haven touchdown.
#include "core/ruimte/dokken.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/haven/romp.h"
#include "core/station/slots.h"
#include "core/station/station.h"

namespace mirt::core::ruimte {

using glm::dvec3;

void approach_corridor(SpaceFlight& f, double dt) {
    const dvec3 l = f.position - REDIZA_ORIGIN;
    if (!(std::fabs(l.x) < 48.0 && l.z >= 104.0 && l.z < 260.0 && l.y >= -1.0 && l.y < 55.0 && f.velocity.z < -2.0)) {
        return;
    }
    const double e = std::min(14.0 + 0.22 * (l.z - 104.0), 45.0);
    const double s = vec::length(f.velocity);
    if (s > e) f.velocity *= (e + (s - e) * std::exp(-3.8 * std::min(dt, 0.1))) / s;
}

bool docking_request_zone(const dvec3& l) {
    return l.z > 70.0 && l.y > -2.0 && vec::length(l - REDIZA_APRON) < 165.0;
}

std::optional<glm::dvec2> apron_float_entry(const dvec3& l) {
    if (!(std::fabs(l.x) < 24.0 && l.z >= 69.0 && l.z < 133.0 && l.y >= -0.1 && l.y < 16.0)) return std::nullopt;
    return glm::dvec2(num::clamp(l.x, -22.0, 22.0), num::clamp(l.z, 70.0, 131.0));
}

DerelictWalker rediza_entry_walker(const glm::dvec2& entry) {
    return DerelictWalker::make(dvec3(entry.x, 0.0, entry.y), dvec3(0.0), dvec3(0.0, 0.0, -1.0));
}

bool haven_hull_push(SpaceFlight& f, const station::Station& st) {
    const dvec3 right = vec::cross(st.up, st.fwd);
    const dvec3 d = f.position - st.pos;
    const std::optional<haven::HullContact> c =
        haven::hull_contact({vec::dot(d, right), vec::dot(d, st.up), vec::dot(d, st.fwd)});
    if (!c) return false;
    f.position = st.to_world(dvec3(c->point[0], c->point[1], c->point[2]));
    const dvec3 n = right * c->normal[0] + st.up * c->normal[1] + st.fwd * c->normal[2];
    const double into = vec::dot(f.velocity, n);
    if (into < 0.0) f.velocity -= n * into;
    return true;
}

dvec3 pad_slot_direction(std::uint8_t slot) {
    if (slot > 14) return dvec3(0.0, 0.0, 1.0);
    return station::station_slots()[slot].out;
}

std::optional<TouchdownFrame> touchdown_step(DockingApproach& a, const station::Station& st, double dt) {
    const std::optional<std::pair<dvec3, dvec3>> port = st.port_pose(a.slot);
    if (!port) return std::nullopt;
    a.t += dt / TOUCHDOWN_SECONDS;
    const double t = std::min(a.t, 1.0);
    const double p = (3.0 - 2.0 * t) * t * t;
    const dvec3 pad = port->first;
    const dvec3 d = port->second;
    const dvec3 up = vec::normalise(st.up);
    TouchdownFrame out;
    out.station_up = up;
    out.position = a.start_position + p * (pad + 6.0 * std::sqrt(1.0 - p) * up - a.start_position);
    out.facing = vec::normalise(a.start_facing + p * (d - a.start_facing));
    const dvec3 flat = out.facing - up * vec::dot(out.facing, up);
    out.body_forward = vec::length(flat) < 0.001 ? d : vec::normalise(flat);
    out.done = a.t >= 1.0;
    if (out.done) {
        const dvec3 local = station::station_slots()[a.slot].pos;
        const dvec3 ld = pad_slot_direction(a.slot);
        const dvec3 deck(local.x + 4.6 * ld.z, local.y, local.z - 4.6 * ld.x);
        const dvec3 face(-ld.z, 0.0, ld.x);
        // Station frame (x right = up × forward, y up, z forward) into the
        // walker's (across = forward × up, forward, up).
        out.walker.station_id = st.id;
        out.walker.position = dvec3(-deck.x, deck.z, deck.y);
        out.walker.facing = dvec3(-face.x, face.z, face.y);
        out.walker.hint_timer = 7.0;
    }
    return out;
}

}  // namespace mirt::core::ruimte
