#include "wm/spec/usage_records.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<Product>& Product::schema() {
    static const RecordDef<Product> def{
        "Product",
        {
            required("name", &Product::name),
            required("match", &Product::match),
        },
    };
    return def;
}

const RecordDef<UsageApps>& UsageApps::schema() {
    static const RecordDef<UsageApps> def{"UsageApps", {optional("unmapped", &UsageApps::unmapped)}};
    return def;
}

const RecordDef<UsageWeb>& UsageWeb::schema() {
    static const RecordDef<UsageWeb> def{
        "UsageWeb",
        {
            required("domains", &UsageWeb::domains),
            optional("idleThreshold", &UsageWeb::idle_threshold),
        },
    };
    return def;
}

const RecordDef<Usage>& Usage::schema() {
    static const RecordDef<Usage> def{
        "Usage",
        {
            required("selector", &Usage::selector),
            required("interval", &Usage::interval),
            required("port", &Usage::port),
            defaulted("products", &Usage::products),
            defaulted("apps", &Usage::apps).always_written(),
            optional("web", &Usage::web),
        },
    };
    return def;
}

}  // namespace wm::spec
