// The opening as a pure function of its clock: flight path, pose, deer,
// butterflies and the frame's effect instances.
#include "core/cinematics/opening_timeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "core/base/vec.h"
#include "core/planet/planet_ground.h"

namespace mirt::core::cinematics {

namespace {

constexpr double PI = 3.14159265358979323846;

constexpr std::array<std::array<double, 2>, 5> BURN_WINDOWS = {{
    {13.4, 14.0}, {14.5, 14.65}, {14.95, 15.9}, {16.15, 16.3}, {16.55, 17.35},
}};
constexpr std::uint32_t BURN_SALT = 0xE4A8711Bu;
constexpr std::uint32_t STRIP_SALT = 0x91C35F41u;

// Descent keys: time, z, y (crash frame).
constexpr std::array<std::array<double, 3>, 6> PATH_KEYS = {{
    {9.0, -520.0, 380.0},
    {11.0, -330.0, 205.0},
    {13.4, -175.0, 80.0},
    {15.4, -95.0, 26.0},
    {16.6, -62.0, 9.5},
    {17.6, -40.5, 0.35},
}};
constexpr glm::dvec2 PATH_END_TANGENT{20.0, -2.0};  // dz/dt, dy/dt at touch-down

constexpr double GRASS_VISIBLE_UNTIL = 26.5;
constexpr double DEER_FROM = 3.0;
constexpr double DEER_UNTIL = 18.5;
constexpr double BUTTERFLIES_UNTIL = 9.5;
constexpr int BUTTERFLY_COUNT = 7;

constexpr glm::dvec3 IMPACT_POINT{0.2, 3.6, 2.2};  // crash frame
constexpr glm::dvec3 SHOCK_CENTRE{0.2, 0.6, 2.2};

glm::dvec3 rotate(const glm::dvec3& v, const glm::dvec3& axis, double angle) { return rotate_about(v, axis, angle); }

// Two unit vectors perpendicular to the unit d and to each other.
std::pair<glm::dvec3, glm::dvec3> perpendiculars(const glm::dvec3& d) {
    const glm::dvec3 ref = std::fabs(d.y) < 0.9 ? glm::dvec3(0.0, 1.0, 0.0) : glm::dvec3(1.0, 0.0, 0.0);
    const glm::dvec3 e1 = glm::normalize(glm::cross(ref, d));
    return {e1, glm::cross(d, e1)};
}

glm::vec4 v4(const glm::dvec3& v, float w) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), w};
}

InstanceData box_instance(const glm::dvec3& centre, const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c,
                          const std::array<float, 4>& tint) {
    InstanceData d;
    const glm::vec4 c0 = v4(a, 0.0f), c1 = v4(b, 0.0f), c2 = v4(c, 0.0f), c3 = v4(centre, 1.0f);
    d.m0 = {c0.x, c0.y, c0.z, c0.w};
    d.m1 = {c1.x, c1.y, c1.z, c1.w};
    d.m2 = {c2.x, c2.y, c2.z, c2.w};
    d.m3 = {c3.x, c3.y, c3.z, c3.w};
    d.tint = tint;
    return d;
}

// A sprite: size in column 0, streak in column 1 (mode 1) or a disc (mode 0).
InstanceData sprite(const glm::dvec3& pos, double size, const glm::dvec3& streak, bool streaked,
                    const std::array<float, 4>& rgba) {
    InstanceData d;
    d.m0 = {static_cast<float>(size), 0.0f, 0.0f, 0.0f};
    d.m1 = {static_cast<float>(streak.x), static_cast<float>(streak.y), static_cast<float>(streak.z), 0.0f};
    d.m2 = {0.0f, 0.0f, 0.0f, streaked ? 1.0f : 0.0f};
    d.m3 = {static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.z), 1.0f};
    d.tint = rgba;
    return d;
}

InstanceData disc(const glm::dvec3& pos, double size, const std::array<float, 4>& rgba) {
    return sprite(pos, size, glm::dvec3(0.0), false, rgba);
}

InstanceData matrix_instance(const glm::dmat4& m, const std::array<float, 4>& tint) {
    return box_instance(glm::dvec3(m[3]), glm::dvec3(m[0]), glm::dvec3(m[1]), glm::dvec3(m[2]), tint);
}

// A crash-frame point in world space.
glm::dvec3 world(const AnchorFrame& f, const glm::dvec3& p) { return frame_point(f, p); }

// A crash-frame direction in world space.
glm::dvec3 world_dir(const AnchorFrame& f, const glm::dvec3& v) { return v.x * f.x + v.y * f.y + v.z * f.z; }

