// Kept JSON members of the save document.
#include "save/save_doc_kept.h"

#include "save/record.h"

namespace mirt::save {

void KeptRecord::operator()(record::Source& s, std::optional<json::Value>& out) const {
    if (s.take_null()) {
        out.reset();
        return;
    }
    const record::Peek kind = s.peek();
    json::Value v = s.read_value();
    if (kind != record::Peek::Object && kind != record::Peek::Array) {
        record::invalid_type(record::describe(v), expecting);
    }
    out = std::move(v);
}

}  // namespace mirt::save
