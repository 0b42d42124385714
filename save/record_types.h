#pragma once
// Names of the record mapping (save/record.h) for headers that declare a
// record's table or a value's reader and writer, without its definitions.

namespace mirt::save::record {

class Source;
class Writer;
template <class T>
class Record;

}  // namespace mirt::save::record
