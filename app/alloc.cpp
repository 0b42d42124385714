// The counting allocator over malloc/calloc/realloc/free.
//
// Blocks with an alignment above 16 are over-allocated by the alignment; the
// address handed out is the next multiple of the alignment strictly above the
// heap block, and the heap block's address sits in the 8-byte word below it.
#include "app/alloc.h"

#include <cstdlib>
#include <cstring>

namespace mirt::app {

constinit std::atomic<std::uint64_t> LIVE_BYTES{0};

namespace {

// A heap block for `size` bytes at `align`, not counted; null on failure.
void* heap_take(std::size_t size, std::size_t align, bool zeroed) noexcept {
    if (align <= MIN_ALIGN) {
        return zeroed ? std::calloc(1, size) : std::malloc(size);
    }
    if (size > SIZE_MAX - align) {
        return nullptr;
    }
    void* raw = zeroed ? std::calloc(1, size + align) : std::malloc(size + align);
    if (raw == nullptr) {
        return nullptr;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(raw);
    // The heap is 16-aligned and align >= 32, so this leaves 16 to align
    // bytes below the result: room for the header word.
    auto* out = reinterpret_cast<char*>(base + (align - (base & (align - 1))));
    std::memcpy(out - sizeof(void*), &raw, sizeof(void*));
    return out;
}

// Returns a block taken by heap_take with the same alignment.
void heap_give(void* ptr, std::size_t align) noexcept {
    if (align <= MIN_ALIGN) {
        std::free(ptr);
        return;
    }
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<char*>(ptr) - sizeof(void*), sizeof(void*));
    std::free(raw);
}

// The header in front of an alloc_sized block, directly below the address.
struct SizeHeader {
    std::size_t size;
    std::size_t align;  // at least MIN_ALIGN; also the header's reserved room
};
static_assert(sizeof(SizeHeader) == MIN_ALIGN);

}  // namespace

// [SECTION] CountingAllocator

void* CountingAllocator::alloc(std::size_t size, std::size_t align) noexcept {
    void* p = heap_take(size, align, false);
    if (p != nullptr) {
        LIVE_BYTES.fetch_add(size);
    }
    return p;
}

void* CountingAllocator::alloc_zeroed(std::size_t size, std::size_t align) noexcept {
    void* p = heap_take(size, align, true);
    if (p != nullptr) {
        LIVE_BYTES.fetch_add(size);
    }
    return p;
}

void* CountingAllocator::realloc(void* ptr, std::size_t size, std::size_t align,
                                 std::size_t new_size) noexcept {
    if (align <= MIN_ALIGN) {
        // glibc's realloc to 0 bytes frees the block and returns null, which
        // would read as a refusal with the old block still live.
        void* p = std::realloc(ptr, new_size == 0 ? 1 : new_size);
        if (p == nullptr) {
            return nullptr;
        }
        if (new_size > size) {
            LIVE_BYTES.fetch_add(new_size - size);
        } else {
            LIVE_BYTES.fetch_sub(size - new_size);
        }
        return p;
    }
    void* p = alloc(new_size, align);
    if (p == nullptr) {
        return nullptr;
    }
    std::memcpy(p, ptr, size < new_size ? size : new_size);
    dealloc(ptr, size, align);
    return p;
}

void CountingAllocator::dealloc(void* ptr, std::size_t size, std::size_t align) noexcept {
    LIVE_BYTES.fetch_sub(size);
    heap_give(ptr, align);
}

// [SECTION] Size-header blocks for the global operator new

void* alloc_sized(std::size_t size, std::size_t align) noexcept {
    // The header room equals the alignment (at least 16), so the address
    // after it keeps the block's alignment.
    const std::size_t room = align < MIN_ALIGN ? MIN_ALIGN : align;
    if (size > SIZE_MAX - room) {
        return nullptr;
    }
    void* block = heap_take(size + room, room, false);
    if (block == nullptr) {
        return nullptr;
    }
    char* out = static_cast<char*>(block) + room;
    const SizeHeader header{size, room};
    std::memcpy(out - sizeof(SizeHeader), &header, sizeof(SizeHeader));
    LIVE_BYTES.fetch_add(size);
    return out;
}

void dealloc_sized(void* ptr) noexcept {
    if (ptr == nullptr) {
        return;
    }
    char* out = static_cast<char*>(ptr);
    SizeHeader header{};
    std::memcpy(&header, out - sizeof(SizeHeader), sizeof(SizeHeader));
    LIVE_BYTES.fetch_sub(header.size);
    heap_give(out - header.align, header.align);
}

}  // namespace mirt::app
