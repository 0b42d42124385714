// Spacewalk routes through the airlock and around the hull, and the repair
// of the spacewalk state after a save is read.
#include "core/haven/eva.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/vec.h"

namespace mirt::core::haven {

namespace {

using glm::dvec3;

constexpr double DETOUR_RADIUS = 74.0;
constexpr double SAMPLE_STEP = 2.0;          // metres between hull checks of a straight leg
constexpr double DETOUR_ARC_STEP = 30.0;     // degrees at most between arc points
constexpr double EXIT_SKIP_DISTANCE = 0.05;  // exit waypoints this close to the start are left out
constexpr double RAD_PER_DEG = std::numbers::pi / 180.0;

const dvec3 TUBE_INNER{0.0, 0.0, 8.9};
const dvec3 TUBE_MIDDLE{0.0, 0.0, 12.4};
const dvec3 TUBE_OUTER{0.0, 0.0, 18.0};
const dvec3 OUTER_DOOR{0.0, 8.0, 18.0};
const dvec3 LANE_END{0.0, 8.0, 74.0};

double axis_distance(const dvec3& p) { return std::hypot(p.x, p.z); }
double bearing(const dvec3& p) { return std::atan2(p.x, p.z) / RAD_PER_DEG; }
dvec3 on_detour_circle(double bearing_deg, double y) {
    return {DETOUR_RADIUS * std::sin(bearing_deg * RAD_PER_DEG), y, DETOUR_RADIUS * std::cos(bearing_deg * RAD_PER_DEG)};
}

// Whether a sample strictly between a and b lies inside the hull.
bool crosses_hull(const dvec3& a, const dvec3& b) {
    const int n = std::max(static_cast<int>(std::ceil(vec::length(b - a) / SAMPLE_STEP)), 1);
    for (int i = 1; i < n; ++i) {
        if (inside_hull(a + (b - a) * (static_cast<double>(i) / n))) return true;
    }
    return false;
}

void finite_or_zero(dvec3& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) v = dvec3(0.0);
}

bool finite(const dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool inside_hull(const dvec3& p) {
    const double r = axis_distance(p);
    return (-14.0 < p.y && p.y < 18.0 && r < 66.0) || (-14.0 < p.y && p.y < 52.0 && r < 16.0) ||
           (-26.0 < p.y && p.y <= -14.0 && r < 10.0);
}

std::vector<dvec3> hull_detour_route(const dvec3& a, const dvec3& b) {
    if (!crosses_hull(a, b)) return {b};
    dvec3 e = a;
    if (inside_hull(a)) e = on_detour_circle(axis_distance(a) > 0.5 ? bearing(a) : bearing(b), a.y);
    dvec3 n = b;
    if (inside_hull(b)) n = on_detour_circle(axis_distance(b) > 0.5 ? bearing(b) : bearing(e), b.y);
    std::vector<dvec3> route;
    if (e != a) route.push_back(e);
    if (crosses_hull(e, n)) {
        const double from = bearing(e);
        const double delta = std::fmod(bearing(n) - from + 540.0, 360.0) - 180.0;
        const int k = std::max(static_cast<int>(std::ceil(std::fabs(delta) / DETOUR_ARC_STEP)), 1);
        for (int l = 0; l <= k; ++l) {
            const double f = static_cast<double>(l) / k;
            route.push_back(on_detour_circle(from + delta * f, e.y + (n.y - e.y) * f));
        }
    }
    if (n != b) route.push_back(n);
    route.push_back(b);
    return route;
}

std::vector<Waypoint> airlock_exit_path(const dvec3& from) {
    const Waypoint all[] = {{TUBE_INNER, true}, {TUBE_MIDDLE, true}, {TUBE_OUTER, true}, {OUTER_DOOR, false}, {LANE_END, false}};
    std::vector<Waypoint> out;
    for (const Waypoint& w : all) {
        if (!(vec::length(w.p - from) <= EXIT_SKIP_DISTANCE)) out.push_back(w);
    }
    return out;
}

std::vector<Waypoint> airlock_return_path(const dvec3& from) {
    const double r = axis_distance(from);
    if (std::fabs(from.y) < 0.3 && r < 18.5) {
        if (r <= 12.5) return {{TUBE_INNER, true}, {AIRLOCK_SPOT, true}};
        return {{TUBE_MIDDLE, true}, {TUBE_INNER, true}, {AIRLOCK_SPOT, true}};
    }
    const Waypoint lane[] = {{OUTER_DOOR, false}, {TUBE_OUTER, false}, {TUBE_MIDDLE, true}, {TUBE_INNER, true}, {AIRLOCK_SPOT, true}};
    std::vector<Waypoint> out;
    const bool on_lane = r <= 75.0 && std::fabs(bearing(from)) < 6.0 && std::fabs(from.y - 8.0) < 3.0;
    if (!on_lane) {
        for (const dvec3& p : hull_detour_route(from, LANE_END)) out.push_back({p, false});
    }
    out.insert(out.end(), std::begin(lane), std::end(lane));
    return out;
}

void HavenEva::after_load() {
    std::erase_if(buiten, [](const Eva& e) { return !finite(e.pos); });
    for (Eva& e : buiten) {
        e.route.clear();
        finite_or_zero(e.vel);
        if (e.fase == EvaFase::Uitgaan) {
            std::vector<Waypoint> way = airlock_exit_path(AIRLOCK_SPOT);
            std::size_t nearest = 0;
            for (std::size_t i = 1; i < way.size(); ++i) {
                if (vec::length(way[i].p - e.pos) < vec::length(way[nearest].p - e.pos)) nearest = i;
            }
            e.route.assign(way.begin() + static_cast<std::ptrdiff_t>(nearest), way.end());
        } else if (e.fase == EvaFase::Terug) {
            e.route = airlock_return_path(e.pos);
        }
    }
    planKlok = 3.0;
}

}  // namespace mirt::core::haven
