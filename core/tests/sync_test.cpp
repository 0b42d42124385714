// Channels, poisoning, named threads, parking and scoped threads.
#include "core/base/sync.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace mirt::sync;
using namespace std::chrono_literals;

// [SECTION] Channel

TEST(Channel, DeliversInOrderThenDisconnectsWhenSendersAreGone) {
    auto [tx, rx] = unbounded<int>();
    EXPECT_TRUE(rx.try_recv().is_empty());
    {
        const Sender<int> second = tx;  // a copy is a sender of its own
        EXPECT_FALSE(tx.send(1).has_value());
        EXPECT_FALSE(second.send(2).has_value());
    }
    EXPECT_TRUE(rx.try_recv().has_value());  // dropping the copy disconnected nothing
    EXPECT_FALSE(tx.send(3).has_value());
    { const Sender<int> gone = std::move(tx); }
    // Queued messages still arrive after the last sender is gone.
    auto next = rx.try_recv();
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, 2);
    EXPECT_EQ(rx.recv(), 3);
    EXPECT_TRUE(rx.try_recv().is_disconnected());
    EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(Channel, SendHandsTheMessageBackOnceEveryReceiverIsGone) {
    auto [tx, rx] = unbounded<std::unique_ptr<int>>();
    auto copy = std::make_unique<Receiver<std::unique_ptr<int>>>(rx);
    { const auto gone = std::move(rx); }
    EXPECT_FALSE(tx.send(std::make_unique<int>(1)).has_value());  // one receiver is left
    copy.reset();
    auto back = tx.send(std::make_unique<int>(2));
    ASSERT_TRUE(back.has_value());
    ASSERT_NE(*back, nullptr);
    EXPECT_EQ(**back, 2);
}

TEST(Channel, MustRecvPanicsOnAClosedChannel) {
    auto [tx, rx] = unbounded<int>();
    tx.send(5);
    { const auto gone = std::move(tx); }
    EXPECT_EQ(rx.must_recv(), 5);
    try {
        rx.must_recv();
        FAIL() << "must_recv returned";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "receiving on a closed channel");
    }
}

TEST(Channel, BoundedSendWaitsForRoom) {
    auto [tx, rx] = bounded<int>(2);
    tx.send(1);
    tx.send(2);
    std::atomic<bool> third_sent{false};
    Thread sender = Thread::spawn("sender", [tx = tx, &third_sent] {
        tx.send(3);
        third_sent = true;
    });
    // The queue is full: the third send cannot have finished.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(third_sent.load());
    EXPECT_EQ(rx.recv(), 1);
    EXPECT_EQ(sender.join(), JoinResult::ok);
    EXPECT_TRUE(third_sent.load());
    EXPECT_EQ(rx.recv(), 2);
    EXPECT_EQ(rx.recv(), 3);
}

TEST(Channel, BlockedSendReturnsTheMessageWhenTheReceiversGo) {
    auto [tx, rx] = bounded<int>(1);
    tx.send(1);
    std::optional<int> back;
    Thread sender = Thread::spawn("sender", [tx = tx, &back] { back = tx.send(2); });
    std::this_thread::sleep_for(20ms);
    { const auto gone = std::move(rx); }
    EXPECT_EQ(sender.join(), JoinResult::ok);
    EXPECT_EQ(back, 2);
}

TEST(Channel, BlockedRecvWakesWhenTheSendersGo) {
    auto [tx, rx] = unbounded<int>();
    std::optional<int> got = 0;
    Thread receiver = Thread::spawn("receiver", [rx = rx, &got] { got = rx.recv(); });
    std::this_thread::sleep_for(20ms);
    { const auto gone = std::move(tx); }
    EXPECT_EQ(receiver.join(), JoinResult::ok);
    EXPECT_EQ(got, std::nullopt);
}

TEST(Channel, ManyProducersManyConsumersLoseNothing) {
    constexpr int PRODUCERS = 4, CONSUMERS = 3, EACH = 2000;
    auto [tx, rx] = bounded<int>(6);
    std::vector<long long> sums(CONSUMERS, 0);
    scope([&, &tx = tx, &rx = rx](Scope& s) {
        for (int p = 0; p < PRODUCERS; ++p) {
            s.spawn([p, tx = tx] {
                for (int i = 0; i < EACH; ++i) tx.send(p * EACH + i);
            });
        }
        for (int c = 0; c < CONSUMERS; ++c) {
            s.spawn([c, rx = rx, &sums] {
                while (const auto v = rx.recv()) sums[static_cast<std::size_t>(c)] += *v;
            });
        }
        { const auto gone = std::move(tx); }  // the producers hold the only senders now
    });
    const long long n = PRODUCERS * EACH;
    EXPECT_EQ(std::accumulate(sums.begin(), sums.end(), 0LL), n * (n - 1) / 2);
}

// [SECTION] PoisonableMutex

