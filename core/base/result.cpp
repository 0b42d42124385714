// Failure path of Result.
#include "core/base/result.h"

#include "core/base/panic.h"
#include "core/base/text.h"

namespace mirt::core::detail {

void result_failed(std::string_view what, const std::string* error, std::source_location where) {
    std::string message(what);
    if (error != nullptr) message += ": " + text::debug(*error);
    mirt::panic(message, where);
}

}  // namespace mirt::core::detail
