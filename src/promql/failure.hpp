#pragma once
// The one refusal the parser carries: a byte position in the input and the
// reason. It is thrown inside the parser and turned into "L:C: parse error:
// what" at the public entry point.

#include <cstddef>
#include <string>

namespace wm::promql::detail {

struct Failure {
    std::size_t pos = 0;
    std::string message;
};

}  // namespace wm::promql::detail
