#pragma once
// Records of a player-made design (blueprint): the placed parts, their
// joints and body shell.
//
// Design frame: metres, y up, ground plane x-z. A part's `rot` is three
// angles in radians composed R = Rx * Ry * Rz; a local point p lies at
// R * p + `at`. An absent `at` or `rot` counts as zeros.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::core::sim {

struct PartDef;
struct BlueprintCheck;
struct ChecklistLine;
struct PrintRates;

// x, y, z in metres (or radians for a rotation).
using BpVec3 = std::array<double, 3>;

// The caller's lookup from a part id to a copy of its definition; called
// once per placement an operation considers.
using PartLookup = std::function<std::optional<PartDef>(std::string_view)>;

enum class BlueprintClass : std::uint8_t { Building, Machine, Vehicle };
enum class BlueprintOrigin : std::uint8_t { Builtin, Player };
enum class JointKind : std::uint8_t { Fixed, Axle };

// Driving values of one placed part; a set value overrides the part
// definition's.
struct PartPhysics {
    std::optional<BpVec3> center;  // centre of mass in the part's own frame
    std::optional<double> motorPower;   // watts
    std::optional<double> motorTorque;  // multiplied by gearRatio
    std::optional<double> gearRatio;
    std::optional<double> spring;  // newtons per metre
    std::optional<double> damping;
    std::optional<double> travel;  // metres
    std::optional<double> grip;
    std::optional<double> brakeTorque;
    std::optional<double> steer;  // radians
    std::optional<bool> driven;

    friend bool operator==(const PartPhysics&, const PartPhysics&) = default;
};

struct PartPlacement {
    std::optional<PartPhysics> physics;
    std::optional<std::string> id;     // named by the assembly's root and joints
    std::optional<std::string> label;  // shown for this instance
    std::optional<BpVec3> size;        // replaces the definition's size
    std::optional<std::string> material;
    std::string part;  // part catalogue id
    std::optional<BpVec3> at;
    std::optional<BpVec3> rot;

    friend bool operator==(const PartPlacement&, const PartPlacement&) = default;
};

struct AssemblyJoint {
    std::string id;
    std::string a;
    std::string b;
    JointKind kind = JointKind::Fixed;
    BpVec3 anchorA{};  // the joint point in part a's frame
    BpVec3 anchorB{};  // the same point in part b's frame
    std::optional<BpVec3> axis;

    friend bool operator==(const AssemblyJoint&, const AssemblyJoint&) = default;
};

struct AssemblySpec {
    std::int64_t version = 1;
    std::string root;  // id of the root part
    std::vector<AssemblyJoint> joints;

    friend bool operator==(const AssemblySpec&, const AssemblySpec&) = default;
};

// A body shell: a closed outline (x, z) seen from above, raised by `height`.
struct ShellSketch {
    std::vector<std::array<double, 2>> profile;
    double height = 0.0;

    friend bool operator==(const ShellSketch&, const ShellSketch&) = default;
};

struct Blueprint {
    std::string id;
    std::string name;
    BlueprintClass cls = BlueprintClass::Building;
    std::vector<PartPlacement> parts;
    std::optional<AssemblySpec> assembly;  // absent: every part counts as built in
    std::optional<std::string> assemblyFamily;
    std::optional<double> shellVolume;  // cubic metres, used when there is no shell
    std::optional<ShellSketch> shell;
    std::optional<BlueprintOrigin> origin;

    // The design's totals against the catalogue.
    BlueprintCheck check(const PartLookup& lookup, const PrintRates& rates) const;
    // What the design can do and still lacks; `check` is this design's.
    std::vector<ChecklistLine> capability_checklist(const PartLookup& lookup,
                                                    const BlueprintCheck& check) const;

    friend bool operator==(const Blueprint&, const Blueprint&) = default;
};

// Volume of a sketch: |shoelace area| times the height (negative: 0); an
// outline of fewer than three points has none.
double shell_sketch_volume(const ShellSketch& shell);

}  // namespace mirt::core::sim
