// The crop profile table, the water balance of a field and the moisture factor.
#include "core/sim/farm/crops.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/base/num.h"
#include "core/base/panic.h"
#include "core/sim/farm/farm_sim.h"

namespace mirt::core::sim {

const std::array<CropProfile, CROP_COUNT> CROPS{{
    {"Grain", "grain", "Staple food \xc2\xb7 sunny, well-drained \xc2\xb7 keeps long in the field", 360.0,
     8.0 / 9.0, 1.0, 3.0, 0.55, 0.76, 0.40, 0.75, 0.025, 0, 0.0, 480.0, 6.0, 0xD7B557, 0x719244, false},
    {"Tubers", "tubers", "Hearty buffer \xc2\xb7 drought-tolerant \xc2\xb7 cool to mild", 240.0, 2.0 / 3.0,
     2.0, 2.0, 0.40, 0.72, 0.25, 0.60, 0.018, 0, 0.0, 600.0, 6.0, 0x709F42, 0x618340, false},
    {"Fodder", "animal feed", "Two cuttings \xc2\xb7 restores soil \xc2\xb7 animals only", 240.0, 1.0, 0.0,
     2.5, 0.48, 0.85, 0.30, 0.70, -0.012, 1, 120.0, 360.0, 6.0, 0x96BB58, 0x6F9A48, false},
    {"Beans", "beans", "Nourishing \xc2\xb7 mild climate \xc2\xb7 restores soil after harvest", 360.0,
     2.0 / 3.0, 1.5, 3.0, 0.55, 0.78, 0.40, 0.65, -0.025, 0, 0.0, 360.0, 8.0, 0x85B657, 0x42804A, false},
    {"Tomatoes", "tomatoes", "Three pickings \xc2\xb7 warm \xc2\xb7 thirsty \xc2\xb7 needs trellises", 480.0,
     5.0 / 9.0, 1.0, 6.0, 0.68, 0.85, 0.50, 0.80, 0.035, 2, 240.0, 180.0, 10.0, 0xE45638, 0x397348, true},
}};

const CropProfile& crop_profile(CropId crop) {
    const std::size_t i = index_of(crop);
    if (i >= CROPS.size()) panic("elke CropId heeft een profiel in CROPS");
    return CROPS[i];
}

namespace {

constexpr double DEFAULT_DAY_LENGTH = 120.0;
constexpr double BEDS = 18.0;
// Water the soil holds per unit of moisture.
constexpr double SOIL_WATER = 20.0;
// Share of the optimal moisture below which a field is in drought.
constexpr double DROUGHT_SHARE = 0.62;

}  // namespace

CropWaterBalance crop_water_balance(const FarmPlot& plot, std::optional<double> day_length, double light,
                                    double temperature, double rain) {
    const CropProfile& p = crop_profile(plot.crop);
    const double D = day_length.value_or(DEFAULT_DAY_LENGTH);
    double w = 0.0;
    for (const FarmRow& row : plot.rows) {
        if (row.phase == FieldPhase::Rijp) w += 1.0;
        if (row.phase == FieldPhase::Groei) w += 0.35 + 0.65 * row.growth;
    }
    const double h = 1.0 + num::max(temperature - 0.5, 0.0);
    CropWaterBalance b;
    b.use = (w / BEDS) * (p.waterUse / 60.0) * h;
    b.evaporation = (light * 0.6 + 0.4) * 0.0125 * h;
    b.rain = rain * 0.36;
    b.efficiency = plot.irrigation == IrrigationKind::Geul ? 0.8 : 1.0;
    b.net = num::max(b.use + b.evaporation - b.rain, 0.0);
    b.needPerDay = b.net / b.efficiency * D;
    b.cropPerDay = D * p.waterUse / 60.0;
    b.daysLeft = b.net > 0.0 ? (num::max(plot.moisture - DROUGHT_SHARE * p.optimalMoisture, 0.0) * SOIL_WATER +
                                plot.tank * b.efficiency) /
                                   (D * b.net)
                             : std::numeric_limits<double>::infinity();
    return b;
}

double crop_moisture_factor(CropId crop, double moisture) {
    const CropProfile& p = crop_profile(crop);
    const double wet = moisture > p.wetLimit ? num::max(1.0 - 4.0 * (moisture - p.wetLimit), 0.05) : 1.0;
    const double dry = num::clamp(moisture / p.optimalMoisture, 0.0, 1.0);
    return wet * dry;
}

}  // namespace mirt::core::sim
