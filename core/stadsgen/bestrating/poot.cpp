// Leg paving: leg numbers, the leg dump, the flat frame mapping and the leg
// counters.
#include "core/stadsgen/bestrating/poot.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>

#include "core/base/env.h"
#include "core/base/num.h"
#include "core/base/parse.h"
#include "core/base/text.h"

namespace mirt::core::stadsgen {

namespace {

constexpr double NARROW_LENGTH = 1.199999;
constexpr double NARROW_DEPTH = 0.599999;

std::string pair_text(Vec2 p) { return "[" + text::debug(p.x) + ", " + text::debug(p.y) + "]"; }

std::string kader_text(const Kader& k) {
    if (k.is_ring()) {
        return "Ring { c: " + pair_text(k.c) + ", r0: " + text::debug(k.r0) +
               ", a0: " + text::debug(k.a0) + ", teken: " + text::debug(k.teken) +
               ", hol: " + (k.hol ? "1" : "0") + " }";
    }
    return "Recht { o: " + pair_text(k.o) + ", t: " + pair_text(k.t) + ", n: " + pair_text(k.n) +
           " }";
}

// Whether BESTRATING_POOT names leg k.
bool dump_selected(std::uint64_t k) {
    const std::optional<std::string> v = env_var("BESTRATING_POOT");
    if (!v) return false;
    const std::optional<double> x = parse::f64(*v);
    return x && *x == static_cast<double>(k);
}

}  // namespace

Vec2 frame_coords(const Kader& kader, Vec2 q) {
    if (!kader.is_ring()) {
        const Vec2 d = q - kader.o;
        return {dot(d, kader.t), dot(d, kader.n)};
    }
    const Vec2 d = q - kader.c;
    double a = angle_of(d) - kader.a0;
    if (std::fabs(a) < 1e6) {
        while (a > std::numbers::pi) a -= 2.0 * std::numbers::pi;
        while (a < -std::numbers::pi) a += 2.0 * std::numbers::pi;
    }
    const double r = length(d);
    return {a * kader.teken * kader.r0, kader.hol ? kader.r0 - r : r - kader.r0};
}

std::string poot_dump_line(const Poot& leg, std::uint64_t k) {
    std::string pieces = "[";
    for (std::size_t i = 0; i < leg.stukken.size(); ++i) {
        if (i > 0) pieces += ", ";
        pieces += "[";
        for (std::size_t j = 0; j < leg.stukken[i].size(); ++j) {
            if (j > 0) pieces += ", ";
            pieces += pair_text(leg.stukken[i][j]);
        }
        pieces += "]";
    }
    pieces += "]";
    return "POOT " + std::to_string(k) + ": " + kader_text(leg.kader) + " k " +
           text::plain(leg.k0) + ".." + text::plain(leg.k1) + " sector " +
           (leg.sector ? "true" : "false") + "\n stukken " + pieces + "\n";
}

void build_poot(const Poot& leg, const Lift& lift, Bestrating& result, std::uint64_t& zone) {
    (void)lift;
    const std::uint64_t k = zone;
    ++zone;
    if (!leg.kader.is_ring() && !leg.sector) {
        result.leg_numbers.push_back(num::sat_cast<std::uint32_t>(static_cast<double>(k)));
    }
    if (dump_selected(k)) std::fputs(poot_dump_line(leg, k).c_str(), stderr);

    // Flat straightening: the along range and the depth of the pieces.
    double smin = std::numeric_limits<double>::infinity();
    double smax = -std::numeric_limits<double>::infinity();
    double d_hi = -std::numeric_limits<double>::infinity();
    for (const std::vector<Vec2>& piece : leg.stukken) {
        for (const Vec2 q : piece) {
            const Vec2 st = frame_coords(leg.kader, q);
            if (!std::isfinite(st.x) || !std::isfinite(st.y)) continue;
            smin = num::min(smin, st.x);
            smax = num::max(smax, st.x);
            d_hi = num::max(d_hi, st.y);
        }
    }
    if (!std::isfinite(smin) || !(d_hi > 1e-6) || !(smax - smin >= 1e-6)) return;

    if (leg.kader.is_ring()) ++result.ring_legs;
    if (smax - smin < NARROW_LENGTH || d_hi < NARROW_DEPTH) ++result.narrow_legs;
}

}  // namespace mirt::core::stadsgen
