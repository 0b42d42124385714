// Land value: street-distance features per lot, the three weighted scores,
// the chosen function and the density level.
#include "core/sim/urban/land_value.h"

#include <cmath>
#include <limits>
#include <optional>

#include <glm/geometric.hpp>

#include "core/base/num.h"
#include "core/base/text.h"

namespace mirt::core::sim {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double AMENITY_WALK = 400.0;
constexpr double STATION_WALK = 220.0;
constexpr double SELF = 0.5;  // metres within which a building is the lot's own

struct Weight {
    const char* label;
    std::array<double, 3> w;
};

// Weights of features 0..11 (the centre factor takes features 0 and 1).
constexpr std::array<Weight, 11> WEIGHTS{{
    {"", {0.4, 0.48, 0.1}},  // centre
    {"street traffic", {0.1, 0.4, 0.04}},
    {"amenities within walking distance", {0.25, 0.08, 0.0}},
    {"", {-0.4, -0.15, 0.05}},  // industry
    {"polluted air", {-0.2, -0.08, 0.0}},
    {"unrest from the mine", {-0.2, -0.1, 0.0}},
    {"decay nearby", {-0.25, -0.2, -0.05}},
    {"accessibility", {0.08, 0.06, 0.1}},
    {"resources nearby", {0.0, 0.0, 0.2}},
    {"no sewer", {-0.12, -0.08, -0.03}},
    {"Arcline station within walking distance", {0.18, 0.22, 0.05}},
}};
constexpr std::array<double, 3> BASE = {0.16, 0.06, 0.32};
constexpr std::array<double, 3> CENTRE_SCALE = {220.0, 130.0, 500.0};

double unit(double x) { return num::clamp(x, 0.0, 1.0); }

// Street distance from a point on its nearest edge to a node field.
double street_distance(const UrbanGraph& g, const NearestEdge& n, const std::vector<double>& field) {
    const UrbanEdge& e = g.edges[n.edge];
    const double via_a = field[e.a] + n.t * e.length;
    const double via_b = field[e.b] + (1.0 - n.t) * e.length;
    return (std::isnan(via_b) ? via_a : num::min(via_a, via_b)) + n.distance;
}

// The walking field of each place that lies near the street net.
std::vector<std::vector<double>> walking_fields(const UrbanGraph& g, std::span<const glm::dvec3> places,
                                                double cutoff) {
    std::vector<std::vector<double>> out;
    for (const glm::dvec3& p : places) {
        const std::optional<NearestEdge> n = g.nearest_edge(p);
        if (!n) continue;
        const UrbanEdge& e = g.edges[n->edge];
        const std::array<std::pair<std::size_t, double>, 2> src{
            {{e.a, n->t * e.length + n->distance}, {e.b, (1.0 - n->t) * e.length + n->distance}}};
        out.push_back(g.distances_from(src, cutoff));
    }
    return out;
}

std::uint8_t level_of(double v, Functie f) {
    std::uint8_t level = 1;
    if (v >= 0.76) level = 5;
    else if (v >= 0.66) level = 4;
    else if (v >= 0.55) level = 3;
    else if (v >= 0.42) level = 2;
    return f == Functie::Werkplaats ? std::min<std::uint8_t>(level, 3) : level;
}

}  // namespace

LandScore land_score(std::uint8_t use, const UrbanFeatures& f) {
    const std::size_t u = use < 3 ? use : 2;
    LandScore s;
    double sum = BASE[u];
    s.factors.push_back({"base", BASE[u]});
    for (std::size_t k = 0; k < WEIGHTS.size(); ++k) {
        std::string label = WEIGHTS[k].label;
        double value = 0.0;
        if (k == 0) {
            if (std::isfinite(f[0])) {
                value = WEIGHTS[0].w[u] * unit(f[1]) * std::exp(-num::max(f[0], 0.0) / CENTRE_SCALE[u]);
                label = "center (" + text::fixed(f[0], 0) + " m by street)";
            } else {
                label = "center (not reachable by street)";
            }
        } else {
            value = WEIGHTS[k].w[u] * f[k + 1];
            if (k == 3) label = u == 2 ? "industry clustered" : "industrial nuisance";
        }
        sum += value;
        if (std::abs(value) >= 0.005) s.factors.push_back({std::move(label), value});
    }
    s.score = unit(sum);
    return s;
}

