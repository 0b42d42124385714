// The Haven's decks, walking routes, work posts, solid zones and hull contact.
#include "core/haven/romp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirt::core::haven {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double DOOR_INNER = 8.9;
constexpr double DOOR_OUTER = 12.3;
constexpr double LIFT_STOP_Z = 2.2;
constexpr double RING_STEP = 15.0;  // largest arc step, degrees

// Walking rings of each deck.
struct DeckRings {
    std::array<double, 2> radius{};
    std::size_t count = 1;
};
constexpr std::array<DeckRings, 4> RINGS{{{{6.2, 0.0}, 1}, {{3.0, 8.3}, 2}, {{6.2, 0.0}, 1}, {{4.6, 8.6}, 2}}};

// The tower top: from height, to height, radius.
struct HullRow {
    double from = 0.0, to = 0.0, radius = 0.0;
};
constexpr std::array<HullRow, 8> HULL_PROFILE{{
    {17.5, 18.1, 10.0},
    {18.1, 18.7, 9.1},
    {18.7, 19.3, 8.2},
    {19.3, 26.4, 7.3},
    {26.4, 26.9, 6.88},
    {26.9, 34.2, 5.7},
    {34.2, 34.7, 5.3},
    {34.7, 38.6, 4.7},
}};

double wrap(double a) {
    const double w = std::fmod(a, 360.0);
    return w < 0.0 ? w + 360.0 : w;
}

// From a to b in [-180, 180); exactly 180 goes the negative way.
double signed_diff(double a, double b) { return wrap(b - a + 540.0) - 180.0; }

double angle_of(double x, double z) { return wrap(std::atan2(x, z) / DEG); }

double horizontal(double x, double z) { return std::hypot(x, z); }

Vec3 at(double angle, double radius, double y) { return {radius * std::sin(angle * DEG), y, radius * std::cos(angle * DEG)}; }

bool inside_core(const Vec3& p) { return horizontal(p[0], p[2]) < CORE_RADIUS; }

// The door nearer in angle to a point; the 0 degree door on a tie.
const HavenDoor& nearer_door(const Vec3& p) {
    const double a = angle_of(p[0], p[2]);
    const double d0 = std::abs(signed_diff(a, HAVEN_DOORS[0].angle));
    const double d1 = std::abs(signed_diff(a, HAVEN_DOORS[1].angle));
    return d1 < d0 ? HAVEN_DOORS[1] : HAVEN_DOORS[0];
}

std::size_t nearest_ring(const DeckRings& rings, double r) {
    if (rings.count < 2) return 0;
    return std::abs(rings.radius[1] - r) < std::abs(rings.radius[0] - r) ? 1 : 0;
}

double slot_angle(std::uint8_t slot) {
    if (slot == 0) return 0.0;
    if (slot <= 8) return 22.5 + 45.0 * (slot - 1);
    return 30.0 + 60.0 * (slot - 9);
}

double post_offset(station::ModuleKind k) {
    using K = station::ModuleKind;
    switch (k) {
    case K::Smelter:
    case K::Bioreactor:
    case K::OrbitalYard:
        return 0.5;
    case K::SentryTurret:
    case K::LandingPad:
        return -0.5;
    default:
        return 0.0;
    }
}

SolidZone ring(double inner, double outer, double bottom, double top, std::vector<SolidZone::Gap> gaps = {}) {
    SolidZone z;
    z.kind = SolidZone::Kind::Ring;
    z.inner = inner;
    z.outer = outer;
    z.bottom = bottom;
    z.top = top;
    z.gaps = std::move(gaps);
    return z;
}

SolidZone disc(double radius, double x, double z, double bottom, double top) {
    SolidZone s;
    s.kind = SolidZone::Kind::Disc;
    s.radius = radius;
    s.x = x;
    s.z = z;
    s.bottom = bottom;
    s.top = top;
    return s;
}

SolidZone box(double heading, double x, double z, double a, double b, double bottom, double top) {
    SolidZone s;
    s.kind = SolidZone::Kind::Box;
    s.heading = heading;
    s.x = x;
    s.z = z;
    s.a = a;
    s.b = b;
    s.bottom = bottom;
    s.top = top;
    return s;
}

}  // namespace

