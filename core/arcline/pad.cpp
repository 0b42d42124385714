// The arcline's track path: sampling, measuring and posing along the rail,
// the trains' run between stations, and the searches beside the track.
#include "core/arcline/pad.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/vec3.hpp>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::arcline {

namespace {

using glm::dvec3;

// Lateral distances tried for a pillar foot and for a lift, each first on
// the positive side, then on the negative one.
constexpr double PILLAR_OFFSETS[] = {2.6, 1.2, 4.0, 5.5, 7.0, 8.5, 10.0, 11.5};
constexpr double ACCESS_OFFSETS[] = {5.6, 7.0, 8.5, 10.0, 11.5, 13.0};

// Each distance times w, then times -w.
std::vector<double> both_sides(std::span<const double> distances, double w) {
    std::vector<double> out;
    out.reserve(distances.size() * 2);
    for (const double d : distances) {
        out.push_back(w * d);
        out.push_back(-w * d);
    }
    return out;
}

dvec3 to_vec(const Dir& d) { return {d[0], d[1], d[2]}; }
Dir to_dir(const dvec3& v) { return {v.x, v.y, v.z}; }

// The frame at a point with a given unit tangent: the radial up made
// perpendicular to it (kept as is when too little is left).
TrackFrame frame_with(const dvec3& position, const dvec3& tangent) {
    const dvec3 up0 = vec::normalise(position);
    const dvec3 rest = up0 - vec::dot(up0, tangent) * tangent;
    const dvec3 up = vec::length(rest) < 1e-6 ? up0 : vec::normalise(rest);
    return {position, tangent, up, vec::normalise(vec::cross(tangent, up))};
}

// A point of the Catmull-Rom span p1..p2 at knot t (knots t0..t3), by the
// Barry-Goldman pyramid.
dvec3 catmull_rom(const dvec3 (&p)[4], const double (&k)[4], double t) {
    auto lerp = [](const dvec3& a, const dvec3& b, double ta, double tb, double t) {
        return ((tb - t) / (tb - ta)) * a + ((t - ta) / (tb - ta)) * b;
    };
    const dvec3 a1 = lerp(p[0], p[1], k[0], k[1], t);
    const dvec3 a2 = lerp(p[1], p[2], k[1], k[2], t);
    const dvec3 a3 = lerp(p[2], p[3], k[2], k[3], t);
    const dvec3 b1 = lerp(a1, a2, k[0], k[2], t);
    const dvec3 b2 = lerp(a2, a3, k[1], k[3], t);
    return lerp(b1, b2, k[1], k[2], t);
}

// Curve speed of a curvature magnitude: 4.5 m/s^2 sideways.
double curve_speed(double k) {
    return k < 1e-6 ? std::numeric_limits<double>::infinity() : std::sqrt(4.5 / k);
}

}  // namespace

double train_half_length(std::uint32_t wagons) {
    const double n = std::max(wagons, 1u);
    return ((n - 1.0) * 0.7 + 9.0 * n) * 0.5;
}

// [SECTION] Track path

ArclinePad ArclinePad::build(std::span<const dvec3> control, double spacing) {
    ArclinePad pad;
    if (control.empty()) return pad;
    pad.points.clear();
    pad.lengths.clear();
    const std::size_t n = control.size();
    if (n >= 2) {
        // Knots and the two reflected end points.
        std::vector<dvec3> p;
        p.reserve(n + 2);
        p.push_back(2.0 * control[0] - control[1]);
        p.insert(p.end(), control.begin(), control.end());
        p.push_back(2.0 * control[n - 1] - control[n - 2]);
        std::vector<double> knot(p.size(), 0.0);
        for (std::size_t i = 1; i < p.size(); ++i) {
            knot[i] = knot[i - 1] + std::fmax(std::sqrt(vec::length(p[i] - p[i - 1])), 1e-4);
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            pad.nodes.push_back(pad.points.size());
            const double chord = vec::length(control[i + 1] - control[i]);
            const double steps = std::fmax(std::ceil(chord / spacing), 1.0);
            const std::size_t count = 2 * num::sat_cast<std::size_t>(steps);
            const dvec3 q[4] = {p[i], p[i + 1], p[i + 2], p[i + 3]};
            const double k[4] = {knot[i], knot[i + 1], knot[i + 2], knot[i + 3]};
            for (std::size_t j = 0; j < count; ++j) {
                const double t = k[1] + (k[2] - k[1]) * static_cast<double>(j) / static_cast<double>(count);
                pad.points.push_back(j == 0 ? control[i] : catmull_rom(q, k, t));
            }
        }
    }
    pad.nodes.push_back(pad.points.size());
    pad.points.push_back(control[n - 1]);
    double run = 0.0;
    pad.lengths.push_back(0.0);
    for (std::size_t i = 1; i < pad.points.size(); ++i) {
        run += vec::length(pad.points[i] - pad.points[i - 1]);
        pad.lengths.push_back(run);
    }
    pad.total = run;
    return pad;
}

