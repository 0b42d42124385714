// The process's global operator new and delete, counted by the allocator.
//
// Every form goes through the size-header blocks, so any delete form finds
// the size and alignment of what it releases. A failed throwing new ends the
// process with the allocation-failure report; the nothrow forms return null.
// This file must be linked into each executable as an object of its own.
#include <cstddef>
#include <new>

#include "app/alloc.h"
#include "core/base/panic.h"

namespace {

using mirt::app::alloc_sized;
using mirt::app::dealloc_sized;

constexpr std::size_t DEFAULT_ALIGN = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* new_or_abort(std::size_t size, std::size_t align) noexcept {
    void* p = alloc_sized(size, align);
    if (p == nullptr) {
        mirt::handle_alloc_error(size);
    }
    return p;
}

}  // namespace

// [SECTION] Allocation

void* operator new(std::size_t size) { return new_or_abort(size, DEFAULT_ALIGN); }
void* operator new[](std::size_t size) { return new_or_abort(size, DEFAULT_ALIGN); }
void* operator new(std::size_t size, std::align_val_t align) {
    return new_or_abort(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return new_or_abort(size, static_cast<std::size_t>(align));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_sized(size, DEFAULT_ALIGN);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return alloc_sized(size, DEFAULT_ALIGN);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return alloc_sized(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return alloc_sized(size, static_cast<std::size_t>(align));
}

// [SECTION] Release (the header knows size and alignment; passed ones are ignored)

void operator delete(void* p) noexcept { dealloc_sized(p); }
void operator delete[](void* p) noexcept { dealloc_sized(p); }
void operator delete(void* p, std::size_t) noexcept { dealloc_sized(p); }
void operator delete[](void* p, std::size_t) noexcept { dealloc_sized(p); }
void operator delete(void* p, std::align_val_t) noexcept { dealloc_sized(p); }
void operator delete[](void* p, std::align_val_t) noexcept { dealloc_sized(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { dealloc_sized(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { dealloc_sized(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { dealloc_sized(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { dealloc_sized(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    dealloc_sized(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    dealloc_sized(p);
}
