#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/error_forms.hpp"

namespace wm::output {
namespace {

TEST(ErrorForms, LevelsAndSeverities) {
    EXPECT_EQ(debug_text(wm::Level::L0), "L0");
    EXPECT_EQ(debug_text(wm::Level::L3), "L3");
    EXPECT_EQ(debug_text(wm::Severity::Error), "Error");
    EXPECT_EQ(debug_text(wm::Severity::Warning), "Warning");
    EXPECT_EQ(debug_text(wm::Severity::Info), "Info");
}

TEST(ErrorForms, DiagnosticRecord) {
    wm::Diagnostic d;
    d.level = wm::Level::L1;
    d.severity = wm::Severity::Warning;
    d.code = "spec.invalid_name";
    d.message = "name \"Web\" is not lower case";
    d.file = "layers/web.toml";
    d.line = 3;
    EXPECT_EQ(debug_text(d),
              "Diagnostic { level: L1, severity: Warning, code: \"spec.invalid_name\", "
              "message: \"name \\\"Web\\\" is not lower case\", file: Some(\"layers/web.toml\"), path: None, "
              "line: Some(3), host: None, agent_kind: None, agent_version: None, artifact_hash: None, secret: None }");
}

TEST(ErrorForms, ApiErrorListsDiagnosticsInOrder) {
    api::ApiResponse response;
    response.status = 422;
    response.body = R"({"code":"invalid","title":"Invalid","detail":"two problems","diagnostics":[
        {"level":"syntax","severity":"error","code":"a","message":"first"},
        {"level":"spec","severity":"info","code":"b","message":"second"}]})";
    api::ApiError error = api::ApiError::from_response(response);
    std::string text = debug_text(error);
    EXPECT_TRUE(text.starts_with("ApiError { status: 422, code: \"invalid\", title: \"Invalid\", "
                                 "detail: Some(\"two problems\"), diagnostics: [Diagnostic { level: L0, "
                                 "severity: Error, code: \"a\""))
        << text;
    EXPECT_LT(text.find("code: \"a\""), text.find("code: \"b\""));
    EXPECT_TRUE(text.ends_with(", body: " + json::to_compact(error.body()) + " }")) << text;

    api::ApiResponse bare;
    bare.status = 500;
    bare.body = R"({"title":"Down","extra":[1]})";
    std::string bare_text = debug_text(api::ApiError::from_response(bare));
    EXPECT_NE(bare_text.find("detail: None, diagnostics: [], body: {\"extra\":[1],\"title\":\"Down\"} }"),
              std::string::npos)
        << bare_text;
}

TEST(ErrorForms, OneValueAndBareShapes) {
    std::string out;
    fmt_debug_usage_error(out, "expected KEY=VALUE, got k");
    EXPECT_EQ(out, "UsageError(\"expected KEY=VALUE, got k\")");

    out.clear();
    DebugForm::one_text(out, "Recording", "line\n2");
    EXPECT_EQ(out, "Recording(\"line\\n2\")");

    out.clear();
    DebugForm::record(out, "Empty").finish();
    EXPECT_EQ(out, "Empty {}");
}

}  // namespace
}  // namespace wm::output
