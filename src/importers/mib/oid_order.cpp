#include "oid_order.hpp"

#include <cstdint>
#include <optional>

namespace wm::importers::mib {

namespace {

// Yields the numeric arcs of a dotted text, skipping pieces that are not
// decimal numbers within 64 bits.
class ArcReader {
public:
    explicit ArcReader(std::string_view text) : text_(text) {}

    std::optional<std::uint64_t> next() {
        while (pos_ <= text_.size() && !done_) {
            std::size_t dot = text_.find('.', pos_);
            if (dot == std::string_view::npos) {
                dot = text_.size();
                done_ = true;
            }
            const std::string_view piece = text_.substr(pos_, dot - pos_);
            pos_ = dot + 1;
            if (auto value = number(piece)) return value;
        }
        return std::nullopt;
    }

private:
    static std::optional<std::uint64_t> number(std::string_view piece) {
        if (piece.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
        }
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace

int compare_oids(std::string_view a, std::string_view b) {
    ArcReader left(a);
    ArcReader right(b);
    while (true) {
        const std::optional<std::uint64_t> x = left.next();
        const std::optional<std::uint64_t> y = right.next();
        if (!x || !y) return x ? 1 : (y ? -1 : 0);
        if (*x != *y) return *x < *y ? -1 : 1;
    }
}

bool oid_within(std::string_view oid, std::string_view anchor) {
    return oid.starts_with(anchor) && (oid.size() == anchor.size() || oid[anchor.size()] == '.');
}

}  // namespace wm::importers::mib
