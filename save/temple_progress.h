#pragma once
// The saved form of a temple's progress: the "progress" object of a temple's
// entry, with the Core Cathedral's machinery under "core".
//
// Both records read from an object (keys in any order, unknown keys skipped)
// or from an array of their fields in order. Every key of the progress may be
// missing; "core" and "tide" may also be null. The four keys of "core" are
// required. The progress is written with "core" left out when there is none
// and "tide" as null.

#include "core/temple/progress.h"
#include "save/record_types.h"

namespace mirt::core::temple {

const save::record::Record<CoreProgress>& record_table(const CoreProgress*);
const save::record::Record<TempleProgress>& record_table(const TempleProgress*);

}  // namespace mirt::core::temple