std::map<std::string, LandValue> land_values(const UrbanGraph& g, std::span<const LandValueLot> lots,
                                             const LandValueInputs& in) {
    const auto straight = [&g](const glm::dvec3& a, const glm::dvec3& b) {
        return std::acos(num::clamp(glm::dot(a, b), -1.0, 1.0)) * g.radius;
    };
    const std::vector<std::vector<double>> amenity_fields = walking_fields(g, in.amenities, AMENITY_WALK);
    const std::vector<std::vector<double>> station_fields = walking_fields(g, in.arcline_stations, STATION_WALK);
    std::map<std::string, LandValue> out;
    for (const LandValueLot& lot : lots) {
        UrbanFeatures f{};
        f[0] = INF;
        if (const std::optional<NearestEdge> n = g.nearest_edge(lot.position)) {
            double best_pull = 0.0;
            bool chosen = false;
            for (const UrbanCentre& c : g.centres) {
                const double d = street_distance(g, *n, c.distance);
                const double pull = c.weight * std::exp(-d / 260.0);
                if (chosen && best_pull > pull) continue;
                chosen = true;
                best_pull = pull;
                f[0] = d;
                f[1] = c.weight;
            }
            f[2] = n->edge < g.footfall.traffic.size() ? g.footfall.traffic[n->edge] : 0.0;
            double amen = 0.0;
            for (const auto& field : amenity_fields)
                amen += 0.6 * num::max(0.0, 1.0 - street_distance(g, *n, field) / AMENITY_WALK);
            f[3] = unit(amen);
            for (const auto& field : station_fields)
                f[11] = num::max(f[11], num::max(0.0, 1.0 - street_distance(g, *n, field) / STATION_WALK));
        }
        double industry = 0.0;
        for (const glm::dvec3& p : in.industry) {
            const double d = straight(lot.position, p);
            if (d > SELF) industry = num::max(industry, 1.0 - d / 60.0);
        }
        f[4] = unit(num::max(0.0, industry));
        f[5] = unit(in.pollution);
        double mine = 0.0;
        for (const glm::dvec3& p : in.mines) {
            const double d = straight(lot.position, p);
            if (d > SELF) mine = num::max(mine, 1.0 - d / 120.0);
        }
        f[6] = unit(num::max(0.0, mine)) * unit(in.mine_unrest);
        double decayed = 0.0;
        for (const glm::dvec3& p : in.decayed_lots) {
            const double d = straight(lot.position, p);
            if (d > SELF && d <= 36.0) decayed += 1.0;
        }
        f[7] = num::min(decayed / 3.0, 1.0);
        f[8] = unit(lot.accessibility);
        for (const auto& [p, radius] : in.resource_spots) {
            const double d = straight(lot.position, p);
            if (d < radius) f[9] = num::max(f[9], 1.0 - d / radius);
        }
        f[10] = lot.no_sewer ? 1.0 : 0.0;

        LandValue v;
        v.features = f;
        for (std::uint8_t u = 0; u < 3; ++u) v.scores[u] = land_score(u, f);
        const double s0 = v.scores[0].score;
        const double s1 = v.scores[1].score;
        v.zone = lot.zone;
        if (lot.zone == 0) {
            v.functie = (f[2] >= 0.55 && s1 >= s0) ? Functie::Gemengd : Functie::Wonen;
            v.value = v.functie == Functie::Gemengd ? num::max(s0, s1) : s0;
        } else if (lot.zone == 1) {
            v.functie = (f[2] < 0.4 && s1 < s0) ? Functie::Gemengd : Functie::Winkel;
            v.value = v.functie == Functie::Gemengd ? num::max(s0, s1) : s1;
        } else {
            v.functie = Functie::Werkplaats;
            v.value = v.scores[2].score;
        }
        v.level = level_of(v.value, v.functie);
        out.insert_or_assign(lot.id, std::move(v));
    }
    return out;
}

}  // namespace mirt::core::sim
