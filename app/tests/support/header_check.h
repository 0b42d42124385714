#pragma once
// The light-header tests' checks. Included right after the header under test
// and before anything else of the game, it stops the build when that header
// brought in SDL or the GPU declarations, and gives COMPLETE<T>: whether T's
// definition came in.

#include <type_traits>

#ifdef SDL_h_
#error "the header under test brings in SDL"
#endif

// The GPU declarations take their macros back at their end, so their device
// handle tells: ::WGPUDevice is theirs when they came in, else this stand-in
// (a name declared in the global namespace itself hides the using-directive's).
namespace gpu_absent {
struct WGPUDevice;
}  // namespace gpu_absent
using namespace gpu_absent;
static_assert(std::is_same_v<::WGPUDevice, gpu_absent::WGPUDevice>,
              "the header under test brings in the GPU declarations");

namespace mirt::test {

// Whether T's definition has been seen in the including file.
template <class T, class = void>
constexpr bool COMPLETE = false;
template <class T>
constexpr bool COMPLETE<T, std::void_t<decltype(sizeof(T))>> = true;

}  // namespace mirt::test
