// JSON reader: recursive descent over the text into a value tree. The syntax,
// its error texts and positions are the shared scanner's (json_scan.h).
#include "save/json.h"

#include <utility>

#include "save/json_scan.h"

namespace mirt::save::json {

namespace {

struct Failure {
    Error error;
};

[[noreturn]] void throw_failure(Error&& error) { throw Failure{std::move(error)}; }

}  // namespace

Result<Value> read(std::string_view text) {
    detail::Scanner scanner(text, throw_failure);
    Result<Value> result{Value()};
    try {
        scanner.parse_value(result.value());
        scanner.end();
    } catch (Failure& f) {
        return std::move(f.error);
    }
    return result;
}

}  // namespace mirt::save::json