dvec3 ArclinePad::point_at(double s) const {
    if (points.size() == 1) return points[0];
    s = std::clamp(s, 0.0, total);
    const auto it = std::upper_bound(lengths.begin(), lengths.end(), s);
    std::size_t i = it == lengths.begin() ? 0 : static_cast<std::size_t>(it - lengths.begin()) - 1;
    i = std::min(i, points.size() - 2);
    const double span = lengths[i + 1] - lengths[i];
    const double t = span > 1e-9 ? (s - lengths[i]) / span : 0.0;
    return points[i] + t * (points[i + 1] - points[i]);
}

dvec3 ArclinePad::tangent_at(double s) const {
    const dvec3 d = point_at(std::min(s + 1.0, total)) - point_at(std::max(s - 1.0, 0.0));
    const double len = vec::length(d);
    return len < 1e-9 ? dvec3(0.0, 0.0, 1.0) : d / len;
}

TrackFrame ArclinePad::frame_at(double s) const { return frame_with(point_at(s), tangent_at(s)); }

dvec3 ArclinePad::curvature_at(double s) const {
    const double a = s - 4.0;
    const double b = s + 4.0;
    const double span = std::min(b, total) - std::max(a, 0.0);
    if (span < 1e-6) return dvec3(0.0);
    return (tangent_at(b) - tangent_at(a)) / span;
}

TrackFrame ArclinePad::car_pose(double v, double s) const {
    const dvec3 a = point_at(s - 3.24);
    const dvec3 b = point_at(s + 3.24);
    const double len = vec::length(b - a);
    const dvec3 tangent = len < 1e-6 ? tangent_at(s) : (b - a) / len;
    return bank_frame(frame_with(0.5 * (a + b), tangent), curvature_at(s), v, CAR_BANK_LIMIT);
}

dvec3 ArclinePad::side_point(double s, double c) const {
    const TrackFrame f = frame_at(s);
    return vec::normalise(f.position + c * f.side);
}

TrackFrame ArclinePad::bank_frame(const TrackFrame& frame, const dvec3& curvature, double v, double limit) {
    if (!(limit >= 0.0)) panic("arcline bank limit must not be negative");
    const double k = vec::dot(curvature, frame.side);
    const double angle = num::clamp(std::atan(v * v * k / GRAVITY), -limit, limit);
    TrackFrame out = frame;
    out.up = vec::normalise(std::sin(angle) * frame.side + std::cos(angle) * frame.up);
    out.side = vec::normalise(vec::cross(frame.tangent, out.up));
    return out;
}

double arc_distance(const dvec3& point, const dvec3& a, const dvec3& b, double radius) {
    const dvec3 p = vec::normalise(point);
    dvec3 n = vec::cross(a, b);
    if (vec::length(n) < 1e-12) return radius * vec::angle_between(p, a);
    n = vec::normalise(n);
    dvec3 q = p - vec::dot(p, n) * n;
    if (vec::length(q) > 1e-12) {
        q = vec::normalise(q);
        if (vec::dot(vec::cross(a, q), n) >= 0.0 && vec::dot(vec::cross(q, b), n) >= 0.0) {
            return radius * std::fabs(std::asin(num::clamp(vec::dot(p, n), -1.0, 1.0)));
        }
    }
    return radius * std::min(vec::angle_between(p, a), vec::angle_between(p, b));
}

