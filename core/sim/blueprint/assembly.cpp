// Assembly graph: components, the connected mask and derived joints.
#include "core/sim/blueprint/assembly.h"

#include <cmath>
#include <map>
#include <set>
#include <string_view>

namespace mirt::core::sim {

namespace {

std::string part_key(const PartPlacement& p, std::size_t index) {
    if (p.id) return *p.id;
    return "legacy-" + std::to_string(index);
}

const PartPlacement* first_with_id(const std::vector<PartPlacement>& parts, std::string_view id) {
    for (const PartPlacement& p : parts) {
        if (p.id && *p.id == id) return &p;
    }
    return nullptr;
}

}  // namespace

PartRotation part_rotation(const std::optional<BpVec3>& rot) {
    const BpVec3 r = rot.value_or(BpVec3{});
    const double cx = std::cos(r[0]), sx = std::sin(r[0]);
    const double cy = std::cos(r[1]), sy = std::sin(r[1]);
    const double cz = std::cos(r[2]), sz = std::sin(r[2]);
    return {{
        {cy * cz, -cy * sz, sy},
        {cx * sz + sx * sy * cz, cx * cz - sx * sy * sz, -sx * cy},
        {sx * sz - cx * sy * cz, sx * cz + cx * sy * sz, cx * cy},
    }};
}

BpVec3 rotate(const PartRotation& r, const BpVec3& v) {
    BpVec3 out{};
    for (int i = 0; i < 3; ++i) out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
    return out;
}

BpVec3 rotate_back(const PartRotation& r, const BpVec3& v) {
    BpVec3 out{};
    for (int i = 0; i < 3; ++i) out[i] = r[0][i] * v[0] + r[1][i] * v[1] + r[2][i] * v[2];
    return out;
}

double dot(const BpVec3& a, const BpVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

BpVec3 cross(const BpVec3& a, const BpVec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

BpVec3 normalised(const BpVec3& v) {
    double len = std::sqrt(dot(v, v));
    if (len == 0.0) len = 1.0;
    return {v[0] / len, v[1] / len, v[2] / len};
}

std::vector<std::vector<std::string>> assembly_components(const Blueprint& bp) {
    std::vector<std::string> keys;
    keys.reserve(bp.parts.size());
    for (std::size_t i = 0; i < bp.parts.size(); ++i) keys.push_back(part_key(bp.parts[i], i));
    if (!bp.assembly) return {keys};

    std::map<std::string, std::vector<std::string>, std::less<>> neighbours;
    for (const std::string& k : keys) neighbours.try_emplace(k);
    for (const AssemblyJoint& j : bp.assembly->joints) {
        auto a = neighbours.find(j.a);
        auto b = neighbours.find(j.b);
        if (a == neighbours.end() || b == neighbours.end()) continue;
        a->second.push_back(j.b);
        b->second.push_back(j.a);
    }

    std::vector<std::vector<std::string>> out;
    std::set<std::string, std::less<>> visited;
    for (const std::string& start : keys) {
        if (visited.contains(start)) continue;
        std::vector<std::string> component;
        std::vector<std::string> stack{start};
        visited.insert(start);
        while (!stack.empty()) {
            std::string k = std::move(stack.back());
            stack.pop_back();
            for (const std::string& n : neighbours.find(k)->second) {
                if (visited.insert(n).second) stack.push_back(n);
            }
            component.push_back(std::move(k));
        }
        out.push_back(std::move(component));
    }
    return out;
}

std::vector<bool> connected_mask(const Blueprint& bp) {
    if (!bp.assembly) return std::vector<bool>(bp.parts.size(), true);
    std::vector<bool> mask(bp.parts.size(), false);
    const auto components = assembly_components(bp);
    for (const auto& c : components) {
        bool has_root = false;
        for (const std::string& k : c) has_root = has_root || k == bp.assembly->root;
        if (!has_root) continue;
        const std::set<std::string_view> in(c.begin(), c.end());
        for (std::size_t i = 0; i < bp.parts.size(); ++i) {
            mask[i] = bp.parts[i].id && in.contains(*bp.parts[i].id);
        }
        break;
    }
    return mask;
}

std::vector<PartPlacement> connected_parts(const Blueprint& bp) {
    const std::vector<bool> mask = connected_mask(bp);
    std::vector<PartPlacement> out;
    for (std::size_t i = 0; i < bp.parts.size(); ++i) {
        if (mask[i]) out.push_back(bp.parts[i]);
    }
    return out;
}

AssemblyJoint joint_between(const PartPlacement& a, const PartPlacement& b, JointKind kind) {
    const BpVec3 pa = a.at.value_or(BpVec3{});
    const BpVec3 pb = b.at.value_or(BpVec3{});
    BpVec3 m{};
    for (int i = 0; i < 3; ++i) m[i] = (pa[i] + pb[i]) / 2.0;
    AssemblyJoint j;
    j.a = a.id.value_or("");
    j.b = b.id.value_or("");
    j.id = j.a + ":" + j.b;
    j.kind = kind;
    j.anchorA = rotate_back(part_rotation(a.rot), BpVec3{m[0] - pa[0], m[1] - pa[1], m[2] - pa[2]});
    j.anchorB = rotate_back(part_rotation(b.rot), BpVec3{m[0] - pb[0], m[1] - pb[1], m[2] - pb[2]});
    if (kind == JointKind::Axle) j.axis = BpVec3{1.0, 0.0, 0.0};
    return j;
}

std::vector<AssemblyJoint> rederive_joints(const std::vector<PartPlacement>& parts,
                                           const std::vector<AssemblyJoint>& joints) {
    std::vector<AssemblyJoint> out;
    for (const AssemblyJoint& j : joints) {
        const PartPlacement* a = first_with_id(parts, j.a);
        const PartPlacement* b = first_with_id(parts, j.b);
        if (!a || !b || j.a == j.b) continue;
        out.push_back(joint_between(*a, *b, j.kind));
    }
    return out;
}

}  // namespace mirt::core::sim
