// The moved wrecker ship record and its tolerant list reader.
#include "save/wrecker.h"

#include <cmath>
#include <set>

#include "core/base/vec.h"
#include "save/record.h"

namespace mirt::save {

namespace {

constexpr double MIN_LENGTH = 1e-6;

struct D3 {
    double x, y, z;
};

D3 d3(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }
std::array<double, 3> arr(const D3& v) { return {v.x, v.y, v.z}; }

bool usable(const std::array<double, 3>& a) {
    for (double c : a) {
        if (!std::isfinite(c)) return false;
    }
    return core::vec::length(d3(a)) > MIN_LENGTH;
}

// Moon index i < MOON_SITE_COUNT; planet index 1 <= i < PLANET_SITE_COUNT
// (index 0 is home itself).
bool known_site(const space::Waar& w) {
    switch (w.kind) {
        case space::Waar::Thuis: return true;
        case space::Waar::Maan: return w.n < MOON_SITE_COUNT;
        case space::Waar::Planeet: return w.n >= 1 && w.n < PLANET_SITE_COUNT;
    }
    return false;
}

}  // namespace

const record::Record<MovedShip>& record_table(const MovedShip*) {
    static const record::Record<MovedShip> rec{"struct MovedShip",
                                               {
                                                   record::req("camp", &MovedShip::camp),
                                                   record::req("dir", &MovedShip::dir),
                                                   record::req("face", &MovedShip::face),
                                                   record::def("waar", &MovedShip::waar).omit_empty(),
                                               }};
    return rec;
}

std::vector<MovedShip> read_moved_ships(const json::Value& stored, std::uint64_t camp_limit) {
    if (!stored.is_array()) return {};
    json::Result<std::vector<MovedShip>> read = record::from_value<std::vector<MovedShip>>(stored);
    if (!read) return {};

    std::vector<MovedShip> kept;
    std::set<std::uint64_t> camps;
    for (MovedShip& ship : *read) {
        if (ship.camp >= camp_limit || !usable(ship.dir) || !usable(ship.face)) continue;
        if (!camps.insert(ship.camp).second) continue;
        if (!known_site(ship.waar)) ship.waar = space::Waar{};
        const D3 d = core::vec::normalise(d3(ship.dir));
        const D3 f = d3(ship.face);
        const double along = core::vec::dot(d, f);
        ship.dir = arr(d);
        ship.face = arr(core::vec::normalise(D3{f.x - along * d.x, f.y - along * d.y, f.z - along * d.z}));
        kept.push_back(ship);
    }
    return kept;
}

}  // namespace mirt::save
