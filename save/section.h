#pragma once
// A versioned section of the save document ("orbitalV1", "moonBaseV1"):
// its record when the stored value reads, else the value as stored, so that
// saving loses nothing while the game starts that part empty.

#include <optional>

#include "save/json.h"

namespace mirt::save::space {

template <class T>
struct Section {
    std::optional<T> record;
    json::Value stored;  // when `record` is empty

    // Equal when written the same (section_text, declared beside T's table).
    friend bool operator==(const Section& a, const Section& b) { return section_text(a) == section_text(b); }
};

}  // namespace mirt::save::space
