// The moon-base building table, graded sites, placement check, free spots
// and the demo base.
#include "core/maan/basis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/num.h"
#include "core/base/vec.h"
#include "core/sim/site_grade.h"

namespace mirt::core::maan {

namespace {

using glm::dvec3;

constexpr std::array<GebouwInfo, 6> GEBOUWEN{{
    {"habitat", "Lunar Habitat", "proto.clonebay", "clonebay",
     "Pressurised shelter and the heart of a moon base. Everything else has to be built near one.", 6.0, 5.0},
    {"sun-field", "Sun Field", "proto.zonnepark", "solar",
     "Solar panels on the regolith. Energy while the sun is up on this side of the moon, nothing at night.", 3.5, 2.5},
    {"regolith-mine", "Regolith Mine", "proto.mine", "mine", "Scoops up moon dust and bakes it into alloy.", 4.5, 4.5},
    {"ice-drill", "Ice Drill", "proto.waterpomp", "waterpomp",
     "Drills for ice under a crater floor and melts it into water. Only works inside a crater.", 4.5, 4.0},
    {"relay-mast", "Relay Mast", "proto.watchtower", "watchtower",
     "Beams everything the base makes down to the colony. Without one, it piles up here.", 4.0, 3.0},
    {"landing-pad", "Landing Pad", "proto.dronefab", "dronefab",
     "A flat pad to come down on. The autopilot from space sets you down right next to it.", 3.0, 3.5},
}};

constexpr int OK = -1;
constexpr double HABITAT_RANGE = 45.0;
constexpr double COS_30 = 0.8660254037844387;

dvec3 to_vec(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

// The direction a ground distance `w` from c along a bearing (radians).
dvec3 offset(const dvec3& c, double w, double bearing, double R) {
    const auto [t1, t2] = tangent_basis(c);
    const double a = w / R;
    return vec::normalise(std::cos(a) * c + std::sin(a) * (std::cos(bearing) * t1 + std::sin(bearing) * t2));
}

double arc(const dvec3& a, const dvec3& b, double R) { return R * std::acos(num::clamp(vec::dot(a, b), -1.0, 1.0)); }

}  // namespace

const GebouwInfo& gebouw_info(MaanGebouwSoort kind) {
    return GEBOUWEN[std::min<std::size_t>(static_cast<std::size_t>(kind), GEBOUWEN.size() - 1)];
}

int Maanbasis::check_site(MaanGebouwSoort kind, const dvec3& dir, double voet, const MaanTerrein& terrain) const {
    const double R = terrain.radius;
    const dvec3 d = unit_or_zero(dir);
    if (kind != MaanGebouwSoort::Habitat) {
        bool any = false, near = false;
        for (const Gebouw& g : gebouwen) {
            if (g.soort != MaanGebouwSoort::Habitat) continue;
            any = true;
            near = near || arc(unit_or_zero(to_vec(g.dir)), d, R) <= HABITAT_RANGE;
        }
        if (!any) return 1;
        if (!near) return 2;
    }
    for (const Gebouw& g : gebouwen) {
        if (g.voet + voet + 1.0 > arc(unit_or_zero(to_vec(g.dir)), d, R)) return 4;
    }
    for (const Gebouw& g : gebouwen) {
        if (g.soort != MaanGebouwSoort::LandingPad) continue;
        const dvec3 spot = offset(unit_or_zero(to_vec(g.dir)), g.voet + 7.0, g.draai + std::numbers::pi, R);
        if (voet + 3.6 > arc(spot, d, R)) return 6;
    }
    const double s = 0.6 * voet / R;
    const auto [t, b] = tangent_basis(d);
    for (const dvec3& p : {d, d + s * t, d - s * t, d + s * b, d - s * b}) {
        const dvec3 q = vec::normalise(p);
        if (vec::dot(q, terrain.surface_normal_at(q)) < COS_30) return 3;
    }
    if (kind == MaanGebouwSoort::IceDrill && terrain.crater_depth_near(d) < 0.8) return 5;
    return OK;
}

std::optional<dvec3> Maanbasis::find_free_site(const MaanTerrein& terrain, MaanGebouwSoort kind, const dvec3& centre,
                                               const std::vector<double>& distances) const {
    const dvec3 c = unit_or_zero(centre);
    const double voet = gebouw_info(kind).footprint;
    for (const double w : distances) {
        for (int j = 0; j < 16; ++j) {
            const dvec3 candidate = offset(c, w, j * std::numbers::pi / 8.0, terrain.radius);
            if (check_site(kind, candidate, voet, terrain) == OK) return candidate;
        }
    }
    return std::nullopt;
}

GradedSite building_site(const MaanTerrein& terrain, const Gebouw& building, bool gradual) {
    const double R = terrain.radius;
    const dvec3 u = unit_or_zero(to_vec(building.dir));
    const double r = building.voet + 0.5;
    const int k = std::max(static_cast<int>(std::ceil(r / 1.5)), 2);
    const double s = r / k;
    const auto [t1, t2] = tangent_basis(u);
    double sum = 0.0, weights = 0.0;
    double lowest = R + terrain.height_at(u), highest = lowest;
    const auto sample = [&](const dvec3& d, double w) {
        const double radius = R + terrain.height_at(d);
        sum += w * radius;
        weights += w;
        lowest = std::fmin(lowest, radius);
        highest = std::fmax(highest, radius);
    };
    sample(u, std::numbers::pi * (s / 2.0) * (s / 2.0));
    for (int i = 1; i <= k; ++i) {
        const double C = 2.0 * std::numbers::pi * i * s;
        const int n = std::max(static_cast<int>(std::round(C / 1.5)), 8);
        const double a = i * s / R;
        const double w = (i == k ? s / 2.0 : s) * C / n;
        for (int j = 0; j < n; ++j) {
            const double b = 2.0 * std::numbers::pi * j / n;
            sample(std::cos(a) * u + std::sin(a) * (std::cos(b) * t1 + std::sin(b) * t2), w);
        }
    }
    GradedSite site;
    site.id = "maan:" + std::to_string(building.id);
    site.centre = u;
    site.radius = r;
    site.falloff = num::clamp(0.9 * r, 4.0, 8.0);
    site.level = weights > 0.0 ? sum / weights : R + terrain.height_at(u);
    if (gradual) {
        const double deviation = std::fmax(site.level - lowest, highest - site.level);
        site.settle_time = num::clamp(0.08 * r + 0.9 * std::fmax(deviation, 0.0) + 1.6, 1.8, 5.0);
    }
    return site;
}

void regrade(MaanTerrein& terrain, const std::vector<Gebouw>& buildings) {
    terrain.sites = sim::site_grading_new(terrain.radius);
    for (const Gebouw& b : buildings) sim::add_site(terrain.sites, building_site(terrain, b, false));
}

std::pair<Maanbasis, std::vector<std::string>> orbital_demo_moon_base() {
    const MaanTerrein terrain = demo_moon_terrain();
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < terrain.craters.size(); ++i) {
        if (terrain.crater_depth_near(terrain.craters[i].centre) >= 1.2) candidates.push_back(i);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
        return terrain.craters[a].size > terrain.craters[b].size;
    });
    const std::vector<double> wide{9.0, 12.5, 16.0, 19.5, 23.0, 26.5, 30.0, 33.5, 37.0, 40.5};
    const std::vector<double> close{0.0, 1.5, 3.0, 4.5, 6.0, 7.5, 9.0, 10.5};
    using K = MaanGebouwSoort;
    for (const std::size_t i : candidates) {
        Maanbasis base;
        const auto place = [&](K kind, const dvec3& centre, const std::vector<double>& distances) -> std::optional<dvec3> {
            const std::optional<dvec3> at = base.find_free_site(terrain, kind, centre, distances);
            if (!at) return std::nullopt;
            base.gebouwen.push_back({base.volgendeId++, kind, {at->x, at->y, at->z}, 0.0, gebouw_info(kind).footprint, 1.0, 0.0});
            return at;
        };
        const dvec3 c = terrain.craters[i].centre;
        const std::optional<dvec3> habitat = place(K::Habitat, c, wide);
        if (!habitat || !place(K::IceDrill, c, close)) continue;
        bool all = true;
        for (const K kind : {K::LandingPad, K::Habitat, K::SunField, K::SunField, K::RegolithMine, K::RelayMast}) {
            if (!place(kind, *habitat, wide)) {
                all = false;
                break;
            }
        }
        if (!all) continue;
        base.voorraad = {60.0, 0.0, 60.0};
        return {std::move(base), {}};
    }
    return {Maanbasis{}, {"maanbasis: geen krater met plek voor de hele basis"}};
}

}  // namespace mirt::core::maan
