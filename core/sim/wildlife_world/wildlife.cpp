// The wildlife world's construction, its near set and the sphere services
// it stands on: dry land, exclusion zones, overlap relaxation, herd sizes
// and the roam spot behind the observer.
#include "core/sim/wildlife_world/wildlife.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/creatures/creatures.h"
#include "core/sim/wildlife_world/wildlife_geo.h"

namespace mirt::core::sim {

namespace geo = wildlife_geo;

// [SECTION] Dry land and zones

bool GroundProbe::is_dry_land(double radius, const glm::dvec3& p, double body_radius) const {
    const double water = water_height(p);
    if (!std::isfinite(water)) return true;
    const double above = ground_height(p) - water;
    if (above < 0.9) return false;
    if (above > 5.0 || body_radius <= 0.0) return true;
    for (int k = 0; k < 4; ++k) {
        const glm::dvec3 q = geo::move(p, geo::direction_at(p, k * std::numbers::pi / 2.0), body_radius + 0.7, radius);
        const double w = water_height(q);
        if (std::isfinite(w) && ground_height(q) - w < 0.5) return false;
    }
    return true;
}

bool ExclusionZones::contains(const glm::dvec3& p) const {
    for (const glm::dvec3& c : points) {
        if (geo::distance(p, c, radius) <= zone_radius) return true;
    }
    for (const auto& poly : polygons) {
        if (poly.size() < 3) continue;
        // Even-odd test in the tangent plane at the first corner.
        const glm::dvec3 o = poly[0];
        const glm::dvec3 e = geo::ref_tangent(o), n = geo::ref_normal(o);
        const auto flat = [&](const glm::dvec3& q) { return std::pair{vec::dot(q, e), vec::dot(q, n)}; };
        const auto [px, py] = flat(p);
        bool inside = false;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const auto [xi, yi] = flat(poly[i]);
            const auto [xj, yj] = flat(poly[j]);
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
        }
        if (inside && vec::dot(p, o) > 0.0) return true;
    }
    return false;
}

std::optional<glm::dvec3> ExclusionZones::nearest_free(const glm::dvec3& p) const {
    if (!contains(p)) return p;
    for (double d = std::max(zone_radius * 0.5, 0.5); d < 1500.0; d *= 1.35) {
        for (int k = 0; k < 16; ++k) {
            const glm::dvec3 q = geo::move(p, geo::direction_at(p, k * std::numbers::pi / 8.0), d, radius);
            if (!contains(q)) return q;
        }
    }
    return std::nullopt;
}

bool settle_on_land(WildAnimal& a, const GroundProbe& ground, double radius, double body_radius,
                    const glm::dvec3& target) {
    const auto dry = [&](const glm::dvec3& q) { return ground.is_dry_land(radius, q, body_radius); };
    std::optional<glm::dvec3> found;
    if (a.grounded != 0) {
        const double way = geo::distance(a.last_land, a.pos, radius);
        bool clear = way <= 48.0 && dry(a.last_land) && dry(a.pos);
        if (clear) {
            const glm::dvec3 d = geo::toward(a.last_land, a.pos);
            for (double s = 0.8; clear && s < way; s += 0.8) clear = dry(geo::move(a.last_land, d, s, radius));
        }
        if (clear) {
            found = a.pos;
        } else {
            const glm::dvec3 d = geo::toward(a.last_land, a.pos);
            const glm::dvec3 side = vec::cross(a.last_land, d);
            for (double turn : {0.25 * std::numbers::pi, -0.25 * std::numbers::pi}) {
                const glm::dvec3 t = d * std::cos(turn) + side * std::sin(turn);
                const glm::dvec3 q = geo::move(a.last_land, t, std::min(way, 48.0), radius);
                if (vec::length(d) > 0.0 && dry(q)) {
                    found = q;
                    break;
                }
            }
            if (!found) found = a.last_land;
        }
    } else if (dry(a.pos)) {
        found = a.pos;
    } else {
        for (double r = 2.0; r <= 512.0 && !found; r *= 2.0) {
            for (int k = 0; k < 24; ++k) {
                const glm::dvec3 q = geo::move(a.pos, geo::direction_at(a.pos, k * std::numbers::pi / 12.0), r, radius);
                if (dry(q)) {
                    found = q;
                    break;
                }
            }
        }
        if (!found && dry(target)) found = target;
    }
    if (!found) return false;  // "Geen droge habitat voor landdier"
    const glm::dvec3 before = a.pos;
    a.pos = *found;
    a.last_land = *found;
    a.grounded = 1;
    return geo::distance(before, *found, radius) > 0.001;
}

// [SECTION] Sphere services

