#pragma once
// The failure path: a broken invariant stops the program (main thread) or
// ends the current worker thread.

#include <source_location>
#include <string>
#include <string_view>

namespace mirt {

// Thrown by panic(); caught by main (exit status 101) and by worker threads.
struct PanicUnwind {
    std::string message;
};

[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace mirt
