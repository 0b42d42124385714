#pragma once
// The save document: the root record of a saved world ("save.json" of a
// slot), its reader with the version check, its check text and its stored
// value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "save/json.h"
#include "save/record_types.h"
#include "save/runtime.h"
#include "save/save_cfg.h"

namespace mirt::save {

// The only document version this game reads.
inline constexpr std::uint32_t GAME_VERSION = 1;

struct Save {
    std::string name;  // slot metadata
    std::optional<std::string> projectId;
    std::optional<std::string> slotId;
    std::uint32_t gameVersion = GAME_VERSION;
    SaveCfg cfg;
    RuntimeState runtime;
    json::Object extras;  // every other top-level member

    // Reads one world document: the JSON text is parsed, must be an object
    // of version 1 ("gameVersion" absent counts as 1), and is converted
    // member by member; then repeated placed-service ids are replaced by
    // fresh "svc" numbers. Messages: "save.json: " + the JSON or record
    // error, "save.json must be an object", "invalid gameVersion", "save
    // version {} is not supported; this game reads version 1".
    static core::Result<Save> read(std::string_view text);
    // Save::read of a document that is parsed already, with the same checks
    // and messages.
    static core::Result<Save> from_value(const json::Value& doc);

    // The whole document as compact JSON text, members in declaration order
    // ("projectId" and "slotId" only when present), the kept members after
    // "runtime". Cannot fail. A float that is not finite is written as null in
    // an optional member (it reads back as absent); any other member holds
    // 0.0 for NaN and the largest finite value for an infinity, so the
    // document always reads back.
    std::string write_json() const;

    // The document as a JSON value: the same members, values and omissions
    // as write_json, every object's keys in byte order and 32-bit floats
    // widened to 64 bits. The stored file is printed from it. Cannot fail.
    core::Result<json::Value> to_json_value() const;

    friend bool operator==(const Save&, const Save&) = default;
};

// "struct Save": the root members, read on either path without the version
// check and the service id repair of Save::read (straight from text a known
// member given twice fails).
const record::Record<Save>& record_table(const Save*);

}  // namespace mirt::save
