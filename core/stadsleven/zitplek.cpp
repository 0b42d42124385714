// Seat finder: street benches and planters, leaning spots, and the seats of
// markets and park-like places.
#include "core/stadsleven/zitplek.h"

#include <bit>
#include <cmath>

#include "core/base/hash.h"
#include "core/base/num.h"

namespace mirt::core::stadsleven {

namespace {

constexpr double BENCH_END_GAP = 8.0;
constexpr double BENCH_SEARCH_STEP = 0.5;
constexpr double BENCH_SEARCH_MAX = 6.0;
constexpr double BENCH_POINT_GAP = 15.0;
constexpr double PLANTER_OFFSET = 2.05;
constexpr double SHOP_REACH = 20.0;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x;
}

double unit(std::uint64_t x) { return static_cast<double>((x >> 11) ^ (x >> 44)) * 0x1p-53; }

// A strip in its own coordinates: along the kerb and across toward the far line.
struct Frame {
    const ZitplekStrook& s;
    double length;
    Vec2 dir;
    double width;

    explicit Frame(const ZitplekStrook& strip)
        : s(strip),
          length(stadsgen::distance(strip.kerb_start, strip.kerb_end)),
          dir(length < 1e-12 ? Vec2{} : (strip.kerb_end - strip.kerb_start) * (1.0 / length)),
          width(strip.frontage + strip.walking + strip.furniture + strip.kerb) {}

    double along(Vec2 p) const { return stadsgen::dot(p - s.kerb_start, dir); }
    double across(Vec2 p) const { return stadsgen::dot(p - s.kerb_start, s.normal); }

    std::pair<Vec2, Vec2> section(double a) const {
        const double t = a / num::max(length, 1e-9);
        return {s.kerb_start + (s.kerb_end - s.kerb_start) * t, s.far_start + (s.far_end - s.far_start) * t};
    }
    Vec2 point(double a, double c) const {
        const auto [k, f] = section(a);
        return k + (f - k) * (c / num::max(stadsgen::distance(k, f), 1e-9));
    }
    Vec2 lane(double a, double fraction) const {
        const auto [k, f] = section(a);
        return k + (f - k) * fraction;
    }
};

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double l2 = stadsgen::dot(d, d);
    if (l2 < 1e-18) return stadsgen::distance(p, a);
    const double t = num::clamp(stadsgen::dot(p - a, d) / l2, 0.0, 1.0);
    return stadsgen::distance(p, a + d * t);
}

bool blocked_by_points(const std::vector<Vec2>& points, const Frame& f, double a, double c, double half) {
    for (const Vec2 p : points) {
        if (std::fabs(f.along(p) - a) < 0.95 + half && std::fabs(f.across(p) - c) < 1.6) return true;
    }
    return false;
}

bool spot_free(const ZitplekInvoer& in, const Frame& f, double a, double c, double spacing,
               const std::vector<Bank>& benches) {
    const double half = spacing / 2.0;
    if (blocked_by_points(in.tree_points, f, a, c, half)) return false;
    if (blocked_by_points(in.furniture_points, f, a, c, half)) return false;
    for (const IngangPunt& e : in.entrance_points) {
        const double across = f.across(e.point);
        if (std::fabs(f.along(e.point) - a) < 2.6 + half && across > 0.0 && across < f.width + 0.6) return false;
    }
    for (const Vec2 p : in.spot_points) {
        const double across = f.across(p);
        if (std::fabs(f.along(p) - a) < 1.2 + half && across > -0.2 && across < f.width) return false;
    }
    const Vec2 at = f.point(a, c);
    for (const auto& [p, q] : in.crossing_segments) {
        if (segment_distance(at, p, q) < 3.0 + half) return false;
    }
    const Vec2 seat = f.point(a, c + 0.605);
    for (const Bank& b : benches) {
        if (stadsgen::distance(Vec2{b.seat.x, b.seat.y}, seat) < 3.0 + half) return false;
    }
    return true;
}

