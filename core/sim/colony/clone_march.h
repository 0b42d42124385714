#pragma once
// A clone's standing move order: where it stands, which way it faces, the
// spot it walks to and whether it is under way.

#include <array>

namespace mirt::core::sim {

struct CloneMarch {
    std::array<double, 3> dir{};   // position, unit direction on the planet
    std::array<double, 3> face{};  // facing
    std::array<double, 3> goal{};  // direction it walks to
    bool moving = false;
};

}  // namespace mirt::core::sim
