#pragma once
// The one-line activity of a moon base crew member ("walking to Lunar
// Habitat"), shown by the bases menu, the space crew roster and the command
// layer.

#include <span>
#include <string>

#include "save/moon_base.h"

namespace mirt::save {

// By state: "just landed", "walking to " / "resting in " + the home's name,
// "walking to " / "working at " + the work building's name, "heading to the
// shuttle". A building's name is the part catalogue's title of the first
// building with that id; "the base" when the member has no such id or no
// building has it.
std::string activity_text(const Crewlid& member, std::span<const Gebouw> buildings);

}  // namespace mirt::save
