// The six belt fields and the geometry of their volumes.
#include "core/gordel/velden.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::gordel {

namespace {

using glm::dvec3;
using stelsel::SpaceAnchor;
using Kind = VeldVorm::Kind;

constexpr dvec3 U(0.0, 1.0, 0.0);
// (1, 0, 0.32) normalised, and the direction a quarter turn from it about +y.
constexpr dvec3 D(0.9524241471993241, 0.0, 0.3047757271037837);
constexpr dvec3 E(-0.3047757271037837, 0.0, 0.9524241471993241);

constexpr VeldVorm ellipsoid(double a, double b, double c) { return {Kind::Ellipsoid, a, b, c, 0.0, 0.0, 0.0, 0.0, 0.0}; }
constexpr VeldVorm ring(double radius, double width, double height) {
    return {Kind::Ring, 0.0, 0.0, 0.0, radius, width, height, 0.0, 0.0};
}
constexpr VeldVorm arc(double radius, double half_angle, double width, double height, double hole) {
    return {Kind::Arc, 0.0, 0.0, 0.0, radius, width, height, half_angle, hole};
}

const VeldFrame IDENTITY_FRAME{};

}  // namespace

const std::array<Veld, FIELD_COUNT> VELDEN = {{
    {.fixed_axis = false, .axis = 0, .clump_radius = {90.0, 200.0}, .stretch = {1.6, 1.0, 0.8},
     .lane_length = {900.0, 1600.0}, .lane_radius = {60.0, 90.0}, .sheet_size = {300.0, 600.0},
     .swarm_size = {120.0, 220.0}, .loose_share = 0.25, .counts = {9, 3, 2, 0, 2},
     .vorm = ellipsoid(4000.0, 1500.0, 1000.0), .anker = SpaceAnchor::home(), .name = "The Drift",
     .frame = {{4762.12073599662, 0.0, 1523.8786355189186}, U, E, D}, .rock_count = 1500, .min_radius = 2.0,
     .max_radius = 40.0, .kind_share = {0.7, 0.2, 0.1}, .seed = 868855, .cell_size = 100.0, .reach = 20000.0,
     .carry_distance = 0.0, .uid_base = 11000000, .warn_on_approach = false},
    {.fixed_axis = false, .axis = 0, .clump_radius = {60.0, 130.0}, .stretch = {1.3, 1.0, 0.8},
     .lane_length = {1800.0, 3200.0}, .lane_radius = {70.0, 100.0}, .sheet_size = {350.0, 650.0},
     .swarm_size = {150.0, 260.0}, .loose_share = 0.12, .counts = {6, 14, 5, 5, 2},
     .vorm = ellipsoid(2600.0, 1300.0, 900.0), .anker = SpaceAnchor::home(), .name = "The Shatterfield",
     .frame = {{-8571.817324793918, 0.0, -2742.981543934053}, E, -U, D}, .rock_count = 2500, .min_radius = 2.0,
     .max_radius = 60.0, .kind_share = {0.6, 0.3, 0.1}, .seed = 6203262, .cell_size = 150.0, .reach = 20000.0,
     .carry_distance = 0.0, .uid_base = 12000000, .warn_on_approach = true},
    {.fixed_axis = false, .axis = 0, .clump_radius = {150.0, 320.0}, .stretch = {1.0, 1.0, 1.0},
     .lane_length = {1000.0, 2000.0}, .lane_radius = {60.0, 90.0}, .sheet_size = {300.0, 600.0},
     .swarm_size = {250.0, 450.0}, .loose_share = 0.45, .counts = {10, 2, 0, 0, 3},
     .vorm = ellipsoid(4000.0, 4000.0, 1500.0), .anker = SpaceAnchor::home(), .name = "Hollow Reach",
     .frame = {{6857.453859835134, -9600.0, 2194.385235147243},
               E,
               {-0.7619393177594593, -0.6, -0.24382058168302698},
               {0.5714544883195944, -0.8, 0.18286543626227023}},
     .rock_count = 1200, .min_radius = 2.0, .max_radius = 45.0, .kind_share = {0.45, 0.15, 0.4}, .seed = 262416,
     .cell_size = 200.0, .reach = 25000.0, .carry_distance = 0.0, .uid_base = 13000000, .warn_on_approach = false},
    {.fixed_axis = false, .axis = 0, .clump_radius = {15.0, 30.0}, .stretch = {2.5, 0.8, 0.3},
     .lane_length = {1000.0, 2000.0}, .lane_radius = {60.0, 90.0}, .sheet_size = {300.0, 600.0},
     .swarm_size = {150.0, 300.0}, .loose_share = 0.45, .counts = {14, 0, 0, 0, 0},
     .vorm = ring(450.0, 200.0, 26.0), .anker = SpaceAnchor::moon(0), .name = "The Pale Halo",
     // Tilted 0.35 rad about the moon frame's x axis.
     .frame = {{0.0, 0.0, 0.0},
               {1.0, 0.0, 0.0},
               {0.0, 0.9393727128473789, 0.34289780745545134},
               {0.0, -0.34289780745545134, 0.9393727128473789}},
     .rock_count = 600, .min_radius = 1.2, .max_radius = 9.0, .kind_share = {0.75, 0.15, 0.1}, .seed = 18960,
     .cell_size = 30.0, .reach = 8000.0, .carry_distance = 300.0, .uid_base = 14000000, .warn_on_approach = false},
    {.fixed_axis = true, .axis = 1, .clump_radius = {150.0, 240.0}, .stretch = {8.0, 2.0, 0.45},
     .lane_length = {2400.0, 4800.0}, .lane_radius = {150.0, 240.0}, .sheet_size = {2200.0, 2600.0},
     .swarm_size = {200.0, 300.0}, .loose_share = 0.22, .counts = {84, 18, 36, 2, 0},
     .vorm = ring(76000.0, 8000.0, 600.0), .anker = SpaceAnchor::orbit(76000.0), .name = "The Belt",
     .frame = IDENTITY_FRAME, .rock_count = 8000, .min_radius = 3.0, .max_radius = 120.0,
     .kind_share = {0.7, 0.2, 0.1}, .seed = 48663, .cell_size = 500.0, .reach = 30000.0, .carry_distance = 2000.0,
     .uid_base = 15000000, .warn_on_approach = true},
    {.fixed_axis = true, .axis = 1, .clump_radius = {150.0, 300.0}, .stretch = {3.0, 1.5, 0.6},
     .lane_length = {2000.0, 3500.0}, .lane_radius = {120.0, 180.0}, .sheet_size = {1000.0, 1600.0},
     .swarm_size = {300.0, 500.0}, .loose_share = 0.2, .counts = {30, 10, 8, 3, 3},
     // 16000 m of arc either side of the planet, its 4000 m neighbourhood left empty.
     .vorm = arc(95000.0, 16000.0 / 95000.0, 9000.0, 1500.0, 4000.0), .anker = SpaceAnchor::body("duzizoze"),
     .name = "Duzizoze Wake", .frame = IDENTITY_FRAME, .rock_count = 2000, .min_radius = 3.0, .max_radius = 90.0,
     .kind_share = {0.6, 0.25, 0.15}, .seed = 517466, .cell_size = 400.0, .reach = 30000.0,
     .carry_distance = 2000.0, .uid_base = 16000000, .warn_on_approach = true},
}};

