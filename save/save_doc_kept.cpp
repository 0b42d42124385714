// Kept JSON members of the save document.
#include "save/save_doc_kept.h"

#include "save/record.h"

namespace mirt::save {

json::Value read_kept_record(record::Source& s, std::string_view expecting) {
    const record::Peek kind = s.peek();
    json::Value v = s.read_value();
    if (kind != record::Peek::Object && kind != record::Peek::Array) {
        record::invalid_type(record::describe(v), expecting);
    }
    return v;
}

void KeptRecord::operator()(record::Source& s, std::optional<json::Value>& out) const {
    if (s.take_null()) {
        out.reset();
        return;
    }
    out = read_kept_record(s, expecting);
}

}  // namespace mirt::save
