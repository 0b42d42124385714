#pragma once
// One road type of the planet city: id, label, widths, colours and lane
// marking, as the city configuration lists them under "roadTypes".

#include <optional>
#include <string>

#include "save/record_types.h"

namespace mirt::save {

// Read from an object (keys in any order, others dropped) or from an array of
// the values in field order, of which the first three are required.
struct PlanetRodaRoadType {
    std::string id;     // a saved road names its type by this
    std::string label;  // shown to the player
    double width = 0.0;                       // carriageway, metres
    std::optional<double> sidewalk;           // metres; none: no sidewalk
    std::optional<double> verge;              // metres; none: 0
    std::optional<std::string> asphalt_color;  // "#rrggbb" (sRGB), not checked
    std::optional<std::string> sidewalk_color;
    std::optional<std::string> lane_color;
    std::optional<bool> dashed;  // lane marking dashed
};

const record::Record<PlanetRodaRoadType>& record_table(const PlanetRodaRoadType*);

}  // namespace mirt::save
