// Matching and reading the spellings of the saved enumerations.
#include "save/enum_text.h"

#include <utility>

#include "core/base/panic.h"
#include "save/record.h"

namespace mirt::save::enum_detail {

std::string_view spelling_at(std::span<const std::string_view> names, std::size_t index,
                             std::string_view enum_name) {
    if (index >= names.size()) {
        std::string msg(enum_name);
        msg += " value ";
        msg += std::to_string(index);
        msg += " has no spelling";
        panic(msg);
    }
    return names[index];
}

json::Result<std::size_t> match_spelling(std::string_view name, const json::Value* payload,
                                         std::span<const std::string_view> names) {
    try {
        // The name is checked before the payload.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != name) continue;
            if (payload && !payload->is_null()) {
                record::invalid_type(record::describe(*payload), record::expect::UNIT);
            }
            return i;
        }
        record::unknown_variant(name, names);
    } catch (record::Failure& f) {
        return std::move(f.error);
    }
}

json::Result<std::size_t> deserialize_spelling(const json::Value& v,
                                               std::span<const std::string_view> names) {
    return record::from_value_with<std::size_t>(
        v, [&](record::Source& s, std::size_t& out) { out = read_spelling(s, names); });
}

std::size_t read_spelling(record::Source& s, std::span<const std::string_view> names) {
    return record::read_unit_variant(s, names);
}

void write_spelling(record::Writer& w, std::string_view spelling) { w.string(spelling); }

}  // namespace mirt::save::enum_detail
