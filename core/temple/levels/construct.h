#pragma once
// The Construct: the training ground of one open floor and five fight
// rectangles whose enemies come back after being beaten.

#include "core/temple/levels/level.h"

namespace mirt::core::temple {

// Always returns the same record.
TempleLevel construct_level();

}  // namespace mirt::core::temple
