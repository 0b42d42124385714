#pragma once
// The colony city's simulation: zoned lots develop, rise level by level, age
// and heal, and the city keeps its money, population and zone demand.
//
// Sections: [SECTION] Building condition, [SECTION] Lots, [SECTION] Step,
// [SECTION] RodaSim

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sim/colony/tick.h"
#include "core/sim/roda_sim_types.h"
#include "core/sim/urban/achterbuurt.h"

namespace mirt::core::sim {

// [SECTION] Building condition

// The five urban measures of a lot, its level cap and its function.
struct UrbanProfile {
    std::array<double, 5> measures{};  // nuisance, amenities, access, mine tremors, derelict neighbours
    std::uint8_t level_cap = 5;
    std::uint8_t function = 255;  // a use kind; 255 = none
};

// 2 decayed, 1 worn (v >= 0.3 or older than 7200 s), 0 sound.
std::uint8_t condition_code(const Verval& v);

// Ages, heals and moves the decay toward its target.
void verval_step(Verval& v, double dt, const DecayInputs& in);

// [SECTION] Lots

// The zoning's placement data of a lot: the city copies it byte for byte and
// never reads it.
using LotPlacement = std::vector<std::uint8_t>;
// Two further zoning values that travel with the placement.
using LotExtra = std::pair<std::uint32_t, std::uint16_t>;

// Block codes of a lot's growth.
inline constexpr std::uint8_t BLOCK_NONE = 255;

struct RodaLot {
    std::optional<double> land_value;  // absent counts as 0.5
    std::string id;
    std::optional<UrbanProfile> profile;
    std::uint8_t zone = 0;
    std::optional<DecayInputs> last_inputs;
    Verval verval;
    std::uint8_t block = BLOCK_NONE;
    std::array<std::uint8_t, 2> block_detail{};
    double block_need = 0.0;
    double block_have = 0.0;
    double level = 0.0;
    double growth = 0.0;       // level-up progress in land-value seconds
    double unconnected = 0.0;  // seconds failing the connection check
    bool developed = false;
    std::uint8_t use = 0;  // 0 houses, 1 shops with flats, 2 shops and offices, 3 works
    std::uint8_t variant = 255;  // building variant asked for by the zoning; 255 = none
    LotPlacement placement;      // the zoning's, carried unread
    LotExtra extra{};            // the zoning's, carried with the placement
};

// One zoned lot as the colony's zoning lists it.
struct ZoningLot {
    std::optional<double> land_value;
    std::string id;
    std::optional<UrbanProfile> profile;
    std::uint8_t zone = 0;
    std::uint8_t variant = 255;  // 1 asks for shops with flats; 255 = none
    LotPlacement placement;      // taken with the variant
    LotExtra extra{};            // taken with the variant
};

// What a developed lot shows to the overlay and the tools.
struct BuildingStatus {
    std::vector<DecayReason> reasons;  // of the decay target
    Verval verval;
    std::uint8_t block = BLOCK_NONE;
    std::array<std::uint8_t, 2> block_detail{};
    double block_need = 0.0;
    double block_have = 0.0;
    double level = 0.0;
    double land_value = 0.5;
    double homes = 0.0;
    double commercial_jobs = 0.0;
    double industrial_jobs = 0.0;
    double growth_ratio = 0.0;
    double unconnected = 0.0;
    std::uint8_t zone = 0;
    std::uint8_t condition = 0;
    std::uint8_t use = 0;
};

// A saved building: its lot id, use kind and condition.
struct RodaSavedBuilding {
    std::string id;
    std::uint8_t use = 0;
    Verval verval;
};

// The city's saved state, developed lots only.
struct RodaSavedState {
    double population = 0.0;
    double money = 0.0;
    std::vector<std::pair<std::string, double>> lots;  // id and level
    std::vector<RodaSavedBuilding> buildings;
};

// [SECTION] Step

// The colony's residents as the city sees them.
struct ColonyFigures {
    double residents = 0.0;
    double housed = 0.0;
    double seeking_homes = 0.0;
    double seeking_jobs = 0.0;
    double commercial_workers = 0.0;
    double industrial_workers = 0.0;
    double half_rate_residents = 0.0;  // pay half the resident tax
};

// One step's inputs; an absent hook allows or reports nothing.
struct RodaStepInputs {
    std::optional<double> upkeep;
    std::optional<double> population_cap;
    std::optional<ColonyFigures> colony;
    std::function<bool(std::string_view id)> is_connected;
    std::function<bool(std::uint8_t zone, bool level_up, double level)> can_afford;
    std::function<void(std::uint8_t zone, bool level_up, double level)> pay;
    // The lot's occupancy share for its decay; absent when it has none.
    std::function<std::optional<double>(std::string_view id)> nuisance;
    std::function<std::array<std::uint8_t, 2>(std::string_view id)> utility_state;
    std::function<std::optional<double>(std::string_view id)> trade;
    double commercial_damping = 0.0;
};

// [SECTION] RodaSim

using LotTable = std::map<std::string, RodaLot, std::less<>>;

struct RodaSim {
    RodaSimSettings config;
    LotTable lots;
    double money = 0.0;
    double population = 0.0;
    std::array<double, 3> demand{};
    std::array<double, 3> development{};

    // A city with the settings' start money and no lots.
    static RodaSim fresh(const RodaSimSettings& config);

    std::vector<RodaSimEvent> step(double dt, const RodaStepInputs& in);
    // Industrial jobs for sector 2, commercial jobs otherwise.
    double jobs_by_sector(std::uint8_t sector) const;
    std::pair<double, double> homes_and_jobs() const;
    RodaSimSummary summary() const;

    // Brings the lot table in line with the zoning; cleared events for
    // developed lots that go or change zone.
    std::vector<RodaSimEvent> sync_lots(std::vector<ZoningLot> zoning);

    std::optional<BuildingStatus> building_status(std::string_view id) const;
    std::pair<bool, std::optional<RodaSimEvent>> repair_building(std::string_view id, double amount);
    std::vector<RodaSimEvent> restore(const RodaSavedState& save);
    std::vector<RodaSimEvent> clear_lot(std::string_view id);
    std::optional<RodaSimEvent> apply_storm_damage(std::string_view id, double amount);
    std::optional<RodaSimEvent> apply_fire_damage(std::string_view id, double amount);
    // The lot's neighbourhood factors of its last step, when it has them.
    std::optional<DecayInputs> lot_factors(std::string_view id) const;
    RodaSavedState save_state() const;
};

// The homes, commercial and industrial jobs one building offers.
std::array<double, 3> building_offer(const RodaSimSettings& c, std::uint8_t use, double level);

// The colony's city: a RodaSim stepped by the colony tick.
class RodaColonyCity : public ColonyCity {
public:
    explicit RodaColonyCity(RodaSim sim) : sim_(std::move(sim)) {}
    RodaSimSummary summary() const override { return sim_.summary(); }
    std::vector<RodaSimEvent> step(double dt, const CityStepParams& params) override;
    RodaSim& sim() { return sim_; }
    const RodaSim& sim() const { return sim_; }

private:
    RodaSim sim_;
};

}  // namespace mirt::core::sim
