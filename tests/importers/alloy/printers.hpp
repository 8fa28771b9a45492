#pragma once
// Readable test failures: trees are printed as Alloy text.

#include <ostream>

#include "wm/importers/alloy/tree.hpp"
#include "wm/importers/alloy/writer.hpp"

namespace wm::importers::alloy {

inline void PrintTo(const AlloyValue& value, std::ostream* os) {
    std::string text;
    render_alloy_expr(value, 0, text);
    *os << text;
    if (const auto* raw = value.get_if<AlloyValue::Raw>()) {
        *os << " (raw; refs:";
        for (const AlloyPath& path : raw->refs) {
            *os << ' ';
            for (std::size_t i = 0; i < path.size(); ++i) *os << (i ? "." : "") << path[i];
        }
        *os << ')';
    }
}

inline void PrintTo(const AlloyStatement& statement, std::ostream* os) {
    *os << render_alloy_statements({statement}, 0);
}

}  // namespace wm::importers::alloy
