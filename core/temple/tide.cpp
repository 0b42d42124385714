// Temple water surfaces and bubbles.
#include "core/temple/tide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/temple/hash.h"
#include "core/temple/particles.h"
#include "core/temple/run.h"
#include "core/temple/walls.h"

namespace mirt::core::temple {

namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr double OVERLAP = 1e-6;
constexpr float BUBBLE_LIFE = 8.0f;
constexpr int VENT_BUBBLES = 90;

float draw(std::uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x & 0xFFFFu) / 65535.0f;
}

std::uint32_t count_of(float cells) {
    const float c = std::ceil(cells);
    return c > 0.0f ? static_cast<std::uint32_t>(c) : 0u;
}

glm::vec3 to_render(const Vec3& p) {
    return glm::vec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)) + TEMPLE_ORIGIN;
}

Vec3 to_temple(const glm::vec3& p) {
    const glm::vec3 q = p - TEMPLE_ORIGIN;
    return Vec3{q.x, q.y, q.z};
}

}  // namespace

MeshData tide_surface_mesh(const Box& v) {
    const auto x0 = static_cast<float>(v.min.x), z0 = static_cast<float>(v.min.z);
    const float w = static_cast<float>(v.max.x) - x0, d = static_cast<float>(v.max.z) - z0;
    const std::uint32_t nx = std::max(count_of(w), 1u), nz = std::max(count_of(d), 1u);
    MeshData m;
    for (std::uint32_t j = 0; j <= nz; ++j) {
        for (std::uint32_t l = 0; l <= nx; ++l) {
            m.vertices.push_back(MeshVertex{{x0 + static_cast<float>(l) * w / static_cast<float>(nx), TEMPLE_ORIGIN.y,
                                             z0 + static_cast<float>(j) * d / static_cast<float>(nz) + TEMPLE_ORIGIN.z},
                                            {0.0f, 1.0f, 0.0f},
                                            {1.0f, 1.0f, 1.0f},
                                            {6.0f, 0.0f}});
        }
    }
    for (std::uint32_t j = 0; j < nz; ++j) {
        for (std::uint32_t l = 0; l < nx; ++l) {
            const std::uint32_t a = j * (nx + 1) + l, c = a + nx + 1;
            m.indices.insert(m.indices.end(), {a, c + 1, a + 1, a, c, c + 1});
        }
    }
    return m;
}

bool calm_water(const TempleLevel& level, const Box& v) {
    return std::any_of(level.bosses.begin(), level.bosses.end(), [&](const Boss& b) {
        const auto* shade = std::get_if<ShadeArena>(&b.data);
        if (!shade) return false;
        const Box& a = shade->arena;
        for (int i = 0; i < 3; ++i) {
            if (!(v.max[i] - OVERLAP > a.min[i] && a.max[i] > v.min[i] + OVERLAP)) return false;
        }
        return true;
    });
}

void bubble_burst(BubbleField& field, const glm::vec3& at, std::size_t count, float strength) {
    for (std::size_t i = 0; i < count; ++i) {
        const float u1 = draw(field.rng), u2 = draw(field.rng), u3 = draw(field.rng), u4 = draw(field.rng);
        if (field.bubbles.size() > MAX_BURST_BUBBLES - 1) continue;
        const float a = TWO_PI * u1;
        const float speed = strength * (u2 + 0.3f);
        field.bubbles.push_back(
            Bubble{at, glm::vec3(speed * std::cos(a), 0.6f + strength * u3, speed * std::sin(a)), 0.0f, 0.02f + 0.05f * u4});
    }
}

void step_bubbles(BubbleField& field, const TempleRun& run, float dt, float t) {
    if (run.head_under && !(run.down_timer > 0.0)) {
        field.owed += dt * (run.air < 7.5 ? 14.0f : 5.0f);
        while (field.owed >= 1.0f) {
            field.owed -= 1.0f;
            const Vec3& p = run.body.pos;
            const glm::vec3 at = to_render(Vec3{p.x + 0.15 * run.body.vel.x, p.y + 1.5, p.z + 0.15 * run.body.vel.z});
            const float u1 = draw(field.rng), u2 = draw(field.rng), u3 = draw(field.rng);
            field.bubbles.push_back(
                Bubble{at, glm::vec3((u1 - 0.5f) * 0.3f, 0.8f, (u2 - 0.5f) * 0.3f), 0.0f, 0.015f + 0.03f * u3});
        }
    }
    for (Bubble& b : field.bubbles) {
        b.age += dt;
        b.velocity.y = std::min(b.velocity.y + 3.0f * dt, 12.0f * b.size + 1.6f);
        b.velocity.x *= 1.0f - 2.0f * dt;
        b.velocity.z *= 1.0f - 2.0f * dt;
        const float wx = 0.12f * std::sin(90.0f * b.size + 7.0f * t);
        const float wz = 0.12f * std::cos(70.0f * b.size + 6.0f * t);
        b.position += glm::vec3(b.velocity.x + wx, b.velocity.y, b.velocity.z + wz) * dt;
    }
    std::erase_if(field.bubbles, [&](const Bubble& b) {
        const Vec3 p = to_temple(b.position);
        const double level = run.water_level_at(p).value_or(-10000.0);
        return !(b.age < BUBBLE_LIFE && p.y < level);
    });
}

std::vector<InstanceData> bubble_instances(const BubbleField& field, const TempleRun& run, float t) {
    std::vector<InstanceData> out;
    out.reserve(field.bubbles.size() + 200);
    for (const Bubble& b : field.bubbles) {
        out.push_back(temple_instance(glm::mat3(b.size), b.position, {1.3f, 1.9f, 2.1f, 0.7f}));
    }
    const std::vector<Box>& vents = run.level.bubble_vents;
    for (std::uint32_t v = 0; v < vents.size(); ++v) {
        const Box& box = vents[v];
        const Vec3 c = box.centre();
        const std::optional<double> level = run.water_level_at(Vec3{c.x, box.max.y - 0.05, c.z});
        const double top = level ? std::min(*level, box.max.y) : box.max.y;
        const auto H = static_cast<float>(std::max(top - box.min.y, 0.1));
        const auto hx = static_cast<float>(0.5 * (box.max.x - box.min.x));
        const auto hz = static_cast<float>(0.5 * (box.max.z - box.min.z));
        for (std::uint32_t j = 0; j < VENT_BUBBLES; ++j) {
            const std::uint32_t s = (j + 977u * v) * LATTICE_X;
            const float phase = temple_fold(s + 2891336453u);
            const float speed = 1.2f + 1.4f * temple_fold(s + 1487705610u);
            const float u0 = temple_fold(s + 1571780377u), u1 = temple_fold(s + 168149534u);
            const float u2 = temple_fold(s + 84074767u), u3 = temple_fold(s + 2975411220u);
            const float size = 0.02f + 0.05f * temple_fold(s + 3059485987u);
            float height = std::fmod(phase * H + speed * t, H);
            if (height < 0.0f) height += H;
            const Vec3 p{c.x + (u2 - 0.5f) * hx * 1.4f + 0.08f * std::sin(9.0f * u0 + 3.0f * t), box.min.y + height,
                         c.z + (u3 - 0.5f) * hz * 1.4f + 0.08f * std::cos(9.0f * u1 + 2.6f * t)};
            out.push_back(temple_instance(glm::mat3(size), to_render(p), {1.3f, 1.9f, 2.1f, 0.55f}));
        }
    }
    return out;
}

}  // namespace mirt::core::temple
