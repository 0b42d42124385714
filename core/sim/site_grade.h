#pragma once
// Site grading: adding, advancing and querying the graded building sites of
// a body (levelled pads under buildings, pads and landing sites), and the
// outlines of finished sites for their berm meshes.
//
// The records (`SiteGrading`, `GradedSite`) belong to the planet ground;
// a site's `radius` is its inner (fully levelled) zone, `level` its target
// radius and `settle_time` its grading duration. Queries visit only the
// sites listed in the point's cube cell.

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "core/planet/planet_sites.h"

namespace mirt::core::sim {

// An empty set for a body of radius R: n = round(2R / 24) clamped to 4..160.
SiteGrading site_grading_new(double radius);

// Appends the site and lists it in every cell that its disc (radius +
// falloff, sampled every 4 m) touches; false, dropping the site, when a site
// of the same id exists.
bool add_site(SiteGrading& grading, GradedSite site);

// Advances every unfinished site with a duration by max(dt, 0) seconds and
// returns the indices of those that were still grading.
std::vector<std::uint64_t> advance(SiteGrading& grading, double dt);

// The ground radius at dir with the sites applied over the ungraded `base`.
double graded_radius(const SiteGrading& grading, const glm::dvec3& dir, double base);

// How strongly dir is graded, 0..1 (linear over the falloff band).
double influence_at(const SiteGrading& grading, const glm::dvec3& dir);

// True when some site has its footprint distance within radius + falloff x
// factor; grading progress is ignored.
bool contains(const SiteGrading& grading, const glm::dvec3& dir, double factor);

// True within `band` metres of a rectangular site's outline.
bool near_rectangle_edge(const SiteGrading& grading, const glm::dvec3& dir, double band);

// True within `band` metres of any site's rim: a round site's circle, a
// rectangular site's outline.
bool near_edge(const SiteGrading& grading, const glm::dvec3& dir, double band);

// The highest level among the finished sites whose pad holds dir.
std::pair<bool, double> complete_target_at(const SiteGrading& grading, const glm::dvec3& dir);

// The depth of dir inside a rectangular site (0 outside and for round sites).
double rectangle_depth(const GradedSite& site, const glm::dvec3& dir, double radius);

// One sample of a finished site's outline.
struct OutlineSample {
    glm::dvec3 out_005{};  // 0.05 m outward
    glm::dvec3 out_05{};   // 0.5 m outward
    glm::dvec3 out_10{};   // 1.0 m outward
    glm::dvec3 out_15{};   // 1.5 m outward
    glm::dvec3 point{};    // on the outline
    glm::dvec3 outward{};  // unit tangent pointing away from the site
};

struct SiteOutline {
    double level = 0.0;
    std::vector<OutlineSample> samples;
};

// A ring per finished round site, four edges per finished rectangle.
std::vector<SiteOutline> site_outlines(const SiteGrading& grading);

}  // namespace mirt::core::sim
