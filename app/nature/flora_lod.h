#pragma once
// Flora level of detail: which level model of a plant is drawn at a camera
// distance, with dithered cross-fades between levels and a horizon test.

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

namespace mirt::app::nature {

// Distance bands of a flora category (metres): each level ends at its end
// distance and hands over across a band of the given width centred on it.
struct FloraBands {
    float end0, band0, end1, band1, end2, band2;
};

// Category 0 large trees, 1 small conifers, 2 shrubs, 3 ground cover.
FloraBands flora_bands(std::uint8_t category);

struct FloraLodEntry {
    std::uint8_t level = 0;
    // 0 drawn fully; [-1, 0) fading out; [-2, -1) fading in.
    float fade = 0.0f;
};

struct FloraLodPick {
    std::array<FloraLodEntry, 2> entries{};
    std::uint8_t count = 0;  // 0 = not drawn
};

// The camera horizon angle for an occluding sphere of `occluder` metres.
float flora_horizon_angle(const glm::vec3& camera, float occluder);

FloraLodPick flora_lod_pick(const glm::vec3& cull_centre, float top_radius, std::uint8_t category,
                            const glm::vec3& camera, float camera_horizon, float occluder);

}  // namespace mirt::app::nature
