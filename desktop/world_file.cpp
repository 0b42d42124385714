// The world-file check of a slot's "save.json".
#include "desktop/world_file.h"

#include <cstdint>
#include <string>
#include <utility>

#include "desktop/slots.h"

namespace mirt::desktop {

namespace json = save::json;

namespace {

bool is_u64(const json::Value* v, std::uint64_t expected) {
    return v != nullptr && v->as_u64() == expected;
}

}  // namespace

core::Result<WorldFileCheck> check_world_file(std::string_view bytes) {
    auto parsed = json::read(bytes);
    if (!parsed) return core::Err{"unreadable save: " + parsed.error().to_string()};
    json::Value& top = parsed.value();

    if (json::Object* header = top.as_object(); header != nullptr && header->contains("format")) {
        if (!is_u64(top.find("format"), SAVE_FORMAT)) {
            return core::Err{"unknown save format; please update the game"};
        }
        if (!is_u64(top.find("worldFormat"), WORLD_FORMAT)) {
            return core::Err{"unknown world version; please update the game"};
        }
        // "data" is read as it stands (null when absent, which the reader
        // refuses), without printing and parsing it again.
        const json::Value* data = top.find("data");
        auto doc = save::Save::from_value(data != nullptr ? *data : json::Value());
        if (!doc) return core::Err{doc.error()};
        return WorldFileCheck{std::move(*header), std::move(doc).value()};
    }

    // Old form: the document itself, with "cfg" and "runtime" objects.
    const json::Value* cfg = top.find("cfg");
    const json::Value* runtime = top.find("runtime");
    if (cfg == nullptr || !cfg->is_object() || runtime == nullptr || !runtime->is_object()) {
        return core::Err{"invalid old save: cfg/runtime missing"};
    }
    auto doc = save::Save::from_value(top);
    if (!doc) return core::Err{doc.error()};
    return WorldFileCheck{json::Object{}, std::move(doc).value()};
}

}  // namespace mirt::desktop
