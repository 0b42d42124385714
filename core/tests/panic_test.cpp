// The failure path: panic report, standard message, exit status, worker panics.
#include "core/base/panic.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/base/log.h"
#include "core/base/sync.h"
#include "core/tests/support/child_process.h"

namespace {

using mirt::test::ChildResult;
using mirt::test::EnvVar;

// Children write plain records, without colour codes; `env` may still set the
// style.
template <typename F>
ChildResult run_child(std::vector<EnvVar> env, F body) {
    env.insert(env.begin(), {"MIRT_LOG_STYLE", "never"});
    return mirt::test::run_child(env, std::move(body));
}

// What the entry does before it runs anything.
void start_up() {
    mirt::log::init();
    mirt::install_panic_report();
}

std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string where_text(const std::source_location& loc) {
    return "core/tests/panic_test.cpp:" + std::to_string(loc.line()) + ":" + std::to_string(loc.column()) + ":";
}

// The "PANIC: " record: from its opening bracket up to the standard message.
std::string panic_record(const std::string& err) {
    const std::size_t panic_at = err.find("PANIC: ");
    if (panic_at == std::string::npos) return {};
    const std::size_t start = err.rfind('[', panic_at);
    const std::size_t end = err.find("thread '", panic_at);
    return err.substr(start, end - start);
}

TEST(Panic, HookSeesMessageAndCallerLocationThenUnwinds) {
    std::string seen;
    std::optional<std::source_location> seen_at;
    mirt::set_panic_hook([&](const mirt::PanicInfo& info) {
        seen = info.message;
        seen_at = info.location;
    });
    const std::source_location here = std::source_location::current();
    try {
        mirt::panic("broken invariant", here);
        FAIL() << "panic returned";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "broken invariant");
    }
    const mirt::PanicHook ours = mirt::take_panic_hook();  // back to the standard hook
    EXPECT_TRUE(ours);
    EXPECT_EQ(seen, "broken invariant");
    ASSERT_TRUE(seen_at.has_value());
    EXPECT_EQ(seen_at->line(), here.line());
    EXPECT_EQ(mirt::panic_info_text(mirt::PanicInfo{"a\nb", here}), "panicked at " + where_text(here) + "\na\nb");
}

TEST(Panic, MainThreadPanicReportsOnceAndExits101) {
    const std::source_location here = std::source_location::current();
    const ChildResult r = run_child({{"MIRT_LOG", nullptr}}, [&] {
        start_up();
        mirt::panic("the ground is gone", here);
        return 0;
    });
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(count(r.err, "PANIC: "), 1u) << r.err;
    const std::string record = panic_record(r.err);
    EXPECT_NE(record.find(" ERROR mirt_roda] PANIC: panicked at " + where_text(here) +
                          "\n    the ground is gone\n       0: "),
              std::string::npos)
        << r.err;
    // Backtrace frames and their modules, all indented under the record.
    EXPECT_NE(record.find("\n                 at "), std::string::npos) << record;
    // The standard message follows the record.
    EXPECT_TRUE(r.err.ends_with("thread 'main' panicked at " + where_text(here) + "\nthe ground is gone\n"))
        << r.err;
}

TEST(Panic, ReportOnlyWhenMirtRodaErrorsPass) {
    struct Case {
        const char* filter;
        bool record;
    };
    const Case cases[] = {
        {"off", false},
        {"mirt_app=trace", false},  // mirt_roda matches nothing
        {"", true},                 // errors only
        {"warn", true},
        {"off,mirt_roda=error", true},
    };
    for (const Case& c : cases) {
        const std::source_location here = std::source_location::current();
        const ChildResult r = run_child({{"MIRT_LOG", c.filter}}, [&] {
            start_up();
            mirt::panic("boom", here);
            return 0;
        });
        EXPECT_EQ(r.status, 101) << c.filter;
        const std::string standard = "thread 'main' panicked at " + where_text(here) + "\nboom\n";
        if (c.record) {
            EXPECT_EQ(count(r.err, "PANIC: "), 1u) << c.filter << "\n" << r.err;
            EXPECT_TRUE(r.err.ends_with(standard)) << c.filter << "\n" << r.err;
        } else {
            EXPECT_EQ(r.err, standard) << c.filter;  // nothing but the standard message
        }
    }
}

TEST(Panic, MultiLineMessageIsOneIndentedRecord) {
    const ChildResult r = run_child({{"MIRT_LOG", "info"}}, [] {
        start_up();
        mirt::panic("expected 3 torches\ngot 2\n  at slot 7");
        return 0;
    });
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(count(r.err, "PANIC: "), 1u);
    const std::string record = panic_record(r.err);
    ASSERT_FALSE(record.empty()) << r.err;
    ASSERT_TRUE(record.ends_with("\n"));
    EXPECT_NE(record.find(":\n    expected 3 torches\n    got 2\n      at slot 7\n       0: "), std::string::npos)
        << record;
    // Every line after the first, the backtrace's included, is indented.
    std::size_t lines = 0;
    for (std::size_t at = record.find('\n'); at + 1 < record.size(); at = record.find('\n', at + 1)) {
        EXPECT_EQ(record.compare(at + 1, 4, "    "), 0) << record;
        ++lines;
    }
    EXPECT_GT(lines, 4u);  // message lines plus at least one frame
    EXPECT_TRUE(r.err.ends_with("expected 3 torches\ngot 2\n  at slot 7\n"));
}