glm::dvec2 hermite(double s, const glm::dvec2& p0, const glm::dvec2& m0, const glm::dvec2& p1, const glm::dvec2& m1) {
    const double s2 = s * s;
    const double s3 = s2 * s;
    return (2.0 * s3 - 3.0 * s2 + 1.0) * p0 + (s3 - 2.0 * s2 + s) * m0 + (-2.0 * s3 + 3.0 * s2) * p1 +
           (s3 - s2) * m1;
}

glm::dvec2 key_point(std::size_t k) { return {PATH_KEYS[k][1], PATH_KEYS[k][2]}; }

glm::dvec2 key_tangent(std::size_t k) {
    const std::size_t last = PATH_KEYS.size() - 1;
    if (k == last) return PATH_END_TANGENT;
    const std::size_t a = k == 0 ? 0 : k - 1;
    return (key_point(k + 1) - key_point(a)) / (PATH_KEYS[k + 1][0] - PATH_KEYS[a][0]);
}

// The hull resting on the higher of the ground behind and ahead.
double resting_height(double z, const OpeningGround& g) {
    return std::max(g.height_at(0.0, z - 3.4), g.height_at(0.0, z + 3.1)) - 0.04;
}

double resting_pitch(double z, const OpeningGround& g) {
    return std::atan((g.height_at(0.0, z + 3.1) - g.height_at(0.0, z - 3.4)) / 6.5);
}

// A pose from position, pitch (nose up) and roll about a forward along +z.
FlightPose level_pose(const glm::dvec3& p, double pitch, double roll) {
    const glm::dvec3 side(1.0, 0.0, 0.0);
    const glm::dvec3 f = rotate(glm::dvec3(0.0, 0.0, 1.0), side, -pitch);
    const glm::dvec3 u = rotate(rotate(glm::dvec3(0.0, 1.0, 0.0), side, -pitch), f, roll);
    return {glm::vec3(p), glm::vec3(f), glm::vec3(u)};
}

// hash01 widened for double arithmetic.
double hash(std::uint32_t n, std::uint32_t salt) { return static_cast<double>(hash01(n, salt)); }

std::uint32_t mulberry(std::uint32_t x) {
    std::uint32_t z = x;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return z ^ (z >> 14);
}

double u01(std::uint32_t x) { return static_cast<double>(mulberry(x)) * 0x1p-32; }

}  // namespace

// [SECTION] Shared formulas

double ss(double v) {
    const double c = std::clamp(v, 0.0, 1.0);
    return (3.0 - 2.0 * c) * c * c;
}

float hash01(std::uint32_t n, std::uint32_t salt) {
    std::uint32_t x = (n * 0x9E3779B9u) ^ salt;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    // The largest values would round up to 1 in single precision.
    return std::min(static_cast<float>(static_cast<double>(x) * 0x1p-32), 0x1.fffffep-1f);
}

std::uint32_t flicker_bucket(double k, double t) {
    return static_cast<std::uint32_t>(std::clamp(k * t, 0.0, 4294967295.0));
}

// [SECTION] Timeline

bool in_burn_window(double t) {
    return std::any_of(BURN_WINDOWS.begin(), BURN_WINDOWS.end(), [t](const auto& w) { return t >= w[0] && t < w[1]; });
}

bool engines_burning(double t) { return in_burn_window(t) && hash01(flicker_bucket(30.0, t), BURN_SALT) > 0.2f; }

bool light_strips_on(double t) { return t < 15.5 || hash01(flicker_bucket(9.0, t), STRIP_SALT) > 0.35f; }

double plasma_strength(double t) {
    if (t < FLIGHT_START) return 0.0;
    return (1.0 - 0.8 * ss((t - 12.6) / 3.2)) * (0.75 + 0.25 * ss(2.0 * (t - 9.0))) * (1.0 - ss((t - 15.9) / 0.9));
}

double opening_blackout(double t) {
    if (t < 25.6) return 0.0;
    if (t < 26.5) return ss((t - 25.6) / 0.9);
    if (t < 27.7) return 1.0;
    return 1.0 - ss((t - 27.7) / 1.25);
}

double opening_shake_amount(double t) {
    if (t < TOUCH_DOWN || t >= 23.1) return 0.0;
    double a = 0.0;
    if (t < IMPACT) a = 0.06 + 0.1 * (1.0 - ss((t - TOUCH_DOWN) / 3.0));
    else a = 0.3 * std::exp(-2.2 * (t - IMPACT)) * (1.0 - ss((t - 22.6) / 0.5));
    return a;
}