// 1 when a shop-like entrance stands beside the strip within 20 m of `along`.
std::uint8_t setting_at(const ZitplekInvoer& in, const Frame& f, double along) {
    for (const IngangPunt& e : in.entrance_points) {
        if (!e.shop) continue;
        const double c = f.across(e.point);
        if (c > 0.0 && c < f.width + 1.0 && std::fabs(f.along(e.point) - along) < SHOP_REACH) return 1;
    }
    return 0;
}

// Position, facing and source of a bench or a leaning or lying spot.
template <typename Seat>
void place_seat(Seat& seat, Vec2 p, Vec2 facing, std::uint32_t source) {
    seat.x = static_cast<float>(p.x);
    seat.y = static_cast<float>(p.y);
    seat.facing_x = static_cast<float>(facing.x);
    seat.facing_y = static_cast<float>(facing.y);
    seat.source = source;
}

// A bench or planter at p facing across the strip.
StoepBank street_seat(const Frame& f, Vec2 p, std::uint8_t setting, std::uint8_t planter) {
    StoepBank s;
    place_seat(s, p, f.s.normal, f.s.source);
    s.setting = setting;
    s.planter = planter;
    return s;
}

void street_benches(const ZitplekInvoer& in, std::size_t index, std::vector<Bank>& out) {
    const ZitplekStrook& s = in.strips[index];
    const Frame f(s);
    const double L = f.length;
    if (s.road_class < 2 || s.road_class > 4 || !(s.furniture >= 0.755) || !(L - 16.0 >= 3.0)) return;

    bool shops = false;
    for (const IngangPunt& e : in.entrance_points) {
        if (!e.shop) continue;
        const double c = f.across(e.point);
        const double a = f.along(e.point);
        if (c > 0.0 && c < f.width + 1.0 && a > -2.0 && a < L + 2.0) {
            shops = true;
            break;
        }
    }
    const double spacing = shops ? 32.0 : s.road_class == 3 ? 60.0 : s.road_class == 4 ? 48.0 : 80.0;
    const bool planters = shops || s.road_class == 4;

    const std::uint64_t key = s.source;
    const std::uint64_t h0 = ((key << 20) | 0xBA7Cull) ^ (key >> 13);
    std::uint64_t h1 = h0 * 0xFF51AFD7ED558CCDull;
    h1 ^= h1 >> 33;
    std::uint64_t h2 = h1 * 0xED77E7F1C90AA277ull;
    h2 ^= h2 >> 33;
    h2 *= 0xC4CEB9FE1A85EC53ull;
    const double usable = L - 16.0;
    const double count = std::floor(unit(h2) + usable / spacing);
    std::vector<double> positions;
    for (double j = 0.0; j < count; j += 1.0) positions.push_back((j + 0.5) * usable / count + BENCH_END_GAP);
    for (const Vec2 p : in.bench_points) {
        const double c = f.across(p);
        const double a = f.along(p);
        if (!(c > -12.0 && c < f.width + 12.0 && a > BENCH_END_GAP && a < L - BENCH_END_GAP)) continue;
        bool near = false;
        for (const double o : positions) near = near || std::fabs(o - a) < BENCH_POINT_GAP;
        if (!near) positions.push_back(a);
    }

    const double K = s.kerb;
    if (K + 0.685 + 0.35 > f.width / 2.0 - 0.25) return;
    const std::uint64_t m = h1 * 0xC4CEB9FE1A85EC53ull;
    const std::uint64_t s1 = m ^ (m >> 33);
    const auto inside = [&](double a) { return a > BENCH_END_GAP && a < L - BENCH_END_GAP; };

    for (const double o : positions) {
        std::optional<double> found;
        for (double d = 0.0; d <= BENCH_SEARCH_MAX && !found; d += BENCH_SEARCH_STEP) {
            for (const double b : {o + d, o - d}) {
                if (inside(b) && spot_free(in, f, b, K + 0.08, 2.0, out)) {
                    found = b;
                    break;
                }
            }
        }
        if (!found) continue;
        const double b = *found;
        const std::uint8_t setting = setting_at(in, f, b);
        Bank bench{street_seat(f, f.point(b, K + 0.685), setting, 0), index,
                   {{0, f.lane(b, 0.5)}, {1, f.lane(b, 0.68)}, {2, f.lane(b, 0.86)}}};
        out.push_back(std::move(bench));
        if (!planters) continue;

        const std::uint64_t h = mix(std::bit_cast<std::uint64_t>(b) ^ s1);
        const double offset = ((h ^ (h >> 33)) & 1u) == 0 ? PLANTER_OFFSET : -PLANTER_OFFSET;
        for (const double p : {b + offset, b - offset}) {
            if (!inside(p) || !spot_free(in, f, p, K + 0.08, 1.5, {})) continue;
            out.push_back({street_seat(f, f.point(p, K + 0.88), setting, 1), std::nullopt, {}});
            break;
        }
    }
}

