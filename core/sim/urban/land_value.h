#pragma once
// Land value of a city's lots from the analysed street graph and the city's
// buildings: a value 0..1, the function the lot's building should have, a
// density level and three explained scores.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/sim/urban/graph.h"

namespace mirt::core::sim {

enum class Functie : std::uint8_t { Wonen = 0, Gemengd = 1, Winkel = 2, Werkplaats = 3 };

struct LandValueLot {
    std::string id;
    glm::dvec3 position{1.0, 0.0, 0.0};  // unit direction
    double accessibility = 0.0;          // 0..1
    bool no_sewer = false;
    std::uint8_t zone = 0;  // 0 residential, 1 commercial, anything else industrial
};

// The city-wide inputs of one call.
struct LandValueInputs {
    std::vector<glm::dvec3> amenities;
    std::vector<glm::dvec3> industry;
    std::vector<glm::dvec3> mines;
    std::vector<glm::dvec3> decayed_lots;
    std::vector<std::pair<glm::dvec3, double>> resource_spots;  // position, radius in metres
    std::vector<glm::dvec3> arcline_stations;
    double pollution = 0.0;
    double mine_unrest = 0.0;
};

// Twelve features: centre distance, centre weight, street traffic,
// amenities, industry, pollution, mine unrest, decay nearby, accessibility,
// resources, no sewer, arcline.
using UrbanFeatures = std::array<double, 12>;

struct ScoreFactor {
    std::string label;
    double value = 0.0;
};

struct LandScore {
    std::vector<ScoreFactor> factors;  // "base" first
    double score = 0.0;                // 0..1
};

struct LandValue {
    std::array<LandScore, 3> scores;  // residential, commercial, industrial
    UrbanFeatures features{};
    double value = 0.0;
    std::uint8_t zone = 0;
    Functie functie = Functie::Wonen;
    std::uint8_t level = 1;  // 1..5
};

// Use 0 residential, 1 commercial, 2 industrial.
LandScore land_score(std::uint8_t use, const UrbanFeatures& f);

// The land value of every lot by id; a repeated id keeps the later lot.
std::map<std::string, LandValue> land_values(const UrbanGraph& g, std::span<const LandValueLot> lots,
                                             const LandValueInputs& in);

}  // namespace mirt::core::sim