glm::dvec2 opening_flight_path(double t, const OpeningGround& ground) {
    t = std::clamp(t, PATH_KEYS.front()[0], PATH_KEYS.back()[0]);
    std::size_t k = 0;
    while (k + 2 < PATH_KEYS.size() && t >= PATH_KEYS[k + 1][0]) ++k;
    const double h = PATH_KEYS[k + 1][0] - PATH_KEYS[k][0];
    const double s = (t - PATH_KEYS[k][0]) / h;
    glm::dvec2 p = hermite(s, key_point(k), key_tangent(k) * h, key_point(k + 1), key_tangent(k + 1) * h);
    p.y += ss((160.0 + p.x) / 70.0) * ground.height_at(0.0, p.x);
    return p;
}

std::optional<FlightPose> opening_flight_pose(double t, const OpeningGround& g) {
    if (!(t >= FLIGHT_START && t < FLIGHT_END)) return std::nullopt;
    if (t < TOUCH_DOWN) {
        const glm::dvec2 p = opening_flight_path(t, g);
        const glm::dvec2 a = opening_flight_path(std::max(t - 0.02, FLIGHT_START), g);
        const glm::dvec2 b = opening_flight_path(std::min(t + 0.02, TOUCH_DOWN), g);
        const glm::dvec3 f0 = glm::normalize(glm::dvec3(0.0, b.y - a.y, b.x - a.x));
        const glm::dvec3 u0 = glm::normalize(glm::dvec3(0.0, 1.0, 0.0) - f0.y * f0);
        const glm::dvec3 side = glm::normalize(glm::cross(u0, f0));
        double attitude = 0.16 - 0.08 * ss((t - 15.0) / 2.6) + 0.025 * std::sin(2.3 * t);
        if (engines_burning(t)) attitude += 0.035 * std::sin(41.0 * t);
        const double roll = 0.07 * std::sin(1.3 * t) + 0.03 * std::sin(3.1 * t);
        const glm::dvec3 f = rotate(f0, side, -attitude);
        const glm::dvec3 u = rotate(rotate(u0, side, -attitude), f, roll);
        return FlightPose{glm::vec3(0.0f, static_cast<float>(p.y), static_cast<float>(p.x)), glm::vec3(f),
                          glm::vec3(u)};
    }
    if (t < SKID_START) {
        const double s = (t - TOUCH_DOWN) / 0.6;
        const double z = 12.0 * s - 40.5;
        const double y = g.height_at(0.0, z) + 0.35 * (1.0 - s) + 6.8 * s * (1.0 - s);
        return level_pose({0.0, y, z}, 0.1 + 0.16 * std::sin(PI * s), 0.09 * std::sin(2.0 * PI * s));
    }
    if (t < IMPACT) {
        const double r = (t - SKID_START) / 2.4;
        const double z = 27.9 * (0.2 * r + 0.8 * r * (2.0 - r)) - 28.5;
        const double fade = 1.0 - r;
        const double pitch = resting_pitch(z, g) + 0.015 * std::sin(61.0 * t) * fade;
        return level_pose({0.0, resting_height(z, g), z}, pitch, 0.03 * std::sin(47.0 * t) * fade);
    }
    const double s = ss((t - IMPACT) / 0.4);
    const double z = 0.8 * s - 0.6;
    return level_pose({0.0, resting_height(z, g) - 0.45 * s, z}, resting_pitch(z, g) - 0.1 * s, 0.03 + 0.03 * s);
}

// [SECTION] The deer

DeerState opening_deer(double t) {
    DeerState d;
    d.visible = t >= DEER_FROM && t < DEER_UNTIL;
    if (t < 3.0) d.along_x = -7.0;
    else if (t < 7.0) d.along_x = 7.0 * ss((t - 3.0) * 0.25) - 7.0;
    else if (t < 16.0) d.along_x = 0.0;
    else d.along_x = -2.5 * (t - 16.0) * (t - 16.0);
    d.along_z = t < 16.0 ? 3.0 : 3.0 - 0.55 * (t - 16.0) * (t - 16.0);
    if (t < 7.0) {
        d.clip = "walk";
        d.clip_time = 1.2 * t;
    } else if (t < 16.0) {
        d.clip = "idle";
        d.clip_time = t - 7.0;
    } else {
        d.clip = "run";
        d.clip_time = 1.5 * (t - 16.0);
    }
    d.heading = t < 16.0 ? PI / 2.0 : -1.7907964;
    const double bolt = 1.0 - ss((t - 16.0) / 0.2);
    d.ears = ss((t - 6.6) / 0.3) * bolt;
    d.head = ss((t - 7.7) / 0.55) * bolt;
    return d;
}

