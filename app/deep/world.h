#pragma once
// The deep mine's underground world as the player walks it.

namespace mirt::app::deep {

// The deep mine's underground world.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct DeepWorld {};

}  // namespace mirt::app::deep
