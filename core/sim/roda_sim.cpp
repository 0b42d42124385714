// The colony city's simulation step, building condition and lot operations.
#include "core/sim/roda_sim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/base/num.h"
#include "core/base/utf8.h"

namespace mirt::core::sim {

namespace {

constexpr double ABSENT_LAND_VALUE = 0.5;
constexpr double RENEW_AGE = 7200.0;
// Land value needed to rise from level index k.
constexpr std::array<double, 5> LEVEL_NEED = {0.0, 0.42, 0.55, 0.66, 0.76};

double land_of(const RodaLot& lot) { return lot.land_value.value_or(ABSENT_LAND_VALUE); }

// The use of a lot's building from its zone and its profile's function, or
// without a profile from the variant the zoning asked for.
std::uint8_t default_use(std::uint8_t zone, const std::optional<UrbanProfile>& profile, std::uint8_t variant) {
    const std::uint8_t f = profile ? profile->function : (variant == 1 && zone < 2 ? 1 : 255);
    switch (zone) {
        case 0: return (f == 0 || f == 1) ? f : 0;
        case 1: return (f == 1 || f == 2) ? f : 2;
        default: return 3;
    }
}

double max_level(const RodaSimSettings& c, const RodaLot& lot) {
    return lot.profile ? num::min(static_cast<double>(lot.profile->level_cap), 5.0) : c.maxLevel;
}

// Heals `damage` by `h`, lowering the decay by `weight` per unit.
void heal(Verval& v, double& damage, double h, double weight) {
    damage -= h;
    v.v = num::max(v.v - weight * h, 0.0);
    if (damage < 0.01) damage = 0.0;
    if (v.v < 0.45) v.vervallen = false;
}

// A fresh undeveloped lot for the zoning entry.
RodaLot fresh_lot(ZoningLot&& z) {
    RodaLot lot;
    lot.land_value = z.land_value.value_or(ABSENT_LAND_VALUE);
    lot.use = default_use(z.zone, z.profile, z.variant);
    lot.id = std::move(z.id);
    lot.profile = std::move(z.profile);
    lot.zone = z.zone;
    lot.variant = z.variant;
    lot.placement = std::move(z.placement);
    lot.extra = z.extra;
    return lot;
}

}  // namespace

// [SECTION] Building condition

std::uint8_t condition_code(const Verval& v) {
    if (v.vervallen) return 2;
    return (v.v >= 0.3 || v.leeftijd >= RENEW_AGE) ? 1 : 0;
}

void verval_step(Verval& v, double dt, const DecayInputs& in) {
    if (v.evenwicht) {
        v.v = decay_base_value(in, v.leeftijd);
        v.vervallen = v.v >= 0.55;
        v.evenwicht = false;
    }
    if (!(dt > 0.0)) return;
    const double age_before = v.leeftijd;
    v.leeftijd = age_before + dt;
    if (v.brandschade > 0.0 && in.land_value >= 0.3)
        heal(v, v.brandschade, num::min(v.brandschade, num::max(dt / 1800.0, 0.0)), 0.6);
    if (v.stormschade > 0.0) heal(v, v.stormschade, num::min(v.stormschade, num::max(dt / 900.0, 0.0)), 0.5);
    const double target = decay_score_with_damage(in, v).value;
    const double tau = (!in.powered && v.v < target) ? 240.0 : 2400.0;
    v.v = num::clamp(v.v + num::min(dt / tau, 1.0) * (target - v.v), 0.0, 1.0);
    if (age_before + dt >= RENEW_AGE && v.v < 0.2 && in.land_value >= 0.6) v.leeftijd = 0.0;
    if (v.v >= 0.55) v.vervallen = true;
    else if (v.v < 0.45) v.vervallen = false;
}

// [SECTION] RodaSim

std::array<double, 3> building_offer(const RodaSimSettings& c, std::uint8_t use, double level) {
    if (!(level > 0.0)) return {0.0, 0.0, 0.0};
    switch (use) {
        case 0: return {level * c.homesPerLot, 0.0, 0.0};
        case 1: return {num::max(level - 0.25, 0.5) * c.homesPerLot, 0.4 * c.jobsPerCommercial, 0.0};
        case 2: return {0.0, level * c.jobsPerCommercial, 0.0};
        default: return {0.0, 0.0, level * c.jobsPerIndustrial};
    }
}

RodaSim RodaSim::fresh(const RodaSimSettings& config) {
    RodaSim s;
    s.config = config;
    s.money = config.startMoney;
    return s;
}

double RodaSim::jobs_by_sector(std::uint8_t sector) const {
    double jobs = 0.0;
    for (const auto& [id, lot] : lots) {
        if (!lot.developed) continue;
        const auto o = building_offer(config, lot.use, lot.level);
        jobs += sector == 2 ? o[2] : o[1];
    }
    return jobs;
}

std::pair<double, double> RodaSim::homes_and_jobs() const {
    double homes = 0.0;
    double jobs = 0.0;
    for (const auto& [id, lot] : lots) {
        if (!lot.developed) continue;
        const auto o = building_offer(config, lot.use, lot.level);
        homes += o[0];
        jobs += o[1] + o[2];
    }
    return {homes, jobs};
}

RodaSimSummary RodaSim::summary() const {
    RodaSimSummary s;
    std::tie(s.homes, s.jobs) = homes_and_jobs();
    s.jobs_again = s.jobs;
    s.population = std::round(population);
    s.money = std::floor(money);
    s.demand_residential = demand[0];
    s.demand_commercial = demand[1];
    s.demand_industrial = demand[2];
    for (const auto& [id, lot] : lots) {
        if (!lot.developed) continue;
        (lot.zone == 0 ? s.residential_lots : lot.zone == 1 ? s.commercial_lots : s.industrial_lots) += 1.0;
    }
    return s;
}

std::vector<RodaSimEvent> RodaSim::step(double dt, const RodaStepInputs& in) {
    std::vector<RodaSimEvent> events;
    if (!(dt > 0.0)) return events;
    const RodaSimSettings& c = config;
    const double upkeep = in.upkeep.value_or(0.0);
    const double cap = in.population_cap.value_or(std::numeric_limits<double>::infinity());
    const auto [homes, jobs] = homes_and_jobs();
    const auto connected = [&in](const std::string& id) { return !in.is_connected || in.is_connected(id); };

    double res = 0.0;
    double com = 0.0;
    double ind = 0.0;
    if (in.colony) {
        const ColonyFigures& f = *in.colony;
        population = num::max(f.residents, 0.0);
        res = num::clamp((f.seeking_homes - num::max(homes - f.housed, 0.0)) / c.homesPerLot, 0.0, 1.0);
        const double open = num::max(jobs_by_sector(2) - f.industrial_workers, 0.0) +
                            num::max(jobs_by_sector(1) - f.commercial_workers, 0.0);
        const double seekers = num::max(f.seeking_jobs - open, 0.0);
        com = num::clamp(0.55 * seekers / c.jobsPerCommercial, 0.0, 1.0);
        ind = num::clamp((1.0 - 0.55) * seekers / c.jobsPerIndustrial, 0.0, 1.0);
    } else {
        const double target = num::min(num::min(homes, 1.2 * jobs + c.baseAttract), cap);
        population += num::min(c.fillRate * dt, 1.0) * (target - population);
        if (population < 0.01) population = 0.0;
        res = num::clamp((1.2 * jobs + c.baseAttract + 4.0 - homes) / c.demandScale, 0.0, 1.0);
        com = num::clamp((0.55 * population - jobs_by_sector(1)) / c.demandScale, 0.0, 1.0);
        ind = num::clamp(((homes > 0.0 ? 0.45 * population + 4.0 : 4.0) - jobs_by_sector(2)) / c.demandScale,
                         0.0, 1.0);
    }
    demand = {res, com * (1.0 - 0.7 * num::clamp(in.commercial_damping, 0.0, 1.0)), ind};

    // Development.
    if (money > 0.0) {
        for (std::uint8_t z = 0; z < 3; ++z) {
            if (c.demandThreshold >= demand[z]) {
                development[z] = 0.0;
                continue;
            }
            development[z] += c.developPerSec * demand[z] * dt;
            while (development[z] >= 1.0) {
                std::vector<RodaLot*> cand;
                for (auto& [id, lot] : lots)
                    if (!lot.developed && lot.zone == z) cand.push_back(&lot);
                std::stable_sort(cand.begin(), cand.end(),
                                 [](const RodaLot* a, const RodaLot* b) { return land_of(*a) > land_of(*b); });
                RodaLot* pick = nullptr;
                for (RodaLot* l : cand)
                    if (connected(l->id)) {
                        pick = l;
                        break;
                    }
                if (pick == nullptr) {
                    development[z] = 0.0;
                    break;
                }
                if (in.can_afford && !in.can_afford(z, false, 1.0)) break;
                development[z] -= 1.0;
                if (in.pay) in.pay(z, false, 1.0);
                pick->developed = true;
                pick->level = 1.0;
                pick->growth = 0.0;
                pick->use = default_use(z, pick->profile, pick->variant);
                pick->verval = Verval{};
                pick->block = BLOCK_NONE;
                events.push_back({pick->id, 1.0, z, 0});
            }
        }
    }

    // Connection time.
    for (auto& [id, lot] : lots)
        lot.unconnected = (lot.developed && in.is_connected && !in.is_connected(id)) ? lot.unconnected + dt : 0.0;

    std::vector<RodaLot*> built;
    for (auto& [id, lot] : lots)
        if (lot.developed) built.push_back(&lot);

    // Growth.
    for (RodaLot* lp : built) {
        RodaLot& lot = *lp;
        const double max_l = max_level(c, lot);
        const std::array<std::uint8_t, 2> u =
            in.utility_state ? in.utility_state(lot.id) : std::array<std::uint8_t, 2>{255, 0};
        const double lv = land_of(lot);
        std::uint8_t code = BLOCK_NONE;
        if (in.is_connected && !in.is_connected(lot.id)) {
            code = u[0] != 255 ? 5 : 4;
            if (code == 5) lot.block_detail = u;
        } else if (lot.level >= max_l) {
            code = 0;
        } else if (u[0] != 255) {
            code = 5;
            lot.block_detail = u;
        } else if (lot.verval.vervallen) {
            code = 3;
        } else if (lot.use == 2 && in.trade && [&] {
                       const auto t = in.trade(lot.id);
                       return t && *t < 0.5;
                   }()) {
            code = 6;
        } else {
            const double need =
                lot.profile ? LEVEL_NEED[static_cast<std::size_t>(num::clamp(std::floor(lot.level), 0.0, 4.0))]
                            : 0.5;
            if (lv < need) {
                code = 1;
                lot.block_need = need;
                lot.block_have = lv;
            } else if (in.colony) {
                const double d = lot.use <= 1 ? demand[0] : lot.use == 2 ? demand[1] : demand[2];
                if (c.demandThreshold >= d) code = 2;
            }
        }
        lot.block = code;
        if (code != BLOCK_NONE) {
            lot.growth = num::max(lot.growth - dt, 0.0);
            continue;
        }
        lot.growth += lv * dt;
        if (lot.growth < c.levelUpSec) continue;
        const double next = lot.level + 1.0;
        if (in.can_afford && !in.can_afford(lot.zone, true, next)) {
            lot.growth = c.levelUpSec;
            continue;
        }
        if (in.pay) in.pay(lot.zone, true, next);
        lot.growth = 0.0;
        lot.level = next;
        lot.use = default_use(lot.zone, lot.profile, lot.variant);
        lot.verval = Verval{};
        events.push_back({lot.id, next, lot.zone, 2});
    }

    // Decay, for lots with an urban profile.
    for (RodaLot* lp : built) {
        RodaLot& lot = *lp;
        if (!lot.profile) continue;
        DecayInputs d;
        if (in.nuisance) d.occupancy = in.nuisance(lot.id);
        d.land_value = land_of(lot);
        const auto& m = lot.profile->measures;
        d.nuisance = m[0];
        d.amenities = m[1];
        d.access = m[2];
        d.mine_tremors = m[3];
        d.derelict_neighbours = m[4];
        if (in.colony && in.colony->residents > 0.0) {
            d.unemployment = num::clamp(in.colony->seeking_jobs / in.colony->residents, 0.0, 1.0);
            d.homelessness = num::clamp(in.colony->seeking_homes / in.colony->residents, 0.0, 1.0);
        }
        d.powered = connected(lot.id);
        const std::uint8_t before = condition_code(lot.verval);
        verval_step(lot.verval, dt, d);
        lot.last_inputs = d;
        if (condition_code(lot.verval) != before) events.push_back({lot.id, lot.level, lot.zone, 3});
    }

    // Taxes.
    double taxed_jobs = 0.0;
    double taxed_residents = 0.0;
    if (in.colony) {
        taxed_jobs = in.colony->commercial_workers + in.colony->industrial_workers;
        taxed_residents = num::max(population - 0.5 * in.colony->half_rate_residents, 0.0);
    } else {
        taxed_residents = population;
        for (const RodaLot* lp : built) {
            if (!connected(lp->id)) continue;
            const auto o = building_offer(c, lp->use, lp->level);
            taxed_jobs += o[1] + o[2];
        }
    }
    money += dt * (taxed_jobs * c.taxPerJob + taxed_residents * c.taxPerResident - upkeep);
    return events;
}

std::vector<RodaSimEvent> RodaSim::sync_lots(std::vector<ZoningLot> zoning) {
    std::vector<RodaSimEvent> events;
    std::set<std::string, std::less<>> listed;
    for (const ZoningLot& z : zoning) listed.insert(z.id);
    for (auto it = lots.begin(); it != lots.end();) {
        if (listed.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second.developed) events.push_back({it->first, 0.0, it->second.zone, 1});
        it = lots.erase(it);
    }
    for (ZoningLot& z : zoning) {
        const auto it = lots.find(z.id);
        if (it != lots.end() && it->second.zone == z.zone) {
            RodaLot& lot = it->second;
            if (z.land_value) lot.land_value = z.land_value;
            if (z.profile) lot.profile = z.profile;
            if (z.variant != 255) {
                lot.variant = z.variant;
                lot.placement = std::move(z.placement);
                lot.extra = z.extra;
            }
            if (!lot.developed) lot.use = default_use(lot.zone, lot.profile, lot.variant);
            continue;
        }
        if (it != lots.end()) {
            if (it->second.developed) events.push_back({it->first, 0.0, it->second.zone, 1});
            it->second = fresh_lot(std::move(z));
            continue;
        }
        std::string id = z.id;
        lots.emplace(std::move(id), fresh_lot(std::move(z)));
    }
    return events;
}

std::optional<BuildingStatus> RodaSim::building_status(std::string_view id) const {
    const auto it = lots.find(id);
    if (it == lots.end() || !it->second.developed) return std::nullopt;
    const RodaLot& lot = it->second;
    BuildingStatus s;
    if (lot.last_inputs) s.reasons = decay_score_with_damage(*lot.last_inputs, lot.verval).reasons;
    const auto o = building_offer(config, lot.use, lot.level);
    s.homes = o[0];
    s.commercial_jobs = o[1];
    s.industrial_jobs = o[2];
    s.growth_ratio = num::clamp(lot.growth / config.levelUpSec, 0.0, 1.0);
    s.verval = lot.verval;
    s.block = lot.block;
    s.block_detail = lot.block_detail;
    s.block_need = lot.block_need;
    s.block_have = lot.block_have;
    s.level = lot.level;
    s.land_value = land_of(lot);
    s.unconnected = lot.unconnected;
    s.zone = lot.zone;
    s.condition = condition_code(lot.verval);
    s.use = lot.use;
    return s;
}

std::pair<bool, std::optional<RodaSimEvent>> RodaSim::repair_building(std::string_view id, double amount) {
    const auto it = lots.find(id);
    if (it == lots.end() || !it->second.developed) return {true, std::nullopt};
    RodaLot& lot = it->second;
    Verval& v = lot.verval;
    const std::uint8_t before = condition_code(v);
    const double used = std::isnan(v.stormschade) ? amount : num::min(amount, v.stormschade);
    if (v.stormschade > 0.0) heal(v, v.stormschade, num::clamp(used, 0.0, v.stormschade), 0.5);
    const bool had_fire = v.brandschade > 0.0;
    if (had_fire) heal(v, v.brandschade, num::min(num::max(amount - used, 0.0), v.brandschade), 0.6);
    const bool done = v.stormschade == 0.0 && (!had_fire || v.brandschade == 0.0);
    if (condition_code(v) == before) return {done, std::nullopt};
    return {done, RodaSimEvent{lot.id, lot.level, lot.zone, 3}};
}

// 32-bit FNV-1a over the UTF-16 code units of an id, each unit taken whole.
static std::uint32_t fnv1a_utf16(std::string_view s) {
    std::uint32_t h = 2166136261u;
    const auto mix = [&h](std::uint32_t unit) { h = (h ^ unit) * 16777619u; };
    for (const char32_t c : utf8::chars(s)) {
        const auto cp = static_cast<std::uint32_t>(c);
        if (cp >= 0x10000u) {
            mix(0xD800u + ((cp - 0x10000u) >> 10));
            mix(0xDC00u + ((cp - 0x10000u) & 0x3FFu));
        } else {
            mix(cp);
        }
    }
    return h;
}

std::vector<RodaSimEvent> RodaSim::restore(const RodaSavedState& save) {
    std::vector<RodaSimEvent> events;
    population = num::max(save.population, 0.0);
    money = save.money;
    std::map<std::string_view, const RodaSavedBuilding*> by_id;
    for (const RodaSavedBuilding& b : save.buildings) by_id[b.id] = &b;
    for (const auto& [id, saved_level] : save.lots) {
        const auto it = lots.find(id);
        if (it == lots.end() || it->second.developed) continue;
        RodaLot& lot = it->second;
        lot.developed = true;
        const double m = lot.profile ? 5.0 : config.maxLevel;
        lot.level = num::max(num::min(std::floor(saved_level), m), 1.0);
        const auto b = by_id.find(id);
        if (b != by_id.end()) {
            lot.verval = b->second->verval;
            const std::uint8_t f = b->second->use;
            const bool fits = lot.zone == 0 ? f <= 1 : lot.zone == 1 ? (f == 1 || f == 2) : f == 3;
            if (fits) lot.use = f;
        } else {
            const std::uint32_t h = fnv1a_utf16(id);
            lot.verval = Verval{};
            lot.verval.leeftijd = num::max(static_cast<double>(h % 1000u) / 999.0 * 9000.0, 0.0);
            lot.verval.evenwicht = true;
        }
        events.push_back({lot.id, lot.level, lot.zone, 0});
    }
    return events;
}

std::vector<RodaSimEvent> RodaSim::clear_lot(std::string_view id) {
    const auto it = lots.find(id);
    if (it == lots.end() || !it->second.developed) return {};
    RodaLot& lot = it->second;
    lot.verval = Verval{};
    lot.level = 0.0;
    lot.growth = 0.0;
    lot.unconnected = 0.0;
    lot.developed = false;
    return {RodaSimEvent{lot.id, 0.0, lot.zone, 1}};
}

// Adds storm or fire damage with its decay weight.
static std::optional<RodaSimEvent> damage(LotTable& lots, std::string_view id, double amount,
                                          double Verval::*field, double weight) {
    const auto it = lots.find(id);
    if (it == lots.end() || !it->second.developed) return std::nullopt;
    RodaLot& lot = it->second;
    Verval& v = lot.verval;
    const std::uint8_t before = condition_code(v);
    const double a = num::clamp(amount, 0.0, 1.0);
    if (a > 0.0) {
        const double d = v.*field;
        const double d2 = num::min(d + a, 1.0);
        v.v = num::min(v.v + (d2 - d) * weight, 1.0);
        v.*field = d2;
        v.evenwicht = false;
        if (v.v >= 0.55) v.vervallen = true;
    }
    if (condition_code(v) == before) return std::nullopt;
    return RodaSimEvent{lot.id, lot.level, lot.zone, 3};
}

std::optional<RodaSimEvent> RodaSim::apply_storm_damage(std::string_view id, double amount) {
    return damage(lots, id, amount, &Verval::stormschade, 0.5);
}

std::optional<RodaSimEvent> RodaSim::apply_fire_damage(std::string_view id, double amount) {
    return damage(lots, id, amount, &Verval::brandschade, 0.6);
}

std::optional<DecayInputs> RodaSim::lot_factors(std::string_view id) const {
    const auto it = lots.find(id);
    if (it == lots.end()) return std::nullopt;
    return it->second.last_inputs;
}

RodaSavedState RodaSim::save_state() const {
    RodaSavedState s;
    s.population = population;
    s.money = money;
    for (const auto& [id, lot] : lots) {
        if (!lot.developed) continue;
        s.lots.emplace_back(id, lot.level);
        s.buildings.push_back({id, lot.use, lot.verval});
    }
    return s;
}

std::vector<RodaSimEvent> RodaColonyCity::step(double dt, const CityStepParams& p) {
    RodaStepInputs in;
    if (std::isfinite(p.population_cap)) in.population_cap = p.population_cap;
    if (p.residents != nullptr) {
        const ResidentsFigures& r = *p.residents;
        ColonyFigures f;
        f.residents = r.residents;
        f.housed = r.food_consumers;  // the residents figures' second field
        f.seeking_homes = r.seeking_homes;
        f.seeking_jobs = r.seeking_jobs;
        f.commercial_workers = r.commercial_workers;
        f.industrial_workers = r.industrial_workers;
        f.half_rate_residents = r.unsettled_residents;
        in.colony = f;
    }
    in.is_connected = p.service_check;
    in.can_afford = p.can_afford;
    in.pay = p.pay;
    in.nuisance = p.condition;
    in.utility_state = p.scene.utility_state;
    in.trade = p.scene.trade;
    in.commercial_damping = p.low_condition_share;
    return sim_.step(dt, in);
}

}  // namespace mirt::core::sim