std::size_t deck_of(double y) {
    if (y >= 11.5) return 3;
    if (y >= 5.5) return 2;
    if (y >= -0.5) return 1;
    return 0;
}

void push_walk(Route& route, const Vec3& p) {
    if (!route.empty() && route.back().kind == RouteStep::Kind::Walk) {
        const Vec3& q = route.back().point;
        if (horizontal(p[0] - q[0], p[2] - q[2]) < 0.25 && std::abs(p[1] - q[1]) < 0.5) {
            route.back().point = p;
            return;
        }
    }
    route.push_back(RouteStep::walk(p));
}

void route_arc(double radius, double height, double from_angle, double to_angle, Route& route) {
    const double e = signed_diff(from_angle, to_angle);
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(e) / RING_STEP)));
    for (int i = 0; i <= n; ++i) push_walk(route, at(from_angle + i * e / n, radius, height));
}

void route_ring(double from_x, double from_z, const Vec3& target, double lane, Route& route) {
    if (horizontal(target[0] - from_x, target[2] - from_z) > 3.0) {
        const double r = OUTER_WALK_RADIUS + lane;
        const double a = angle_of(from_x, from_z);
        push_walk(route, at(a, r, 0.0));
        route_arc(r, 0.0, a, angle_of(target[0], target[2]), route);
    }
    push_walk(route, target);
}

void route_within_deck(std::size_t deck, double from_x, double from_z, double to_x, double to_z, double lane,
                       Route& route) {
    const double floor = HAVEN_DECKS[deck].floor;
    const DeckRings& rings = RINGS[deck];
    const std::size_t from_ring = nearest_ring(rings, horizontal(from_x, from_z));
    const std::size_t to_ring = nearest_ring(rings, horizontal(to_x, to_z));
    if (horizontal(to_x - from_x, to_z - from_z) < 1.5) {
        push_walk(route, {to_x, floor, to_z});
        return;
    }
    const double from_angle = angle_of(from_x, from_z);
    const double to_angle = angle_of(to_x, to_z);
    double angle = from_angle;
    push_walk(route, at(angle, rings.radius[from_ring] + lane, floor));
    if (from_ring != to_ring) {
        double change = 180.0;
        if (deck == 1) {
            const auto turn = [&](double c) {
                return std::abs(signed_diff(from_angle, c)) + std::abs(signed_diff(c, to_angle));
            };
            change = turn(180.0) < turn(0.0) ? 180.0 : 0.0;
        }
        route_arc(rings.radius[from_ring] + lane, floor, angle, change, route);
        push_walk(route, at(change, rings.radius[to_ring] + lane, floor));
        angle = change;
    }
    route_arc(rings.radius[to_ring] + lane, floor, angle, to_angle, route);
    push_walk(route, {to_x, floor, to_z});
}

Route plan_haven_route(const Vec3& start, const Vec3& target, double lane) {
    Route route;
    Vec3 cur = start;
    if (!inside_core(start)) {
        if (!inside_core(target)) {
            route_ring(start[0], start[2], target, lane, route);
            return route;
        }
        const HavenDoor& door = nearer_door(start);
        route_ring(start[0], start[2], at(door.angle, DOOR_OUTER, 0.0), lane, route);
        cur = at(door.angle, DOOR_INNER, 0.0);
        push_walk(route, cur);
    }
    const bool target_outside = !inside_core(target);
    const HavenDoor& exit = nearer_door(target);
    const Vec3 goal = target_outside ? at(exit.angle, DOOR_INNER, 0.0) : target;
    const std::size_t goal_deck = deck_of(goal[1]);
    const std::size_t cur_deck = deck_of(cur[1]);
    if (cur_deck != goal_deck) {
        route_within_deck(cur_deck, cur[0], cur[2], 0.0, LIFT_STOP_Z, lane, route);
        route.push_back(RouteStep::lift(goal_deck));
        cur = {0.0, HAVEN_DECKS[goal_deck].floor, LIFT_STOP_Z};
        push_walk(route, cur);
    }
    route_within_deck(goal_deck, cur[0], cur[2], goal[0], goal[2], lane, route);
    if (target_outside) {
        const Vec3 outer = at(exit.angle, DOOR_OUTER, 0.0);
        push_walk(route, outer);
        route_ring(outer[0], outer[2], target, lane, route);
    }
    return route;
}

