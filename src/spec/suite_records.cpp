#include <array>

#include "wm/spec/reader.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 3> kSuiteNotifyKindNames = {"webhook", "github", "gitlab"};
}  // namespace

std::span<const std::string_view> EnumTraits<SuiteNotifyKind>::names() { return kSuiteNotifyKindNames; }

const RecordDef<SuiteNotify>& SuiteNotify::schema() {
    static const RecordDef<SuiteNotify> def{
        "SuiteNotify",
        {
            required("kind", &SuiteNotify::kind),
            required("url", &SuiteNotify::url),
            defaulted("on", &SuiteNotify::on),
            optional("secretRef", &SuiteNotify::secret_ref),
            optional("repo", &SuiteNotify::repo),
            optional("context", &SuiteNotify::context),
        },
    };
    return def;
}

const RecordDef<SuiteCaseRow>& SuiteCaseRow::schema() {
    static const RecordDef<SuiteCaseRow> def{
        "SuiteCaseRow",
        {
            required("name", &SuiteCaseRow::name),
            defaulted("params", &SuiteCaseRow::params),
        },
    };
    return def;
}

const RecordDef<Suite>& Suite::schema() {
    static const RecordDef<Suite> def{
        "Suite",
        {
            defaulted("tests", &Suite::tests),
            optional("testSelector", &Suite::test_selector),
            optional("setup", &Suite::setup),
            optional("teardown", &Suite::teardown),
            optional("selector", &Suite::selector),
            optional("environment", &Suite::environment),
            defaulted("params", &Suite::params),
            defaulted("matrix", &Suite::matrix),
            defaulted("matrixExclude", &Suite::matrix_exclude),
            defaulted("cases", &Suite::cases),
            defaulted("quarantine", &Suite::quarantine),
            defaulted("retries", &Suite::retries, std::uint32_t{0}),
            optional("maxParallel", &Suite::max_parallel),
            defaulted("failFast", &Suite::fail_fast, false),
            optional("schedule", &Suite::schedule),
            optional("timezone", &Suite::timezone),
            defaulted("notify", &Suite::notify),
        },
    };
    return def;
}

}  // namespace wm::spec
