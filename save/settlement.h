#pragma once
// The runtime part's settlement figures ("beschaving") and freight record
// ("vracht").

#include <array>
#include <map>
#include <string>

#include "save/record_types.h"

namespace mirt::save {

// Occupancy and satisfaction of the settlement; both default when missing.
struct BeschavingSave {
    float bezetting = 0.9f;
    float tevredenheid = 0.6f;

    friend bool operator==(const BeschavingSave&, const BeschavingSave&) = default;
};

// Two figures of a factory or a shop, first then second.
using FreightPair = std::array<double, 2>;

// Freight between sites: per factory, shop and mine (by id, in ascending
// byte order) and the running totals. Every key defaults when missing and is
// always written.
struct VrachtSave {
    std::map<std::string, FreightPair> fabrieken;
    std::map<std::string, FreightPair> winkels;
    std::map<std::string, double> mijnen;
    double gemaakt = 0.0;     // goods made
    double afgeleverd = 0.0;  // goods delivered

    friend bool operator==(const VrachtSave&, const VrachtSave&) = default;
};

// "struct BeschavingSave", "struct VrachtSave".
const record::Record<BeschavingSave>& record_table(const BeschavingSave*);
const record::Record<VrachtSave>& record_table(const VrachtSave*);

}  // namespace mirt::save
