#include "core/panic.h"

#include <cstdio>

namespace mirt {

void panic(std::string_view message, std::source_location where) {
    std::fprintf(stderr, "thread panicked at %s:%u:%u:\n%.*s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column()),
                 static_cast<int>(message.size()), message.data());
    throw PanicUnwind{std::string(message)};
}

}  // namespace mirt
