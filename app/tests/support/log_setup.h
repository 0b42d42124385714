#pragma once
// The logger of the application tests: info level and plain lines, set up
// once per process so that captured standard error can be matched.

#include <stdlib.h>

#include "core/base/log.h"

namespace mirt::test {

inline void ensure_logger() {
    static const bool done = [] {
        ::setenv("MIRT_LOG", "info", 1);
        ::setenv("MIRT_LOG_STYLE", "never", 1);
        mirt::log::init();
        return true;
    }();
    (void)done;
}

}  // namespace mirt::test
