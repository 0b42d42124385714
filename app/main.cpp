// The executable's entry: installs the logger and the panic report, then runs.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/lib.h"
#include "core/base/log.h"
#include "core/base/panic.h"

int main() {
    // A write to a closed pipe (a dead ffmpeg) reports EPIPE instead of killing the game.
    std::signal(SIGPIPE, SIG_IGN);
    mirt::log::init();
    mirt::install_panic_report();
    int status = 0;
    try {
        status = mirt::app::run();
    } catch (const mirt::PanicUnwind&) {
        // Already reported. Worker threads may still be running: end without
        // running static destructors under them.
        std::fflush(nullptr);
        std::_Exit(101);
    }
    return status;
}
