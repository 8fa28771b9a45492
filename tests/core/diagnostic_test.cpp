#include <gtest/gtest.h>

#include "wm/core/diagnostic.hpp"
#include "wm/core/json.hpp"

namespace wm {
namespace {

Json parse(const char* text) { return Json::parse(text); }

TEST(Diagnostic, ObjectAndArrayFormsReadTheSameRecord) {
    auto a = read_diagnostic(parse(R"({"level":"spec","severity":"warning","code":"c.x","message":"m","column":[1]})"));
    auto b = read_diagnostic(parse(R"(["spec","warning","c.x","m"])"));
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->level, Level::L1);
    EXPECT_EQ(a->severity, Severity::Warning);
    EXPECT_FALSE(a->file || a->line || a->host);

    auto full = read_diagnostic(parse(
        R"(["syntax","info","c","m","f.toml","spec.x",3,"h","vector","0.40","abc","s"])"));
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->line, 3u);
    EXPECT_EQ(full->secret, "s");
    EXPECT_EQ(read_diagnostic(full->to_json_value()).value(), *full);
}

TEST(Diagnostic, ReadingErrors) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"level":"spec","code":"c","message":"m"})", "missing field `severity`"},
        {R"({"severity":"error","message":"m"})", "missing field `level`"},
        {R"(["spec","error","c"])", "invalid length 3, expected struct Diagnostic with 12 elements"},
        {R"(["spec","error","c","m",null,null,null,null,null,null,null,null,null])",
         "invalid length 13, expected fewer elements in array"},
        {R"(5)", "invalid type: integer `5`, expected struct Diagnostic"},
        {R"({"level":"L1","severity":"error","code":"c","message":"m"})",
         "unknown variant `L1`, expected one of `syntax`, `spec`, `schema`, `sandbox`"},
        {R"({"level":{"spec":1},"severity":"error","code":"c","message":"m"})",
         "invalid type: integer `1`, expected unit variant"},
        {R"({"level":{"spec":null,"schema":null},"severity":"error","code":"c","message":"m"})",
         "invalid value: map, expected map with a single key"},
        {R"({"level":3,"severity":"error","code":"c","message":"m"})",
         "invalid type: integer `3`, expected string or map"},
        {R"({"level":"spec","severity":"error","code":"c","message":"m","line":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"level":"spec","severity":"error","code":"c","message":"m","line":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"level":"spec","severity":"error","code":5,"message":"m"})", "invalid type: integer `5`, expected a string"},
    };
    for (const auto& [text, message] : cases) {
        auto d = read_diagnostic(parse(text));
        ASSERT_FALSE(d) << text;
        EXPECT_EQ(d.error(), message) << text;
    }
    auto float_line = read_diagnostic(parse(R"({"level":"spec","severity":"error","code":"c","message":"m","line":3.0})"));
    EXPECT_FALSE(float_line);
}

TEST(Diagnostic, EnumFormsAndNullLine) {
    auto d = read_diagnostic(parse(R"({"level":{"spec":null},"severity":{"info":null},"code":"c","message":"m","line":null})"));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->level, Level::L1);
    EXPECT_EQ(d->severity, Severity::Info);
    EXPECT_FALSE(d->line);
    EXPECT_EQ(level_to_json_value(Level::L3), Json("sandbox"));
}

TEST(Diagnostic, DuplicateFieldInText) {
    auto d = read_diagnostic_text(R"({"level":"spec","severity":"error","code":"c","message":"m","line":1,"line":2})");
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().find("duplicate field `line`"), std::string::npos) << d.error();
    auto extra = read_diagnostic_text(R"({"x":1,"x":2,"level":"spec","severity":"error","code":"c","message":"m"})");
    EXPECT_TRUE(extra) << extra.error();
}

TEST(Diagnostic, Lists) {
    const char* good = R"({"level":"spec","severity":"error","code":"c","message":"m"})";
    Json mixed = Json::array({parse(good), 5, parse(good)});
    EXPECT_EQ(diagnostics_from_json(mixed).size(), 2u);
    EXPECT_TRUE(diagnostics_from_json(parse(good)).empty());
    EXPECT_FALSE(read_diagnostic_list(mixed));
    EXPECT_EQ(read_diagnostic_list(Json::array({parse(good)})).value().size(), 1u);
    EXPECT_FALSE(diagnostic_from_value(Json(5)));
}

TEST(Diagnostic, Format) {
    auto make = [](auto&& fill) {
        Diagnostic d;
        d.level = Level::L1;
        d.severity = Severity::Error;
        d.code = "spec.invalid_name";
        d.message = "bad name";
        fill(d);
        return format_diagnostic(d);
    };
    EXPECT_EQ(make([](Diagnostic&) {}), "error [spec] bad name (spec.invalid_name)");
    EXPECT_EQ(make([](Diagnostic& d) {
                  d.file = "a.toml";
                  d.line = 3;
                  d.path = "spec.x";
              }),
              "error [spec] a.toml:3 spec.x: bad name (spec.invalid_name)");
    EXPECT_EQ(make([](Diagnostic& d) { d.line = 3; }), "error [spec] bad name (spec.invalid_name)");
    EXPECT_EQ(make([](Diagnostic& d) { d.path = "spec.x"; }), "error [spec] spec.x: bad name (spec.invalid_name)");
    EXPECT_EQ(make([](Diagnostic& d) { d.host = "web-1"; }), "error [spec]  [web-1]: bad name (spec.invalid_name)");
    EXPECT_EQ(make([](Diagnostic& d) {
                  d.file = "f";
                  d.agent_kind = "vector";
                  d.agent_version = "0.40";
              }),
              "error [spec] f [vector 0.40]: bad name (spec.invalid_name)");
    EXPECT_EQ(make([](Diagnostic& d) { d.agent_kind = "vector"; }), "error [spec] bad name (spec.invalid_name)");
}

}  // namespace
}  // namespace wm