// One leaning spot in the making: where, which way, from which lane.
struct Candidate {
    Vec2 point;
    Vec2 facing;
    std::uint64_t lane = 0;
};

constexpr double LANE_FRACTIONS[3] = {0.5, 0.68, 0.86};

Zitplek spot_at(Vec2 p, Vec2 facing, std::uint32_t source, std::uint8_t kind, std::optional<std::uint64_t> strip,
                ToegangPunt access) {
    Zitplek z;
    place_seat(z.seat, p, facing, source);
    z.seat.kind = kind;
    z.strip = strip;
    z.access.push_back(access);
    return z;
}

Bank place_bench(Vec2 p, Vec2 facing, std::uint32_t source, ToegangPunt access) {
    Bank b;
    place_seat(b.seat, p, facing, source);
    b.seat.setting = 2;
    b.access.push_back(access);
    return b;
}

// Leaning spots of strip i: at building fronts (lane 2, facing the road) and
// at street furniture (lane 0, facing away from it).
void leaning_spots(const ZitplekInvoer& in, std::size_t i, const std::vector<Bank>& banks,
                   std::vector<Zitplek>& spots) {
    const ZitplekStrook& s = in.strips[i];
    const Frame f(s);
    const double L = f.length;
    std::vector<Candidate> candidates;
    for (const IngangVoet& e : in.entrance_footprints) {
        if (e.strip != i) continue;
        const double a0 = f.along(e.facade);
        // The salts sit below bit 33, so salting before the finaliser's
        // first fold is the same as salting after it.
        const std::uint64_t g = hash::fmix64((std::bit_cast<std::uint64_t>(a0) ^ (std::uint64_t{s.source} << 32)) ^
                                             0x1E0Eull);
        for (std::uint64_t k = 0; k < 2; ++k) {
            if (e.half_width < 3.6) continue;
            const std::uint64_t y = g ^ k;
            if (unit(mix(y)) > 0.6) continue;
            const std::uint64_t z = mix(y ^ 0x70ull);
            const double offset = 2.6 + unit(z) * num::max(e.half_width - 3.4, 0.0);
            const double S = a0 + (k == 0 ? offset : -offset);
            if (S < 4.0 || S > L - 4.0) continue;
            const Vec2 p = f.point(S, f.width - 0.28);
            bool near = false;
            for (const IngangPunt& q : in.entrance_points) near = near || stadsgen::distance(q.point, p) < 2.6;
            if (!near) candidates.push_back({p, s.normal * -1.0, 2});
        }
    }
    for (const Vec2 q : in.furniture_points) {
        const double a = f.along(q);
        const double c = f.across(q);
        if (!(a >= 8.0 && a <= L - 8.0 && c >= 0.0 && c <= 0.45 * f.width)) continue;
        const std::uint64_t x = std::bit_cast<std::uint64_t>(q.x) ^ std::bit_cast<std::uint64_t>(q.y);
        if ((hash::fmix64(x) & 1u) != 0) continue;
        candidates.push_back({q + s.normal * 0.27, s.normal, 0});
    }
    for (const Candidate& c : candidates) {
        bool blocked = false;
        for (const Bank& b : banks) blocked = blocked || stadsgen::distance(Vec2{b.seat.x, b.seat.y}, c.point) < 2.4;
        for (const Zitplek& z : spots) blocked = blocked || stadsgen::distance(Vec2{z.seat.x, z.seat.y}, c.point) < 1.5;
        if (blocked) continue;
        const Vec2 access = f.lane(f.along(c.point), LANE_FRACTIONS[c.lane]);
        spots.push_back(spot_at(c.point, c.facing, s.source, 0, i, {c.lane, access}));
    }
}