void relax_overlaps_on_sphere(std::span<SphereDisc> discs, double radius) {
    if (discs.empty()) return;
    for (int pass = 0; pass < 28; ++pass) {
        double largest = 0.0;
        for (std::size_t i = 0; i < discs.size(); ++i) {
            for (std::size_t j = i + 1; j < discs.size(); ++j) {
                SphereDisc& a = discs[i];
                SphereDisc& b = discs[j];
                if (a.pinned && b.pinned) continue;
                const glm::dvec3 p = a.dir, q = b.dir;
                const double g = vec::length(q - p);
                const double sum = a.radius + b.radius;
                if (!(g < 2.0 * std::sin(sum / (2.0 * radius)))) continue;
                const double overlap = sum - 2.0 * radius * std::asin(std::min(g / 2.0, 1.0));
                glm::dvec3 ui, uj;  // each disc is pushed away from these
                if (g >= 1e-8) {
                    ui = vec::normalise(q - vec::dot(p, q) * p);
                    uj = vec::normalise(p - vec::dot(p, q) * q);
                } else {
                    const glm::dvec3 h = std::fabs(p.y) < 0.99 ? glm::dvec3{0, 1, 0} : glm::dvec3{1, 0, 0};
                    const glm::dvec3 e1 = vec::normalise(vec::cross(h, p));
                    const double phi = 1.7 * static_cast<double>(j) + 2.4 * static_cast<double>(i);
                    const glm::dvec3 d = vec::normalise(std::cos(phi) * e1 + std::sin(phi) * vec::cross(p, e1));
                    ui = d;   // i goes along -d
                    uj = -d;  // j goes along +d
                }
                const double full = (overlap + 1e-5) / radius;
                const double turn_i = a.pinned ? 0.0 : (b.pinned ? full : full * 0.5);
                const double turn_j = b.pinned ? 0.0 : (a.pinned ? full : full * 0.5);
                if (turn_i > 0.0) a.dir = vec::normalise(p * std::cos(turn_i) - ui * std::sin(turn_i));
                if (turn_j > 0.0) b.dir = vec::normalise(q * std::cos(turn_j) - uj * std::sin(turn_j));
                if (!std::isnan(overlap)) largest = std::max(largest, overlap);
            }
        }
        if (largest < 1e-4) break;
    }
}

std::vector<std::int64_t> herd_sizes(double count, std::optional<double> min, std::optional<double> max) {
    if (!std::isfinite(count) || !(count > 0.0)) return {};
    const std::int64_t l =
        !min || !std::isfinite(*min) ? 4 : std::max<std::int64_t>(num::sat_cast<std::int64_t>(std::floor(*min)), 1);
    const std::int64_t m = !max ? 5 : std::isfinite(*max) ? num::sat_cast<std::int64_t>(std::floor(*max)) : l + 1;
    std::int64_t o = std::max(num::sat_cast<std::int64_t>(std::floor(count)), l);
    const std::int64_t per = std::max(m, l);
    std::int64_t r = (o + per - 1) / per;
    while (r > o / l) {
        ++o;
        r = (o + per - 1) / per;
    }
    const std::int64_t t = (o - l * r) / r;
    const std::int64_t v = o - l * r - r * t;
    std::vector<std::int64_t> out;
    for (std::int64_t i = 0; i < r; ++i) out.push_back(l + t + (i < v ? 1 : 0));
    return out;
}

glm::dvec3 roam_target_behind(const glm::dvec3& origin, const glm::dvec3& facing, double radius, double shortest,
                              double longest, UniformSource& rng) {
    const double c = 0.35 + 0.65 * rng.next();
    double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    if (rng.next() < 0.5) s = -s;
    const double dist = shortest + std::max(longest - shortest, 0.0) * rng.next();
    const double a = dist / radius;
    glm::dvec3 t = facing - vec::dot(facing, origin) * origin;
    if (const double tl = vec::length(t); tl != 0.0) t = t / tl;
    const glm::dvec3 b = vec::normalise(vec::cross(origin, t));
    const glm::dvec3 h = vec::normalise(s * b - c * t);
    return vec::normalise(origin * std::cos(a) + h * std::sin(a));
}

// [SECTION] World

glm::dvec3 wildlife_dry_goal(const glm::dvec3& pos, double wander, double radius, double body_radius,
                             const GroundProbe& ground, UniformSource& rng) {
    for (int i = 0; i < 8; ++i) {
        const double a = (0.3 + 0.7 * rng.next()) * wander;
        const glm::dvec3 d = geo::direction_at(pos, 2.0 * std::numbers::pi * rng.next());
        const glm::dvec3 c = geo::turn(pos, d, a);
        if (ground.is_dry_land(radius, c, body_radius)) return c;
    }
    return pos;
}

