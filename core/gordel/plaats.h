#pragma once
// Where the belt fields are (plaats = place) at a game time: a field's pose,
// how far a home point is from a field, which field a point is at, which
// field a straight flight will enter, the velocity of a point riding along
// with a moving field, and a random point inside a field's volume.
//
// Points are metres in the home frame; t is game time in days; a field is
// one of the six indices of VELDEN (a larger one stops the program).

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "core/gordel/velden.h"
#include "core/stelsel.h"

namespace mirt::core::gordel {

// A field and how far a point is from it.
struct FieldHit {
    std::uint8_t index = 0;
    double value = 0.0;  // field_at: metres; field_ahead: seconds
};

// The pose of the field's place at t.
stelsel::StelselPose field_pose(const stelsel::Stelsel& stelsel, std::uint8_t index, double t);
// Distance of home point p from the field's volume, 0 inside.
double field_distance(const stelsel::Stelsel& stelsel, std::uint8_t index, double t, const glm::dvec3& p);
// The nearest field within its near distance; ties: the lower index.
std::optional<FieldHit> field_at(const stelsel::Stelsel& stelsel, double t, const glm::dvec3& p);
// The first announced field that a flight from p at velocity v (m/s) enters
// within `seconds`, and after how many seconds.
std::optional<FieldHit> field_ahead(const stelsel::Stelsel& stelsel, double t, double day_seconds, const glm::dvec3& p,
                                    const glm::dvec3& v, double seconds);
// Velocity in m/s of a point at p carried along with the field.
glm::dvec3 field_velocity(const stelsel::Stelsel& stelsel, std::uint8_t index, double t, double day_seconds,
                          const glm::dvec3& p);

// A random point inside the field's volume scaled by `factor` (local
// coordinates of an ellipsoid, band coordinates (s, r, h) of a ring or arc);
// (0, 0, 0) when 200 candidates fail. Draws from the SplitMix64 `state`.
glm::dvec3 sample_point(const Veld& veld, std::uint64_t& state, double factor);

}  // namespace mirt::core::gordel
