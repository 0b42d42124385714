// Temple shards and dust motes.
#include "core/temple/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/temple/hash.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr float GRAVITY = 14.0f;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr int AMBIENT_MOTES = 260;
constexpr int SHAFT_MOTES = 70;
constexpr float MOTE_CUBE = 18.0f;
constexpr float SHAFT_REACH = 28.0f;

float draw(std::uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x & 0xFFFFu) / 65535.0f;
}

float wrap(float a, float period) {
    const float r = std::fmod(a, period);
    return r < 0.0f ? r + period : r;
}

float hash(std::uint32_t v) { return temple_fold(v); }

}  // namespace

InstanceData temple_instance(const glm::mat3& m, const glm::vec3& at, const std::array<float, 4>& tint) {
    InstanceData d;
    d.m0 = {m[0][0], m[0][1], m[0][2], 0.0f};
    d.m1 = {m[1][0], m[1][1], m[1][2], 0.0f};
    d.m2 = {m[2][0], m[2][1], m[2][2], 0.0f};
    d.m3 = {at.x, at.y, at.z, 1.0f};
    d.tint = tint;
    return d;
}

void spawn_shards(std::vector<ShardParticle>& shards, std::uint32_t& rng, const glm::vec3& origin,
                  const ShardSpray& spray) {
    for (std::size_t i = 0; i < spray.count; ++i) {
        float u[8];
        for (float& v : u) v = draw(rng);
        if (shards.size() >= MAX_SHARDS) continue;
        const float a = TWO_PI * u[0];
        const float v = spray.speed * (u[2] + 0.5f);
        ShardParticle s;
        s.position = origin;
        s.velocity = glm::vec3(v * std::cos(a), v * (0.4f + 0.9f * u[1]), v * std::sin(a));
        s.spin = 14.0f * glm::vec3(u[3] - 0.5f, u[4] - 0.5f, u[5] - 0.5f);
        s.size = spray.size * (0.6f + 0.8f * u[7]);
        s.colour = spray.colour;
        s.life = 0.7f + 0.8f * u[6];
        shards.push_back(s);
    }
}

void shatter_burst(std::vector<ShardParticle>& shards, std::uint32_t& rng, const Vec3& point, bool icy_look) {
    const glm::vec3 at = glm::vec3(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)) +
                         TEMPLE_ORIGIN + glm::vec3(0.0f, icy_look ? 0.8f : 1.2f, 0.0f);
    if (icy_look) {
        spawn_shards(shards, rng, at, {22, {0.75f, 1.1f, 1.4f}, 4.5f, 0.12f});
        spawn_shards(shards, rng, at, {14, {0.4f, 1.4f, 2.4f}, 5.0f, 0.04f});
    } else {
        spawn_shards(shards, rng, at, {18, {0.3297291f, 0.1767743f, 0.0477758f}, 4.0f, 0.16f});
        spawn_shards(shards, rng, at, {16, {3.0f, 1.6f, 0.3f}, 5.5f, 0.04f});
    }
}

std::vector<InstanceData> step_shards(std::vector<ShardParticle>& shards, std::span<const Box> floors, float dt) {
    std::vector<InstanceData> out;
    out.reserve(shards.size());
    for (ShardParticle& s : shards) {
        s.age += dt;
        s.velocity.y -= GRAVITY * dt;
        s.position += s.velocity * dt;
        const double x = s.position.x;
        const double z = static_cast<double>(s.position.z) - static_cast<double>(TEMPLE_ORIGIN.z);
        const double reach = static_cast<double>(s.position.y) - static_cast<double>(TEMPLE_ORIGIN.y) + 0.3;
        double top = -10000.0;
        for (const Box& b : floors) {
            if (x >= b.min.x && x <= b.max.x && z >= b.min.z && z <= b.max.z && b.max.y <= reach && b.max.y > top) {
                top = b.max.y;
            }
        }
        const float floor = static_cast<float>(top) + TEMPLE_ORIGIN.y;
        if (s.velocity.y < 0.0f && s.position.y < floor + 0.5f * s.size) {
            s.position.y = floor + 0.5f * s.size;
            s.velocity = glm::vec3(0.6f * s.velocity.x, -0.3f * s.velocity.y, 0.6f * s.velocity.z);
            s.spin *= 0.5f;
        }
        const glm::vec3 e = s.age * s.spin;
        const glm::quat q = glm::angleAxis(e.x, glm::vec3(1, 0, 0)) * glm::angleAxis(e.y, glm::vec3(0, 1, 0)) *
                            glm::angleAxis(e.z, glm::vec3(0, 0, 1));
        const float scale = s.size * std::sqrt(1.0f - std::clamp(s.age / s.life, 0.0f, 1.0f));
        out.push_back(temple_instance(glm::mat3_cast(q) * scale, s.position,
                                      {s.colour[0], s.colour[1], s.colour[2], 0.0f}));
    }
    std::erase_if(shards, [](const ShardParticle& s) { return s.age >= s.life; });
    return out;
}

