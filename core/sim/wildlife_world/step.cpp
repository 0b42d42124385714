// The wildlife world's frame step and the behaviour of one wild animal in
// one substep: hover, alertness, provocation and attack, food, flight,
// wariness, herd formation, wandering and the way home.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/creatures/creatures.h"
#include "core/sim/wildlife_world/wildlife.h"
#include "core/sim/wildlife_world/wildlife_geo.h"

namespace mirt::core::sim {

namespace geo = wildlife_geo;

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double SUBSTEP = 1.0 / 60.0;
constexpr double MAX_FRAME = 0.25;
constexpr double NEAR_PERIOD = 0.25;
constexpr double ROAM_PERIOD = 1.5;
constexpr double LURE_LIFE = 45.0;

struct Turn {
    double h;        // substep, seconds
    double disturb;  // D
    const WildlifeStepContext& ctx;
    const std::vector<FoodLure>& lures;
    double radius;
    double flee_range;
};

// The herd's leader: its active member with that key and the lowest index;
// every active member is pointed at it.
std::int64_t elect_leader(WildGroup& g, std::int64_t key) {
    std::int64_t leader = -1;
    for (std::size_t i = 0; i < g.animals.size(); ++i) {
        WildAnimal& m = g.animals[i];
        if (!m.active() || m.herd_key != key) continue;
        if (leader < 0) leader = static_cast<std::int64_t>(i);
        m.leader = static_cast<std::int64_t>(i) == leader ? -1 : leader;
    }
    return leader;
}

// Steps toward q by at most `angle` radians and faces the way of travel.
void step_toward(WildAnimal& a, const glm::dvec3& q, double angle) {
    const glm::dvec3 d = geo::toward(a.pos, q);
    const glm::dvec3 from = a.pos;
    a.pos = geo::turn(a.pos, d, std::min(angle, vec::angle_between(a.pos, q)));
    const glm::dvec3 travel = a.pos - from;
    if (vec::length(travel) > 0.0) a.heading = geo::tangent_part(a.pos, travel);
}

void face_player(WildAnimal& a, const glm::dvec3& v, double blend) {
    if (geo::degenerate(v)) return;
    const glm::dvec3 vn = vec::normalise(v);
    a.heading = geo::tangent_part(a.pos, a.heading + (vn - a.heading) * blend);
}

bool suits(Diet diet, std::uint8_t kind) {
    return diet == Diet::Anything || (diet == Diet::Plants && kind == 0) || (diet == Diet::Meat && kind == 1);
}

void animal_turn(WildGroup& g, std::size_t index, const Turn& t, UniformSource& rng) {
    WildAnimal& a = g.animals[index];
    const double R = t.radius;
    const double h = t.h;
    const double walk_angle = g.speed * h / R;
    const double run_step = g.run_speed * h;
    const double reach = std::max(g.body_radius + 0.2 + 0.65, 2.4);
    const double blend = std::min(4.0 * h, 1.0);
    const glm::dvec3 player = t.ctx.player_pos;

    // 1. Hover.
    if (g.airborne) {
        a.clock += h;
        double desired = 3.8 + 0.35 * std::sin(2.8 * a.clock);
        double rate = 3.0;
        if (a.target) {
            rate = 7.0;
            if (geo::distance(a.pos, *a.target, R) < 10.0) desired = 1.05;
        }
        a.hover += (desired - a.hover) * (1.0 - std::exp(-rate * h));
    }
    // 2. Hostility, decided once.
    if (a.hostile == 2) {
        if (const auto p = species_profile(g.proto)) {
            a.hostile = p->predator ? 1 : 0;
        } else {
            const Diet d = species_diet(g.proto);
            a.hostile = d == Diet::Meat ? 1
                        : d == Diet::Anything
                            ? ((key_hash(g.proto + ":" + std::to_string(index)) & 3u) == 3u ? 1 : 0)
                            : 0;
        }
    }
    const bool hostile = a.hostile == 1;
    // 3, 4. Provocation decay and alertness.
    a.provoked = std::max(a.provoked - h, 0.0);
    const double dist = geo::distance(a.pos, player, R);
    const glm::dvec3 v = geo::toward_raw(a.pos, player);
    const bool v_degenerate = geo::degenerate(v);
    const double flee_dist = species_speed_factor(g.proto) * t.flee_range * t.disturb;
    double rate = -0.25;
    if (t.ctx.player_height < 12.0 && flee_dist > 0.0 && dist < flee_dist) {
        double f = 1.0;
        if (!v_degenerate) {
            const double facing = vec::dot(a.heading, vec::normalise(v));
            f = facing > 0.3 ? 1.4 : facing < -0.3 ? 0.6 : 1.0;
        }
        rate = ((1.0 - dist / flee_dist) * 3.0 + 0.6) * f * (a.calm > 0.0 ? 0.4 : 1.0);
    }
    a.alert = num::clamp(a.alert + rate * h, 0.0, 1.0);

    // 5. Provocation.
    bool engage = false;
    if (!g.airborne && a.alert >= 1.0 && hostile) {
        a.target = player;
        a.provoked = std::max(a.provoked, 6.0);
        engage = true;
    } else if (hostile) {
        engage = true;
    } else {
        if (a.provoked <= 0.0 && a.target) a.target.reset();
        engage = a.provoked > 0.0;
    }
    bool food_and_walk = !engage;
    if (engage) {
        // 6. Strike cooldown and the herd's leader.
        a.strike_cooldown = std::max(a.strike_cooldown - h, 0.0);
        if (a.herd_key >= 0) elect_leader(g, a.herd_key);
        // 7. Too far from the leader: give up.
        if (a.provoked <= 0.0 && a.herd_key >= 0 && a.leader >= 0 &&
            static_cast<std::size_t>(a.leader) < g.animals.size() &&
            geo::distance(a.pos, g.animals[static_cast<std::size_t>(a.leader)].pos, R) > 2.0 * g.herd_range) {
            a.target.reset();
            food_and_walk = true;
        } else if (a.target && geo::distance(a.pos, *a.target, R) > 55.0) {
            // 8. Target out of reach.
            a.target.reset();
            food_and_walk = true;
        } else if (a.target) {
            // Attack.
            const glm::dvec3 T = *a.target;
            const double dt = geo::distance(a.pos, T, R);
            const double theta = TAU * static_cast<double>(index) / 5.0;
            const glm::dvec3 P = geo::turn(T, geo::direction_at(T, theta), 0.9 * reach / R);
            if (dt > reach || geo::distance(a.pos, P, R) > 0.35) {
                if (geo::degenerate(geo::toward_raw(a.pos, P))) {
                    a.target.reset();
                    food_and_walk = true;
                } else {
                    step_toward(a, P, std::min(run_step, geo::distance(a.pos, P, R)) / R);
                    a.standing = false;
                    return;
                }
            } else {
                if (!geo::degenerate(geo::toward_raw(a.pos, T))) a.heading = geo::toward(a.pos, T);
                if (a.strike_cooldown <= 0.0) {
                    if (!g.airborne) {
                        a.strike_cooldown = 1.1;
                    } else if (std::hypot(dt, a.hover) <= 1.25 * reach) {
                        a.strike_cooldown = 0.85;
                    }
                }
                a.standing = false;
                return;
            }
        } else {
            food_and_walk = true;
        }
    }
    if (!food_and_walk) return;

    // 9. Food.
    if (!g.airborne && a.alert < 1.0 && !t.lures.empty()) {
        const Diet diet = species_diet(g.proto);
        const FoodLure* best = nullptr;
        double best_d = 30.0;
        for (const FoodLure& l : t.lures) {
            const double d = geo::distance(a.pos, l.pos, R);
            if (d <= best_d && suits(diet, l.kind) && (best == nullptr || d < best_d)) {
                best = &l;
                best_d = d;
            }
        }
        if (best != nullptr) {
            a.target.reset();
            const bool eating = best_d <= 4.0;
            if (!eating) {
                a.pause = 0.0;
                a.goal = best->pos;
                step_toward(a, best->pos, walk_angle);
            } else {
                a.calm = 4.0;
                a.pause = std::max(a.pause, 1.5);
            }
            a.flee_timer = 0.0;
            if (a.alert >= 0.35) {
                a.pause = eating ? a.pause : 0.4;
                a.ground_speed = 0.0;
                face_player(a, v, blend);
                a.standing = false;
            } else {
                a.standing = eating;
            }
            return;
        }
    }
    // 10, 11. Calm, flight and wariness.
    a.calm = std::max(a.calm - h, 0.0);
    a.flee_timer = std::max(a.flee_timer - h, 0.0);
    bool flee = false, wary = false;
    if (hostile) {
        flee = a.flee_timer > 0.0;
    } else if (a.alert >= 1.0) {
        a.flee_timer = std::max(a.flee_timer, 3.2);
        a.calm = 0.0;
        flee = true;
    } else if (a.flee_timer > 0.0) {
        flee = true;
    } else if (a.alert >= 0.35) {
        wary = true;
    }
    if (flee) {
        a.pause = 0.0;
        if (!v_degenerate) {
            const glm::dvec3 away = -vec::normalise(v);
            a.pos = geo::move(a.pos, away, run_step, R);
            a.heading = geo::tangent_part(a.pos, away);
            a.standing = false;
        }
        return;
    }
    if (wary) {
        a.pause = std::max(a.pause, 0.4);
        a.ground_speed = 0.0;
        face_player(a, v, blend);
        a.standing = false;
        return;
    }
    // 12. Leader check.
    std::int64_t leader = a.leader;
    if (leader >= 0) {
        const bool valid = static_cast<std::size_t>(leader) < g.animals.size() &&
                           g.animals[static_cast<std::size_t>(leader)].active();
        if (!valid) {
            if (a.herd_key >= 0) {
                elect_leader(g, a.herd_key);  // points a at the new leader, or -1 when a leads
            } else {
                a.leader = -1;
            }
            leader = a.leader;
        }
    }
    const bool follower = leader >= 0;
    glm::dvec3 L{}, H{};
    if (follower) {
        // 13. Follow.
        const WildAnimal& lead = g.animals[static_cast<std::size_t>(leader)];
        L = lead.pos;
        H = lead.heading;
        if (a.herd_key >= 0) {
            const std::int64_t slot = static_cast<std::int64_t>(index) - a.herd_key;
            const auto r = static_cast<double>(slot / 2);
            const double back = 3.0 + 2.0 * r;
            double side = 2.0 + 1.8 * r;
            if (slot % 2 != 0) side = -side;
            const glm::dvec3 P1 = vec::normalise(std::cos(back / R) * L - std::sin(back / R) * H);
            const glm::dvec3 W = geo::tangent_part(P1, vec::cross(L, H));
            const glm::dvec3 spot = vec::normalise(std::cos(side / R) * P1 + std::sin(side / R) * W);
            a.goal = spot;
            if (geo::distance(a.pos, spot, R) > g.herd_range) a.pause = 0.0;
        } else if (geo::distance(a.pos, L, R) > 2.2 * g.herd_range) {
            a.goal = L;
            a.pause = 0.0;
        }
    } else if (a.herd_key >= 0) {
        // 14. Lead: wait for stragglers.
        for (std::size_t i = 0; i < g.animals.size(); ++i) {
            const WildAnimal& m = g.animals[i];
            if (i == index || !m.active() || m.herd_key != a.herd_key) continue;
            if (geo::distance(a.pos, m.pos, R) > 1.5 * g.herd_range) {
                a.pause = std::max(a.pause, 0.5);
                break;
            }
        }
    }
    // 15. Walk.
    if (a.pause > 0.0) {
        a.pause -= h;
    } else if (geo::distance(a.pos, a.goal, R) >= 1.5) {
        if (geo::degenerate(geo::toward_raw(a.pos, a.goal))) {
            a.goal = geo::turn(a.pos, geo::direction_at(a.pos, TAU * rng.next()), g.wander);
        } else {
            step_toward(a, a.goal, walk_angle);
        }
    } else {
        const double u1 = rng.next();
        const double base = a.herd_key >= 0 ? 4.0 + 5.0 * u1 : g.pause_min + u1 * std::max(g.pause_max - g.pause_min, 0.0);
        a.pause = (hostile ? 1.0 : 3.5) * base;
        const double phi = TAU * rng.next();
        if (follower) {
            a.goal = geo::move(L, geo::direction_at(L, phi), g.herd_range, R);
        } else if (geo::distance(a.pos, g.home, R) > g.home_radius) {
            a.pause = 0.0;
            a.goal = geo::move(g.home, geo::direction_at(g.home, phi), 0.6 * g.home_radius, R);
        } else {
            a.goal = geo::turn(a.pos, geo::direction_at(a.pos, phi), hostile ? g.wander : 0.4 * g.wander);
        }
    }
    a.standing = a.target ? false : a.pause > 0.0;
}

// Resets of an animal moved by the roam relocation.
void place_roamed(WildAnimal& a, const glm::dvec3& p, const WildGroup& g, const GroundProbe& ground, double R,
                  UniformSource& rng) {
    a.pos = p;
    a.grounded = 0;
    settle_on_land(a, ground, R, g.body_radius, p);
    a.hover = 0.0;
    a.heading = geo::ref_tangent(a.pos);
    a.goal = a.prev_pos = a.pos;
    a.pause = 2.0 * rng.next();
    a.target.reset();
    a.flee_timer = 0.0;
    a.provoked = 0.0;
    a.near = false;
}

void roam_relocation(Wildlife& w, const WildlifeStepContext& ctx, const glm::dvec3& T, const glm::dvec3& S,
                     const GroundProbe& ground, UniformSource& rng) {
    const double R = w.radius;
    const bool zones = w.exclusion && !w.exclusion->empty();
    for (WildGroup& g : w.groups) {
        if (!g.roams) continue;
        std::map<std::int64_t, std::vector<std::size_t>> subgroups;
        for (std::size_t i = 0; i < g.animals.size(); ++i) {
            const WildAnimal& a = g.animals[i];
            if (!a.active()) continue;
            subgroups[a.herd_key >= 0 ? a.herd_key : -(static_cast<std::int64_t>(i) + 1)].push_back(i);
        }
        for (const auto& [key, members] : subgroups) {
            double m = std::numeric_limits<double>::infinity();
            for (std::size_t i : members) m = std::min(m, geo::distance(g.animals[i].pos, ctx.observer_pos, R));
            if (m <= w.roam_hide_range) continue;
            std::optional<glm::dvec3> Q;
            if (!zones) {
                Q = roam_target_behind(ctx.player_pos, ctx.player_facing, R, w.roam_near_min, w.roam_near_max, rng);
            } else {
                for (int k = 0; k < 8 && !Q; ++k) {
                    const double s = 0.35 + 0.65 * rng.next();
                    double kk = std::sqrt(std::max(1.0 - s * s, 0.0));
                    if (rng.next() < 0.5) kk = -kk;
                    const glm::dvec3 d = kk * S - s * T;
                    const double dist = w.roam_near_min + rng.next() * std::max(w.roam_near_max - w.roam_near_min, 0.0);
                    const glm::dvec3 q = geo::move(ctx.player_pos, d, dist, R);
                    if (!w.exclusion->contains(q)) Q = q;
                }
            }
            if (!Q) continue;
            std::size_t lead = members.front();
            for (std::size_t i : members) {
                if (g.animals[i].leader < 0) {
                    lead = i;
                    break;
                }
            }
            place_roamed(g.animals[lead], *Q, g, ground, R, rng);
            const glm::dvec3 lp = g.animals[lead].pos;
            for (std::size_t i : members) {
                if (i == lead) continue;
                const double u1 = rng.next();
                const double u2 = rng.next();
                const glm::dvec3 p = geo::move(lp, geo::direction_at(lp, TAU * u2), 3.0 + 4.0 * u1, R);
                place_roamed(g.animals[i], p, g, ground, R, rng);
            }
        }
    }
}

void keep_out_of_zones(Wildlife& w, const glm::dvec3& observer) {
    const ExclusionZones& z = *w.exclusion;
    for (WildGroup& g : w.groups) {
        if (z.contains(g.home)) {
            if (const auto p = z.nearest_free(g.home)) g.home = *p;
        }
        const bool home_blocked = z.contains(g.home);
        for (WildAnimal& a : g.animals) {
            if (!a.active() || a.scene_flag != 0) continue;
            const bool now = z.contains(a.pos);
            const bool before = z.contains(a.prev_pos);
            if (now && !before) {
                a.pos = a.prev_pos;
                a.grounded = 1;
                a.last_land = a.prev_pos;
                a.goal = home_blocked ? a.prev_pos : g.home;
                a.target.reset();
                a.ground_speed = 0.0;
            } else if (now && before) {
                const auto p = z.nearest_free(a.pos);
                if (!p) continue;
                if (geo::distance(a.pos, observer, w.radius) > w.roam_hide_range) {
                    a.pos = a.prev_pos = a.goal = *p;
                    a.grounded = 0;
                    a.heading = geo::ref_tangent(*p);
                    a.target.reset();
                    a.ground_speed = 0.0;
                } else {
                    a.goal = *p;
                    a.pause = 0.0;
                    a.target.reset();
                }
            } else if (z.contains(a.goal)) {
                a.goal = home_blocked ? a.pos : g.home;
            }
        }
    }
}

}  // namespace

