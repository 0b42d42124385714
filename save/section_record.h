#pragma once
// Reading, writing and the written text of a versioned section, for the
// sources that declare a section's reader and writer.

#include <string>
#include <utility>

#include "save/record.h"
#include "save/section.h"

namespace mirt::save::space {

// Never fails: a value that does not read as T is kept as stored.
template <class T>
void read_section(record::Source& s, Section<T>& out) {
    json::Value v = s.read_value();
    json::Result<T> r = record::from_value<T>(v);
    if (r) {
        out.record = std::move(*r);
        out.stored = json::Value();
    } else {
        out.record.reset();
        out.stored = std::move(v);
    }
}

template <class T>
void write_section(record::Writer& w, const Section<T>& section) {
    if (section.record) {
        record::write(w, *section.record);
    } else {
        w.value(section.stored);
    }
}

template <class T>
std::string section_text_of(const Section<T>& section) {
    std::string out;
    record::Writer w(out);
    write_section(w, section);
    return out;
}

}  // namespace mirt::save::space
