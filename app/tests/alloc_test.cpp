// Counting allocator and the global operator new/delete over it.
//
// Counts are deltas of the process-wide figure taken on the main thread with
// nothing else running; assertions come after the measured section, since a
// failing assertion allocates.
#include "app/alloc.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mirt::app::CountingAllocator;
using mirt::app::LIVE_BYTES;

std::int64_t live() { return static_cast<std::int64_t>(LIVE_BYTES.load()); }

// Keeps the compiler from pairing away a new with its delete.
void escape(void* p) { asm volatile("" : : "g"(p) : "memory"); }

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The heap block below an over-aligned address.
void* heap_block_of(void* p) {
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
    return raw;
}

constexpr std::size_t HUGE_SIZE = std::size_t{1} << 62;

// A size the compiler cannot see through (it warns on constant huge sizes).
std::size_t opaque(std::size_t n) {
    asm volatile("" : "+r"(n));
    return n;
}

// [SECTION] CountingAllocator

struct AllocCase {
    std::size_t size;
    std::size_t align;
    bool zeroed;
};

TEST(CountingAllocator, CountsRequestedSizeOnlyAndReleaseRestores) {
    const AllocCase cases[] = {
        {100, 8, false}, {100, 16, true}, {10, 64, false}, {10, 64, true},
        {1000, 4096, false}, {0, 16, false}, {7, 32, true},
    };
    for (const AllocCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " align " << c.align
                                        << (c.zeroed ? " zeroed" : ""));
        const std::int64_t before = live();
        void* p = c.zeroed ? CountingAllocator::alloc_zeroed(c.size, c.align)
                           : CountingAllocator::alloc(c.size, c.align);
        const std::int64_t during = live();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(addr(p) % c.align, 0u);
        std::memset(p, 0x5A, c.size);  // the whole requested size is writable
        CountingAllocator::dealloc(p, c.size, c.align);
        const std::int64_t after = live();
        EXPECT_EQ(during - before, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(after, before);
    }
}

TEST(CountingAllocator, OverAlignedBlockSitsAboveItsHeapBlock) {
    // Many live blocks of varied sizes, so that some heap blocks happen to be
    // aligned already and must still be moved up by a whole alignment.
    for (const std::size_t align : {32u, 64u, 256u}) {
        std::vector<std::pair<void*, std::size_t>> blocks;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::size_t size = 10 + 16 * i;
            SCOPED_TRACE(testing::Message() << "align " << align << " size " << size);
            void* p = CountingAllocator::alloc(size, align);
            ASSERT_NE(p, nullptr);
            blocks.emplace_back(p, size);
            void* raw = heap_block_of(p);
            const std::uintptr_t gap = addr(p) - addr(raw);
            EXPECT_EQ(addr(p) % align, 0u);
            EXPECT_GE(gap, 8u);
            EXPECT_LE(gap, align);
            // The heap block covers the padding and the requested bytes.
            EXPECT_GE(malloc_usable_size(raw), gap + size);
        }
        for (const auto& [p, size] : blocks) {
            CountingAllocator::dealloc(p, size, align);
        }
    }
}

TEST(CountingAllocator, ZeroedBlocksAreZeroEvenOnReusedMemory) {
    for (const std::size_t align : {16u, 64u}) {
        SCOPED_TRACE(testing::Message() << "align " << align);
        void* dirty = CountingAllocator::alloc(256, align);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, 256);
        CountingAllocator::dealloc(dirty, 256, align);
        auto* p = static_cast<unsigned char*>(CountingAllocator::alloc_zeroed(256, align));
        ASSERT_NE(p, nullptr);
        const std::vector<unsigned char> zeros(256, 0);
        EXPECT_EQ(std::memcmp(p, zeros.data(), 256), 0);
        CountingAllocator::dealloc(p, 256, align);
    }
}

struct ReallocCase {
    std::size_t align;
    std::size_t from;
    std::size_t to;
};

