#pragma once
// A Haven's spacewalk (eva = extravehicular activity) state: the roles given
// to residents, the player's mining orders, and the workers outside.
//
// The workers outside are kept as their saved JSON text (compact) until the
// spacewalk step models them; the run-time state of that step comes with it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mirt::core::haven {

// A spacewalk role.
enum class EvaTaak : std::uint8_t { Prospector, Cutter, Welder };

// A mining order: belt field number and rock id.
struct MijnBevel {
    std::uint8_t veld = 0;
    std::uint32_t uid = 0;

    friend bool operator==(const MijnBevel&, const MijnBevel&) = default;
};

struct HavenEva {
    std::map<std::int64_t, MijnBevel> mijnbevelen;         // resident id -> order
    std::vector<std::pair<std::int64_t, EvaTaak>> rollen;  // resident id, role
    std::vector<std::string> buiten;  // workers outside as saved text, in the order they went out

    // Whether the station's save carries the record: a role or a worker.
    bool in_use() const { return !rollen.empty() || !buiten.empty(); }

    friend bool operator==(const HavenEva&, const HavenEva&) = default;
};

}  // namespace mirt::core::haven