const Veld& veld(std::size_t index) {
    if (index >= FIELD_COUNT) mirt::panic("gordel: field index out of range");
    return VELDEN[index];
}

std::function<stelsel::StelselPose(std::uint8_t)> start_anchor_poses(stelsel::Stelsel stelsel) {
    return [stelsel = std::move(stelsel)](std::uint8_t field) { return veld(field).anchor_pose(stelsel, 0.0); };
}

stelsel::StelselPose Veld::anchor_pose(const stelsel::Stelsel& stelsel, double t) const {
    return stelsel.pose_of(anker, t);
}

dvec3 Veld::bend(const dvec3& g) const {
    if (vorm.kind == Kind::Ellipsoid) return g;
    const double alpha = g.x / vorm.radius;
    return {std::cos(alpha) * (vorm.radius + g.y), g.z, std::sin(alpha) * (vorm.radius + g.y)};
}

dvec3 Veld::to_anchor(const dvec3& l) const { return frame.p + l.x * frame.x + l.y * frame.y + l.z * frame.z; }

dvec3 Veld::to_local(const dvec3& q) const {
    const dvec3 d = q - frame.p;
    return {vec::dot(frame.x, d), vec::dot(frame.y, d), vec::dot(frame.z, d)};
}

bool Veld::contains(const dvec3& g, double r) const {
    switch (vorm.kind) {
    case Kind::Ellipsoid: {
        const double x = g.x / std::fmax(vorm.a - r, 1.0);
        const double y = g.y / std::fmax(vorm.b - r, 1.0);
        const double z = g.z / std::fmax(vorm.c - r, 1.0);
        return x * x + y * y + z * z <= 1.0;
    }
    case Kind::Ring:
        // x runs round the ring, which closes on itself.
        return std::abs(g.y) <= vorm.width / 2.0 - r && std::abs(g.z) <= vorm.height / 2.0 - r;
    case Kind::Arc:
        return std::abs(g.x) <= vorm.radius * vorm.half_angle - r && std::abs(g.y) <= vorm.width / 2.0 - r &&
               std::abs(g.z) <= vorm.height / 2.0 - r && vec::length(g) >= r + vorm.hole;
    }
    return false;
}