TEST(CountingAllocator, ReallocMovesTheCountByTheDifferenceAndKeepsBytes) {
    const ReallocCase cases[] = {
        {16, 32, 96}, {16, 96, 32}, {8, 100, 100}, {16, 40, 0},
        {64, 40, 300}, {128, 300, 20}, {4096, 10, 5000},
    };
    for (const ReallocCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " " << c.from << " -> "
                                        << c.to);
        auto* p = static_cast<unsigned char*>(CountingAllocator::alloc(c.from, c.align));
        ASSERT_NE(p, nullptr);
        for (std::size_t i = 0; i < c.from; ++i) {
            p[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        const std::int64_t before = live();
        auto* q = static_cast<unsigned char*>(
            CountingAllocator::realloc(p, c.from, c.align, c.to));
        const std::int64_t after = live();
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(after - before,
                  static_cast<std::int64_t>(c.to) - static_cast<std::int64_t>(c.from));
        EXPECT_EQ(addr(q) % c.align, 0u);
        const std::size_t kept = c.from < c.to ? c.from : c.to;
        for (std::size_t i = 0; i < kept; ++i) {
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
        }
        const std::int64_t before_free = live();
        CountingAllocator::dealloc(q, c.to, c.align);
        EXPECT_EQ(before_free - live(), static_cast<std::int64_t>(c.to));
    }
}

TEST(CountingAllocator, GrowAndShrinkSixteenAlignedBlockBySixtyFour) {
    const std::int64_t start = live();
    void* p = CountingAllocator::alloc(32, 16);
    ASSERT_NE(p, nullptr);
    const std::int64_t at32 = live();
    p = CountingAllocator::realloc(p, 32, 16, 96);
    ASSERT_NE(p, nullptr);
    const std::int64_t at96 = live();
    p = CountingAllocator::realloc(p, 96, 16, 32);
    ASSERT_NE(p, nullptr);
    const std::int64_t back = live();
    CountingAllocator::dealloc(p, 32, 16);
    EXPECT_EQ(at96 - at32, 64);
    EXPECT_EQ(at96 - back, 64);
    EXPECT_EQ(live(), start);
}

TEST(CountingAllocator, RefusedRequestsChangeNothing) {
    struct Case {
        std::size_t size;
        std::size_t align;
    };
    // A size the heap refuses, and sizes whose padding would overflow.
    const Case cases[] = {{HUGE_SIZE, 16}, {HUGE_SIZE, 64}, {SIZE_MAX - 8, 64}, {SIZE_MAX, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " align " << c.align);
        const std::int64_t before = live();
        void* a = CountingAllocator::alloc(c.size, c.align);
        void* z = CountingAllocator::alloc_zeroed(c.size, c.align);
        const std::int64_t after = live();
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(z, nullptr);
        EXPECT_EQ(after, before);
    }
}

TEST(CountingAllocator, RefusedReallocLeavesOldBlockValidAndCounted) {
    for (const std::size_t align : {16u, 64u}) {
        SCOPED_TRACE(testing::Message() << "align " << align);
        auto* p = static_cast<unsigned char*>(CountingAllocator::alloc(48, align));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x3C, 48);
        const std::int64_t before = live();
        void* q = CountingAllocator::realloc(p, 48, align, HUGE_SIZE);
        const std::int64_t after = live();
        EXPECT_EQ(q, nullptr);
        EXPECT_EQ(after, before);
        EXPECT_EQ(p[0], 0x3C);
        EXPECT_EQ(p[47], 0x3C);
        CountingAllocator::dealloc(p, 48, align);
        EXPECT_EQ(before - live(), 48);
    }
}

// [SECTION] Global operator new and delete

struct NewCase {
    const char* form;
    void* (*make)(std::size_t size);
    void (*release)(void* p, std::size_t size);
    std::size_t size;
    std::size_t align;  // the address must be a multiple of this
};

constexpr auto A64 = std::align_val_t{64};
constexpr auto A256 = std::align_val_t{256};

