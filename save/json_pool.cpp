// Pooled blocks of the JSON value tree: per-thread free lists by size class,
// fed from chunks that are kept for reuse; lists of ended threads go to a
// shared list that other threads draw from.
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

#include "save/json.h"

#if defined(__SANITIZE_ADDRESS__)
#define MIRT_JSON_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRT_JSON_PLAIN_HEAP 1
#endif
#endif

namespace mirt::save::json::detail {

#if defined(MIRT_JSON_PLAIN_HEAP)

// Under the address sanitizer every block is its own heap block, so that
// use after free and leaks stay visible.
void* tree_alloc(std::size_t bytes) { return ::operator new(bytes); }
void tree_free(void* p, std::size_t) noexcept { ::operator delete(p); }

#else

namespace {

constexpr std::size_t CLASS_BYTES = 16;
constexpr std::size_t CLASSES = 64;  // blocks of 16, 32, ..., 1024 bytes
constexpr std::size_t CHUNK_BYTES = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Free lists of ended threads; never destroyed, as blocks may be freed
// during the program's exit.
struct Shared {
    std::mutex m;
    FreeBlock* lists[CLASSES] = {};
};

Shared& shared() {
    static Shared* s = new Shared;
    return *s;
}

struct Lists {
    FreeBlock* free[CLASSES] = {};
    ~Lists();
};

thread_local Lists lists;
// Set once this thread's lists are gone: its blocks then go to the shared
// lists directly.
thread_local bool lists_gone = false;

void push_all(FreeBlock*& to, FreeBlock* head) {
    if (head == nullptr) return;
    FreeBlock* tail = head;
    while (tail->next != nullptr) tail = tail->next;
    tail->next = to;
    to = head;
}

Lists::~Lists() {
    Shared& s = shared();
    std::lock_guard lock(s.m);
    for (std::size_t c = 0; c < CLASSES; ++c) push_all(s.lists[c], free[c]);
    lists_gone = true;
}

// New blocks of class `c` for an empty list: the shared list of ended
// threads, else a fresh chunk.
FreeBlock* refill(std::size_t c) {
    {
        Shared& s = shared();
        std::lock_guard lock(s.m);
        if (FreeBlock* taken = s.lists[c]) {
            s.lists[c] = nullptr;
            return taken;
        }
    }
    const std::size_t size = (c + 1) * CLASS_BYTES;
    auto* chunk = static_cast<unsigned char*>(::operator new(CHUNK_BYTES));
    FreeBlock* head = nullptr;
    for (std::size_t at = CHUNK_BYTES / size * size; at >= size; at -= size) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + at - size);
        b->next = head;
        head = b;
    }
    return head;
}

}  // namespace

void* tree_alloc(std::size_t bytes) {
    if (bytes == 0 || bytes > CLASSES * CLASS_BYTES) return ::operator new(bytes);
    const std::size_t c = (bytes - 1) / CLASS_BYTES;
    if (lists_gone) {
        Shared& s = shared();
        {
            std::lock_guard lock(s.m);
            if (FreeBlock* b = s.lists[c]) {
                s.lists[c] = b->next;
                return b;
            }
        }
        FreeBlock* fresh = refill(c);
        std::lock_guard lock(s.m);
        push_all(s.lists[c], fresh->next);
        return fresh;
    }
    FreeBlock*& list = lists.free[c];
    if (list == nullptr) list = refill(c);
    FreeBlock* b = list;
    list = b->next;
    return b;
}

void tree_free(void* p, std::size_t bytes) noexcept {
    if (p == nullptr) return;
    if (bytes == 0 || bytes > CLASSES * CLASS_BYTES) {
        ::operator delete(p);
        return;
    }
    const std::size_t c = (bytes - 1) / CLASS_BYTES;
    auto* b = static_cast<FreeBlock*>(p);
    if (lists_gone) {
        Shared& s = shared();
        std::lock_guard lock(s.m);
        b->next = s.lists[c];
        s.lists[c] = b;
        return;
    }
    b->next = lists.free[c];
    lists.free[c] = b;
}

#endif

}  // namespace mirt::save::json::detail