glm::mat4 rocket_matrix(const FlightPose& pose, const AnchorFrame& crash) {
    const glm::dvec3 f = glm::normalize(glm::dvec3(pose.forward));
    const glm::dvec3 u = glm::normalize(glm::dvec3(pose.up));
    const glm::dvec3 x = glm::normalize(glm::cross(u, f));
    glm::dmat4 m(1.0);
    m[0] = glm::dvec4(world_dir(crash, x), 0.0);
    m[1] = glm::dvec4(world_dir(crash, u), 0.0);
    m[2] = glm::dvec4(world_dir(crash, f), 0.0);
    m[3] = glm::dvec4(world(crash, glm::dvec3(pose.position)), 1.0);
    return glm::mat4(m);
}

// [SECTION] The frame's effects

namespace {

struct Ship {
    glm::dmat4 m;
    glm::dvec3 origin, fwd, up, side;
    glm::dvec3 at(const glm::vec3& model) const { return glm::dvec3(m * glm::dvec4(glm::dvec3(model), 1.0)); }
};

std::optional<Ship> ship_at(double t, const AnchorFrame& crash, const OpeningGround& g) {
    const auto pose = opening_flight_pose(t, g);
    if (!pose) return std::nullopt;
    Ship s;
    s.m = glm::dmat4(rocket_matrix(*pose, crash));
    s.origin = glm::dvec3(s.m[3]);
    s.side = glm::normalize(glm::dvec3(s.m[0]));
    s.up = glm::normalize(glm::dvec3(s.m[1]));
    s.fwd = glm::normalize(glm::dvec3(s.m[2]));
    return s;
}

void in_flight_effects(double t, const Ship& ship, const AnchorFrame& crash, const RaketInfo& info,
                       const OpeningGround& g, OpeningFrame& out) {
    const double a = plasma_strength(t);
    const double L = info.lengte;
    const glm::dvec3 fwd = ship.fwd;
    const glm::dvec3 heat = ship.at(info.hitteschild);
    const glm::dvec3 Xc = crash.x;
    const glm::dvec3 Yc = crash.y;

    // Plasma sheath and wake, with their light.
    if (a > 0.01) {
        const auto [s1, s2] = perpendiculars(fwd);
        const float af = static_cast<float>(a);
        out.fire.push_back(box_instance(heat - 0.875 * L * fwd, 1.1 * L * s1, -1.75 * L * fwd, 1.1 * L * s2,
                                        {3.0f, 0.0f, af, 1.0f}));
        out.fire.push_back(box_instance(heat - 2.95 * L * fwd, 0.8 * L * s1, -4.0 * L * fwd, 0.8 * L * s2,
                                        {3.5f, 1.7f, 0.8f * af, 1.0f}));
        out.light = OpeningLight{glm::vec3(heat + 1.6 * fwd), {1.0f, 0.55f, 0.28f}, 22.0f,
                                 static_cast<float>(4.5 * a * (0.9 + 0.1 * std::sin(37.0 * t)))};
    }
    // The cloud layer, pushed aside from 11 s, and its ring.
    for (int i = 0; i < 30; ++i) {
        glm::dvec3 p(55.0 * std::sin(2.4 * i), 205.0 + 7.0 * std::sin(0.7 * i), -330.0 + 40.0 * std::cos(1.8 * i));
        if (t >= 11.0) {
            const glm::dvec2 r(p.x, p.y - 205.0);
            const double d = glm::length(r);
            const double k = std::min(16.0 * (t - 11.0), 20.0);
            const glm::dvec2 dir = d > 0.0 ? r / d : glm::dvec2(1.0, 0.0);
            const glm::dvec2 push = dir * (k * std::exp(-(d / 26.0) * (d / 26.0)));
            p.x += push.x;
            p.y += push.y;
        }
        out.smoke.push_back(disc(world(crash, p), 26.0, {0.74f, 0.8f, 0.86f, 0.62f}));
    }
    if (t > 11.0) {
        const double r = 6.0 * (t - 11.0) + 4.0;
        const float alpha = static_cast<float>(0.45 * std::max(1.0 - 0.25 * (t - 11.0), 0.0));
        for (int j = 0; j < 10; ++j) {
            const glm::dvec3 p(r * std::cos(0.63 * j), 205.0 + r * std::sin(0.63 * j), -330.0);
            out.smoke.push_back(disc(world(crash, p), 5.0 * (t - 11.0) + 10.0, {0.86f, 0.88f, 0.9f, alpha}));
        }
    }
    // The smoke trail along the path flown.
    for (int i = 0; i < 64; ++i) {
        const double ti = t - (0.45 + 0.07 * i);
        if (ti < FLIGHT_START) break;
        const auto past = ship_at(ti, crash, g);
        if (!past) break;
        const double s = i / 63.0;
        const double b = std::max(1.0 - 5.0 * s, 0.0) * a;
        const glm::dvec3 p = past->origin - 0.4 * L * fwd +
                             2.2 * s * (std::sin(1.7 * i + 0.4 * t) * Xc + std::cos(2.3 * i) * Yc);
        const float alpha = static_cast<float>((0.5 - 0.36 * s) * (0.35 + 0.65 * std::max(a, 0.25)));
        out.smoke.push_back(disc(p, 2.6 + 10.0 * s,
                                 {static_cast<float>(0.3 + 0.12 * b), static_cast<float>(0.29 + 0.04 * b), 0.3f, alpha}));
    }
    // Plasma flakes streaming off the heat shield.
    for (int k = 0; k < 30; ++k) {
        const double o = k / 29.0;
        const glm::dvec3 p = heat - 0.95 * L * fwd - 22.0 * o * fwd +
                             (0.5 + 2.2 * o) * (std::sin(2.1 * k + 13.0 * t) * Xc + std::cos(1.3 * k + 11.0 * t) * Yc);
        out.glow.push_back(disc(p, 0.25 + 0.35 * o, {3.0f, 1.2f, 0.3f, static_cast<float>((1.0 - o) * 0.7 * a)}));
    }
    // Pieces breaking off the hull.
    for (std::uint32_t j = 0; j < 90; ++j) {
        const double P = 9.2 + 7.4 * hash(j, 0x85EBCA6Bu);
        const double life = 0.7 + 1.3 * hash(j, 0x0BD794D6u);
        const double e = t - P;
        if (!(e >= 0.0 && e < life)) continue;
        const auto at = ship_at(P, crash, g);
        if (!at) continue;
        const double h1 = hash(j, 0x9D9AF417u), h2 = hash(j, 0x17AF29ACu), h3 = hash(j, 0x91C35F41u);
        const double h4 = hash(j, 0xA97288EDu), h5 = hash(j, 0x2386BE82u);
        const glm::dvec3 release = at->origin + (8.6 * h1 - 4.4) * at->fwd + (2.3 * h2 + 0.1) * at->up +
                                   (6.4 * h3 - 3.2) * at->side;
        const double pm = std::max(P - 0.01, FLIGHT_START);
        const double pp = std::min(P + 0.01, 20.999999);
        const auto before = ship_at(pm, crash, g);
        const auto after = ship_at(pp, crash, g);
        const glm::dvec3 vr = before && after ? (after->origin - before->origin) / (pp - pm) : glm::dvec3(0.0);
        const glm::dvec3 vs = 6.0 * ((h4 - 0.3) * Yc + (h5 - 0.5) * Xc);
        const double decay = std::exp(-2.4 * e);
        const glm::dvec3 p = release + vr * (1.0 - decay) / 2.4 + vs * e - 2.0 * Yc * e * e;
        const double g01 = 1.0 - e / life;
        if (j % 5 != 0) {
            const double width = 0.09 + 0.08 * hash(j, 0xC121B299u);
            const float alpha = static_cast<float>((1.0 - (e / life) * (e / life)) * (0.4 + 0.6 * a));
            out.glow.push_back(sprite(p, width, 0.07 * (vs + (decay - 1.0) * vr), true,
                                      {static_cast<float>(2.6 + 2.0 * g01), static_cast<float>(0.5 + 1.6 * g01),
                                       static_cast<float>(0.08 + 0.5 * g01 * g01), alpha}));
        } else {
            const double al = (3.0 + 5.0 * hash(j, 0x2F5E5358u)) * e;
            const double be = 4.0 * e;
            const double ga = 6.0 * hash(j, 0xB54A1DC3u);
            const double scale = 0.6 + 1.2 * hash(j, 0x3B35E82Eu);
            glm::dmat3 r = glm::dmat3(1.0);
            const auto rx = [](double q) {
                return glm::dmat3(1, 0, 0, 0, std::cos(q), std::sin(q), 0, -std::sin(q), std::cos(q));
            };
            const auto ry = [](double q) {
                return glm::dmat3(std::cos(q), 0, -std::sin(q), 0, 1, 0, std::sin(q), 0, std::cos(q));
            };
            const auto rz = [](double q) {
                return glm::dmat3(std::cos(q), std::sin(q), 0, -std::sin(q), std::cos(q), 0, 0, 0, 1);
            };
            r = rx(al) * ry(be) * rz(ga) * scale;
            out.pieces.push_back(box_instance(p, r[0], r[1], r[2], {0.35f, 0.33f, 0.32f, 0.0f}));
            out.glow.push_back(disc(p, 0.5, {3.0f, 1.1f, 0.2f, static_cast<float>(0.8 * g01 * std::max(a, 0.3))}));
        }
    }
}

void engine_effects(double t, const Ship& ship, const RaketInfo& info, OpeningFrame& out) {
    const glm::dmat3 rot(ship.m);
    for (std::size_t n = 0; n < info.motoren.size(); ++n) {
        const RaketMotor& m = info.motoren[n];
        const glm::dvec3 d = vec::normalise(rot * glm::dvec3(m.richting));
        const double length =
            2.2 + 2.4 * hash(flicker_bucket(20.0, t), static_cast<std::uint32_t>(n) * 0x85EBCA6Bu + 0xECD7A0B8u);
        const double width = 2.3 * static_cast<double>(m.straal);
        const auto [e1, e2] = perpendiculars(d);
        out.fire.push_back(box_instance(ship.at(m.pos) + 0.5 * length * d, width * e1, length * d, width * e2,
                                        {1.0f, static_cast<float>(n + 7.0 * t), 1.0f, 1.0f}));
    }
    out.light = OpeningLight{glm::vec3(ship.origin - 6.0 * ship.fwd + 1.2 * ship.up), {0.55f, 0.75f, 1.0f}, 18.0f, 3.5f};
}

void after_burn(double t, const Ship& ship, const RaketInfo& info, OpeningFrame& out) {
    if (engines_burning(t)) return;
    for (int q = 0; q < 8; ++q) {
        const double tq = t - 0.06 * q;
        if (!engines_burning(tq)) continue;
        for (const RaketMotor& m : info.motoren) {
            const glm::vec3 local(m.pos.x, m.pos.y, m.pos.z - 1.0f - static_cast<float>(6.0 * 0.06 * q));
            out.smoke.push_back(disc(ship.at(local), 1.2 + 5.0 * 0.06 * q,
                                     {0.18f, 0.17f, 0.17f, static_cast<float>((1.0 - 2.0 * 0.06 * q) * 0.5)}));
        }
    }
}

constexpr double WRECK_FIRE_WIDTH = 1.2;  // m

// The crash's own debris and impact: pieces shed before touch-down, dust
// along the skid, sparks under the sliding hull and small fires at the
// resting wreck. Crash-frame work carried into the world.
void crash_effects(double t, const AnchorFrame& crash, const OpeningGround& g, OpeningFrame& out) {
    // Pieces shed between 16.35 and 17.45 s, each shown 3.2 s.
    for (std::uint32_t j = 0; j < 70; ++j) {
        const double P = 16.35 + 1.1 * hash(j, 0x68E31DA4u);
        const double e = t - P;
        if (!(e >= 0.0 && e < 3.2)) continue;
        const auto pose = opening_flight_pose(P, g);
        if (!pose) continue;
        const glm::dvec3 v(6.0 * (hash(j, 0xB5297A4Du) - 0.5), 2.0 + 5.0 * hash(j, 0x1B56C4E9u),
                           18.0 + 14.0 * hash(j, 0x7F4A7C15u));
        glm::dvec3 p = glm::dvec3(pose->position) + v * e - glm::dvec3(0.0, 4.9 * e * e, 0.0);
        p.y = std::max(p.y, g.height_at(p.x, p.z) + 0.05);
        const double s = 0.5 + 0.8 * hash(j, 0xCAFEBABEu);
        const double spin = (2.0 + 6.0 * hash(j, 0x3C6EF372u)) * std::min(e, 1.2);
        glm::dmat4 m(1.0);
        m[0] = glm::dvec4(world_dir(crash, glm::dvec3(std::cos(spin), std::sin(spin), 0.0) * s), 0.0);
        m[1] = glm::dvec4(world_dir(crash, glm::dvec3(-std::sin(spin), std::cos(spin), 0.0) * s), 0.0);
        m[2] = glm::dvec4(world_dir(crash, glm::dvec3(0.0, 0.0, s)), 0.0);
        m[3] = glm::dvec4(world(crash, p), 1.0);
        out.pieces.push_back(matrix_instance(m, {0.3f, 0.29f, 0.28f, 0.0f}));
    }
    if (t < TOUCH_DOWN || t > 26.6) return;
    // Dust thrown up where the hull touched, rising and fading over 6 s.
    for (std::uint32_t k = 0; k < 48; ++k) {
        const double born = TOUCH_DOWN + 3.0 * hash(k, 0x27D4EB2Fu);
        const double e = t - born;
        if (!(e >= 0.0 && e < 6.0) || born > 26.6) continue;
        const auto pose = opening_flight_pose(std::min(born, 20.999), g);
        const double z = pose ? static_cast<double>(pose->position.z) : 0.0;
        const double x = 7.0 * (hash(k, 0x165667B1u) - 0.5) * (1.0 + 0.5 * e);
        const glm::dvec3 p(x, g.height_at(x, z) + 0.6 + 1.1 * std::sqrt(e), z - 2.0 * hash(k, 0xD3A2646Cu));
        out.smoke.push_back(disc(world(crash, p), 2.0 + 3.0 * e,
                                 {0.45f, 0.4f, 0.33f, static_cast<float>(0.55 * (1.0 - e / 6.0))}));
    }
    // Sparks under the sliding hull.
    if (t >= SKID_START && t < 20.7) {
        const auto pose = opening_flight_pose(std::min(t, 20.999), g);
        for (std::uint32_t k = 0; k < 40 && pose; ++k) {
            const std::uint32_t n = flicker_bucket(24.0, t) * 40u + k;
            const double x = 3.0 * (hash(n, 0x9E3779B1u) - 0.5);
            const double z = static_cast<double>(pose->position.z) - 3.0 + 6.0 * hash(n, 0x85EBCA77u);
            const glm::dvec3 p(x, g.height_at(x, z) + 0.2, z);
            const glm::dvec3 streak = world_dir(crash, glm::dvec3(x, 1.2, -2.0) * 0.3);
            out.glow.push_back(sprite(world(crash, p), 0.08, streak, true, {3.0f, 1.6f, 0.4f, 0.9f}));
        }
    }
    // Small fires at the wreck after the impact.
    if (t >= IMPACT) {
        const double fade = 1.0 - ss((t - 25.6) / 1.0);
        for (std::uint32_t k = 0; k < 4; ++k) {
            const double x = 2.4 * (hash(k, 0x4CF5AD43u) - 0.5);
            const double z = 4.0 * (hash(k, 0x2545F491u) - 0.5);
            const glm::dvec3 base(x, g.height_at(x, z), z);
            const glm::dvec3 dir = crash.y;
            const double length = 1.6 + 1.0 * hash(k, 0x61C88647u);
            const auto [e1, e2] = perpendiculars(dir);
            // Wood-fire flames, each with its own phase of flicker.
            out.fire.push_back(box_instance(world(crash, base) + 0.5 * length * dir, WRECK_FIRE_WIDTH * e1,
                                            length * dir, WRECK_FIRE_WIDTH * e2,
                                            {0.0f, static_cast<float>(7.0 * k), 1.0f, static_cast<float>(fade)}));
        }
    }
}

}  // namespace

