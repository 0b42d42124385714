// The run function: everything the program does after start-up.
#include "app/lib.h"

#include <string_view>

#include "core/log.h"

namespace mirt::app {

namespace {
constexpr std::string_view LOG_TARGET = "mirt_app::lib";
}

void run() {
    // Stand-in until the application state and the event loop exist.
    MIRT_INFO(LOG_TARGET, "run: nothing to run yet");
}

}  // namespace mirt::app
