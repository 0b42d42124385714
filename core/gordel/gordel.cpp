// Belt rocks, their spatial grid and the spatial queries over a belt.
#include "core/gordel/gordel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/base/hash.h"
#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/base/vec.h"

namespace mirt::core::gordel {

namespace {

using glm::dvec3;

std::int32_t cell_index(double x, double cell_size) { return num::sat_cast<std::int32_t>(std::floor(x / cell_size)); }

}  // namespace

// [SECTION] Grid

std::size_t CellKeyHash::operator()(const CellKey& k) const {
    std::uint64_t h = static_cast<std::uint32_t>(k.x);
    h = hash::splitmix64_mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.y)) << 32));
    h = hash::splitmix64_mix(h ^ static_cast<std::uint32_t>(k.z));
    return static_cast<std::size_t>(h);
}

CellKey RotsGrid::cell_of(const dvec3& p) const {
    return {cell_index(p.x, cell_size), cell_index(p.y, cell_size), cell_index(p.z, cell_size)};
}

void RotsGrid::insert(std::uint32_t slot, const dvec3& p) { cells[cell_of(p)].push_back(slot); }

void RotsGrid::remove(std::uint32_t slot, const dvec3& p) {
    const auto it = cells.find(cell_of(p));
    if (it == cells.end()) return;
    std::erase(it->second, slot);
    if (it->second.empty()) cells.erase(it);
}

bool RotsGrid::query(const dvec3& c, double r, std::vector<std::uint32_t>& out) const {
    const CellKey lo = cell_of(c - dvec3(r));
    const CellKey hi = cell_of(c + dvec3(r));
    // Counted in 64 bits: a box over the whole i32 range must not wrap to a
    // small count.
    const auto span = [](std::int32_t a, std::int32_t b) {
        const std::int64_t n = static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a) + 1;
        return n > 0 ? static_cast<std::uint64_t>(n) : std::uint64_t{0};
    };
    const std::uint64_t nx = span(lo.x, hi.x), ny = span(lo.y, hi.y), nz = span(lo.z, hi.z);
    // Up to 2^96: the product in doubles is exact enough to compare.
    const double n = static_cast<double>(nx) * static_cast<double>(ny) * static_cast<double>(nz);
    if (n > static_cast<double>(GRID_QUERY_MAX_CELLS)) return false;
    if (n == 0.0 || cells.empty()) return true;
    for (std::int64_t x = lo.x; x <= hi.x; ++x) {
        for (std::int64_t y = lo.y; y <= hi.y; ++y) {
            for (std::int64_t z = lo.z; z <= hi.z; ++z) {
                const auto it = cells.find({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                            static_cast<std::int32_t>(z)});
                if (it != cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
            }
        }
    }
    return true;
}

// [SECTION] Belt

Gordel Gordel::empty(std::uint8_t field) {
    const Veld& v = gordel::veld(field);
    Gordel g;
    g.field = field;
    g.seed = v.seed;
    g.max_radius = v.max_radius;
    g.grid.cell_size = v.cell_size;
    return g;
}

const Veld& Gordel::veld() const { return gordel::veld(field); }

const Rots& Gordel::rock(std::uint32_t slot) const {
    if (slot >= rocks.size()) mirt::panic("gordel: rock slot out of range");
    return rocks[slot];
}

