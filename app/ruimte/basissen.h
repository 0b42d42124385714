#pragma once
// The settlement sites (basissen: bases) of the space (ruimte) side: the
// colony, the stations and the moon base, with the pending moves between them.

namespace mirt::app::ruimte {

// The settlement sites.
// An empty record until its feature is built; the application keeps it
// default until then.
struct Basissen {};

}  // namespace mirt::app::ruimte
