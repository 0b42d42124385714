// The colony's job table, its queries, and the roster operations.
#include "core/sim/colony/workforce.h"

#include <array>
#include <utility>

#include "core/base/hash.h"
#include "core/sim/people/names.h"

namespace mirt::core::sim {

// [SECTION] Job table

namespace {

struct JobRow {
    ColonistJob kind;
    std::string_view title;
    std::string_view icon;
    std::string_view facility;  // empty: none
    std::string_view hint;
};

using J = ColonistJob;
constexpr std::array<JobRow, 14> JOB_ROWS{{
    {J::Landbouw, "Farming", "sprout", "akker",
     "Works the rows, sows, tends crops and delivers the harvest."},
    {J::Veehouder, "Rancher", "paw", "weiland",
     "Milks the bison in your pasture, brings the milk to the yard and feeds hungry animals "
     "(feed from the field, otherwise food)."},
    {J::Idle, "Wandering", "walk", "", "No task: the clone roams the colony."},
    {J::Mechanic, "Mechanic", "gear", "onderhoud",
     "Builds, repairs and maintains your buildings: speeds up prints, patches damage after a "
     "fight and services worn buildings before they break down. Zodu no longer has to do it all "
     "herself."},
    {J::Hout, "Logging", "tree", "woodDepot", "Fells trees and hauls the logs to the Biomass."},
    {J::Voedsel, "Foraging", "sprout", "berryDepot",
     "Picks berries and brings them to the food depot."},
    {J::Mijn, "Mining", "pickaxe", "mine", "Digs ore in the mine for minerals and credits."},
    {J::Water, "Water hauling", "drop", "waterDepot",
     "Hauls water from a found water vein to the cistern."},
    {J::Drager, "Carrier", "tree", "bosstapel",
     "Carries logs from the forest pile to the Biomass, so your loggers can keep cutting far "
     "out. Idle clones take this on their own."},
    {J::Bosbouwer, "Forester", "sprout", "stronk",
     "Plants young trees on the stumps your loggers leave. They take a quarter of an hour to "
     "grow, slower than you cut."},
    {J::Prospector, "Prospector", "pickaxe", "prospectie",
     "Roams the land with a rock hammer, taps the stone and plants a beacon where ore is "
     "buried. A found vein is the spot for your next Mine."},
    {J::Wichelaar, "Water Seeker", "drop", "berryDepot",
     "Walks the land with a resonance rod that trembles near hidden water, and digs a well "
     "where it finds a vein."},
    {J::Wacht, "On guard", "shield", "kazerne",
     "Rifle training: 8 seconds and 20 energy per soldier. Defends the colony and follows your "
     "orders."},
    {J::Stad, "Dizi work", "briefcase", "stadsbaan",
     "Works in a shop or workshop. Walks from home to work in the morning and back at night. "
     "Free clones take open jobs on their own."},
}};

ColonistJobInfo info_of(const JobRow& row) {
    ColonistJobInfo info;
    info.title = row.title;
    info.icon = row.icon;
    info.hint = row.hint;
    if (!row.facility.empty()) info.facility = std::string(row.facility);
    info.kind = row.kind;
    return info;
}

bool offered(const ColonistJobInfo& job, const FacilitySet& facilities) {
    return !job.facility || facilities.contains(*job.facility);
}

constexpr std::uint8_t JOB_KINDS = 14;

}  // namespace

std::vector<ColonistJobInfo> build_job_table() {
    std::vector<ColonistJobInfo> table;
    table.reserve(JOB_ROWS.size());
    for (const JobRow& row : JOB_ROWS) table.push_back(info_of(row));
    return table;
}

const std::vector<ColonistJobInfo>& job_table() {
    // A function-local static: built once, thread-safe.
    static const std::vector<ColonistJobInfo> TABLE = build_job_table();
    return TABLE;
}

ColonistJobInfo clone_job_info(std::uint8_t kind) {
    const auto& table = job_table();
    for (const ColonistJobInfo& job : table) {
        if (static_cast<std::uint8_t>(job.kind) == kind) return job;
    }
    for (const ColonistJobInfo& job : table) {
        if (job.kind == ColonistJob::Idle) return job;
    }
    return info_of(JOB_ROWS[2]);
}

std::vector<ColonistJobInfo> offered_jobs(const FacilitySet& facilities) {
    std::vector<ColonistJobInfo> out;
    for (const ColonistJobInfo& job : job_table()) {
        if (offered(job, facilities)) out.push_back(job);
    }
    return out;
}

std::set<ColonistJob> offered_job_kinds(const FacilitySet& facilities) {
    std::set<ColonistJob> kinds;
    for (const ColonistJobInfo& job : job_table()) {
        if (offered(job, facilities)) kinds.insert(job.kind);
    }
    return kinds;
}

std::map<std::uint8_t, std::uint64_t> job_headcounts(const WorkforceState& colony) {
    std::map<std::uint8_t, std::uint64_t> counts;
    for (std::uint8_t k = 0; k < JOB_KINDS; ++k) counts[k] = 0;
    for (const Colonist& c : colony.colonists) ++counts[static_cast<std::uint8_t>(c.task)];
    return counts;
}

// [SECTION] Roster

namespace {

constexpr std::uint64_t ID_MIX = 0x2545F4914F6CDD1Dull;
// One below the SplitMix64 increment, so that the name seed of an id differs
// from its person seed.
constexpr std::uint64_t NAME_SEED_XOR = 0x9E3779B97F4A7C14ull;
constexpr std::uint64_t NAME_STATE_XOR = 0x9E3779B9112B1170ull;

}  // namespace

std::uint64_t colonist_name_seed(std::int64_t id) {
    const std::uint64_t x = static_cast<std::uint64_t>(id) * ID_MIX;
    return hash::splitmix64_mix((x ^ NAME_SEED_XOR) + hash::SPLITMIX64_GAMMA);
}

std::string unique_colonist_name(const WorkforceState& colony, const Persoon& person,
                                 std::uint64_t seed) {
    std::set<std::string, std::less<>> names;
    for (const Colonist& c : colony.colonists) names.insert(c.name);
    std::uint64_t state = seed ^ NAME_STATE_XOR;
    return resident_name(person.geslacht == Geslacht::Vrouw, state,
                         [&](std::string_view name) { return names.contains(name); });
}

Colonist add_colonist(WorkforceState& colony, std::optional<Persoon> person,
                      std::optional<std::string> name) {
    const std::int64_t id = colony.nextId;
    // Ids wrap like the counter they come from.
    colony.nextId = static_cast<std::int64_t>(static_cast<std::uint64_t>(id) + 1);
    Colonist c;
    c.id = id;
    c.name = name ? std::move(*name)
                  : unique_colonist_name(colony, person.value_or(Persoon{}), colonist_name_seed(id));
    c.persoon = std::move(person);
    colony.colonists.push_back(c);
    return c;
}

Colonist add_random_colonist(WorkforceState& colony, std::optional<std::string> name) {
    Persoon person = person_for_next(colony, 0, 0);
    return add_colonist(colony, std::move(person), std::move(name));
}

Persoon person_for_next(const WorkforceState& colony, std::uint64_t ahead, std::int64_t birth_day) {
    const std::uint64_t id = static_cast<std::uint64_t>(colony.nextId) + ahead;
    return Persoon::random(colonist_person_seed(id), static_cast<std::uint64_t>(birth_day), 2);
}

double staff_job(WorkforceState& colony, ColonistJob kind, double delta,
                 const std::optional<std::set<ColonistJob>>& offered) {
    if (kind == ColonistJob::Idle || delta == 0.0) return 0.0;
    double moved = 0.0;
    auto& list = colony.colonists;
    if (delta < 0.0) {
        for (Colonist& c : list) {
            if (!(moved < -delta)) break;
            if (c.task != kind) continue;
            c.task = ColonistJob::Idle;
            moved += 1.0;
        }
        return moved;
    }
    if (offered && !offered->contains(kind)) return 0.0;
    for (Colonist& c : list) {
        if (!(moved < delta)) break;
        if (c.task != ColonistJob::Idle) continue;
        c.task = kind;
        moved += 1.0;
    }
    if (kind == ColonistJob::Stad) return moved;
    for (auto it = list.rbegin(); it != list.rend() && moved < delta; ++it) {
        if (it->task != ColonistJob::Stad) continue;
        it->task = kind;
        moved += 1.0;
    }
    return moved;
}

}  // namespace mirt::core::sim