Quat quat_mul(const Quat& a, const Quat& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quat quat_about(const dvec3& unit_axis, double angle) {
    const double s = std::sin(angle / 2.0);
    return {unit_axis.x * s, unit_axis.y * s, unit_axis.z * s, std::cos(angle / 2.0)};
}

Quat rock_rotation(const Rots& rock, double t) {
    return quat_mul(quat_about(rock.spin_axis, rock.spin_rate * t), rock.orientation);
}

stelsel::StelselPose Gordel::anchor_pose(const stelsel::Stelsel& stelsel, double t) const {
    return veld().anchor_pose(stelsel, t);
}

std::optional<std::uint32_t> Gordel::find_rock(std::uint32_t uid) const {
    const std::uint64_t base = veld().uid_base;
    const std::uint64_t id = uid;
    if (id >= base + FRAGMENT_UID_OFFSET && id < base + FIELD_UID_SPAN) {
        const auto it = fragment_ids.find(uid);
        if (it == fragment_ids.end()) return std::nullopt;
        return it->second;
    }
    if (id < base) return std::nullopt;
    const std::uint64_t slot = id - base;
    if (slot >= rocks.size() || rocks[slot].uid != uid) return std::nullopt;
    return static_cast<std::uint32_t>(slot);
}

void Gordel::remove_rock(std::uint32_t slot) {
    const Rots& r = rock(slot);
    if (r.removed) return;
    rocks[slot].removed = true;
    grid.remove(slot, r.pos);
    ++revision;
    --live_count;
}

void Gordel::set_rock_position(std::uint32_t slot, const dvec3& pos) {
    rock(slot);  // range check
    Rots& r = rocks[slot];
    if (!r.removed) {
        grid.remove(slot, r.pos);
        grid.insert(slot, pos);
    }
    r.pos = pos;
    if (static_cast<std::uint64_t>(r.uid) < static_cast<std::uint64_t>(veld().uid_base) + FRAGMENT_UID_OFFSET) {
        moved.insert(slot);
    }
    ++revision;
}

std::vector<std::uint32_t> Gordel::candidates(const dvec3& p, double d) const {
    std::vector<std::uint32_t> out;
    if (!grid.query(p, d + max_radius, out)) {
        out.resize(rocks.size());
        for (std::size_t i = 0; i < rocks.size(); ++i) out[i] = static_cast<std::uint32_t>(i);
    }
    std::erase_if(out, [&](std::uint32_t s) { return rocks[s].removed; });
    return out;
}

std::vector<std::uint32_t> Gordel::rocks_within(const dvec3& p, double d) const {
    std::vector<std::uint32_t> out = candidates(p, d);
    std::erase_if(out, [&](std::uint32_t s) { return !(rocks[s].straal + d >= vec::length(rocks[s].pos - p)); });
    std::stable_sort(out.begin(), out.end());
    return out;
}

std::optional<std::uint32_t> Gordel::nearest_rock(const dvec3& p, double d) const {
    std::optional<std::uint32_t> best;
    double best_dist = 0.0;
    for (std::uint32_t s : candidates(p, d)) {
        const Rots& r = rocks[s];
        const double surface = std::fmax(vec::length(r.pos - p) - r.straal, 0.0);
        if (!(surface <= d)) continue;
        if (!best || surface < best_dist || (surface == best_dist && s < *best)) {
            best = s;
            best_dist = surface;
        }
    }
    return best;
}

std::optional<SweepHit> Gordel::sweep(const dvec3& a, const dvec3& b, double r,
                                      std::optional<std::uint32_t> ignore) const {
    const dvec3 dir = b - a;
    const double len = vec::length(dir);
    const double len2 = len * len;
    std::optional<SweepHit> best;
    dvec3 best_centre(0.0);
    double best_reach = 0.0;
    for (std::uint32_t s : candidates((a + b) / 2.0, len / 2.0 + r)) {
        if (ignore && *ignore == s) continue;
        const dvec3 c = rocks[s].pos;
        const double reach = rocks[s].straal * 0.8 + r;
        const dvec3 ac = a - c;
        const double k = vec::dot(ac, ac) - reach * reach;
        double h = 0.0;
        if (k > 0.0) {
            if (len2 < 1e-12) continue;
            const double m = vec::dot(ac, dir);
            if (m >= 0.0) continue;  // moving away
            const double disc = m * m - k * len2;
            if (disc < 0.0) continue;
            h = (-m - std::sqrt(disc)) / len2;
            if (!(h >= 0.0 && h <= 1.0)) continue;
        }
        if (!best || h < best->t) {
            best = SweepHit{h, dvec3(0.0), dvec3(0.0), s};
            best_centre = c;
            best_reach = reach;
        }
    }
    if (!best) return std::nullopt;
    dvec3 n = a + best->t * dir - best_centre;
    const double nl = vec::length(n);
    if (nl > 1e-9) {
        n /= nl;
    } else {
        n = len > 1e-9 ? -dir / len : dvec3(0.0, 1.0, 0.0);
    }
    best->normal = n;
    best->point = best_centre + (best_reach + 0.02) * n;
    return best;
}

bool Gordel::place_rock(const Veld& v, std::uint64_t& rng, const dvec3& g, double r) {
    if (!v.contains(g, r)) return false;
    for (const Lane& lane : lanes) {
        const dvec3 seg = lane.end - lane.start;
        const double t = num::clamp(vec::dot(g - lane.start, seg) / std::fmax(vec::dot(seg, seg), 1e-12), 0.0, 1.0);
        if (!(vec::length(g - (lane.start + t * seg)) >= lane.clear_radius + r)) return false;
    }
    const dvec3 q = v.to_anchor(v.bend(g));
    std::vector<std::uint32_t> near;
    if (!grid.query(q, max_radius + r + 2.0, near)) {
        near.resize(rocks.size());
        for (std::size_t i = 0; i < rocks.size(); ++i) near[i] = static_cast<std::uint32_t>(i);
    }
    for (std::uint32_t s : near) {
        if (!(vec::length(rocks[s].pos - q) >= (rocks[s].straal + r) * 1.05 + 1.0)) return false;
    }
    const double u1 = uniform(rng);
    const double u2 = uniform(rng);
    const dvec3 axis = random_unit_vector(rng);
    const double u3 = uniform(rng);
    const std::uint64_t shape = hash::splitmix64_next(rng);
    const dvec3 spin = random_unit_vector(rng);

    std::uint8_t kind = ICE;
    if (u1 < v.kind_share[0]) {
        kind = STONE;
    } else if (u1 < v.kind_share[0] + v.kind_share[1]) {
        kind = ORE;
    }
    // Four times the densities 2.7, 4.6 and 0.92.
    constexpr double FACTOR[3] = {10.8, 18.4, 3.68};
    const double theta = u3 * std::numbers::pi;
    Rots rock;
    rock.orientation = {axis.x * std::sin(theta), axis.y * std::sin(theta), axis.z * std::sin(theta), std::cos(theta)};
    rock.pos = q;
    rock.straal = r;
    rock.mass = FACTOR[kind] / 3.0 * std::numbers::pi * r * r * r;
    rock.spin_axis = spin;
    rock.spin_rate = std::fmin(0.5, std::sqrt(10.0 / std::fmax(r, 2.0)) * (u2 * (0.2 - 0.02) + 0.02));
    const auto slot = static_cast<std::uint32_t>(rocks.size());
    rock.uid = v.uid_base + slot;
    rock.vorm = static_cast<std::uint8_t>(shape & 7u);
    rock.kind = kind;
    rocks.push_back(rock);
    grid.insert(slot, q);
    ++live_count;
    return true;
}

double uniform(std::uint64_t& state) {
    return static_cast<double>(hash::splitmix64_next(state) >> 11) * 0x1.0p-53;
}

dvec3 random_unit_vector(std::uint64_t& state) {
    for (;;) {
        const double x = 2.0 * uniform(state) - 1.0;
        const double y = 2.0 * uniform(state) - 1.0;
        const double z = 2.0 * uniform(state) - 1.0;
        const double len = std::sqrt(x * x + y * y + z * z);
        if (len > 0.001 && len <= 1.0) return {x / len, y / len, z / len};
    }
}

RotsTarget rock_target_cost(std::span<const Gordel> belts,
                            const std::function<stelsel::StelselPose(std::uint8_t)>& anchor_pose, const dvec3& p,
                            const RotsTarget& target) {
    RotsTarget out = target;
    out.weight = target.weight * 8.0 + std::numeric_limits<double>::infinity();
    for (const Gordel& g : belts) {
        if (g.field != target.field) continue;
        const std::optional<std::uint32_t> slot = g.find_rock(target.uid);
        if (!slot) break;
        const stelsel::StelselPose pose = anchor_pose(target.field);
        const dvec3 w = pose.position + pose.orientation * g.rocks[*slot].pos;
        out.weight = target.weight * 8.0 + vec::length(w - p) * 0.25;
        break;
    }
    return out;
}

}  // namespace mirt::core::gordel
