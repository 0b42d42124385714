// The person generator: sex, genome and hairstyle from one seed, the clone
// copy and the hairstyle of a genome.
#include "core/sim/people/persoon.h"

#include <bit>
#include <cmath>

#include "core/base/hash.h"
#include "core/sim/people/names.h"

namespace mirt::core::sim {

namespace {

// A unit draw in [0, 1) from a 64-bit output.
double unit_draw(std::uint64_t z) { return static_cast<double>(z >> 11) * 0x1.0p-53; }

// The hairstyle drawn by `u` from the weight row of `sex`.
std::uint8_t draw_hairstyle(double u, Geslacht sex) {
    const bool vrouw = sex == Geslacht::Vrouw;
    std::uint64_t total = 0;
    for (const Hairstyle& h : HAIRSTYLES) total += vrouw ? h.weight_vrouw : h.weight_man;
    const double t = static_cast<double>(total);
    auto r = static_cast<std::uint64_t>(std::fmin(t - 1.0, std::floor(t * u)));
    for (std::size_t i = 0; i < HAIRSTYLE_COUNT; ++i) {
        const std::uint64_t w = vrouw ? HAIRSTYLES[i].weight_vrouw : HAIRSTYLES[i].weight_man;
        if (r < w) return static_cast<std::uint8_t>(i);
        r -= w;
    }
    return 2;  // past the end of the row: the fallback style
}

float hairstyle_allele(std::uint8_t index) {
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(HAIRSTYLE_COUNT);
}

}  // namespace

Persoon Persoon::random(std::uint64_t seed, std::uint64_t day, std::uint8_t sex) {
    std::uint64_t state = seed ^ hash::SPLITMIX64_GAMMA;
    // Every draw keeps its place in the stream, used or not.
    const double sex_u = unit_draw(hash::splitmix64_next(state));
    Persoon p;
    if (sex == 2) {
        p.geslacht = sex_u >= 0.5 ? Geslacht::Vrouw : Geslacht::Man;
    } else {
        // Only the lowest bit names a sex (as it picks the hairstyle row).
        p.geslacht = (sex & 1u) != 0 ? Geslacht::Vrouw : Geslacht::Man;
    }
    p.genoom.allelen.resize(GENE_COUNT);
    for (AllelePair& gene : p.genoom.allelen) {
        gene[0] = static_cast<float>(unit_draw(hash::splitmix64_next(state)));
        gene[1] = static_cast<float>(unit_draw(hash::splitmix64_next(state)));
    }
    const std::uint8_t style = draw_hairstyle(unit_draw(hash::splitmix64_next(state)), p.geslacht);
    p.genoom.allelen[HAIRSTYLE_GENE] = {hairstyle_allele(style), hairstyle_allele(style)};
    p.oorsprong = Oorsprong::Kloon;
    p.geborenDag = static_cast<std::int64_t>(day);
    return p;
}

Persoon Persoon::kloon_van(const Persoon& source, std::uint64_t source_id, std::uint64_t day) {
    Persoon p;
    p.geslacht = source.geslacht;
    p.genoom = source.genoom;
    p.oorsprong = Oorsprong::Kloon;
    p.geborenDag = static_cast<std::int64_t>(day);
    p.lijn = source.lijn ? *source.lijn : static_cast<std::int64_t>(source_id);
    p.familie = source.familie;
    return p;
}

std::uint8_t Persoon::kapsel_index() const {
    const std::vector<AllelePair>& genes = genoom.allelen;
    if (genes.size() >= GENE_COUNT) {
        const AllelePair& g = genes[HAIRSTYLE_GENE];
        const float v = std::fmax(g[0], g[1]);  // a NaN allele yields to the other
        const float scaled = v * static_cast<float>(HAIRSTYLE_COUNT);
        if (!(scaled > 0.0f)) return 0;
        return static_cast<std::uint8_t>(std::fmin(std::trunc(scaled), 11.0f));
    }
    std::uint64_t c = 0;
    for (const AllelePair& g : genes) {
        const std::uint64_t a = std::bit_cast<std::uint32_t>(g[0]);
        const std::uint64_t b = std::bit_cast<std::uint32_t>(g[1]);
        c = std::rotl(c, 7) ^ a ^ (b << 21);
    }
    const std::uint64_t h = (c ^ hash::SPLITMIX64_GAMMA) + hash::SPLITMIX64_GAMMA;
    return draw_hairstyle(unit_draw(hash::splitmix64_mix(h)), geslacht);
}

std::uint64_t colonist_person_seed(std::uint64_t colonist_id) {
    const std::uint64_t x = colonist_id * 0x2545F4914F6CDD1Dull;
    return hash::splitmix64_mix((x ^ hash::SPLITMIX64_GAMMA) + hash::SPLITMIX64_GAMMA);
}

Persoon colonist_person(std::int64_t colonist_id, std::string_view name) {
    // The id's two's-complement bits seed the person.
    return Persoon::random(colonist_person_seed(static_cast<std::uint64_t>(colonist_id)), 0,
                           geslacht_from_name(name));
}

}  // namespace mirt::core::sim
