// The level's geometry operations that append boxes and triggers to a temple level.
#include "core/temple/levels/level.h"

#include <algorithm>
#include <utility>

namespace mirt::core::temple {

namespace {

constexpr double OUTLINE_WIDTH = 0.12;    // m, the floor strips around an ambush rectangle
constexpr double OUTLINE_HEIGHT = 0.015;  // m
constexpr double AMBUSH_TRIGGER_BOTTOM = -0.5;
constexpr double AMBUSH_TRIGGER_TOP = 6.0;
constexpr Text AMBUSH_CLEARED_LINE = "Cleared. They'll be back in a moment.";

// An axis-aligned box from two corners given in any order.
Box span(double xa, double xb, double ya, double yb, double za, double zb) {
    return Box{Vec3{std::min(xa, xb), std::min(ya, yb), std::min(za, zb)},
               Vec3{std::max(xa, xb), std::max(ya, yb), std::max(za, zb)}};
}

// The strip of `width` inside the range from `edge` toward `other`.
std::pair<double, double> inner_strip(double edge, double other, double width) {
    return edge <= other ? std::pair{edge, edge + width} : std::pair{edge - width, edge};
}

}  // namespace

void TempleLevel::add_slab(double x0, double x1, double y0, double y1, double z0, double z1,
                           std::optional<SlabOpening> opening, std::uint8_t kind) {
    auto push = [&](double xa, double xb, double za, double zb) {
        zudadi.push_back(SolidBox{span(xa, xb, y0, y1, za, zb), kind, 1});
    };
    if (!opening) {
        push(x0, x1, z0, z1);
        return;
    }
    const SlabOpening& o = *opening;
    push(x0, x1, z0, o.z0);
    push(x0, x1, o.z1, z1);
    push(x0, o.x0, o.z0, o.z1);
    push(o.x1, x1, o.z0, o.z1);
}

void TempleLevel::add_ambush(double x0, double x1, double z0, double z1,
                             std::vector<AmbushSpawn> spawns, double wake_interval) {
    auto strip = [&](double xa, double xb, double za, double zb) {
        zudadi.push_back(SolidBox{span(xa, xb, 0.0, OUTLINE_HEIGHT, za, zb), MATERIAL_STEP, 0});
    };
    const auto [z0a, z0b] = inner_strip(z0, z1, OUTLINE_WIDTH);
    const auto [z1a, z1b] = inner_strip(z1, z0, OUTLINE_WIDTH);
    const auto [x0a, x0b] = inner_strip(x0, x1, OUTLINE_WIDTH);
    const auto [x1a, x1b] = inner_strip(x1, x0, OUTLINE_WIDTH);
    strip(x0, x1, z0a, z0b);
    strip(x0, x1, z1a, z1b);
    strip(x0a, x0b, z0, z1);
    strip(x1a, x1b, z0, z1);

    AmbushTrigger trigger;
    trigger.spawns = std::move(spawns);
    trigger.box = span(x0, x1, AMBUSH_TRIGGER_BOTTOM, AMBUSH_TRIGGER_TOP, z0, z1);
    trigger.wake_interval = wake_interval;
    trigger.cleared_line = AMBUSH_CLEARED_LINE;
    ambush_triggers.push_back(std::move(trigger));
}

}  // namespace mirt::core::temple
