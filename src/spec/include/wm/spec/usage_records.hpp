#pragma once
// The records of a Usage document: software-usage observation on the selected
// hosts, the products to recognise, unmapped applications and web domains.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

struct Product {
    std::string name;
    std::vector<std::string> match;

    static const RecordDef<Product>& schema();
    bool operator==(const Product&) const = default;
};

struct UsageApps {
    std::optional<std::string> unmapped;

    static const RecordDef<UsageApps>& schema();
    bool operator==(const UsageApps&) const = default;
};

struct UsageWeb {
    std::vector<std::string> domains;
    std::optional<std::string> idle_threshold;  // a duration text

    static const RecordDef<UsageWeb>& schema();
    bool operator==(const UsageWeb&) const = default;
};

struct Usage {
    LabelSelector selector;
    std::string interval;  // a duration text
    std::uint16_t port = 0;
    std::vector<Product> products;
    UsageApps apps;
    std::optional<UsageWeb> web;

    static const RecordDef<Usage>& schema();
    bool operator==(const Usage&) const = default;
};

}  // namespace wm::spec
