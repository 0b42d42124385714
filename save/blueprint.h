#pragma once
// Written form of a design (blueprint) and its records: the runtime part's
// "blueprints" and the design ("bp") of each placed blueprint.
//
// Every record reads from an object (keys in any order, unknown keys skipped
// with their values, a repeated key refused) or from an array of its values
// in key order; null stands for an absent optional value. Written compact in
// key order, absent optional values left out, a present `physics` with no
// values as {}; a number that is not finite is written as null. The
// enumerations read their text or a one-key object {text: null}.
//
// record::write(text, bp) appends a design's compact text (the same design
// always gives the same bytes); record::to_value(bp) gives its stored form.

#include "core/sim/blueprint/design.h"
#include "save/json.h"
#include "save/record_types.h"

// Declared beside the records, where the record mapping finds them.
namespace mirt::core::sim {

// "building" / "machine" / "vehicle", "builtin" / "player", "fixed" / "axle".
void read_json(save::record::Source& s, BlueprintClass& out);
void read_json(save::record::Source& s, BlueprintOrigin& out);
void read_json(save::record::Source& s, JointKind& out);
void write_json(save::record::Writer& w, const BlueprintClass& c);
void write_json(save::record::Writer& w, const BlueprintOrigin& o);
void write_json(save::record::Writer& w, const JointKind& k);

// "struct PartPhysics", "struct PartPlacement", "struct AssemblyJoint",
// "struct AssemblySpec", "struct ShellSketch", "struct Blueprint".
const save::record::Record<PartPhysics>& record_table(const PartPhysics*);
const save::record::Record<PartPlacement>& record_table(const PartPlacement*);
const save::record::Record<AssemblyJoint>& record_table(const AssemblyJoint*);
const save::record::Record<AssemblySpec>& record_table(const AssemblySpec*);
const save::record::Record<ShellSketch>& record_table(const ShellSketch*);
const save::record::Record<Blueprint>& record_table(const Blueprint*);

}  // namespace mirt::core::sim

namespace mirt::save {

using core::sim::Blueprint;

}  // namespace mirt::save
