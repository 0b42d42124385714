// Belt damage (schade): hit points, breaking into fragments and debris,
// impulses and the damped drift, spin nudges and later rocks.
#include "core/gordel/gordel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/hash.h"
#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::gordel {

namespace {

using glm::dvec3;

constexpr std::uint64_t SEED_SALT = 0x6A09E667F3BCC908ull;
constexpr double MAX_DRIFT_SPEED = 60.0;
constexpr double DRIFT_REST_SPEED = 0.02;

struct KindRow {
    std::string_view label;
    double mass_factor;  // four times the density
    double health_factor;
};

constexpr KindRow KINDS[3] = {{"Stone", 10.8, 1.0}, {"Ore", 18.4, 1.6}, {"Ice", 3.68, 0.5}};

// A kind beyond the table (only an edited save can hold one) is taken as stone.
const KindRow& kind_row(std::uint8_t kind) { return KINDS[kind < 3 ? kind : 0]; }

double range(std::uint64_t& rng, double lo, double hi) { return lo + uniform(rng) * (hi - lo); }

bool finite(const dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

double rock_mass(double r, std::uint8_t kind) {
    return r * r * r * kind_row(kind).mass_factor / 3.0 * std::numbers::pi;
}

std::string_view kind_label(std::uint8_t kind) { return kind_row(kind).label; }

std::uint32_t Gordel::spawn_rock(std::uint32_t uid, std::uint8_t kind, const dvec3& position, const dvec3& velocity,
                                 double radius, std::uint8_t shape) {
    if (const auto it = fragment_ids.find(uid); it != fragment_ids.end()) {
        set_rock_position(it->second, position);
        return it->second;
    }
    // Seeded by the uid alone, so a fragment re-created from a save looks as before.
    std::uint64_t rng = (static_cast<std::uint64_t>(uid) * 625341585ull) ^ SEED_SALT;
    const dvec3 a = random_unit_vector(rng);
    const double u1 = uniform(rng);
    const double u2 = uniform(rng);
    const dvec3 b = random_unit_vector(rng);
    const double h = u1 * (2.0 * std::numbers::pi) * 0.5;

    Rots rock;
    rock.orientation = {a.x * std::sin(h), a.y * std::sin(h), a.z * std::sin(h), std::cos(h)};
    rock.pos = position;
    rock.straal = radius;
    rock.mass = rock_mass(radius, kind);
    rock.spin_axis = b;
    rock.spin_rate = std::fmin(1.2, std::sqrt(10.0 / std::fmax(radius, 2.0)) * (0.15 + u2 * (0.6 - 0.15)));
    rock.uid = uid;
    rock.vorm = static_cast<std::uint8_t>(shape & 7u);
    rock.kind = kind;
    const auto slot = static_cast<std::uint32_t>(rocks.size());
    rocks.push_back(rock);
    grid.insert(slot, position);
    max_radius = std::fmax(max_radius, radius);
    ++revision;
    ++live_count;
    fragment_ids[uid] = slot;
    if (vec::length(velocity) > DRIFT_REST_SPEED) drift[slot] = velocity;
    return slot;
}

std::pair<double, double> Gordel::rock_health(std::uint32_t slot) const {
    const Rots& r = rock(slot);
    const double max = kind_row(r.kind).health_factor * (std::cbrt(std::fmax(r.mass, 1.0)) * 22.0);
    const auto it = damage.find(slot);
    return {max - (it == damage.end() ? 0.0 : it->second), max};
}

void Gordel::push(std::uint32_t slot, const dvec3& impulse) {
    const Rots& r = rock(slot);
    if (r.removed || !finite(impulse)) return;
    dvec3& v = drift[slot];
    v += impulse / std::pow(std::fmax(r.mass, 1.0), 2.0 / 3.0);
    const double speed = vec::length(v);
    if (speed > MAX_DRIFT_SPEED) v = v / speed * MAX_DRIFT_SPEED;
}

dvec3 Gordel::drift_velocity(std::uint32_t slot) const {
    const auto it = drift.find(slot);
    return it == drift.end() ? dvec3(0.0) : it->second;
}

bool Gordel::step_drift(double dt, std::optional<std::uint32_t> held) {
    if (!std::isfinite(dt)) return false;
    dt = num::clamp(dt, 0.0, 0.1);
    if (drift.empty() || !(dt > 0.0)) return false;
    const double damping = std::exp(-0.12 * dt);
    const std::vector<std::pair<const std::uint32_t, dvec3>> snapshot(drift.begin(), drift.end());
    for (const auto& [slot, v0] : snapshot) {
        if (rock(slot).removed || (held && *held == slot)) {
            drift.erase(slot);
            continue;
        }
        set_rock_position(slot, rocks[slot].pos + v0 * dt);
        const dvec3 v = v0 * damping;
        if (vec::length(v) < DRIFT_REST_SPEED) {
            drift.erase(slot);
        } else {
            drift[slot] = v;
        }
    }
    return true;
}

void Gordel::rotate_rock(std::uint32_t slot, const dvec3& axis, double angle, double time) {
    if (slot >= rocks.size() || !std::isfinite(time) || !std::isfinite(angle)) return;
    Rots& r = rocks[slot];
    if (r.removed || !finite(axis) || vec::dot(axis, axis) < 1e-12) return;
    const Quat turn = quat_about(axis / vec::length(axis), num::clamp(angle, -0.5, 0.5));
    // The drawn orientation is S(time) q: turn it about the world axis now.
    const Quat spin = quat_about(r.spin_axis, time * r.spin_rate);
    const Quat spin_back = {-spin[0], -spin[1], -spin[2], spin[3]};
    Quat q = quat_mul(quat_mul(quat_mul(spin_back, turn), spin), r.orientation);
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= len;
    r.orientation = q;
}

DamageOutcome Gordel::damage_rock(std::uint32_t slot, double amount, const dvec3& impulse, std::uint64_t seed) {
    if (slot >= rocks.size() || rocks[slot].removed) return {};
    push(slot, impulse);
    damage[slot] += std::isfinite(amount) ? std::fmax(amount, 0.0) : 0.0;
    const auto [remaining, max] = rock_health(slot);
    DamageOutcome out;
    if (remaining <= 0.0) {
        out.kind = DamageOutcome::Kind::Broken;
        out.broken = break_rock(slot, impulse, seed);
    } else {
        out.kind = DamageOutcome::Kind::Damaged;
        out.fraction = num::clamp(remaining / max, 0.0, 1.0);
    }
    return out;
}

BreakResult Gordel::break_rock(std::uint32_t slot, const dvec3& impulse, std::uint64_t seed) {
    const Rots broken = rock(slot);
    if (broken.removed) return {};
    const dvec3 p = broken.pos;
    const double big_r = broken.straal;
    const dvec3 carried = drift_velocity(slot);
    rocks[slot].removed = true;
    grid.remove(slot, p);
    ++revision;
    --live_count;
    damage.erase(slot);
    drift.erase(slot);

    BreakResult out;
    out.position = p;
    out.radius = big_r;
    out.kind = broken.kind;

    std::uint64_t rng = seed ^ (static_cast<std::uint64_t>(broken.uid) * hash::SPLITMIX64_GAMMA) ^ SEED_SALT;
    const std::size_t n = 2 + static_cast<std::size_t>(hash::splitmix64_next(rng) % 3);
    std::array<double, 4> w{};
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = range(rng, 0.6, 1.4);
        total += w[i];
    }
    const dvec3 kick = impulse / std::fmax(broken.mass, 1.0);
    const double sigma = num::clamp(std::sqrt(10.0 / std::fmax(big_r, 2.0)), 0.4, 2.0);
    const std::uint64_t first_fragment = static_cast<std::uint64_t>(veld().uid_base) + FRAGMENT_UID_OFFSET;
    const std::uint64_t fragment_end = static_cast<std::uint64_t>(veld().uid_base) + FIELD_UID_SPAN;

    dvec3 previous(0.0);
    for (std::size_t i = 0; i < n; ++i) {
        dvec3 d = random_unit_vector(rng);
        if (i > 0 && vec::dot(d, previous) > 0.5) d = vec::normalise(d - 1.2 * previous);
        previous = d;
        // Volume shares of 0.9 of the rock, each fragment clamped to 0.45..0.72 of its radius.
        const double k = num::clamp(std::cbrt(w[i] / total * 0.9), 0.45, 0.72);
        const double r = big_r * k;
        const double offset = 0.15 * r + (1.0 - k) * big_r;
        const dvec3 pi = p + offset * d;
        const double speed = range(rng, 1.5, 5.0) * sigma;
        const double a = range(rng, 0.6, 1.2);
        const dvec3 vi = speed * d + a * kick + carried;

        std::uint64_t uid = first_fragment;
        if (!fragment_ids.empty()) uid = std::max(uid, static_cast<std::uint64_t>(fragment_ids.rbegin()->first) + 1);
        // A fragment that would leave the field's id range is loose debris
        // instead: its id would name a rock of the next field.
        if (r < 2.0 || uid >= fragment_end) {
            const double piece_mass = rock_mass(r, broken.kind) / 3.0;
            for (int j = 0; j < 3; ++j) {
                const dvec3 e = random_unit_vector(rng);
                const double s = range(rng, 1.0, 4.0);
                out.debris.push_back({pi + 0.6 * r * e, vi + s * e, piece_mass, broken.kind});
            }
            continue;
        }
        const auto shape = static_cast<std::uint8_t>(hash::splitmix64_next(rng) & 7u);
        out.fragments.push_back(spawn_rock(static_cast<std::uint32_t>(uid), broken.kind, pi, vi, r, shape));
    }

    // The cap: remove the smallest older fragments until fewer than 121 are live.
    for (;;) {
        std::size_t live = 0;
        std::optional<std::pair<double, std::uint32_t>> victim;  // (rounded radius, uid)
        std::uint32_t victim_slot = 0;
        for (const auto& [uid, s] : fragment_ids) {
            if (rocks[s].removed) continue;
            ++live;
            if (std::find(out.fragments.begin(), out.fragments.end(), s) != out.fragments.end()) continue;
            const std::pair<double, std::uint32_t> key{num::round(rocks[s].straal), uid};
            if (!victim || key < *victim) {
                victim = key;
                victim_slot = s;
            }
        }
        if (fragment_ids.empty() || live <= FRAGMENT_CAP || !victim) break;
        Rots& v = rocks[victim_slot];
        out.culled.push_back(v.pos);
        v.removed = true;
        grid.remove(victim_slot, v.pos);
        ++revision;
        --live_count;
        drift.erase(victim_slot);
        damage.erase(victim_slot);
    }
    return out;
}

}  // namespace mirt::core::gordel