// [SECTION] Trains and lines

std::pair<TreinEvent, std::size_t> Trein::advance(double dt, const ArclinePad& pad,
                                                  std::span<const double> offsets) {
    const std::size_t n = offsets.size();
    if (!(dt > 0.0) || !std::isfinite(dt) || n < 2) return {TreinEvent::Running, 0};
    doel = std::min(doel, n - 1);
    const std::size_t k = doel;
    const int r = richting < 0 ? -1 : 1;
    if (halte) {
        *halte -= dt;
        if (*halte > 0.0) return {TreinEvent::Running, k};
        halte.reset();
        auto next = static_cast<std::int64_t>(k) + r;
        if (next < 0 || next >= static_cast<std::int64_t>(n)) {
            richting = static_cast<std::int8_t>(-r);
            next = static_cast<std::int64_t>(k) - r;
        }
        doel = static_cast<std::size_t>(std::clamp<std::int64_t>(next, 0, static_cast<std::int64_t>(n) - 1));
        return {TreinEvent::Departed, k};
    }
    const double g = (offsets[k] - s) * r;
    const double h = std::max(g, 0.0);
    const double k0 = vec::length(pad.curvature_at(s));
    const double k12 = vec::length(pad.curvature_at(s + std::min(h, 12.0) * r));
    const double k24 = vec::length(pad.curvature_at(s + std::min(h, 24.0) * r));
    const double c12 = curve_speed(k12);
    const double c24 = curve_speed(k24);
    const double limit = std::min({21.0, std::sqrt(5.6 * h), curve_speed(k0), std::sqrt(c12 * c12 + 67.2),
                                   std::sqrt(c24 * c24 + 134.4)});
    if (v < limit) {
        v = std::min(v + 2.4 * dt, limit);
    } else if (v > limit) {
        v = std::max(v - 4.48 * dt, limit);
    }
    const double step = dt * std::max(v, g > 0.0 ? 0.6 : 0.0);
    if (g <= step) {
        s = offsets[k];
        v = 0.0;
        halte = 14.0;
        return {TreinEvent::Arrived, k};
    }
    s += step * r;
    return {TreinEvent::Running, k};
}

ArclinePad Lijn::build_pad(const Ground& ground) const {
    std::vector<dvec3> points;
    points.reserve(ankers.size());
    for (const Anker& a : ankers) {
        const dvec3 d = vec::normalise(to_vec(a.dir));
        points.push_back(d * (ground(d) + a.hoogte));
    }
    return ArclinePad::build(points, 0.5);
}

std::vector<double> Lijn::station_offsets(const ArclinePad& pad) const {
    std::vector<double> out;
    out.reserve(stations.size());
    for (const Station& st : stations) {
        out.push_back(st.anker < pad.nodes.size() ? pad.lengths[pad.nodes[st.anker]] : 0.0);
    }
    return out;
}

void Lijn::settle_trains(const ArclinePad& pad) {
    const std::vector<double> offsets = station_offsets(pad);
    const double length = pad.total;
    for (Trein& t : treinen) {
        if (!offsets.empty()) {
            t.doel = std::min(t.doel, offsets.size() - 1);
            if (t.halte) t.s = offsets[t.doel];
        }
        const double half = train_half_length(t.wagons);
        t.s = num::clamp(t.s, std::min(half, length / 2.0), std::max(length - half, length / 2.0));
        t.richting = t.richting < 0 ? -1 : 1;
    }
}

