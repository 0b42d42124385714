#pragma once
// Files built into the executable (fonts, WGSL sources, JSON catalogs).
// The build registers them by name; see cmake/Embed.cmake.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mirt::embedded {

struct Entry {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

// Registers a generated table at static initialisation.
struct Registrar {
    Registrar(const Entry* entries, std::size_t count);
};

// The bytes of an embedded file, or nothing when no file has that name.
std::optional<std::span<const std::uint8_t>> find(std::string_view name);

// Every registered name, in registration order.
std::vector<std::string_view> names();

}  // namespace mirt::embedded