void Wildlife::step(double dt, const WildlifeStepContext& ctx, const GroundProbe& ground, UniformSource& rng) {
    if (!(dt > 0.0)) return;
    const double R = radius;
    // 1. Food lures.
    for (FoodLure& l : food_lures) l.age += dt;
    std::erase_if(food_lures, [](const FoodLure& l) { return l.age >= LURE_LIFE; });

    const glm::dvec3 T = geo::tangent_part(ctx.player_pos, ctx.player_facing);
    const glm::dvec3 S = vec::normalise(vec::cross(ctx.player_pos, T));
    const double speed_factor = ctx.player_speed < 0.2 ? 0.55 : ctx.player_speed < 2.0 ? 0.75
                                : ctx.player_speed < 4.5                                ? 1.0
                                                                                        : 1.35;
    const double cover = num::clamp(ctx.player_cover, 0.0, 1.0);
    const double disturb = speed_factor * (ctx.player_sneaking ? 0.6 : 1.0) *
                           (1.0 - (ctx.player_sneaking ? 0.8 : 0.3) * cover);
    // 2. Near set.
    near_timer += dt;
    if (near_timer >= NEAR_PERIOD) {
        near_timer = 0.0;
        refresh_near_set(ctx);
    }
    // 3. Roam relocation.
    roam_timer += dt;
    if (roam_timer >= ROAM_PERIOD) {
        roam_timer = 0.0;
        roam_relocation(*this, ctx, T, S, ground, rng);
    }
    // 4. Frame start.
    for (WildGroup& g : groups) {
        for (WildAnimal& a : g.animals) a.prev_pos = a.pos;
    }
    // 5. Substeps.
    const double dc = std::min(dt, MAX_FRAME);
    const auto n = std::max<std::uint64_t>(1, num::sat_cast<std::uint64_t>(std::ceil(dc / SUBSTEP)));
    const double h = dc / static_cast<double>(n);
    std::vector<SphereDisc> discs;
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::vector<FoodLure> lures = food_lures;
        const Turn turn{h, disturb, ctx, lures, R, flee_range};
        for (WildGroup& g : groups) {
            for (std::size_t i = 0; i < g.animals.size(); ++i) {
                if (g.animals[i].active()) animal_turn(g, i, turn, rng);
            }
        }
        discs.clear();
        for (const WildGroup& g : groups) {
            if (g.airborne) continue;
            for (const WildAnimal& a : g.animals) {
                if (a.active()) discs.push_back({a.pos, g.body_radius, false});
            }
        }
        if (ctx.player_height < 3.0) discs.push_back({ctx.player_pos, 0.65, true});
        relax_overlaps_on_sphere(discs, R);
        std::size_t at = 0;
        for (WildGroup& g : groups) {
            if (g.airborne) continue;
            for (WildAnimal& a : g.animals) {
                if (a.active()) a.pos = discs[at++].dir;
            }
        }
        for (WildGroup& g : groups) {
            if (g.airborne) continue;
            for (WildAnimal& a : g.animals) {
                if (!a.active()) continue;
                if (settle_on_land(a, ground, R, g.body_radius, g.home)) {
                    a.goal = wildlife_dry_goal(a.pos, g.wander, R, g.body_radius, ground, rng);
                    a.target.reset();
                    a.pause = 0.3;
                }
            }
        }
    }
    // 6. Ground speed.
    for (WildGroup& g : groups) {
        for (WildAnimal& a : g.animals) {
            if (!a.active()) continue;
            a.ground_speed = 2.0 * std::asin(std::min(0.5 * vec::length(a.pos - a.prev_pos), 1.0)) * R / dt;
            a.heading = vec::normalise(a.heading - vec::dot(a.heading, a.pos) * a.pos);
        }
    }
    // 7. Exclusion zones.
    if (exclusion && !exclusion->empty() && !groups.empty()) keep_out_of_zones(*this, ctx.observer_pos);
}

}  // namespace mirt::core::sim
