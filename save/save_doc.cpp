// The save document: its table, reading with the version check and the
// service id repair, and its two written forms.
//
// Sections:
//   [SECTION] Root record
//   [SECTION] Service id repair
//   [SECTION] Reading
//   [SECTION] Writing
#include "save/save_doc.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "save/record.h"

namespace mirt::save {

//-----------------------------------------------------------------------------
// [SECTION] Root record
//-----------------------------------------------------------------------------

const record::Record<Save>& record_table(const Save*) {
    static const record::Record<Save> rec{
        "struct Save",
        {
            record::def("name", &Save::name),
            record::opt("projectId", &Save::projectId).omit_empty(),
            record::opt("slotId", &Save::slotId).omit_empty(),
            record::def("gameVersion", &Save::gameVersion),
            record::def("cfg", &Save::cfg),
            record::def("runtime", &Save::runtime),
        },
        &Save::extras};
    return rec;
}

//-----------------------------------------------------------------------------
// [SECTION] Service id repair
//-----------------------------------------------------------------------------

namespace {

constexpr std::string_view SERVICE_PREFIX = "svc";

// N of an id "svc" + optional "+" + decimal digits, when N fits 64 bits.
std::optional<std::uint64_t> service_number(std::string_view id) {
    if (!id.starts_with(SERVICE_PREFIX)) return std::nullopt;
    std::string_view digits = id.substr(SERVICE_PREFIX.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::uint64_t n = 0;
    const char* end = digits.data() + digits.size();
    const auto [p, ec] = std::from_chars(digits.data(), end, n);
    if (ec != std::errc() || p != end) return std::nullopt;
    return n;
}

std::string* service_id(PlacedService& service) { return &service.id; }

// The first service with an id keeps it; every later one with the same id
// gets "svc" + (the largest number among the list's "svc" ids + 1).
void repair_service_ids(std::vector<PlacedService>& services) {
    std::set<std::string, std::less<>> in_list;
    std::optional<std::uint64_t> largest;
    for (PlacedService& service : services) {
        const std::string* id = service_id(service);
        if (!id) continue;
        in_list.insert(*id);
        if (const auto n = service_number(*id); n && (!largest || *n > *largest)) largest = n;
    }

    std::set<std::string, std::less<>> seen;
    for (PlacedService& service : services) {
        std::string* id = service_id(service);
        if (!id || seen.insert(*id).second) continue;

        std::uint64_t n = 1;
        std::string fresh;
        if (largest && *largest == std::numeric_limits<std::uint64_t>::max()) {
            // No number above the largest: take the lowest one not in use, so
            // that the ids stay unique.
            for (n = 1;; ++n) {
                fresh = std::string(SERVICE_PREFIX) + std::to_string(n);
                if (!in_list.contains(fresh)) break;
            }
        } else {
            n = largest ? *largest + 1 : 1;
            fresh = std::string(SERVICE_PREFIX) + std::to_string(n);
            largest = n;
        }
        in_list.insert(fresh);
        seen.insert(fresh);
        *id = std::move(fresh);
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------

core::Result<Save> Save::read(std::string_view text) {
    json::Result<json::Value> parsed = json::read(text);
    if (!parsed) return core::Err("save.json: " + parsed.error().to_string());
    return from_value(parsed.value());
}

core::Result<Save> Save::from_value(const json::Value& doc) {
    if (!doc.is_object()) return core::Err("save.json must be an object");

    // The version is checked before any member is looked at. Only the
    // integer 1 passes, so the member needs no rewriting afterwards.
    if (const json::Value* version = doc.find("gameVersion")) {
        const std::optional<std::uint64_t> v = version->as_u64();
        if (!v) return core::Err("invalid gameVersion");
        if (*v != GAME_VERSION) {
            return core::Err("save version " + std::to_string(*v) +
                             " is not supported; this game reads version " +
                             std::to_string(GAME_VERSION));
        }
    }

    json::Result<Save> save = record::from_value<Save>(doc);
    if (!save) return core::Err("save.json: " + save.error().to_string());
    repair_service_ids(save->cfg.placedServices);
    return std::move(save).value();
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

std::string Save::write_json() const {
    std::string out;
    out.reserve(128);
    record::write(out, *this);
    return out;
}

core::Result<json::Value> Save::to_json_value() const { return record::to_value(*this); }

}  // namespace mirt::save
