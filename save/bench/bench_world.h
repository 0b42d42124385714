#pragma once
// A generated large colony world for the save and JSON benchmarks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/hash.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace mirt::save::bench {

namespace json = mirt::save::json;
using mirt::save::Save;

class Rng {
public:
    std::uint64_t next() { return mirt::core::hash::splitmix64_next(state_); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_ = 7;
};

inline json::Value dir(Rng& r) {
    return json::Value(json::Array{r.range(-1, 1), r.range(-1, 1), r.range(-1, 1)});
}

inline std::array<double, 3> dir3(Rng& r) { return {r.range(-1, 1), r.range(-1, 1), r.range(-1, 1)}; }

// A large colony: placed services, zoned cells, wild herbs, city lots and
// buildings, ground drops, felled trees and a big kept section.
inline Save make_world() {
    Rng r;
    Save s;
    s.name = "Kolonie \"Noord\" \xc3\xa9";
    s.projectId = "project-1";
    s.slotId = "default";

    static const char* const KINDS[] = {"well", "mill", "tavern", "smithy", "granary", "watchtower"};
    for (std::uint64_t i = 0; i < 20000; ++i) {
        s.cfg.placedServices.push_back(mirt::save::PlacedService{
            "svc" + std::to_string(i + 1), KINDS[r.below(6)], dir3(r), r.range(0, 360),
            static_cast<std::uint32_t>(r.below(5)), std::nullopt});
    }
    for (std::uint64_t i = 0; i < 40000; ++i) {
        s.cfg.zones.push_back(mirt::save::PlanetRodaZoneCell{
            std::to_string(r.below(6)) + ":" + std::to_string(r.below(512)) + ":" +
                std::to_string(r.below(512)),
            dir3(r), static_cast<mirt::save::ZoneKind::Kind>(r.below(5))});
    }
    s.cfg.tamedUidSeq = 4000;
    json::Array orbit;
    for (int i = 0; i < 20000; ++i) {
        orbit.push_back(json::Value(json::Object{
            {"t", r.range(0, 1e6)}, {"pos", dir(r)}, {"mass", r.next() >> 20}, {"tag", "rock"}}));
    }
    s.cfg.extras.emplace("orbitalV1", json::Value(json::Object{{"rocks", json::Value(std::move(orbit))}}));

    auto& rt = s.runtime;
    auto& a = rt.alchemy.emplace();
    a.time = 123456.75;
    for (std::uint32_t i = 0; i < 20000; ++i) {
        mirt::save::herbs::HerbNode n;
        n.id = i;
        n.herb = static_cast<mirt::save::herbs::Herb::Kind>(r.below(8));
        n.dir = dir3(r);
        n.variant = static_cast<std::uint8_t>(r.below(4));
        n.ripe_at = r.range(0, 1e5);
        n.discovered = r.below(2) == 0;
        a.nodes.push_back(n);
    }
    rt.stock = mirt::save::NumberMap{{"wood", 1250.5}, {"stone", 800}, {"food", 3.25}};
    rt.research = 0.5;
    rt.techs = {"masonry", "irrigation", "alchemy"};
    rt.clock = 98765.4321;
    rt.day = 42;
    rt.playerDir = dir3(r);
    auto& sim = rt.sim.emplace();
    sim.population = 15321;
    sim.money = -2500.75;
    for (int i = 0; i < 30000; ++i) sim.lots.emplace_back("lot-" + std::to_string(i), r.unit());
    for (int i = 0; i < 20000; ++i) {
        mirt::save::roda::PandSave p;
        p.id = "lot-" + std::to_string(i);
        p.functie = static_cast<mirt::save::PandFunctie::Kind>(r.below(4));
        p.verval.v = r.unit();
        p.verval.leeftijd = r.range(0, 1e6);
        p.verval.brandschade = r.below(4) == 0 ? r.unit() : 0.0;
        sim.panden.push_back(std::move(p));
    }
    for (int i = 0; i < 50000; ++i) rt.felledTrees.push_back("tree-" + std::to_string(r.next() >> 40));
    auto& g = rt.gear.emplace();
    for (std::uint64_t i = 0; i < 5000; ++i) {
        g.drops.push_back({{i + 10, "energy_saber", static_cast<float>(r.unit())}, dir3(r),
                           static_cast<float>(r.range(0, 6.28)), r.range(0, 600)});
    }
    g.next_uid = 6000;
    json::Array rain;
    for (int i = 0; i < 60000; ++i) rain.push_back(json::Value(r.range(0, 50)));
    rt.extras.emplace("weatherV1", json::Value(json::Object{{"rain", json::Value(std::move(rain))}}));
    return s;
}

}  // namespace mirt::save::bench