double wake_furrow_reveal(double t, const OpeningGround& ground) {
    constexpr double FURROW_START = -34.0;   // m along the crash axis
    constexpr double FURROW_AHEAD = 3.4;     // m ahead of the ship's position
    constexpr double FURROW_GROWS = 18.2;    // s
    if (t < TOUCH_DOWN) return -std::numeric_limits<double>::infinity();
    if (t < FURROW_GROWS) return FURROW_START;
    if (t < IMPACT) {
        const auto pose = opening_flight_pose(t, ground);
        if (!pose) return std::numeric_limits<double>::infinity();
        return std::max(static_cast<double>(pose->position.z) + FURROW_AHEAD, FURROW_START);
    }
    return std::numeric_limits<double>::infinity();
}

OpeningFrame opening_frame(double t, const AnchorFrame& clearing, const AnchorFrame& crash, const RaketInfo& info,
                           const OpeningGround& g, const std::vector<GrassTuft>& grass) {
    OpeningFrame out;
    out.grass_visible = t < GRASS_VISIBLE_UNTIL;
    out.deer_visible = t >= DEER_FROM && t < DEER_UNTIL;
    out.butterflies_visible = t < BUTTERFLIES_UNTIL;
    out.deer = opening_deer(t);

    for (int i = 0; i < BUTTERFLY_COUNT; ++i) {
        const glm::dvec3 local(1.6 * std::sin(1.8 * i + 0.6 * t), 0.85 + 0.25 * std::sin(1.7 * t + i),
                               0.5 + 0.62 * i + 0.4 * std::cos(0.5 * t + i));
        const double yaw = i + 0.6 * t;
        const double s = 1.35;
        const glm::dvec3 c0 = (std::cos(yaw) * clearing.x - std::sin(yaw) * clearing.z) * s;
        const glm::dvec3 c2 = (std::sin(yaw) * clearing.x + std::cos(yaw) * clearing.z) * s;
        out.butterflies.push_back(
            box_instance(frame_point(clearing, local), c0, clearing.y * s, c2, {1.0f, 1.0f, 1.0f, 0.0f}));
    }

    if (const auto ship = ship_at(t, crash, g)) {
        out.rocket = glm::mat4(ship->m);
        out.engine_burning = engines_burning(t);
        out.strips_on = light_strips_on(t);
        if (t < TOUCH_DOWN) in_flight_effects(t, *ship, crash, info, g, out);
        if (out.engine_burning) engine_effects(t, *ship, info, out);
        if (t < TOUCH_DOWN) after_burn(t, *ship, info, out);
    }
    crash_effects(t, crash, g, out);

    const double f = t - IMPACT;
    if (f >= 0.0 && f < 2.5) {
        const double v = f / 2.5;
        out.light = OpeningLight{glm::vec3(world(crash, IMPACT_POINT)), {1.0f, static_cast<float>(0.72 - 0.2 * v), 0.45f},
                                 55.0f, static_cast<float>(34.0 * (1.0 - v) * (1.0 - v))};
    }
    if (f >= 0.0 && f < 2.2) {
        const double radius = 34.0 * (1.0 - std::exp(-2.4 * f));
        const glm::dvec3 centre = world(crash, SHOCK_CENTRE);
        const double fade = 1.0 - f / 2.2;
        std::vector<InstanceData> tilted;
        tilted.reserve(grass.size());
        for (const GrassTuft& tuft : grass) {
            const glm::dvec3 p(tuft.point);
            const double d = glm::length(p - centre) - radius;
            const double w = std::exp(-d * d / 6.0) * fade;
            if (w < 0.02) {
                tilted.push_back(tuft.rest);
                continue;
            }
            const glm::dvec3 up = glm::normalize(p);
            const glm::dvec3 axis = vec::normalise(glm::cross(up, vec::normalise(p - centre)));
            const double angle = 0.9 * w;
            InstanceData moved = tuft.rest;
            const auto turn = [&](std::array<float, 4>& col) {
                const glm::dvec3 c = rotate(glm::dvec3(col[0], col[1], col[2]), axis, angle);
                col = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z), col[3]};
            };
            turn(moved.m0);
            turn(moved.m1);
            turn(moved.m2);
            const glm::dvec3 t3 = p + rotate(glm::dvec3(moved.m3[0], moved.m3[1], moved.m3[2]) - p, axis, angle);
            moved.m3 = {static_cast<float>(t3.x), static_cast<float>(t3.y), static_cast<float>(t3.z), 1.0f};
            tilted.push_back(moved);
        }
        out.grass = std::move(tilted);
    } else if (f >= 2.2 && f < 2.4) {
        std::vector<InstanceData> rest;
        rest.reserve(grass.size());
        for (const GrassTuft& tuft : grass) rest.push_back(tuft.rest);
        out.grass = std::move(rest);
    }
    return out;
}

