#include "wm/spec/test_records.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<Test>& Test::schema() {
    static const RecordDef<Test> def{
        "Test",
        {
            required("timeout", &Test::timeout),
            optional("selector", &Test::selector),
            defaulted("environments", &Test::environments),
            optional("browser", &Test::browser),
            optional("desktop", &Test::desktop),
            defaulted("evidence", &Test::evidence, Evidence::Failure).always_written(),
            defaulted("secrets", &Test::secrets),
            defaulted("params", &Test::params),
            defaulted("imports", &Test::imports),
            required("script", &Test::script),
            defaulted("files", &Test::files),
        },
    };
    return def;
}

bool Test::runs_in_environment(std::string_view environment) const {
    return spec::runs_in_environment(environments, environment);
}

ParamValues Test::param_defaults() const { return spec::param_defaults(params); }

const RecordDef<TestModule>& TestModule::schema() {
    static const RecordDef<TestModule> def{"TestModule", {required("script", &TestModule::script)}};
    return def;
}

const RecordDef<Monitor>& Monitor::schema() {
    static const RecordDef<Monitor> def{
        "Monitor",
        {
            required("test", &Monitor::test),
            required("interval", &Monitor::interval),
            required("selector", &Monitor::selector),
            optional("timeout", &Monitor::timeout),
            optional("environment", &Monitor::environment),
            defaulted("params", &Monitor::params),
        },
    };
    return def;
}

const RecordDef<Environment>& Environment::schema() {
    static const RecordDef<Environment> def{
        "Environment",
        {
            optional("selector", &Environment::selector),
            defaulted("values", &Environment::values),
        },
    };
    return def;
}

}  // namespace wm::spec
