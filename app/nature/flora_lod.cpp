// Flora level picks from distance bands and the planet's horizon.
#include "app/nature/flora_lod.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace mirt::app::nature {

namespace {

constexpr FloraBands BANDS[] = {
    {45.0f, 10.0f, 110.0f, 16.0f, 215.0f, 30.0f},
    {30.0f, 8.0f, 75.0f, 12.0f, 160.0f, 24.0f},
    {22.0f, 6.0f, 50.0f, 10.0f, 105.0f, 20.0f},
    {14.0f, 4.0f, 32.0f, 8.0f, 65.0f, 14.0f},
};

constexpr float HORIZON_SLACK = 0.01f;  // radians
constexpr float MIN_LENGTH = 0.001f;

float blend(float d, float end, float band) {
    return std::clamp((d - (end - band / 2.0f)) / std::max(band, 0.001f), 0.0f, 1.0f);
}

}  // namespace

FloraBands flora_bands(std::uint8_t category) { return BANDS[std::min<std::uint8_t>(category, 3)]; }

float flora_horizon_angle(const glm::vec3& camera, float occluder) {
    const float d = glm::length(camera);
    return occluder < d ? std::acos(std::clamp(occluder / d, -1.0f, 1.0f)) : std::numbers::pi_v<float>;
}

FloraLodPick flora_lod_pick(const glm::vec3& cull_centre, float top_radius, std::uint8_t category,
                            const glm::vec3& camera, float camera_horizon, float occluder) {
    FloraLodPick pick;
    const float d = glm::length(camera - cull_centre);
    const FloraBands b = flora_bands(category);
    if (d > b.end2 + b.band2 / 2.0f) return pick;
    const glm::vec3 a = cull_centre / std::max(glm::length(cull_centre), MIN_LENGTH);
    const glm::vec3 c = camera / std::max(glm::length(camera), MIN_LENGTH);
    const float theta = std::acos(std::clamp(glm::dot(a, c), -1.0f, 1.0f));
    const float top_horizon = std::acos(std::clamp(occluder / top_radius, -1.0f, 1.0f));
    if (theta > top_horizon + camera_horizon + HORIZON_SLACK) return pick;
    auto one = [&](std::uint8_t level, float fade) {
        pick.entries[0] = {level, fade};
        pick.count = 1;
    };
    auto pair = [&](std::uint8_t level, float t) {
        pick.entries[0] = {level, -t};
        pick.entries[1] = {static_cast<std::uint8_t>(level + 1), -1.0f - t};
        pick.count = 2;
    };
    if (d < b.end0 - b.band0 / 2.0f) {
        one(0, 0.0f);
    } else if (d < b.end0 + b.band0 / 2.0f) {
        pair(0, blend(d, b.end0, b.band0));
    } else if (d < b.end1 - b.band1 / 2.0f) {
        one(1, 0.0f);
    } else if (d < b.end1 + b.band1 / 2.0f) {
        pair(1, blend(d, b.end1, b.band1));
    } else if (d < b.end2 - b.band2 / 2.0f) {
        one(2, 0.0f);
    } else {
        one(2, -blend(d, b.end2, b.band2));
    }
    return pick;
}

}  // namespace mirt::app::nature