TEST(PoisonableMutex, PanicWhileHoldingTheGuardPoisons) {
    PoisonableMutex<int> m(0);
    {
        auto g = m.lock();
        *g = 1;
    }
    EXPECT_FALSE(m.is_poisoned());
    try {
        auto g = m.lock();
        *g = 2;
        mirt::panic("while holding the guard");
    } catch (const mirt::PanicUnwind&) {
    }
    EXPECT_TRUE(m.is_poisoned());
    auto g = m.lock();
    EXPECT_TRUE(g.poisoned());
    EXPECT_EQ(*g, 2);  // the value stays reachable
}

TEST(PoisonableMutex, WorkerPanicPoisonsWhatItHeld) {
    PoisonableMutex<std::vector<int>> m;
    Thread worker = Thread::spawn("holder", [&m] {
        auto g = m.lock();
        g->push_back(1);
        mirt::panic("worker died holding the lock");
    });
    EXPECT_EQ(worker.join(), JoinResult::panicked);
    auto g = m.lock();
    EXPECT_TRUE(g.poisoned());
    EXPECT_EQ(g->size(), 1u);
}

TEST(PoisonableMutex, LockTakenAndReleasedDuringUnwindingDoesNotPoison) {
    // Only a guard that was taken before the unwinding started marks the mutex.
    PoisonableMutex<int> m(0);
    struct LocksInDestructor {
        PoisonableMutex<int>& m;
        ~LocksInDestructor() { *m.lock() += 1; }
    };
    try {
        LocksInDestructor l{m};
        mirt::panic("unwinding past a destructor that locks");
    } catch (const mirt::PanicUnwind&) {
    }
    EXPECT_FALSE(m.is_poisoned());
    EXPECT_EQ(*m.lock(), 1);
}

// [SECTION] Thread

TEST(Thread, NamesAreTruncatedForTheOsButKeptWhole) {
    struct Case {
        std::string name;
        const char* os;
    };
    const Case cases[] = {
        {"duzizoze-bos-model-0", "duzizoze-bos-mo"},
        {"duzizoze-gen", "duzizoze-gen"},
        {"exactly15bytes!", "exactly15bytes!"},
        {std::string("nul\0inside", 10), "nul"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(os_thread_name(c.name), c.os);

    std::string os_name, own_name;
    Thread t = Thread::spawn("duzizoze-bos-model-0", [&] {
        char buf[32] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        os_name = buf;
        own_name = current_thread_name().value_or("<none>");
    });
    EXPECT_EQ(t.join(), JoinResult::ok);
    EXPECT_EQ(os_name, "duzizoze-bos-mo");
    EXPECT_EQ(own_name, "duzizoze-bos-model-0");
    EXPECT_EQ(t.handle().name(), "duzizoze-bos-model-0");
    EXPECT_EQ(current_thread_name(), "main");
    EXPECT_TRUE(t.is_finished());
}

TEST(Thread, ParkWaitsForUnparkAndAnEarlyUnparkIsKept) {
    std::atomic<int> stage{0};
    Thread t = Thread::spawn("parker", [&stage] {
        park();  // the unpark below may come before or after this
        stage = 1;
        park();
        stage = 2;
    });
    t.unpark();
    while (stage.load() != 1) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(stage.load(), 1);  // parked again
    t.unpark();
    EXPECT_EQ(t.join(), JoinResult::ok);
    EXPECT_EQ(stage.load(), 2);

    current_thread().unpark();
    park();  // returns at once: the token was already there
}

TEST(Thread, AvailableParallelismHonoursTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const auto all = available_parallelism();
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, static_cast<std::size_t>(CPU_COUNT(&original)));

    int first = 0;
    while (!CPU_ISSET(first, &original)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const auto restricted = available_parallelism();
    sched_setaffinity(0, sizeof original, &original);
    EXPECT_EQ(restricted, 1u);
}

// [SECTION] Scoped threads

TEST(Scope, JoinsEveryThreadBeforeReturning) {
    std::vector<int> results(4, 0);
    const int total = scope([&](Scope& s) {
        for (int i = 0; i < 4; ++i) {
            s.spawn("worker-" + std::to_string(i), [i, &results] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * (4 - i)));
                results[static_cast<std::size_t>(i)] = i + 1;
            });
        }
        return 10;
    });
    EXPECT_EQ(total, 10);
    EXPECT_EQ(results, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Scope, UnjoinedPanickedThreadPanicsTheScopeAfterAllFinished) {
    std::atomic<bool> other_done{false};
    try {
        scope([&](Scope& s) {
            s.spawn([] { mirt::panic("scoped worker failed"); });
            s.spawn([&other_done] {
                std::this_thread::sleep_for(20ms);
                other_done = true;
            });
        });
        FAIL() << "scope returned";
    } catch (const mirt::PanicUnwind& p) {
        EXPECT_EQ(p.message, "a scoped thread panicked");
        EXPECT_TRUE(other_done.load());
    }

    // Joined explicitly, the panic is handled by whoever joined.
    bool seen = false;
    scope([&](Scope& s) {
        ScopedThread& t = s.spawn([] { mirt::panic("handled"); });
        seen = t.join() == JoinResult::panicked;
    });
    EXPECT_TRUE(seen);
}

}  // namespace
