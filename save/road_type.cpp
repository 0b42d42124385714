// Table of the road type record.

#include "save/road_type.h"

#include "save/record.h"

namespace mirt::save {

const record::Record<PlanetRodaRoadType>& record_table(const PlanetRodaRoadType*) {
    using T = PlanetRodaRoadType;
    static const record::Record<T> rec{"struct PlanetRodaRoadType",
                                       {
                                           record::req("id", &T::id),
                                           record::req("label", &T::label),
                                           record::req("width", &T::width),
                                           record::opt("sidewalk", &T::sidewalk),
                                           record::opt("verge", &T::verge),
                                           record::opt("asphaltColor", &T::asphalt_color),
                                           record::opt("sidewalkColor", &T::sidewalk_color),
                                           record::opt("laneColor", &T::lane_color),
                                           record::opt("dashed", &T::dashed),
                                       }};
    return rec;
}

}  // namespace mirt::save