std::vector<InstanceData> dust_motes(const glm::vec3& eye, float t, bool snow, bool fast,
                                     std::span<const std::array<float, 6>> shafts) {
    std::vector<InstanceData> out;
    out.reserve(AMBIENT_MOTES);
    const float half = 0.5f * MOTE_CUBE;
    for (std::uint32_t j = 0; j < AMBIENT_MOTES; ++j) {
        const std::uint32_t C = j * LATTICE_X;
        const float m = hash(C + 1571780377u);
        float b = snow ? -(0.25f + 0.35f * m) : 0.05f + 0.08f * m;
        if (fast) b *= 3.0f;
        const float sx = 0.6f * std::sin(6.0f * hash(C - 1319556076u) + 0.11f * t);
        const float cz = std::cos(6.0f * hash(C + 168149534u) + 0.09f * t);
        const glm::vec3 lo = eye - glm::vec3(half);
        const glm::vec3 p(lo.x + wrap(MOTE_CUBE * hash(C + 2891336453u) + sx - lo.x, MOTE_CUBE),
                          lo.y + wrap(MOTE_CUBE * hash(C + 1487705610u) + b * t - lo.y, MOTE_CUBE),
                          lo.z + wrap(MOTE_CUBE * hash(C + 84074767u) + 0.6f * cz - lo.z, MOTE_CUBE));
        const float d = glm::distance(p, eye);
        if (d < 1.2f) continue;
        const float F = std::clamp(1.0f - d / half, 0.0f, 1.0f);
        const float k = 0.5f + 0.5f * std::sin(6.0f * hash(C + 1655855144u) + (1.0f + 2.0f * hash(C - 1235481309u)) * t);
        const float size = snow ? hash(C + 252224301u) * 0.016f + 0.02f : hash(C + 252224301u) * 0.01f + 0.012f;
        const bool lit = std::any_of(shafts.begin(), shafts.end(), [&](const std::array<float, 6>& s) {
            return p.x >= s[0] && p.x <= s[3] && p.y >= s[1] && p.y <= s[4] && p.z >= s[2] && p.z <= s[5];
        });
        const float a = lit ? 2.2f : 1.0f;
        std::array<float, 4> tint{1.6f * a, 1.2f * a, 0.7f * a, std::min(0.45f * F * k * a, 1.0f)};
        if (fast) {
            tint = {0.5f, 1.3f, 1.4f, 0.35f * F * (0.5f + 0.5f * k)};
        } else if (snow) {
            tint = {1.5f, 1.7f, 2.0f, 0.55f * F * (0.6f + 0.4f * k)};
        }
        out.push_back(temple_instance(glm::mat3(size), p, tint));
    }
    for (std::uint32_t i = 0; i < shafts.size(); ++i) {
        const std::array<float, 6>& s = shafts[i];
        const glm::vec3 lo_corner(s[0], s[1], s[2]), hi_corner(s[3], s[4], s[5]);
        if (glm::distance(glm::clamp(eye, lo_corner, hi_corner), eye) > SHAFT_REACH) continue;
        const float lo = std::max(s[1], eye.y - 6.0f);
        const float hi = std::min(s[4], eye.y + 9.0f);
        if (!(lo < hi)) continue;
        const float h = hi - lo;
        for (std::uint32_t n = 0; n < SHAFT_MOTES; ++n) {
            const std::uint32_t O = (n + 131u * i) * LATTICE_X;
            const float y = lo + wrap(hash(O - 1403630843u) * h + (0.04f + 0.06f * hash(O + 1487705610u)) * t, h);
            const float x = s[0] + (0.1f + 0.8f * hash(O + 84074767u)) * (s[3] - s[0]) +
                            0.15f * std::sin(6.0f * hash(O + 1571780377u) + 0.2f * t);
            const float z = s[2] + (0.1f + 0.8f * hash(O + 2975411220u)) * (s[5] - s[2]) +
                            0.15f * std::cos(6.0f * hash(O + 168149534u) + 0.17f * t);
            const float p = 0.5f + 0.5f * std::sin(6.0f * hash(O + 1655855144u) + (1.5f + 3.0f * hash(O - 1235481309u)) * t);
            const float size = 0.01f + 0.012f * hash(O + 252224301u);
            out.push_back(temple_instance(glm::mat3(size), glm::vec3(x, y, z),
                                          {3.2f, 2.5f, 1.5f, 0.85f * (0.35f + 0.65f * p * p * p)}));
        }
    }
    return out;
}

}  // namespace mirt::core::temple
