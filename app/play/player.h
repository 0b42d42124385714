#pragma once
// The player record: where Mirt is and how Mirt moves.

namespace mirt::app::play {

// The player record.
// An empty record until its feature is built; the application keeps it
// default until then.
struct Player {};

}  // namespace mirt::app::play
