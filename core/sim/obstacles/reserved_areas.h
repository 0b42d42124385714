#pragma once
// Reserved ground: single caps, the cap groups of cleared building sites and
// the blocking shapes of structures, where nothing may be placed or grow.

#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

struct ShapeSet;

// A cap on the sphere: inside when dot(d, centre) > cosine (strict).
struct SphereCap {
    glm::dvec3 centre{};  // unit
    double cosine = 1.0;  // of the angular radius

    bool contains(const glm::dvec3& d) const;
};

// Member caps behind one bounding cap.
struct CapGroup {
    SphereCap bound;
    std::vector<SphereCap> members;
};

// One item of a cap group: a direction and a radius in metres.
struct CapItem {
    glm::dvec3 dir{};
    double radius = 0.0;
};

struct ReservedAreas {
    std::vector<SphereCap> caps;
    std::vector<CapGroup> cap_groups;
    std::shared_ptr<const ShapeSet> shapes;  // none when no shapes were set
    double radius = 0.0;                     // R, metres

    // Inside a single cap, a member of a group, or a shape (distance <= 0).
    bool contains(const glm::dvec3& d) const;
    // Adds the items as one group under a cap bounding them all; nothing for
    // an empty list or R <= 0.
    void add_cap_group(std::span<const CapItem> items);
    void set_shapes(std::shared_ptr<const ShapeSet> set) { shapes = std::move(set); }
};

}  // namespace mirt::core::sim