void Lijn::seat_station(std::size_t index, const dvec3& dir, double platform, std::optional<std::string> tower) {
    if (index >= stations.size() || ankers.empty()) return;
    Station& st = stations[index];
    if (st.anker >= ankers.size()) panic("arcline station anchor outside the line's anchors");
    const std::size_t first = st.bereik ? (*st.bereik)[0] : st.anker;
    const std::size_t last = std::min(st.bereik ? (*st.bereik)[1] : st.anker, ankers.size() - 1);
    const dvec3 from = vec::normalise(to_vec(ankers[st.anker].dir));
    const dvec3 to = vec::normalise(dir);
    dvec3 axis = vec::cross(from, to);
    const bool turn = vec::length(axis) > 1e-12;
    axis = vec::normalise(axis);
    const double angle = vec::angle_between(from, to);
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    for (std::size_t i = first; i <= last; ++i) {
        if (turn) {
            // Rodrigues' rotation about the axis.
            const dvec3 a = to_vec(ankers[i].dir);
            const dvec3 r = a * c + vec::cross(axis, a) * sn + axis * (vec::dot(axis, a) * (1.0 - c));
            ankers[i].dir = to_dir(vec::normalise(r));
        }
        ankers[i].hoogte = platform;
    }
    st.toren = std::move(tower);
}

// [SECTION] Obstacles

double BuildingFootprint::signed_distance(const dvec3& dir, double radius) const {
    const dvec3 d = vec::normalise(dir);
    const double a = vec::dot(centre, d);
    if (a < 0.2) return std::numeric_limits<double>::max();
    const dvec3 q = d / a - centre;
    const double pu = radius * vec::dot(u, q);
    const double pw = radius * vec::dot(v, q);
    const double du = std::max(u_min - pu, pu - u_max);
    const double dw = std::max(v_min - pw, pw - v_max);
    if (du > 0.0 || dw > 0.0) return std::hypot(std::max(du, 0.0), std::max(dw, 0.0));
    return std::max(du, dw);
}

double BuildingFootprint::bounding_radius() const {
    return std::hypot(std::max(std::fabs(u_min), std::fabs(u_max)), std::max(std::fabs(v_min), std::fabs(v_max)));
}

namespace {

// The footprint lies less than `reach` from the direction; far ones are
// ruled out by their bounding circle first.
bool footprint_in_reach(const BuildingFootprint& b, const dvec3& dir, double reach, double radius) {
    if (vec::angle_between(b.centre, vec::normalise(dir)) * radius > b.bounding_radius() + reach + 1.0) {
        return false;
    }
    return b.signed_distance(dir, radius) < reach;
}

}  // namespace

const BuildingFootprint* ArclineObstacles::building_near(const dvec3& dir, double margin) const {
    for (const BuildingFootprint& b : buildings) {
        if (footprint_in_reach(b, dir, margin, radius)) return &b;
    }
    return nullptr;
}

const BuildingFootprint* ArclineObstacles::tallest_within(const dvec3& dir, double reach) const {
    const BuildingFootprint* best = nullptr;
    for (const BuildingFootprint& b : buildings) {
        if (footprint_in_reach(b, dir, reach, radius) && (!best || b.height >= best->height)) best = &b;
    }
    return best;
}

double ArclineObstacles::strip_clearance(const dvec3& dir) const {
    double out = std::numeric_limits<double>::infinity();
    for (const ClearStrip& c : strips) out = std::min(out, arc_distance(dir, c.a, c.b, radius) - c.half_width);
    return out;
}

// [SECTION] Pillars and access spots

std::optional<PillarSite> next_support_foot(SupportFootSearch& search, std::span<const double> candidates) {
    const ArclinePad& pad = *search.pad;
    const ArclineObstacles& obs = *search.obstacles;
    const double rail = vec::length(pad.point_at(search.s));
    // The arm's points at these fractions of the offset may carry buildings
    // up to these fractions of the rail height.
    constexpr std::pair<double, double> ARM[] = {{0.5625, 0.25}, {0.25, 0.5}, {0.0625, 0.75}};
    while (search.next < candidates.size()) {
        const double c = candidates[search.next++];
        const dvec3 foot = pad.side_point(search.s, c);
        const double h = rail - (*search.ground)(foot);
        if (!(h >= 2.5)) continue;
        if (!(obs.strip_clearance(foot) >= 1.7)) continue;
        if (obs.building_near(foot, 1.7)) continue;
        bool clear = true;
        for (const auto& [along, share] : ARM) {
            const BuildingFootprint* b = obs.tallest_within(pad.side_point(search.s, c * along), 0.3);
            if (b && b->height > h * share) {
                clear = false;
                break;
            }
        }
        if (clear) return PillarSite{search.s, c, foot, h};
    }
    return std::nullopt;
}

