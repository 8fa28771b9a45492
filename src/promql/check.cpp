#include "wm/promql/check.hpp"

#include "ast.hpp"
#include "text.hpp"

namespace wm::promql {

std::optional<std::string> check_promql(std::string_view text) {
    try {
        detail::NodePtr root = detail::parse_expression(text);
        detail::check_types(*root);
        return std::nullopt;
    } catch (const detail::Failure& failure) {
        return detail::format_error(text, failure.pos, failure.message);
    }
}

}  // namespace wm::promql
