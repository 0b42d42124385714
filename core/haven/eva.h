#pragma once
// A Haven's spacewalkers (eva = extravehicular activity).
//
// The station only holds this state and passes it on; the roles, workers
// and mining orders come with the spacewalk step.

namespace mirt::core::haven {

struct HavenEva {};

}  // namespace mirt::core::haven