// The benches and lying spots of one place: one per gate, else round its
// ring when the ground there is free.
void place_seats(const ZitplekInvoer& in, const PlaatsView& v, std::vector<Bank>& banks,
                 std::vector<Zitplek>& spots) {
    if (!v.gates.empty()) {
        for (const PlaatsPoortView& g : v.gates) {
            if (g.lying) {
                spots.push_back(spot_at(g.point, g.direction, v.source, 1, std::nullopt, {0, g.nearest}));
            } else {
                banks.push_back(place_bench(g.point, g.direction, v.source, {0, g.nearest}));
            }
        }
        return;
    }
    const std::size_t n = v.ring.size();
    if (n < 8) return;
    const auto free = [&](std::initializer_list<Vec2> probes) {
        for (const Vec2 p : probes) {
            if (!in.is_free || !in.is_free(p)) return false;
        }
        return true;
    };
    const auto outward = [&](Vec2 p) {
        const Vec2 d = p - v.position;
        const double len = std::sqrt(stadsgen::dot(d, d));
        return len < 1e-12 ? Vec2{} : d * (1.0 / len);
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const Vec2 P = v.ring[k * n / 4];
        const Vec2 u = outward(P);
        const Vec2 base = P + u * 0.7;
        const Vec2 p{u.y, -u.x};
        if (!free({base + p, base + u * 0.605 + p, base, base + u * 0.605, base - p, base + u * 0.605 - p})) continue;
        banks.push_back(place_bench(base, u * -1.0, v.source, {0, P}));
    }
    if (v.kind == 0) return;
    const double R = 0.1 * v.radius + 1.6;
    for (std::size_t l = 0; l < 4; ++l) {
        const Vec2 P = v.ring[(n / 8 + l * n / 4) % n];
        const Vec2 u = outward(P);
        const Vec2 base = P + u * R;
        const Vec2 q{-u.y, u.x};
        if (!free({base, base + q * 0.9, base + u * 0.9, base + u * 0.9 + q * 0.9, base + u * 1.8,
                   base + u * 1.8 + q * 0.9})) {
            continue;
        }
        spots.push_back(spot_at(base, u * -1.0, v.source, 1, std::nullopt, {0, P}));
    }
}

}  // namespace

bool bench_spot_free(const ZitplekInvoer& input, const ZitplekStrook& strip, double along, double across,
                     double spacing, const std::vector<Bank>& benches) {
    return spot_free(input, Frame(strip), along, across, spacing, benches);
}

Zitplekken find_seats(const ZitplekInvoer& input) {
    Zitplekken out;
    for (std::size_t i = 0; i < input.strips.size(); ++i) street_benches(input, i, out.banks);
    for (std::size_t i = 0; i < input.strips.size(); ++i) leaning_spots(input, i, out.banks, out.spots);
    for (const PlaatsView& v : input.place_views) place_seats(input, v, out.banks, out.spots);
    return out;
}

}  // namespace mirt::core::stadsleven
