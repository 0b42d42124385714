#include "core/base/panic.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "core/base/log.h"
#include "core/base/sync.h"

namespace mirt {

namespace {

constexpr std::string_view PANIC_TARGET = "mirt_roda";

// The source tree's root as this file was compiled, "" when its path is not
// absolute. Panic locations below it are shown relative to it.
std::string_view source_root() {
    constexpr std::string_view self = std::source_location::current().file_name();
    constexpr std::string_view tail = "core/base/panic.cpp";
    if (self.size() > tail.size() && self.ends_with(tail) && self.front() == '/') {
        return self.substr(0, self.size() - tail.size());
    }
    return {};
}

std::string display_file(std::string_view file) {
    const std::string_view root = source_root();
    if (!root.empty() && file.starts_with(root)) file.remove_prefix(root.size());
    return std::string(file);
}

struct HookSlot {
    std::mutex mutex;
    std::shared_ptr<const PanicHook> hook;  // null: the standard hook
};

HookSlot& hook_slot() {
    static HookSlot slot;
    return slot;
}

void run_hook(const PanicInfo& info) {
    std::shared_ptr<const PanicHook> hook;
    {
        HookSlot& slot = hook_slot();
        std::lock_guard lock(slot.mutex);
        hook = slot.hook;
    }
    if (hook && *hook) {
        (*hook)(info);
    } else {
        print_panic_message(info);
    }
}

std::string demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || out == nullptr) return name;
    std::string text(out);
    std::free(out);
    return text;
}

// Set while this thread runs the panic hook: a panic inside it cannot be reported.
thread_local bool t_in_hook = false;

[[noreturn]] void on_terminate() noexcept {
    thread_local bool t_entered = false;
    static std::atomic<bool> entered{false};
    if (t_entered) _exit(101);
    t_entered = true;
    if (entered.exchange(true)) {
        // Another thread is already reporting; it ends the process.
        for (;;) ::pause();
    }
    try {
        std::string message;
        bool reported = false;
        if (const std::exception_ptr current = std::current_exception()) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            const std::string type_name = type != nullptr ? demangle(type->name()) : "unknown";
            try {
                std::rethrow_exception(current);
            } catch (const PanicUnwind&) {
                reported = true;  // reported when it was raised
            } catch (const std::exception& e) {
                message = "uncaught exception of type " + type_name + ": " + e.what();
            } catch (...) {
                message = "uncaught exception of type " + type_name;
            }
        } else {
            message = "terminate called without an active exception";
        }
        if (!reported && !t_in_hook) {
            t_in_hook = true;
            run_hook(PanicInfo{message, std::nullopt});
        }
    } catch (...) {
        log::write_stderr("fatal error while reporting a failure\n");
    }
    std::fflush(nullptr);
    _exit(101);
}

}  // namespace

void panic(std::string_view message, std::source_location where) {
    if (t_in_hook) {
        log::write_stderr("thread panicked while processing panic. aborting.\n");
        std::abort();
    }
    t_in_hook = true;
    try {
        run_hook(PanicInfo{message, where});
    } catch (...) {
        // A hook that throws cannot be allowed to replace the panic.
    }
    t_in_hook = false;
    throw PanicUnwind{std::string(message)};
}

std::string panic_info_text(const PanicInfo& info) {
    std::string text = "panicked";
    if (info.location) {
        text += " at ";
        text += display_file(info.location->file_name());
        text += ':';
        text += std::to_string(info.location->line());
        text += ':';
        text += std::to_string(info.location->column());
    }
    text += ":\n";
    text += info.message;
    return text;
}

void print_panic_message(const PanicInfo& info) {
    const std::optional<std::string> name = sync::current_thread_name();
    std::string text = "thread '";
    text += name ? *name : "<unnamed>";
    text += "' ";
    text += panic_info_text(info);
    text += '\n';
    log::write_stderr(text);
}

void report_panic(const PanicInfo& info) {
    if (!log::enabled(log::Level::error, PANIC_TARGET)) return;
    std::string text = "PANIC: ";
    text += panic_info_text(info);
    text += '\n';
    text += capture_backtrace();
    log::write(log::Level::error, PANIC_TARGET, text);
}

PanicHook take_panic_hook() {
    HookSlot& slot = hook_slot();
    std::shared_ptr<const PanicHook> hook;
    {
        std::lock_guard lock(slot.mutex);
        hook = std::move(slot.hook);
        slot.hook.reset();
    }
    if (hook && *hook) return *hook;
    return PanicHook(print_panic_message);
}

void set_panic_hook(PanicHook hook) {
    auto shared = std::make_shared<const PanicHook>(std::move(hook));
    HookSlot& slot = hook_slot();
    std::lock_guard lock(slot.mutex);
    slot.hook = std::move(shared);
}

void install_panic_report() {
    static std::once_flag once;
    std::call_once(once, [] {
        // panic_report_hook: owns the hook that was installed before it.
        set_panic_hook([previous = take_panic_hook()](const PanicInfo& info) {
            report_panic(info);
            previous(info);
        });
        std::set_terminate(on_terminate);
    });
}

__attribute__((noinline)) std::string capture_backtrace() {
    void* frames[128];
    const int count = ::backtrace(frames, static_cast<int>(std::size(frames)));
    std::string text;
    char line[64];
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        const int index = i - 1;
        std::snprintf(line, sizeof line, "%4d: ", index);
        if (index > 0) text += '\n';
        text += line;
        // A return address may already lie in the next function (after a call
        // that never returns); the call instruction itself is one byte back.
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]) - 1;
        Dl_info where{};
        const bool found = ::dladdr(reinterpret_cast<void*>(address), &where) != 0;
        text += found && where.dli_sname != nullptr ? demangle(where.dli_sname) : "<unknown>";
        if (found && where.dli_fname != nullptr) {
            const auto offset = address - reinterpret_cast<std::uintptr_t>(where.dli_fbase);
            std::snprintf(line, sizeof line, "+0x%zx", static_cast<std::size_t>(offset));
            text += "\n             at ";
            text += where.dli_fname;
            text += line;
        }
    }
    return text;
}

void handle_alloc_error(std::size_t size) noexcept {
    char text[80];
    const int n = std::snprintf(text, sizeof text, "memory allocation of %zu bytes failed\n", size);
    if (n > 0) log::write_stderr(std::string_view(text, static_cast<std::size_t>(n)));
    std::abort();
}

}  // namespace mirt