std::vector<GrassTuft> scatter_opening_grass(const PlanetGround& ground, const AnchorFrame& clearing) {
    constexpr std::uint32_t G = 0x6D2B79F5u;
    std::vector<GrassTuft> out;
    std::uint32_t m = 0xB4AE046Bu;
    for (int n = 0; n < 1500; ++n, m += 0x21D961C9u) {
        const std::uint32_t s = m + 0x4B52182Cu;
        const double along = 13.0 * u01(s + 2u * G) - 4.0;
        const double across = 17.0 * u01(s + G) - 8.5;
        const glm::dvec3 dir = glm::normalize(clearing.origin + across * clearing.x + along * clearing.z);
        if (ground.crash_site && ground.crash_site->near_furrow(dir, 0.5)) continue;
        const glm::dvec3 point = dir * ground.surface_height_at(dir);
        const double yaw = 6.28 * u01(m - G);
        const double scale = 0.85 + 0.7 * u01(m);
        const glm::dvec3 t0 = reference_tangent(dir);
        const glm::dvec3 t1 = glm::cross(dir, t0);
        const glm::dvec3 c0 = (std::cos(yaw) * t0 + std::sin(yaw) * t1) * scale;
        const glm::dvec3 c2 = glm::cross(c0, dir);
        GrassTuft tuft;
        tuft.point = glm::vec3(point);
        tuft.rest = box_instance(point, c0, dir * scale, c2,
                                 {static_cast<float>(0.9 + 0.15 * u01(m + G)), 1.0f, 0.85f, 0.0f});
        out.push_back(tuft);
    }
    return out;
}

}  // namespace mirt::core::cinematics
