// Arcline route laying: stations, platform and spacing checks, the node
// chain with its detoured stretches, height smoothing, grade and length
// checks, and the generated station names.
#include "core/arcline/route.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/base/num.h"
#include "core/base/text.h"
#include "core/base/vec.h"

namespace mirt::core::arcline {

namespace {

using glm::dvec3;

constexpr double TOWER_MIN_HEIGHT = 24.0;
constexpr double BRIDGE_PLATFORM = 9.0;
constexpr double MAX_PLATFORM = 40.0;
constexpr double MIN_SPACING = 60.0;
constexpr double STRETCH_SPACING = 22.0;
constexpr double MIN_RAIL = 10.0;
constexpr double PASS_THROUGH = 40.0;  // taller buildings are bored through
constexpr double SMOOTH_SLOPE = 0.16;
constexpr double MAX_GRADE = 0.3;
constexpr double MAX_LENGTH = 2400.0;

constexpr std::array<std::string_view, 16> BASE_NAMES{
    "Vessra", "Kaltor", "Orrin",  "Thalos", "Qeren", "Ysolde", "Draven", "Coros",
    "Aveth",  "Maruun", "Selket", "Tiros",  "Vantor", "Iskar", "Neveth", "Castor",
};

struct RouteStation {
    dvec3 dir{};
    double platform = 0.0;
    StationSoort kind = StationSoort::Bridge;
    std::optional<std::string> tower;
};

struct RouteNode {
    dvec3 dir{};
    double height = 0.0;
    bool in_tower = false;
    std::optional<std::size_t> station;
};

double arc(const dvec3& a, const dvec3& b, double radius) { return vec::angle_between(a, b) * radius; }

// The point d metres along the unit tangent t from p.
dvec3 along(const dvec3& p, const dvec3& t, double d, double radius) {
    return vec::normalise(std::sin(d / radius) * t + std::cos(d / radius) * p);
}

// A reach rule: which buildings count and how near they must be.
struct Within {
    double extra = 0.0;       // added to the building's radius
    double min_radius = 0.0;  // the radius counts as at least this
    double min_height = -std::numeric_limits<double>::infinity();
    bool counts(const RouteBuilding& b) const { return b.height >= min_height; }
    double limit(const RouteBuilding& b) const { return std::fmax(b.radius, min_radius) + extra; }
};

// The first building within reach of q, replaced by every later one within
// reach that is at least as tall.
const RouteBuilding* tallest_near(const std::vector<RouteBuilding>& buildings, const dvec3& q, double radius,
                                  const Within& reach) {
    const RouteBuilding* best = nullptr;
    for (const RouteBuilding& b : buildings) {
        if (!reach.counts(b) || !(arc(q, b.dir, radius) < reach.limit(b))) continue;
        if (!best || b.height >= best->height) best = &b;
    }
    return best;
}

dvec3 unit_or_zero(const dvec3& v) {
    const double len = vec::length(v);
    return len < 1e-9 ? dvec3(0.0) : v / len;
}

// The station's direction along the line in its tangent plane.
dvec3 station_tangent(const std::vector<RouteStation>& st, std::size_t i) {
    const dvec3 p = st[i].dir;
    auto toward = [&](const dvec3& q) { return unit_or_zero(q - vec::dot(q, p) * p); };
    dvec3 t;
    if (i == 0) {
        t = toward(st[1].dir);
    } else if (i + 1 == st.size()) {
        t = -toward(st[i - 1].dir);
    } else {
        t = toward(st[i + 1].dir) - toward(st[i - 1].dir);
    }
    if (vec::length(t) >= 1e-9) return vec::normalise(t);
    const dvec3 axis = std::fabs(p.y) < 0.99 ? dvec3(0.0, 1.0, 0.0) : dvec3(1.0, 0.0, 0.0);
    return vec::normalise(vec::cross(axis, p));
}

// The position hash behind a generated name.
std::uint64_t name_hash(const dvec3& d) {
    auto part = [](double c) { return static_cast<std::uint64_t>(num::sat_cast<std::int64_t>(std::round(c * 1e6))); };
    constexpr std::uint64_t P = 0x100000001b3ULL;
    std::uint64_t h = (part(d.x) ^ 0x9e3779b9ULL) * P;
    h = (part(d.y) ^ h) * P;
    h = (part(d.z) ^ h) * P;
    return h;
}

std::string generated_name(const dvec3& dir, StationSoort kind, const std::vector<std::string>& taken) {
    const std::string_view suffix = kind == StationSoort::Spire ? "Spire" : kind == StationSoort::Bridge ? "Gate" : "Deep";
    const std::uint64_t h = name_hash(dir);
    auto name = [&](std::uint64_t k) { return std::string(BASE_NAMES[k % 16]) + " " + std::string(suffix); };
    if (taken.empty()) return name(h);
    for (std::uint64_t j = 0; j < 16; ++j) {
        std::string candidate = name(h + j);
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
    }
    return name(h) + " " + std::to_string(taken.size());
}

bool is_tower_of(const RouteBuilding& b, const RouteStation& s) { return s.tower && *s.tower == b.name; }

}  // namespace

double platform_clearance(const dvec3& centre, const dvec3& tangent, double half_length,
                          const std::vector<RouteBuilding>& buildings, double radius) {
    const dvec3 side = vec::normalise(vec::cross(tangent, centre));
    const Within reach{0.5, 0.0};
    double out = 0.0;
    for (double o = -half_length; o <= half_length + 1e-6; o += 3.0) {
        const dvec3 u = along(centre, tangent, o, radius);
        for (const double l : {-4.5, 0.0, 4.5}) {
            const dvec3 q = along(u, side, l, radius);
            if (const RouteBuilding* b = tallest_near(buildings, q, radius, reach)) out = std::max(out, b->height);
        }
    }
    return out;
}

RouteResult route_line(const std::string& id, const std::vector<dvec3>& points,
                       const std::vector<std::optional<std::string>>& names,
                       const std::vector<RouteBuilding>& buildings, double radius, std::uint32_t wagons,
                       const std::vector<std::string>& used_names) {
    RouteResult out;
    out.lijn.id = id;
    out.lijn.naam = "Arcline";
    auto report = [&](std::string message) {
        if (!out.warning) out.warning = std::move(message);
    };

    // Stations: on the tallest tower clicked, else free-standing.
    std::vector<RouteStation> st;
    const Within tower_reach{4.0, 6.0, TOWER_MIN_HEIGHT};
    for (const dvec3& point : points) {
        const dvec3 a = vec::normalise(point);
        if (const RouteBuilding* t = tallest_near(buildings, a, radius, tower_reach)) {
            const double h = t->height;
            st.push_back({t->dir, std::clamp(0.55 * h, 14.0, std::max(h - 6.0, 14.0)), StationSoort::Spire, t->name});
        } else {
            st.push_back({a, BRIDGE_PLATFORM, StationSoort::Bridge, std::nullopt});
        }
    }
    if (st.size() < 2) {
        out.warning = "Place at least two stations.";
        return out;
    }
    std::vector<dvec3> tangents;
    for (std::size_t i = 0; i < st.size(); ++i) tangents.push_back(station_tangent(st, i));

    // Platforms must clear the buildings round them.
    const double n_cars = std::max(wagons, 1u);
    const double half = ((n_cars - 1.0) * 0.7 + 9.0 * n_cars + 4.0) * 0.5;
    for (std::size_t i = 0; i < st.size(); ++i) {
        std::vector<RouteBuilding> others;
        for (const RouteBuilding& b : buildings) {
            if (!is_tower_of(b, st[i])) others.push_back(b);
        }
        const double c = platform_clearance(st[i].dir, tangents[i], half, others, radius);
        if (st[i].kind == StationSoort::Spire) {
            if (st[i].platform - 1.0 < c) {
                report("A platform would clip into the building next to the tower. Pick another tower.");
            }
        } else {
            const double h = std::max(c + 4.0, BRIDGE_PLATFORM);
            if (h > MAX_PLATFORM) {
                report("A platform would clip into a tall building. Place the station in open space or on a tower.");
            }
            st[i].platform = std::min(h, MAX_PLATFORM);
        }
    }
    for (std::size_t i = 0; i + 1 < st.size(); ++i) {
        const double d = arc(st[i].dir, st[i + 1].dir, radius);
        if (d < MIN_SPACING) {
            report("Stations too close (" + text::fixed(d, 0) + " m, need " + text::fixed(MIN_SPACING, 0) + " m).");
        }
    }

    // The node chain: each station's zone, the stretches between them.
    std::vector<RouteNode> nodes;
    std::vector<std::optional<std::size_t>> zone;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const Within pass_reach{3.0, 0.0};
    for (std::size_t i = 0; i < st.size(); ++i) {
        const RouteStation& s = st[i];
        const bool spire = s.kind == StationSoort::Spire;
        const double lead = std::max(16.0 * (spire ? 2.0 : 1.0), 26.0);
        auto push = [&](double at, bool in_tower, std::optional<std::size_t> station = std::nullopt) {
            nodes.push_back({along(s.dir, tangents[i], at, radius), s.platform, in_tower, station});
            zone.push_back(i);
        };
        std::size_t first = 0;
        if (i == 0) {
            push(-lead, spire);
        } else {
            const RouteStation& prev = st[i - 1];
            const double entry = spire ? -32.0 : -16.0;
            const dvec3 b = along(s.dir, tangents[i], entry, radius);
            std::vector<RouteBuilding> obstacles;
            for (const RouteBuilding& o : buildings) {
                if (!is_tower_of(o, s) && !is_tower_of(o, prev)) obstacles.push_back(o);
            }
            const dvec3 a = nodes.back().dir;
            const std::vector<dvec3> path = detour_path(a, b, obstacles, radius, STRETCH_SPACING);
            std::vector<double> cum;
            double run = 0.0;
            dvec3 last = a;
            for (const dvec3& q : path) {
                run += arc(last, q, radius);
                cum.push_back(run);
                last = q;
            }
            const double total = std::max(run + arc(last, b, radius), 1e-12);
            for (std::size_t k = 0; k < path.size(); ++k) {
                const dvec3& q = path[k];
                double height = std::max(prev.platform + (cum[k] / total) * (s.platform - prev.platform), MIN_RAIL);
                const RouteBuilding* t = tallest_near(buildings, q, radius, pass_reach);
                if (t && !is_tower_of(*t, s) && !is_tower_of(*t, prev)) {
                    if (t->height > PASS_THROUGH && t->height > height + 1.0) {
                        auto& through = out.lijn.doorvoeren;
                        if (std::find(through.begin(), through.end(), t->name) == through.end()) through.push_back(t->name);
                    } else {
                        height = std::max(height, t->height + 4.0);
                    }
                }
                nodes.push_back({q, height, false, std::nullopt});
                zone.push_back(std::nullopt);
            }
            first = nodes.size();
            push(entry, spire);
            if (spire) push(-16.0, true);
        }
        if (i == 0) push(-16.0, spire);
        push(0.0, spire, i);
        push(16.0, spire);
        if (i + 1 == st.size()) {
            push(lead, spire);
        } else if (spire) {
            push(32.0, true);
        }
        ranges.emplace_back(first, nodes.size() - 1);
    }

    // Heights: stations level, slopes eased to 16 % by raising the lower
    // node, never inside a tower.
    auto level = [&] {
        for (std::size_t i = 0; i < st.size(); ++i) {
            double m = -std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                if (zone[k] == i) m = std::max(m, nodes[k].height);
            }
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                if (zone[k] == i && !nodes[k].in_tower) nodes[k].height = m;
            }
        }
    };
    auto gap = [&](std::size_t k) { return arc(nodes[k - 1].dir, nodes[k].dir, radius); };
    for (int pass = 0; pass < 4; ++pass) {
        level();
        for (std::size_t k = 1; k < nodes.size(); ++k) {
            if (!nodes[k].in_tower) nodes[k].height = std::max(nodes[k].height, nodes[k - 1].height - SMOOTH_SLOPE * gap(k));
        }
        for (std::size_t k = nodes.size() - 1; k-- > 0;) {
            if (!nodes[k].in_tower) nodes[k].height = std::max(nodes[k].height, nodes[k + 1].height - SMOOTH_SLOPE * gap(k + 1));
        }
    }
    level();

    for (std::size_t k = 1; k < nodes.size(); ++k) {
        const double d = gap(k);
        out.max_grade = std::max(out.max_grade, std::fabs(nodes[k].height - nodes[k - 1].height) / std::max(d, 1e-6));
        out.length += d;
    }
    if (out.max_grade > MAX_GRADE) {
        report("Too steep (" + text::fixed(100.0 * out.max_grade, 0) + "% grade, max " + text::fixed(100.0 * MAX_GRADE, 0) + "%).");
    }
    if (out.length > MAX_LENGTH) {
        report("Line too long (" + text::fixed(out.length, 0) + " m, max " + text::fixed(MAX_LENGTH, 0) + " m).");
    }

    for (const RouteNode& n : nodes) out.lijn.ankers.push_back({{n.dir.x, n.dir.y, n.dir.z}, n.height});
    std::vector<std::string> taken = used_names;
    for (std::size_t i = 0; i < st.size(); ++i) {
        Station s;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            if (nodes[k].station == i) {
                s.anker = k;
                break;
            }
        }
        s.soort = st[i].kind;
        if (st[i].kind == StationSoort::Spire) s.bereik = Bereik{ranges[i].first, ranges[i].second};
        s.toren = st[i].tower;
        s.naam = i < names.size() && names[i] ? *names[i] : generated_name(st[i].dir, st[i].kind, taken);
        taken.push_back(s.naam);
        out.lijn.stations.push_back(std::move(s));
    }
    out.lijn.treinen.push_back({wagons, 0.0, 0.0, 1, 0, 7.0});
    return out;
}

}  // namespace mirt::core::arcline