std::optional<PillarSite> pillar_site(const ArclinePad& pad, double s, std::span<const double> offsets,
                                      const ArclineObstacles& obstacles, const Ground& ground) {
    SupportFootSearch search{&pad, s, &obstacles, &ground, 0};
    return next_support_foot(search, offsets);
}

std::optional<PillarSite> pillar_near(const ArclinePad& pad, double s, double reach,
                                      const ArclineObstacles& obstacles, const Ground& ground) {
    const std::vector<double> offsets = both_sides(PILLAR_OFFSETS, 1.0);
    for (double g = 0.0; g <= reach; g += 1.0) {
        const double tries[2] = {s - g, s + g};
        for (int i = g == 0.0 ? 1 : 0; i < 2; ++i) {
            const double at = tries[i];
            if (at < 0.0 || at > pad.total) continue;
            if (auto site = pillar_site(pad, at, offsets, obstacles, ground)) return site;
        }
    }
    return std::nullopt;
}

std::vector<PillarSite> pillars_along(const ArclinePad& pad, const ArclineObstacles& obstacles,
                                      const Ground& ground, std::span<const std::pair<double, double>> excluded) {
    std::vector<PillarSite> out;
    const double v = pad.total - 2.0;
    if (v < 2.0) return out;
    double w = 1.0;
    double c = -18.0;
    double d = 2.0;
    std::vector<double> candidates;
    while (v >= d) {
        double e = c + 36.0;
        candidates.clear();
        const double last = std::min(c + 56.0, v);
        for (double h = std::max(d, 1.0); h <= last; h += 2.0) candidates.push_back(h);
        std::stable_sort(candidates.begin(), candidates.end(),
                         [e](double a, double b) { return std::fabs(a - e) < std::fabs(b - e); });
        const std::vector<double> offsets = both_sides(PILLAR_OFFSETS, w);
        for (const double h : candidates) {
            const bool inside = std::any_of(excluded.begin(), excluded.end(),
                                            [h](const auto& x) { return h > x.first && h < x.second; });
            if (inside) continue;
            if (auto site = pillar_site(pad, h, offsets, obstacles, ground)) {
                w = site->offset >= 0.0 ? -1.0 : 1.0;
                e = site->s;
                out.push_back(*site);
                break;
            }
        }
        c = e;
        d = e + 20.0;
    }
    return out;
}

std::optional<AccessSpot> access_spot(const ArclinePad& pad, double from, double to, double preferred,
                                      const ArclineObstacles& obstacles) {
    const double e = std::max(to - from, 0.0);
    const std::vector<double> offsets = both_sides(ACCESS_OFFSETS, 1.0);
    for (double l = 0.0; l <= e; l += 2.0) {
        const double tries[2] = {preferred - l, preferred + l};
        for (int i = 0; i < (l == 0.0 ? 1 : 2); ++i) {
            const double g = tries[i];
            if (!(from <= g && g <= to)) continue;
            for (const double d : offsets) {
                const dvec3 p = pad.side_point(g, d);
                const bool strips_clear = obstacles.strips.empty() || obstacles.strip_clearance(p) >= 2.1;
                if (strips_clear && !obstacles.building_near(p, 2.1)) return AccessSpot{g, d};
            }
        }
    }
    return std::nullopt;
}

std::vector<std::pair<double, double>> car_door_zones(const Trein& train) {
    const std::uint32_t n = std::max(train.wagons, 1u);
    const double r = train.richting < 0 ? -1.0 : 1.0;
    const double front = train.s + (train_half_length(train.wagons) - 4.5) * r;
    std::vector<std::pair<double, double>> out;
    out.reserve(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const double centre = front - 9.7 * k * r;
        out.emplace_back(centre - 1.98, centre + 1.98);
    }
    return out;
}

}  // namespace mirt::core::arcline
