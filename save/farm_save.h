#pragma once
// The farm's saved state (FarmSave): its clock, plots with their beds,
// workers with their work orders, animals, stores, switches and workshop; and
// the farm section of the configuration, which keeps a value that does not
// read as a FarmSave as it was stored.
//
// Every record reads from an object or an array of its values in field
// order, unknown keys skipped. Written as an object: an optional member is
// left out when it holds nothing, except a worker's "job" and "animal", which
// are written as null.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "save/farm_ids.h"
#include "save/farm_records.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/section.h"

namespace mirt::save::farm {

// A worker's work order: a bed of a field and what to do there.
struct FarmJob {
    std::string plot;        // id of the field
    std::uint64_t row = 0;   // index of the bed in the field's rows
    FarmAction action;

    friend bool operator==(const FarmJob&, const FarmJob&) = default;
};

// One field of the farm.
struct FarmPlot {
    std::optional<std::string> district;
    std::string id;
    Vec3 dir{};   // unit direction to the field's centre
    Vec3 face{};  // along the ground: the field's orientation
    double size = 0.0;
    CropId crop;
    CropId nextCrop;
    bool rotation = false;
    std::vector<FarmRow> rows;  // the beds, 18 on a new field
    double moisture = 0.0;
    double soil = 0.0;
    double buffer = 0.0;
    double priority = 0.0;
    IrrigationKind irrigation;
    bool valve = false;
    double tank = 0.0;
    bool drainage = false;
    bool rest = false;
    bool terrace = false;
    bool fenced = false;
    bool connection = false;  // joined to a water source
    double flow = 0.0;
    std::string note;
    std::optional<double> maintenance;
    std::optional<bool> supports;  // trellises
    bool manualOnly = false;       // written only when true

    friend bool operator==(const FarmPlot&, const FarmPlot&) = default;
};

// A clone, drone or the player working the farm.
struct FarmWorker {
    std::optional<std::string> assignedPlot;
    std::int64_t id = 0;
    Vec3 dir{};
    Vec3 fwd{};
    std::optional<FarmJob> job;  // null when none
    WorkerStage stage;
    double load = 0.0;  // of `crop`
    CropId crop;
    double water = 0.0;
    double seeds = 0.0;  // of `crop`
    double fatigue = 0.0;
    double skill = 0.0;
    std::optional<std::int64_t> animal;  // null when none
    double blocked = 0.0;
    std::optional<std::vector<Vec3>> route;
    std::optional<Vec3> destination;
    std::optional<WorkPreference> preference;
    std::optional<bool> manual;
    std::optional<double> handling;

    friend bool operator==(const FarmWorker&, const FarmWorker&) = default;
};

// Keys in byte order; workers by id, saved under the ids' decimal texts.
using FarmPlots = std::map<std::string, FarmPlot>;
using FarmWorkers = std::map<std::int64_t, FarmWorker>;

// The whole farm.
struct FarmSave {
    std::int64_t version = 0;  // 2 when written by the game
    double time = 0.0;         // farm clock, seconds
    FarmPlots plots;
    FarmWorkers workers;
    FarmAnimals animals;
    double compost = 0.0;
    double scraps = 0.0;
    double delivered = 0.0;
    double waterUsed = 0.0;
    double harvested = 0.0;
    bool weather = false;       // farm rain
    bool reserveSeeds = false;  // seed reserve
    double storage = 0.0;
    double rain = 0.0;
    std::optional<bool> barn;
    std::optional<bool> stable;
    std::optional<bool> coldStorage;
    std::optional<bool> manual;  // the player works it
    std::optional<Vec3> yard;
    std::optional<FarmWorkshop> workshop;
    std::optional<double> stepRemainder;  // seconds short of a whole tick
    std::optional<CropAmounts> inventory;
    std::optional<CropDestinations> destinations;
    std::optional<double> foodReserve;
    std::optional<double> storageWater;
    std::optional<CropAmounts> seeds;
    std::optional<CropAmounts> produce;
    std::optional<bool> autoFarmers;

    // The farm as a JSON value (keys in byte order), to place under "farm".
    // Cannot fail: a float that is not finite is written as 0.0 for NaN and
    // the largest finite value for an infinity, or left out when optional.
    core::Result<json::Value> to_json_value() const;

    friend bool operator==(const FarmSave&, const FarmSave&) = default;
};

// "struct FarmJob", "struct FarmPlot", "struct FarmWorker", "struct FarmSave".
const record::Record<FarmJob>& record_table(const FarmJob*);
const record::Record<FarmPlot>& record_table(const FarmPlot*);
const record::Record<FarmWorker>& record_table(const FarmWorker*);
const record::Record<FarmSave>& record_table(const FarmSave*);

// The "farm" member of the configuration: the record when the stored value
// reads as one, else the value as stored, so that saving loses nothing while
// the game starts a fresh farm.
using FarmSection = space::Section<FarmSave>;

// The workshop of a farm that has none saved: no station built, every
// product at 0, "meel" kept in store and the other products sent to food,
// next job 1, no order.
FarmWorkshop default_workshop();

// A new farm: version 2, compost 8, storage 120, food reserve 24, rain and
// seed reserve on, every crop in store at 0, seed 36 "graan" and 18 of each
// other crop, the default destinations and workshop.
FarmSave fresh_farm();

// The farm the game runs from the "farm" member of the configuration. A
// record of version 1 or 2 is taken over: absent amounts, clock remainder
// and workshop filled in, the crop maps completed to all five crops (an
// amount that is not finite and above 0 becomes 0; seed starts from 18
// "boon" and 18 "tomaat"), the destinations laid over the defaults with
// "voer" always kept in store, the saved workshop laid over the default one.
// The result is version 2. Anything else (no member, another version, a
// value that did not read) gives the fresh farm.
FarmSave farm_take_over(const std::optional<FarmSection>& section);

// Never fails.
void read_json(record::Source& s, FarmSection& out);
void write_json(record::Writer& w, const FarmSection& section);
std::string section_text(const FarmSection& section);

}  // namespace mirt::save::farm
