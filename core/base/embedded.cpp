#include "core/base/embedded.h"

namespace mirt::embedded {
namespace {

struct Table {
    const Entry* entries;
    std::size_t count;
};

std::vector<Table>& tables() {
    static std::vector<Table> t;
    return t;
}

}  // namespace

Registrar::Registrar(const Entry* entries, std::size_t count) {
    tables().push_back({entries, count});
}

std::optional<std::span<const std::uint8_t>> find(std::string_view name) {
    for (const Table& t : tables()) {
        for (std::size_t i = 0; i < t.count; ++i) {
            if (name == t.entries[i].name) {
                return std::span<const std::uint8_t>(t.entries[i].begin, t.entries[i].end);
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> names() {
    std::vector<std::string_view> out;
    for (const Table& t : tables()) {
        for (std::size_t i = 0; i < t.count; ++i) out.emplace_back(t.entries[i].name);
    }
    return out;
}

}  // namespace mirt::embedded
