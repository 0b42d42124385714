#pragma once
// Level pads: plans the graded site that levels the ground under a round
// structure footprint, and the text that names such a site.

#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/planet/planet_ground.h"
#include "core/planet/planet_sites.h"

namespace mirt::core {

// A round graded site of `radius` metres at `direction` (need not be unit):
// the level is the area-weighted mean ground radius under the disc, kept at
// least 0.35 m above the sea for a pad on land; the falloff is 0.9 x radius
// clamped to 4..8 m; an animated pad settles in 1.8..5 s, else at once.
// Pure: reads the terrain only.
GradedSite site_grade_pad(const PlanetGround& terrain, std::string id, const glm::dvec3& direction,
                          double radius, bool animated);

// "label:x,y,z" with each component in fixed notation with five decimals:
// ("dienst", (0.6, 0, 0.8)) -> "dienst:0.60000,0.00000,0.80000".
std::string format_labeled_vec3(std::string_view label, const glm::dvec3& v);

}  // namespace mirt::core
