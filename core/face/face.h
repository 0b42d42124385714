#pragma once
// Painted faces: a FaceSpec (decal frames and their parametric marks, with
// named expressions as parameter overrides) and its packing into the
// 1808-byte uniform block Face that the face shader reads.
//
// Positions and sizes of marks are in face-UV units (model units divided by
// the frame's scale); +u is the frame's right, +v its up. Colours are linear
// RGB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::core::face {

// ---------------------------------------------------------------------------
// Spec
// ---------------------------------------------------------------------------

using Rgb = std::array<float, 3>;
// Parameter name to value; transparent so that lookups by string_view do
// not allocate.
using ParamMap = std::map<std::string, double, std::less<>>;
// Expression name to weight, built by the caller each time it packs.
using ExpressionWeights = std::map<std::string, float, std::less<>>;

// One painted shape.
struct FacePartMark {
    std::string kind;  // "ellipse", "capsule", "arc", "mouth", "triangle", "grimas"; else an ellipse
    Rgb color{};
    std::optional<Rgb> inner;       // mouth cavity of a mouth or grimas
    std::optional<Rgb> teethColor;  // present when the mark has teeth
    ParamMap params;
    // Expression name (in byte order) to the parameters it changes.
    std::map<std::string, ParamMap, std::less<>> expressions;

    // The parameter under the expression weights: base + sum of
    // (expression value - base) * weight over the weighted expressions that
    // define it. A missing parameter reads as 0.
    float param_value(const ExpressionWeights& weights, std::string_view name) const;
};

// One decal frame and its marks, in model units.
struct FacePart {
    std::array<float, 3> center{};
    float scale = 0.2f;                       // model units per face-UV unit
    std::array<float, 3> forward{0.0f, 0.0f, 1.0f};  // need not be unit length
    float frontBias = 0.35f;
    float range = 1.35f;
    float depth = 1.6f;
    std::vector<FacePartMark> marks;
};

struct Face;

// One character face: at most MAX_FACE_PARTS parts.
struct FaceSpec {
    std::vector<FacePart> specs;

    // Fills `out` from the face under the weights; reads the face only and
    // allocates nothing. Marks past the 16th are dropped.
    void pack_uniform(const ExpressionWeights& weights, Face& out) const;
};

// ---------------------------------------------------------------------------
// Uniform block (shared with the shader: little-endian, 4-byte fields)
// ---------------------------------------------------------------------------

inline constexpr std::size_t MAX_FACE_PARTS = 4;
inline constexpr std::size_t MAX_FACE_MARKS = 16;

// Mark kind codes as the shader reads them.
enum class FaceMarkKind : std::uint32_t { Ellipse = 0, Capsule = 1, Arc = 2, Mouth = 3, Triangle = 4, Grimas = 5 };

using Vec4 = std::array<float, 4>;

// A part's decal frame.
struct FaceFrame {
    Vec4 center{};  // xyz centre, w scale
    Vec4 f{};       // xyz unit forward, w frontBias
    Vec4 r{};       // xyz right axis, w range
    Vec4 u{};       // xyz up axis, w depth
};
static_assert(sizeof(FaceFrame) == 64);
static_assert(offsetof(FaceFrame, f) == 16);
static_assert(offsetof(FaceFrame, r) == 32);
static_assert(offsetof(FaceFrame, u) == 48);

struct FaceMark {
    Vec4 p0{};     // slots 0 to 3 of the kind's parameters
    Vec4 p1{};     // slots 4 to 7
    Vec4 p2{};     // kind code, part index, opacity, softness
    Vec4 color{};  // rgb; w = 1 when the mark has an inner colour
    Vec4 inner{};  // rgb; w = 1 when the mark has a teeth colour
    Vec4 teeth{};  // rgb (white when absent); w = 0
};
static_assert(sizeof(FaceMark) == 96);
static_assert(offsetof(FaceMark, p1) == 16);
static_assert(offsetof(FaceMark, p2) == 32);
static_assert(offsetof(FaceMark, color) == 48);
static_assert(offsetof(FaceMark, inner) == 64);
static_assert(offsetof(FaceMark, teeth) == 80);

struct Face {
    // x parts, y marks written, z self-lit display, w attack glow (z and w
    // are set by the caller after packing).
    std::array<std::uint32_t, 4> n{};
    std::array<FaceFrame, MAX_FACE_PARTS> specs{};
    std::array<FaceMark, MAX_FACE_MARKS> marks{};
};
static_assert(sizeof(Face) == 1808);
static_assert(offsetof(Face, specs) == 16);
static_assert(offsetof(Face, marks) == 272);

// The kind code of a mark's kind text: exact match, anything else Ellipse.
FaceMarkKind face_mark_kind(std::string_view kind);

}  // namespace mirt::core::face