Wildlife Wildlife::from_file(const WildlifeFileSpec& file, double radius, const BodyRadiusFn& body_radius,
                             const GroundProbe& ground, UniformSource& rng) {
    Wildlife w;
    w.radius = radius;
    constexpr double TAU = 2.0 * std::numbers::pi;
    for (const WildlifeEntrySpec& e : file.wildlife) {
        WildGroup g;
        g.proto = e.proto;
        std::size_t n = num::sat_cast<std::size_t>(std::floor(std::max(e.count, 0.0)));
        const auto profile = species_profile(e.proto);
        std::vector<std::int64_t> herds;
        if (profile && profile->grouping == 1) {
            g.airborne = true;
        } else if (profile) {
            herds = herd_sizes(e.count, e.herd_min, e.herd_max);
            if (!herds.empty()) {
                n = 0;
                for (std::int64_t h : herds) n += static_cast<std::size_t>(h);
            }
        }
        g.size = e.size.value_or(1.0);
        g.wander = e.wander.value_or(0.12);
        const double spawn = e.spawn_radius.value_or(0.7);
        g.home = vec::normalise(e.home.value_or(glm::dvec3{0.0, 1.0, 0.0}));
        g.home_radius = e.roam.value_or(false) ? std::numeric_limits<double>::infinity()
                                               : e.home_radius.value_or(radius * spawn * 1.3);
        for (std::size_t i = 0; i < n; ++i) {
            WildAnimal a;
            const double ang = std::sqrt(rng.next()) * spawn;
            const double phi = TAU * rng.next();
            a.pos = geo::turn(g.home, geo::direction_at(g.home, phi), ang);
            a.heading = geo::ref_tangent(a.pos);
            a.goal = geo::turn(a.pos, geo::direction_at(a.pos, TAU * rng.next()), g.wander);
            a.pause = 2.5 * rng.next();
            a.clock = 6.0 * rng.next();
            a.prev_pos = a.pos;
            g.animals.push_back(a);
        }
        std::size_t s = 0;
        for (std::int64_t h : herds) {
            for (std::int64_t j = 0; j < h; ++j) {
                WildAnimal& a = g.animals[s + static_cast<std::size_t>(j)];
                a.herd_key = static_cast<std::int64_t>(s);
                a.leader = j == 0 ? -1 : static_cast<std::int64_t>(s);
                if (j >= 1) {
                    const glm::dvec3 lp = g.animals[s].pos;
                    a.pos = geo::move(lp, geo::direction_at(lp, TAU * rng.next()),
                                      2.0 + 1.1 * static_cast<double>(j), radius);
                }
                a.goal = a.pos;
                a.pause = 3.0 + 5.0 * rng.next();
            }
            s += static_cast<std::size_t>(h);
        }
        g.body_radius = g.airborne ? g.size * 0.48 : body_radius(g.proto, g.size);
        g.speed = e.speed.value_or(1.5);
        g.run_speed = g.speed * 1.45;
        g.pause_min = e.pause_min.value_or(1.5);
        g.pause_max = e.pause_max.value_or(4.5);
        g.roams = e.roam.value_or(false) && !g.airborne;
        w.groups.push_back(std::move(g));
    }
    std::vector<SphereDisc> discs;
    for (const WildGroup& g : w.groups) {
        for (const WildAnimal& a : g.animals) discs.push_back({a.pos, g.body_radius, false});
    }
    relax_overlaps_on_sphere(discs, radius);
    std::size_t k = 0;
    for (WildGroup& g : w.groups) {
        for (WildAnimal& a : g.animals) a.pos = discs[k++].dir;
    }
    for (WildGroup& g : w.groups) {
        for (WildAnimal& a : g.animals) {
            if (g.airborne) {
                a.hover = 3.8;
                a.goal = geo::move(a.pos, geo::direction_at(a.pos, TAU * rng.next()), g.wander * radius, radius);
            } else {
                settle_on_land(a, ground, radius, g.body_radius, g.home);
                a.hover = 0.0;
                a.goal = wildlife_dry_goal(a.pos, g.wander, radius, g.body_radius, ground, rng);
            }
            a.prev_pos = a.pos;
        }
    }
    w.animated = file.animated;
    w.anim_range = file.anim_range;
    w.roam_hide_range = file.roam_hide_range;
    w.roam_near_min = file.roam_near_min;
    w.roam_near_max = file.roam_near_max;
    w.flee_range = file.flee_range;
    return w;
}

std::optional<std::size_t> Wildlife::spawn_animal(std::size_t group, const glm::dvec3& dir) {
    if (group >= groups.size()) return std::nullopt;
    WildAnimal a;
    a.pos = a.goal = a.prev_pos = a.last_land = vec::normalise(dir);
    a.heading = geo::ref_tangent(a.pos);
    a.grounded = 1;
    a.controlled = true;
    groups[group].animals.push_back(a);
    return groups[group].animals.size() - 1;
}

void Wildlife::refresh_near_set(const WildlifeStepContext& ctx) {
    if (animated == 0) return;
    struct Entry {
        double angle;
        std::size_t group, index;
    };
    std::vector<Entry> found;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        if (!groups[gi].animatable) continue;
        for (std::size_t i = 0; i < groups[gi].animals.size(); ++i) {
            const WildAnimal& a = groups[gi].animals[i];
            if (a.removed) continue;
            const double angle = a.controlled ? -1.0 : vec::angle_between(a.pos, ctx.observer_pos);
            if (angle < anim_range / radius) found.push_back({angle, gi, i});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.angle < b.angle; });
    for (WildGroup& g : groups) {
        for (WildAnimal& a : g.animals) a.near = false;
    }
    const std::size_t keep = std::min<std::size_t>(animated, found.size());
    for (std::size_t k = 0; k < keep; ++k) groups[found[k].group].animals[found[k].index].near = true;
}

}  // namespace mirt::core::sim
