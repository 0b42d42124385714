// The space modes' location records and the player's system position.
#include "core/ruimte/positie.h"

#include <cmath>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/maan/terrein.h"
#include "core/sim/site_grade.h"
#include "core/station/station.h"

namespace mirt::core::ruimte {

using glm::dvec3;

DerelictWalker DerelictWalker::make(const dvec3& position, const dvec3& velocity, const dvec3& look) {
    DerelictWalker w;
    w.position = position;
    dvec3 flat(velocity.x, 0.0, velocity.z);
    const double s = vec::length(flat);
    if (s > 10.0) flat *= 10.0 / s;
    w.velocity = dvec3(flat.x, num::clamp(velocity.y, -10.0, 10.0), flat.z);
    const dvec3 h(look.x, 0.0, look.z);
    w.heading = vec::length(h) > 0.0 ? vec::normalise(h) : dvec3(0.0, 0.0, 1.0);
    w.body_facing = w.heading;
    return w;
}

dvec3 haven_point(const station::Station& st, const dvec3& p) {
    return st.pos + p.x * vec::cross(st.fwd, st.up) + p.y * st.fwd + p.z * st.up;
}

SystemPose player_system_position(const std::optional<Quatf>& orientation, const Whereabouts& where,
                                  std::span<const station::Station> stations, const maan::MaanTerrein* terrain,
                                  const stelsel::Stelsel& stelsel, double t) {
    SystemPose out;
    if (!orientation) return out;
    std::optional<dvec3> p;
    const auto on_moon = [&](const dvec3& d, double h) -> std::optional<dvec3> {
        if (terrain == nullptr) return std::nullopt;
        double r = terrain->height_at(d) + terrain->radius;
        if (!terrain->sites.sites.empty()) {
            const double l = vec::length(d);
            r = sim::graded_radius(terrain->sites, d / (l == 0.0 ? 1.0 : l), r);
        }
        r += h;
        const stelsel::StelselPose moon = stelsel.moon_pose(0, t);
        return moon.position + moon.orientation * (d * r);
    };
    if (where.moon_walk != nullptr) {
        p = on_moon(where.moon_walk->dir, where.moon_walk->height);
        if (!p) return out;
    } else if (where.low_flight != nullptr) {
        p = on_moon(where.low_flight->dir, where.low_flight->height);
        if (!p) return out;
    } else if (where.derelict != nullptr) {
        p = where.derelict->position + REDIZA_ORIGIN;
    }
    if (!p && where.haven != nullptr) {
        for (const station::Station& st : stations) {
            if (st.id == where.haven->station_id) {
                p = haven_point(st, where.haven->position);
                break;
            }
        }
    }
    if (!p && where.flight != nullptr) p = where.flight->position;
    if (!p) return out;
    out.present = true;
    out.position = glm::vec3(*p);
    out.up = glm::vec3(rotate(*orientation, dvec3(0.0, 1.0, 0.0)));
    out.axis = glm::vec3(rotate(*orientation, dvec3(0.0, 0.0, 1.0)));
    return out;
}

}  // namespace mirt::core::ruimte
