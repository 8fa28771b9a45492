// PromQL expressions: any text gets an answer, never a crash. A refusal reads
// "L:C: parse error: what" and carries no control character; an accepted
// expression is still accepted inside parentheses.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wm/promql/check.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool is_error_text(const std::string& error) {
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t from = i;
        while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i;
        return i > from;
    };
    if (!digits() || i >= error.size() || error[i++] != ':' || !digits()) return false;
    if (error.compare(i, 15, ": parse error: ") != 0) return false;
    for (char c : error) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto error = wm::promql::check_promql(text);
    if (error) {
        if (!is_error_text(*error)) broken("a refusal that is no \"L:C: parse error: what\" line");
        return 0;
    }
    // The line feed ends a trailing comment before the closing parenthesis.
    std::string wrapped = "(" + std::string(text) + "\n)";
    auto again = wm::promql::check_promql(wrapped);
    if (again && again->find("nests deeper than") == std::string::npos) {
        broken("an accepted expression refused inside parentheses");
    }
    return 0;
}
