#pragma once
// The process's counting allocator: heap blocks of any alignment, with one
// process-wide count of the bytes currently handed out.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mirt::app {

// Sum of the requested sizes of all live blocks (alignment padding and the
// global operator new's size header are not counted). Changed by every thread
// with atomic add/subtract; read it with a plain load.
extern constinit std::atomic<std::uint64_t> LIVE_BYTES;

// Blocks up to this alignment come straight from the heap, which always
// returns 16-byte aligned memory; larger alignments carry a header word.
inline constexpr std::size_t MIN_ALIGN = 16;

// The heap under a size-and-alignment interface. Alignments are powers of
// two. A failed request returns null and leaves the count unchanged; the
// caller then ends the process through `mirt::handle_alloc_error`.
struct CountingAllocator {
    static void* alloc(std::size_t size, std::size_t align) noexcept;
    static void* alloc_zeroed(std::size_t size, std::size_t align) noexcept;
    // `size` and `align` are those the block was allocated with. On null the
    // old block stays valid and counted.
    static void* realloc(void* ptr, std::size_t size, std::size_t align,
                         std::size_t new_size) noexcept;
    static void dealloc(void* ptr, std::size_t size, std::size_t align) noexcept;
};

// For the global operator new/delete: a block of `size` bytes at `align`
// with a hidden header in front that remembers size and alignment, so the
// release needs only the pointer. Only `size` is counted. Null on failure.
void* alloc_sized(std::size_t size, std::size_t align) noexcept;
void dealloc_sized(void* ptr) noexcept;

}  // namespace mirt::app
