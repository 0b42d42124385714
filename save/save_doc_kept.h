#pragma once
// Kept JSON members of the save document: members the document does not model
// (or whose records are not modelled yet), carried through a read and a write
// unchanged.

#include <optional>
#include <string_view>

#include "save/json.h"

namespace mirt::save::record {
class Source;
}  // namespace mirt::save::record

namespace mirt::save {

// An object or an array (the two forms of a record) as its JSON value; any
// other value fails "invalid type: {}, expected {expecting}".
json::Value read_kept_record(record::Source& s, std::string_view expecting);

// Reader of an optional record whose own format is not modelled here: null
// reads as absent; an object or an array (the two forms of a record) is kept
// as its JSON value; any other value fails "invalid type: {}, expected
// {expecting}". It is written back as the value it holds.
struct KeptRecord {
    std::string_view expecting;  // "struct Workforce"
    void operator()(record::Source& s, std::optional<json::Value>& out) const;
};

}  // namespace mirt::save