double Veld::distance_outside(const dvec3& q) const {
    const dvec3 l = to_local(q);
    if (vorm.kind == Kind::Ellipsoid) {
        const double n = vec::length(dvec3(l.x / vorm.a, l.y / vorm.b, l.z / vorm.c));
        return std::fmax(0.0, std::fmin(std::fmin(vorm.a, vorm.b), vorm.c) * (n - 1.0));
    }
    const double rho = std::sqrt(l.x * l.x + l.z * l.z);
    const double dr = std::fmax(0.0, std::abs(rho - vorm.radius) - vorm.width / 2.0);
    const double dy = std::fmax(0.0, std::abs(l.y) - vorm.height / 2.0);
    const double d1 = std::sqrt(dr * dr + dy * dy);
    if (vorm.kind == Kind::Ring) return d1;
    // The hole does not count.
    const double delta = std::abs(std::atan2(l.z, l.x)) - vorm.half_angle;
    const double d2 = delta <= 0.0 ? 0.0 : rho * std::sin(std::fmin(delta, std::numbers::pi / 2.0));
    return std::fmax(d1, d2);
}

double Veld::distance(const dvec3& q) const {
    if (vorm.kind != Kind::Ellipsoid) return distance_outside(q);
    const dvec3 l = to_local(q);
    const double n = vec::length(dvec3(l.x / vorm.a, l.y / vorm.b, l.z / vorm.c));
    if (n <= 1.0) return 0.0;
    const double k = vec::length(dvec3(l.x / (vorm.a * vorm.a), l.y / (vorm.b * vorm.b), l.z / (vorm.c * vorm.c)));
    const double e = (n - 1.0) * n / std::fmax(k, 1e-12);
    return std::fmax(e, distance_outside(q));
}

dvec3 Veld::approach_point(const dvec3& q) const {
    const dvec3 l = to_local(q);
    switch (vorm.kind) {
    case Kind::Ellipsoid:
        return frame.p;
    case Kind::Ring: {
        const double beta = std::atan2(l.z, l.x);
        return to_anchor({std::cos(beta) * vorm.radius, 0.0, std::sin(beta) * vorm.radius});
    }
    case Kind::Arc: {
        const double h = vorm.half_angle;
        if (!(-h <= h)) mirt::panic("gordel: arc field with a negative half angle");
        double beta = num::clamp(std::atan2(l.z, l.x), -h, h);
        // Keep the target off the planet at the arc's middle.
        if (std::abs(beta) < 0.3 * h) beta = beta < 0.0 ? -0.3 * h : 0.3 * h;
        const double m = vorm.radius - vorm.width / 4.0;
        return to_anchor({std::cos(beta) * m, 0.0, std::sin(beta) * m});
    }
    }
    return frame.p;
}

Entry Veld::entry_along(const dvec3& from, const dvec3& to) const {
    const dvec3 span = to - from;
    const double len = vec::length(span);
    if (len < 1e-9) return {distance_outside(from) <= 1.0, 0.0};
    double f = 0.0;
    for (int i = 0; i < 400; ++i) {
        const double d = distance_outside(from + f * span);
        if (d <= 1.0) return {true, f};
        const double next = f + std::fmax(d, 2.0) / len;
        if (next > 1.0) return {false, f};
        f = next;
    }
    return {false, f};
}

}  // namespace mirt::core::gordel
