#pragma once
// The wildlife spawn file "wildlife.json": the wildlife settings and one
// entry per kind of animal, with the seat of rideable animals.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/result.h"
#include "save/json.h"
#include "save/record_types.h"

namespace mirt::core::sim {
struct WildlifeFileSpec;
}

namespace mirt::save {

// Where a rider sits on an animal.
struct SeatSpec {
    std::string bone;                  // skeleton bone; empty: none named
    std::array<double, 3> position{};  // required
    double spread = 32.0;
    std::optional<double> transition;
};

// A seat: a bare boolean or a SeatSpec, told apart by the JSON type. Any
// failure inside reads as "data did not match any variant of untagged enum
// SeatJson".
struct SeatJson {
    std::variant<bool, SeatSpec> value;
};

// One kind of animal. Every key after "count" is absent when missing or null.
struct WildlifeEntry {
    std::string proto;  // prototype id; also names the model "protos/" + proto + ".glb"
    double count = 0.0;
    std::optional<double> speed;
    std::optional<double> size;
    std::optional<double> wander;
    std::optional<double> spawn_radius;
    std::optional<double> pause_min;
    std::optional<double> pause_max;
    std::optional<std::array<double, 3>> home;
    std::optional<double> home_radius;
    std::optional<double> herd_min;
    std::optional<double> herd_max;
    std::optional<bool> roam;
    std::optional<SeatJson> seat;
    std::optional<json::Value> ride;    // held as written
    std::optional<json::Value> combat;  // held as written
};

// The whole file. Every key is required.
struct WildlifeFile {
    double radius = 0.0;
    std::uint64_t animated = 0;
    double anim_range = 0.0;
    double roam_hide_range = 0.0;
    double roam_near_min = 0.0;
    double roam_near_max = 0.0;
    double flee_range = 0.0;
    std::vector<WildlifeEntry> wildlife;  // file order; may be empty

    // Reads the file's text; the error is the reader's text with its line
    // and column.
    static json::Result<WildlifeFile> from_json(std::string_view text);
};

const record::Record<SeatSpec>& record_table(const SeatSpec*);
void read_json(record::Source& s, SeatJson& out);
const record::Record<WildlifeEntry>& record_table(const WildlifeEntry*);
const record::Record<WildlifeFile>& record_table(const WildlifeFile*);

// WildlifeFile::from_json with the file's name before the error:
// "wildlife.json: " + the reader's text.
core::Result<WildlifeFile> read_wildlife_file(std::string_view text);

// The settings and entries the wildlife world builds from (seat, ride and
// combat stay behind).
core::sim::WildlifeFileSpec wildlife_spec(const WildlifeFile& file);

}  // namespace mirt::save
