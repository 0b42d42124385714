#pragma once
// A saved design (blueprint): the runtime part's "blueprints" and the design
// of each placed blueprint. Its fields are carried as the JSON value read
// until the design record itself is modelled; the interface stays.

#include "save/json.h"
#include "save/record_types.h"

namespace mirt::save {

// One design: an object or an array (the two forms of a record), kept as it
// was read and written back unchanged.
struct Blueprint {
    json::Value value = json::Value::empty_object();

    friend bool operator==(const Blueprint&, const Blueprint&) = default;
};

// Anything but an object or an array fails "invalid type: {}, expected
// struct Blueprint".
void read_json(record::Source& s, Blueprint& out);
void write_json(record::Writer& w, const Blueprint& bp);

}  // namespace mirt::save