Pose work_post_pose(const Baan& job) {
    using K = station::ModuleKind;
    if (job.kind == K::Core || job.kind == K::DockRing) {
        const double a = job.n * 20.0 + (job.kind == K::Core ? 90.0 : 270.0);
        return {at(a, 5.3, -6.0), {-std::sin(a * DEG), 0.0, -std::cos(a * DEG)}};
    }
    if (job.kind == K::Watchpost) {
        const double a = job.n * 20.0 + (job.slot % 3) * 14.0 - 14.0;
        return {at(a, 5.8, 12.0), {0.0, 0.0, 1.0}};
    }
    const std::uint8_t slot = std::min<std::uint8_t>(job.slot, 14);
    const double a = (job.n - post_offset(job.kind)) * 3.0 + slot_angle(slot);
    return {at(a, 34.2, 0.0), {std::sin(a * DEG), 0.0, std::cos(a * DEG)}};
}

bool SolidZone::contains(double px, double py, double pz) const {
    if (!(bottom < py && py < top)) return false;
    switch (kind) {
    case Kind::Ring: {
        const double r = horizontal(px, pz);
        if (r < inner || r > outer) return false;
        const double a = angle_of(px, pz);
        for (const Gap& g : gaps) {
            if (std::abs(signed_diff(a, g.angle)) * DEG * outer <= g.width / 2.0) return false;
        }
        return true;
    }
    case Kind::Disc:
        return horizontal(px - x, pz - z) <= radius;
    case Kind::Box: {
        const double dx = px - x;
        const double dz = pz - z;
        const double h = -heading * DEG;
        return std::abs(dz * std::sin(h) + dx * std::cos(h)) <= a && std::abs(dz * std::cos(h) - dx * std::sin(h)) <= b;
    }
    }
    return false;
}

