#pragma once
// The visit (bezoek) to the second world: whether one is on and where.

namespace mirt::app::bezoek {

// The visit to the second world.
// An empty record until its feature is built; the application keeps it
// absent until then.
struct Visit {};

}  // namespace mirt::app::bezoek
