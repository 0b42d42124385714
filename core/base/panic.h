#pragma once
// The failure path: a broken invariant stops the program (main thread, exit
// status 101) or ends the current worker thread.
//
// panic() runs the installed panic hook, then throws PanicUnwind. The hook at
// start prints the standard message on stderr:
//     thread '<name>' panicked at <file>:<line>:<col>:
//     <message>
// install_panic_report() puts the report in front of it: one error record
// "PANIC: panicked at ...:\n<message>\n<backtrace>" under "mirt_roda" when
// error records are enabled. It also installs the terminate handler, which
// reports uncaught exceptions the same way and ends the process with 101.

#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace mirt {

// Thrown by panic(); caught by main (exit status 101) and by worker threads.
// Deliberately not a std::exception: catch (const std::exception&) must not
// swallow a panic.
struct PanicUnwind {
    std::string message;
};

[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

// What a panic hook is given.
struct PanicInfo {
    std::string_view message;
    // Where panic() was called; none for an uncaught exception.
    std::optional<std::source_location> location;
};

using PanicHook = std::function<void(const PanicInfo&)>;

// "panicked at <file>:<line>:<col>:\n<message>" (or "panicked:\n<message>"
// without a location). Files of this source tree are shown relative to it.
std::string panic_info_text(const PanicInfo& info);

// The standard hook: "thread '<name>' " + panic_info_text + "\n" on stderr, in
// one write. The name is "main", the thread's own name, or "<unnamed>".
void print_panic_message(const PanicInfo& info);

// The report step: when error records of "mirt_roda" are enabled, captures a
// backtrace and logs "PANIC: " + panic_info_text + "\n" + backtrace.
void report_panic(const PanicInfo& info);

// Removes the installed hook, putting the standard one back, and returns it.
PanicHook take_panic_hook();
void set_panic_hook(PanicHook hook);

// Takes the installed hook and installs in its place one that reports first
// and then calls it; installs the terminate handler. Only the first call acts.
void install_panic_report();

// The backtrace of the calling thread, one frame per line:
//    "   3: mirt::app::run()" and "             at <module>+0x1a2b".
std::string capture_backtrace();

// Allocation failure: "memory allocation of <size> bytes failed" on stderr,
// then abort() without unwinding. Allocates nothing.
[[noreturn]] void handle_alloc_error(std::size_t size) noexcept;

}  // namespace mirt