std::vector<SolidZone> haven_zudadi(const HavenInterior& in) {
    using Gap = SolidZone::Gap;
    std::vector<SolidZone> zones;
    zones.reserve(73);
    zones.push_back(ring(CORE_RADIUS, 36.0, -2.0, 0.0));
    zones.push_back(ring(35.85, 36.0, 0.0, 1.1, {Gap{90.0, 8.79645943005142}, Gap{270.0, 8.79645943005142}}));
    zones.push_back(ring(CORE_RADIUS, 10.0, -7.5, 0.0));
    zones.push_back(ring(CORE_RADIUS, 10.0, 0.0, 3.0, {Gap{0.0, 2.4}, Gap{180.0, 2.4}}));
    for (std::size_t i = 0; i < HAVEN_DOORS.size(); ++i) {
        const HavenDoor& door = HAVEN_DOORS[i];
        const double k = (4.0 - door.width / 2.0) / 2.0;
        const double d = door.width / 2.0 + k;
        const Vec3 c = at(door.angle, 10.675, 0.0);
        const Vec3 side = at(door.angle + 90.0, 1.0, 0.0);
        for (const double s : {-d, d}) {
            zones.push_back(box(door.angle, c[0] + s * side[0], c[2] + s * side[2], k, 0.725, 0.0, 4.0));
        }
        if (in.door_open[i] < 0.85) {
            const Vec3 leaf = at(door.angle, 10.85, 0.0);
            zones.push_back(box(door.angle, leaf[0], leaf[2], door.width / 2.0, 0.08, 0.0, door.height));
        }
    }
    zones.push_back(ring(CORE_RADIUS, 10.0, 3.0, 17.5));
    for (const HullRow& row : HULL_PROFILE) zones.push_back(disc(row.radius, 0.0, 0.0, row.from, row.to));
    zones.push_back(ring(9.99, 11.3, 0.0, 0.7, {Gap{0.0, 8.0}, Gap{180.0, 8.0}}));
    for (const HavenDeck& deck : HAVEN_DECKS) zones.push_back(ring(1.72, CORE_RADIUS, deck.floor - 1.2, deck.floor));
    zones.push_back(disc(CORE_RADIUS, 0.0, 0.0, 16.5, 17.5));
    for (const HavenDeck& deck : HAVEN_DECKS) {
        const bool open = !in.lift_moving && std::abs(in.lift_floor - deck.floor) <= 0.02;
        std::vector<Gap> gaps;
        if (open) gaps = {Gap{0.0, 1.8}, Gap{180.0, 1.8}};
        zones.push_back(ring(1.6, 1.72, deck.floor, deck.floor + 4.5, std::move(gaps)));
    }
    zones.push_back(disc(1.6, 0.0, 0.0, in.lift_floor - 0.3, in.lift_floor));
    zones.push_back(disc(1.6, 0.0, 0.0, -7.5, -6.35));
    for (std::uint8_t slot = 9; slot <= 14; ++slot) {
        const Vec3 p = at(slot_angle(slot), 27.0, 0.0);
        zones.push_back(disc(3.4, p[0], p[2], 0.0, 0.12));
    }
    for (const auto& t : in.turrets) {
        if (t.present) zones.push_back(disc(2.2, t.x, t.z, 0.0, 3.8));
    }
    for (const auto& c : in.craft) {
        if (c.present) zones.push_back(box(c.heading, c.x, c.z, 0.13 * c.size, 0.42 * c.size, 0.35, 2.95));
    }
    for (const auto& p : in.pads) {
        if (p.present) zones.push_back(disc(6.6, p.x, p.z, 0.0, 0.35));
    }
    zones.push_back(ring(3.55, 4.45, -6.0, -3.6, {Gap{0.0, 2.6}}));
    constexpr double T = 3.9597979746446663;
    for (const auto& [x, z] : {std::pair{T, T}, std::pair{T, -T}, std::pair{-T, -T}, std::pair{-T, T}}) {
        zones.push_back(disc(0.9, x, z, 0.0, 0.95));
    }
    for (int k = 0; k < 12; ++k) {
        const double h = (k + 0.5) * 30.0;
        const Vec3 c = at(h, 8.2, 0.0);
        zones.push_back(box(h, c[0], c[2], 1.25, 0.55, 6.0, 6.9));
    }
    zones.push_back(box(0.0, 0.0, 7.0, 1.4, 0.5, 12.0, 13.05));
    return zones;
}

Vec3 clip_segment_to_zudadi(const std::vector<SolidZone>& zones, const Vec3& from, const Vec3& to) {
    const Vec3 d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len < 1e-6) return to;
    const auto point = [&](double l) {
        return Vec3{from[0] + d[0] * l / len, from[1] + d[1] * l / len, from[2] + d[2] * l / len};
    };
    for (int i = 1; i <= 40; ++i) {
        const double l = i * len / 40.0;
        const Vec3 p = point(l);
        bool blocked = false;
        for (const double dy : {0.0, 0.2, -0.2}) {
            for (const SolidZone& z : zones) {
                if (z.contains(p[0], p[1] + dy, p[2])) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) break;
        }
        if (blocked) return point(std::max(l - 0.35, 0.3));
    }
    return to;
}

std::optional<HullContact> hull_contact(const Vec3& p) {
    const double x = p[0], y = p[1], z = p[2];
    const double r = horizontal(x, z);
    if (r < 36.6 && -3.8 < y && y < 0.6) {
        if (y > -1.0) return HullContact{{x, 0.6, z}, {0.0, 1.0, 0.0}};
        return HullContact{{x, -3.8, z}, {0.0, -1.0, 0.0}};
    }
    double stand_off = 10.6;
    if (y >= 17.5) {
        const auto row = std::find_if(HULL_PROFILE.begin(), HULL_PROFILE.end(),
                                      [&](const HullRow& h) { return h.from <= y && y < h.to; });
        if (row == HULL_PROFILE.end()) return std::nullopt;
        stand_off = row->radius + 0.6;
    }
    if (!(y > -9.3 && r < stand_off)) return std::nullopt;
    const Vec3 n = r <= 1e-6 ? Vec3{0.0, 0.0, 1.0} : Vec3{x / r, 0.0, z / r};
    return HullContact{{n[0] * stand_off, y, n[2] * stand_off}, n};
}

}  // namespace mirt::core::haven
