// Reading and writing a saved design.
#include "save/blueprint.h"

#include "save/record.h"
#include "save/save_doc_kept.h"

namespace mirt::save {

void read_json(record::Source& s, Blueprint& out) {
    out.value = read_kept_record(s, "struct Blueprint");
}

void write_json(record::Writer& w, const Blueprint& bp) { w.value(bp.value); }

}  // namespace mirt::save
