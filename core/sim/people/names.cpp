// The first-name table behind geslacht_from_name.
#include "core/sim/people/names.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/base/utf8.h"

namespace mirt::core::sim {

namespace {

constexpr std::array<std::string_view, 10> MAN_NAMES{
    "Bo", "Kai", "Rex", "Pim", "Lux", "Odo", "Milo", "Favo", "Riko", "Zephyr",
};
constexpr std::array<std::string_view, 6> VROUW_NAMES{
    "Zodu", "Juno", "Vera", "Sena", "Wren", "Tessa",
};

bool listed(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::uint8_t geslacht_from_name(std::string_view name) {
    const std::string_view first = utf8::trim(name);
    if (listed(MAN_NAMES, first)) return 0;
    if (listed(VROUW_NAMES, first)) return 1;
    return 2;
}

}  // namespace mirt::core::sim
