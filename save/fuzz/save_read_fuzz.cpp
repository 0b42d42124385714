// libFuzzer entry for the save document reader: any input is refused with a
// message or read; a document that reads writes a text that reads back and
// writes the same text again. The straight-from-text path runs on the same
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "save/record.h"
#include "save/save_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using mirt::save::Save;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto doc = Save::read(text); doc.ok()) {
        const std::string first = doc->write_json();
        auto back = Save::read(first);
        if (!back.ok() || back->write_json() != first) std::abort();
    }
    if (auto direct = mirt::save::record::from_text<Save>(text);
        direct.ok() && direct->gameVersion == mirt::save::GAME_VERSION) {
        if (!Save::read(direct->write_json()).ok()) std::abort();
    }
    return 0;
}