const NewCase NEW_CASES[] = {
    {"new / delete", [](std::size_t n) { return ::operator new(n); },
     [](void* p, std::size_t) { ::operator delete(p); }, 100, 16},
    {"new / sized delete", [](std::size_t n) { return ::operator new(n); },
     [](void* p, std::size_t n) { ::operator delete(p, n); }, 100, 16},
    {"new[] / delete[]", [](std::size_t n) { return ::operator new[](n); },
     [](void* p, std::size_t) { ::operator delete[](p); }, 100, 16},
    {"new[] / sized delete[]", [](std::size_t n) { return ::operator new[](n); },
     [](void* p, std::size_t n) { ::operator delete[](p, n); }, 3, 16},
    {"nothrow new / delete",
     [](std::size_t n) { return ::operator new(n, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }, 100, 16},
    {"nothrow new[] / delete[]",
     [](std::size_t n) { return ::operator new[](n, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete[](p); }, 0, 16},
    {"aligned new / delete", [](std::size_t n) { return ::operator new(n, A64); },
     [](void* p, std::size_t) { ::operator delete(p, A64); }, 10, 64},
    {"aligned new / sized delete", [](std::size_t n) { return ::operator new(n, A256); },
     [](void* p, std::size_t n) { ::operator delete(p, n, A256); }, 10, 256},
    {"aligned new[] / delete[]", [](std::size_t n) { return ::operator new[](n, A64); },
     [](void* p, std::size_t) { ::operator delete[](p, A64); }, 1000, 64},
    {"aligned new[] / sized delete[]", [](std::size_t n) { return ::operator new[](n, A64); },
     [](void* p, std::size_t n) { ::operator delete[](p, n, A64); }, 1000, 64},
    {"nothrow aligned new / delete",
     [](std::size_t n) { return ::operator new(n, A64, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete(p, A64, std::nothrow); }, 10, 64},
    {"nothrow aligned new[] / delete[]",
     [](std::size_t n) { return ::operator new[](n, A256, std::nothrow); },
     [](void* p, std::size_t) { ::operator delete[](p, A256, std::nothrow); }, 10, 256},
};

TEST(GlobalNew, EveryFormCountsTheRequestedSizeAndDeleteRestores) {
    for (const NewCase& c : NEW_CASES) {
        SCOPED_TRACE(c.form);
        const std::int64_t before = live();
        void* p = c.make(c.size);
        escape(p);
        const std::int64_t during = live();
        if (p != nullptr) {
            std::memset(p, 0x77, c.size);
        }
        c.release(p, c.size);
        const std::int64_t after = live();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(addr(p) % c.align, 0u);
        EXPECT_EQ(during - before, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(after, before);
    }
}

struct alignas(64) CacheLine {
    unsigned char bytes[64];
};

TEST(GlobalNew, NewExpressionsAndContainersAreCounted) {
    const std::int64_t before = live();
    std::vector<int> ints;
    ints.reserve(25);
    const std::int64_t with_vector = live();
    auto line = std::make_unique<CacheLine>();
    escape(line.get());
    const std::int64_t with_line = live();
    const bool line_aligned = addr(line.get()) % 64 == 0;
    line.reset();
    ints = std::vector<int>();
    const std::int64_t after = live();
    EXPECT_EQ(with_vector - before, static_cast<std::int64_t>(25 * sizeof(int)));
    EXPECT_EQ(with_line - with_vector, 64);
    EXPECT_TRUE(line_aligned);
    EXPECT_EQ(after, before);
}

TEST(GlobalNew, DeletingNullChangesNothing) {
    const std::int64_t before = live();
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete(nullptr, A64);
    ::operator delete(nullptr, std::size_t{8});
    EXPECT_EQ(live(), before);
}

TEST(GlobalNew, NothrowFormsReturnNullWhenRefused) {
    const std::int64_t before = live();
    void* plain = ::operator new(opaque(HUGE_SIZE), std::nothrow);
    void* array = ::operator new[](opaque(SIZE_MAX), std::nothrow);
    void* aligned = ::operator new(opaque(HUGE_SIZE), A64, std::nothrow);
    void* overflow = ::operator new[](opaque(SIZE_MAX - 8), A256, std::nothrow);
    const std::int64_t after = live();
    EXPECT_EQ(plain, nullptr);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(aligned, nullptr);
    EXPECT_EQ(overflow, nullptr);
    EXPECT_EQ(after, before);
}

TEST(GlobalNewDeathTest, RefusedNewReportsTheRequestedSizeAndAborts) {
    EXPECT_DEATH(escape(::operator new(opaque(HUGE_SIZE))),
                 "^memory allocation of 4611686018427387904 bytes failed\n$");
    EXPECT_DEATH(escape(::operator new[](opaque(SIZE_MAX - 4), A64)),
                 "^memory allocation of 18446744073709551611 bytes failed\n$");
}

TEST(GlobalNew, ConcurrentThreadsLoseNoUpdates) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    const std::int64_t before = live();
    {
        std::vector<std::thread> threads;
        threads.reserve(THREADS);
        for (int t = 0; t < THREADS; ++t) {
            // Odd threads take over-aligned blocks.
            threads.emplace_back([t] {
                const bool aligned = t % 2 == 1;
                void* held[8] = {};
                for (int i = 0; i < ROUNDS; ++i) {
                    void*& slot = held[i % 8];
                    const std::size_t size = static_cast<std::size_t>(8 + (i + t) % 200);
                    if (aligned) {
                        ::operator delete(slot, A64);
                        slot = ::operator new(size, A64);
                    } else {
                        ::operator delete(slot);
                        slot = ::operator new(size);
                    }
                }
                for (void* p : held) {
                    aligned ? ::operator delete(p, A64) : ::operator delete(p);
                }
            });
        }
        for (std::thread& th : threads) {
            th.join();
        }
    }
    EXPECT_EQ(live(), before);
}

}  // namespace
