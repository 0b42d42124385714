// The play core's defaults.
#include "app/play/play_core.h"

namespace mirt::app::play {

PlayCore play_core_defaults() { return PlayCore{}; }

}  // namespace mirt::app::play
