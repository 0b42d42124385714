// Tables and enumeration texts of the design records.
#include "save/blueprint.h"

#include <array>
#include <string_view>

#include "save/record.h"

namespace mirt::core::sim {

namespace {

namespace rec = save::record;

constexpr std::array<std::string_view, 3> CLASS_NAMES{"building", "machine", "vehicle"};
constexpr std::array<std::string_view, 2> ORIGIN_NAMES{"builtin", "player"};
constexpr std::array<std::string_view, 2> JOINT_NAMES{"fixed", "axle"};

}  // namespace

void read_json(rec::Source& s, BlueprintClass& out) { rec::read_unit_enum(s, out, CLASS_NAMES); }
void read_json(rec::Source& s, BlueprintOrigin& out) { rec::read_unit_enum(s, out, ORIGIN_NAMES); }
void read_json(rec::Source& s, JointKind& out) { rec::read_unit_enum(s, out, JOINT_NAMES); }
void write_json(rec::Writer& w, const BlueprintClass& c) { w.string(CLASS_NAMES.at(static_cast<std::size_t>(c))); }
void write_json(rec::Writer& w, const BlueprintOrigin& o) { w.string(ORIGIN_NAMES.at(static_cast<std::size_t>(o))); }
void write_json(rec::Writer& w, const JointKind& k) { w.string(JOINT_NAMES.at(static_cast<std::size_t>(k))); }

const rec::Record<PartPhysics>& record_table(const PartPhysics*) {
    using P = PartPhysics;
    static const rec::Record<P> table{"struct PartPhysics",
                                      {
                                          rec::opt("center", &P::center).omit_absent(),
                                          rec::opt("motorPower", &P::motorPower).omit_absent(),
                                          rec::opt("motorTorque", &P::motorTorque).omit_absent(),
                                          rec::opt("gearRatio", &P::gearRatio).omit_absent(),
                                          rec::opt("spring", &P::spring).omit_absent(),
                                          rec::opt("damping", &P::damping).omit_absent(),
                                          rec::opt("travel", &P::travel).omit_absent(),
                                          rec::opt("grip", &P::grip).omit_absent(),
                                          rec::opt("brakeTorque", &P::brakeTorque).omit_absent(),
                                          rec::opt("steer", &P::steer).omit_absent(),
                                          rec::opt("driven", &P::driven).omit_absent(),
                                      }};
    return table;
}

const rec::Record<PartPlacement>& record_table(const PartPlacement*) {
    using P = PartPlacement;
    static const rec::Record<P> table{"struct PartPlacement",
                                      {
                                          rec::opt("physics", &P::physics).omit_absent(),
                                          rec::opt("id", &P::id).omit_absent(),
                                          rec::opt("label", &P::label).omit_absent(),
                                          rec::opt("size", &P::size).omit_absent(),
                                          rec::opt("material", &P::material).omit_absent(),
                                          rec::req("part", &P::part),
                                          rec::opt("at", &P::at).omit_absent(),
                                          rec::opt("rot", &P::rot).omit_absent(),
                                      }};
    return table;
}

const rec::Record<AssemblyJoint>& record_table(const AssemblyJoint*) {
    using J = AssemblyJoint;
    static const rec::Record<J> table{"struct AssemblyJoint",
                                      {
                                          rec::req("id", &J::id),
                                          rec::req("a", &J::a),
                                          rec::req("b", &J::b),
                                          rec::req("kind", &J::kind),
                                          rec::req("anchorA", &J::anchorA),
                                          rec::req("anchorB", &J::anchorB),
                                          rec::opt("axis", &J::axis).omit_absent(),
                                      }};
    return table;
}

const rec::Record<AssemblySpec>& record_table(const AssemblySpec*) {
    using A = AssemblySpec;
    static const rec::Record<A> table{"struct AssemblySpec",
                                      {
                                          rec::req("version", &A::version),
                                          rec::req("root", &A::root),
                                          rec::req("joints", &A::joints),
                                      }};
    return table;
}

const rec::Record<ShellSketch>& record_table(const ShellSketch*) {
    using S = ShellSketch;
    static const rec::Record<S> table{"struct ShellSketch",
                                      {
                                          rec::req("profile", &S::profile),
                                          rec::req("height", &S::height),
                                      }};
    return table;
}

const rec::Record<Blueprint>& record_table(const Blueprint*) {
    using B = Blueprint;
    static const rec::Record<B> table{"struct Blueprint",
                                      {
                                          rec::req("id", &B::id),
                                          rec::req("name", &B::name),
                                          rec::req("cls", &B::cls),
                                          rec::req("parts", &B::parts),
                                          rec::opt("assembly", &B::assembly).omit_absent(),
                                          rec::opt("assemblyFamily", &B::assemblyFamily).omit_absent(),
                                          rec::opt("shellVolume", &B::shellVolume).omit_absent(),
                                          rec::opt("shell", &B::shell).omit_absent(),
                                          rec::opt("origin", &B::origin).omit_absent(),
                                      }};
    return table;
}

}  // namespace mirt::core::sim
