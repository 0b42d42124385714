#pragma once
// The assembly graph of a design: which parts are built together through
// the joints to the root part, and joints derived from part poses.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/sim/blueprint/design.h"

namespace mirt::core::sim {

// Rows of R = Rx(rx) * Ry(ry) * Rz(rz); identity for an absent rotation.
using PartRotation = std::array<BpVec3, 3>;
PartRotation part_rotation(const std::optional<BpVec3>& rot);
BpVec3 rotate(const PartRotation& r, const BpVec3& v);
// R transposed times v: a design-frame direction in the part's frame.
BpVec3 rotate_back(const PartRotation& r, const BpVec3& v);

double dot(const BpVec3& a, const BpVec3& b);
BpVec3 cross(const BpVec3& a, const BpVec3& b);
// v / |v|; a zero vector is divided by 1.
BpVec3 normalised(const BpVec3& v);

// Part keys (the id, or "legacy-" + index) linked through joints, grouped by
// the order of their first part. Without an assembly: one component of every
// part's key, duplicates included.
std::vector<std::vector<std::string>> assembly_components(const Blueprint& bp);
// One flag per part: built into the design (linked to the root).
std::vector<bool> connected_mask(const Blueprint& bp);
std::vector<PartPlacement> connected_parts(const Blueprint& bp);
// A joint at the midpoint of two parts, named "a:b"; an axle gets axis (1, 0, 0).
AssemblyJoint joint_between(const PartPlacement& a, const PartPlacement& b, JointKind kind);
// The joints rebuilt from the parts' current poses; joints naming a missing
// part or joining a part to itself are dropped.
std::vector<AssemblyJoint> rederive_joints(const std::vector<PartPlacement>& parts,
                                           const std::vector<AssemblyJoint>& joints);

}  // namespace mirt::core::sim
