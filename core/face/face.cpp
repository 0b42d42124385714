// Face specs: evaluation of mark parameters under expression weights and the
// packing of a spec into the face uniform block.
#include "core/face/face.h"

#include <cmath>

namespace mirt::core::face {

namespace {

// Which parameter fills each of a kind's eight slots ("" = always 0).
struct KindSlots {
    std::string_view name;
    FaceMarkKind code;
    std::array<std::string_view, 8> slots;
};

constexpr std::array<KindSlots, 6> KIND_SLOTS{{
    {"ellipse", FaceMarkKind::Ellipse, {"at.0", "at.1", "r.0", "r.1", "rot", "", "", ""}},
    {"capsule", FaceMarkKind::Capsule, {"a.0", "a.1", "b.0", "b.1", "width", "width2", "bend", ""}},
    {"arc", FaceMarkKind::Arc, {"at.0", "at.1", "radius", "width", "spread", "", "", ""}},
    {"mouth", FaceMarkKind::Mouth, {"at.0", "at.1", "w", "top", "bottom", "lip", "teeth", ""}},
    {"triangle", FaceMarkKind::Triangle, {"at.0", "at.1", "w", "h", "round", "rot", "", ""}},
    {"grimas", FaceMarkKind::Grimas, {"at.0", "at.1", "w", "h", "frown", "lip", "teeth", "fang"}},
}};

const KindSlots& kind_slots(std::string_view kind) {
    for (const KindSlots& k : KIND_SLOTS) {
        if (k.name == kind) return k;
    }
    return KIND_SLOTS[0];
}

using V3 = std::array<float, 3>;

V3 cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

V3 normalise(const V3& v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / len, v[1] / len, v[2] / len};
}

FaceFrame pack_frame(const FacePart& part) {
    V3 f = part.forward;
    const float len2 = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
    if (!std::isfinite(len2) || len2 < 1e-12f) {
        f = {0.0f, 0.0f, 1.0f};
    } else {
        f = normalise(f);
    }
    // World +Y crossed with f; straight up or down takes +X instead.
    const V3 right = std::fabs(f[1]) > 0.999f ? V3{1.0f, 0.0f, 0.0f} : normalise(V3{f[2], 0.0f, -f[0]});
    const V3 up = normalise(cross(f, right));
    FaceFrame out;
    out.center = {part.center[0], part.center[1], part.center[2], part.scale};
    out.f = {f[0], f[1], f[2], part.frontBias};
    out.r = {right[0], right[1], right[2], part.range};
    out.u = {up[0], up[1], up[2], part.depth};
    return out;
}

FaceMark pack_mark(const FacePartMark& mark, std::uint32_t part_index, const ExpressionWeights& weights) {
    const KindSlots& kind = kind_slots(mark.kind);
    std::array<float, 8> slot{};
    for (std::size_t i = 0; i < slot.size(); ++i) {
        if (!kind.slots[i].empty()) slot[i] = mark.param_value(weights, kind.slots[i]);
    }
    FaceMark out;
    out.p0 = {slot[0], slot[1], slot[2], slot[3]};
    out.p1 = {slot[4], slot[5], slot[6], slot[7]};
    out.p2 = {static_cast<float>(kind.code), static_cast<float>(part_index),
              mark.param_value(weights, "opacity"), mark.param_value(weights, "softness")};
    out.color = {mark.color[0], mark.color[1], mark.color[2], mark.inner ? 1.0f : 0.0f};
    const Rgb inner = mark.inner.value_or(Rgb{});
    out.inner = {inner[0], inner[1], inner[2], mark.teethColor ? 1.0f : 0.0f};
    const Rgb teeth = mark.teethColor.value_or(Rgb{1.0f, 1.0f, 1.0f});
    out.teeth = {teeth[0], teeth[1], teeth[2], 0.0f};
    return out;
}

}  // namespace

FaceMarkKind face_mark_kind(std::string_view kind) { return kind_slots(kind).code; }

float FacePartMark::param_value(const ExpressionWeights& weights, std::string_view name) const {
    const auto own = params.find(name);
    const double base = own == params.end() ? 0.0 : own->second;
    double value = base;
    for (const auto& [expression, overrides] : expressions) {
        const auto weight = weights.find(expression);
        if (weight == weights.end() || weight->second == 0.0f) continue;
        const auto changed = overrides.find(name);
        if (changed == overrides.end()) continue;
        value += (changed->second - base) * static_cast<double>(weight->second);
    }
    return static_cast<float>(value);
}

void FaceSpec::pack_uniform(const ExpressionWeights& weights, Face& out) const {
    out = Face{};
    std::uint32_t j = 0;
    const std::size_t parts = specs.size() < MAX_FACE_PARTS ? specs.size() : MAX_FACE_PARTS;
    for (std::size_t i = 0; i < parts; ++i) {
        const FacePart& part = specs[i];
        out.specs[i] = pack_frame(part);
        for (const FacePartMark& mark : part.marks) {
            if (j >= MAX_FACE_MARKS) break;
            out.marks[j] = pack_mark(mark, static_cast<std::uint32_t>(i), weights);
            ++j;
        }
    }
    out.n = {static_cast<std::uint32_t>(parts), j, 0u, 0u};
}

}  // namespace mirt::core::face
