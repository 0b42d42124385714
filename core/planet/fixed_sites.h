#pragma once
// The home planet's fixed sites: the centres of the sea, the desert and the
// ring region with their tangent frames, computed once on first read and
// then read without locks.

#include <glm/vec3.hpp>

namespace mirt::core {

// A pair of unit tangents at a site.
struct SiteFrame {
    glm::dvec3 u{};
    glm::dvec3 v{};
};

const glm::dvec3& sea_centre();
const glm::dvec3& desert_centre();
const glm::dvec3& ring_centre();
// normalise(Y × sea centre) and normalise(sea centre × east).
const glm::dvec3& sea_east();
const glm::dvec3& sea_north();
// normalise(ring centre × Y) and normalise(ring centre × east).
const glm::dvec3& ring_east();
const glm::dvec3& ring_north();
// The tangent frame at the desert centre turned by 0.6 rad about it.
const SiteFrame& desert_frame();

inline constexpr double WIDE_CAP_COS = 0.26749882862458757;  // cos 1.3
inline constexpr double RING_CAP_COS = 0.8775825618903728;   // cos 0.5

}  // namespace mirt::core