TEST(Panic, WorkerPanicEndsOnlyItsThread) {
    // Status bits the child sets when a check fails.
    enum : int { NOT_PANICKED = 2, NOT_DISCONNECTED = 4, NOT_POISONED = 8, MUST_RECV_DID_NOT_PANIC = 16 };
    const ChildResult r = run_child({{"MIRT_LOG", nullptr}}, [] {
        start_up();
        mirt::sync::PoisonableMutex<int> shared(0);
        auto [tx, rx] = mirt::sync::unbounded<int>();
        mirt::sync::Thread worker = mirt::sync::Thread::spawn(
            "duzizoze-bos-model-0", [tx = std::move(tx), &shared] {
                auto guard = shared.lock();
                *guard = 1;
                tx.send(7);
                mirt::panic("worker gave up");
            });
        int failed = 0;
        if (worker.join() != mirt::sync::JoinResult::panicked) failed |= NOT_PANICKED;
        if (rx.recv() != 7 || !rx.try_recv().is_disconnected()) failed |= NOT_DISCONNECTED;
        if (!shared.is_poisoned() || !shared.lock().poisoned()) failed |= NOT_POISONED;
        try {
            rx.must_recv();
            failed |= MUST_RECV_DID_NOT_PANIC;
        } catch (const mirt::PanicUnwind& p) {
            if (p.message != "receiving on a closed channel") failed |= MUST_RECV_DID_NOT_PANIC;
        }
        MIRT_INFO("mirt_app::lib", "main thread still running");
        return failed;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    // Both panics are reported: the worker's under its full name, then the main thread's.
    EXPECT_EQ(count(r.err, "PANIC: "), 2u) << r.err;
    EXPECT_NE(r.err.find("\n    worker gave up\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("thread 'duzizoze-bos-model-0' panicked at core/tests/panic_test.cpp:"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("thread 'main' panicked at core/tests/panic_test.cpp:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nreceiving on a closed channel\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("main thread still running"), std::string::npos) << r.err;
}

TEST(Panic, UnnamedThreadIsShownAsUnnamed) {
    const ChildResult r = run_child({{"MIRT_LOG", "off"}}, [] {
        start_up();
        auto worker = mirt::sync::Thread::spawn_unnamed([] { mirt::panic("x"); });
        return worker.join() == mirt::sync::JoinResult::panicked ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.starts_with("thread '<unnamed>' panicked at core/tests/panic_test.cpp:")) << r.err;
}

TEST(Panic, UncaughtExceptionIsReportedAndExits101) {
    struct Case {
        std::function<void()> raise;
        const char* expected;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("disk on fire"); },
         "thread 'main' panicked:\nuncaught exception of type std::runtime_error: disk on fire\n"},
        {[] { throw 42; }, "thread 'main' panicked:\nuncaught exception of type int\n"},
        {[] { std::terminate(); }, "thread 'main' panicked:\nterminate called without an active exception\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = run_child({{"MIRT_LOG", nullptr}}, [&] {
            start_up();
            c.raise();
            return 0;
        });
        EXPECT_EQ(r.status, 101);
        EXPECT_EQ(count(r.err, "PANIC: panicked:\n"), 1u) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.expected)) << r.err;
    }
}

TEST(Panic, PanicEscapingAThreadOfItsOwnExits101WithoutASecondReport) {
    const ChildResult r = run_child({{"MIRT_LOG", nullptr}}, [] {
        start_up();
        std::thread raw([] { mirt::panic("outside the wrapper"); });
        raw.join();
        return 0;
    });
    EXPECT_EQ(r.status, 101);
    EXPECT_EQ(count(r.err, "PANIC: "), 1u) << r.err;
    EXPECT_NE(r.err.find("thread '<unnamed>' panicked at core/tests/panic_test.cpp:"), std::string::npos) << r.err;
}

TEST(Panic, AllocationFailureAbortsWithoutUnwinding) {
    const ChildResult r = run_child({{"MIRT_LOG", nullptr}}, [] {
        start_up();
        struct Unwound {
            ~Unwound() { MIRT_ERROR("mirt_roda", "unwound"); }
        } guard;
        mirt::handle_alloc_error(123456789);
        return 0;
    });
    EXPECT_EQ(r.status, -SIGABRT);
    EXPECT_EQ(r.err, "memory allocation of 123456789 bytes failed\n");
}

}  // namespace
