#pragma once
// The crop profiles (CROPS): display texts, growth, yield, water and
// temperature needs, soil effect, regrowth, shelf life and colours of every
// crop; the water balance of a field for its crop; and the crop's moisture
// factor.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/sim/farm/farm_ids.h"

namespace mirt::core::sim {

struct FarmPlot;

struct CropProfile {
    std::string_view name;         // capitalised
    std::string_view label;        // inside sentences
    std::string_view description;
    double growTime = 0.0;         // seconds from sowing to ripe
    double yield = 0.0;            // per ripe bed at full health and soil
    double foodValue = 0.0;        // per unit; 0: not food
    double waterUse = 0.0;         // per minute for a wholly ripe field
    double optimalMoisture = 0.0;  // moisture of full growth
    double wetLimit = 0.0;         // above it: wet feet
    double tempLow = 0.0;
    double tempHigh = 0.0;
    double soilDrain = 0.0;          // soil a whole field's harvest takes (negative: gives)
    std::uint64_t extraHarvests = 0;  // further harvests of one sowing
    double regrowTime = 0.0;         // growth time of the further harvests
    double ripeHold = 0.0;           // seconds a ripe crop keeps
    double figure = 0.0;
    std::uint32_t produceColour = 0;  // 0x00RRGGBB
    std::uint32_t leafColour = 0;     // 0x00RRGGBB
    bool needsTrellis = false;
};

// The profiles by CropId.
extern const std::array<CropProfile, CROP_COUNT> CROPS;

// The profile of `crop`; a value outside the table stops the program.
const CropProfile& crop_profile(CropId crop);

// A field's water balance for its crop; amounts per second.
struct CropWaterBalance {
    double use = 0.0;
    double evaporation = 0.0;
    double rain = 0.0;
    double efficiency = 1.0;  // of the irrigation
    double net = 0.0;         // never below 0
    double needPerDay = 0.0;
    double cropPerDay = 0.0;
    double daysLeft = 0.0;    // infinity without a net need
};

// `day_length` absent counts as 120 s; light and temperature are 0..1.
CropWaterBalance crop_water_balance(const FarmPlot& plot, std::optional<double> day_length, double light,
                                    double temperature, double rain);

// How well the crop grows at `moisture`: the wet factor (1 up to the wet
// limit, then falling by 4 per unit, at least 0.05) times the dry factor
// (moisture over the optimal moisture, within 0..1).
double crop_moisture_factor(CropId crop, double moisture);

}  // namespace mirt::core::sim
