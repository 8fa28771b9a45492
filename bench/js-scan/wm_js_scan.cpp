// wm-js-scan [--exports] FILE
//
// Scans a test script for its module statements and prints, as JSON, what
// the scanner found: {imports, exports, modules}, each import with its
// specifier, bindings, start, end and line; or {errors}, each with its kind,
// its message or specifier, and its line. With --exports, export statements
// are read; without, each is an error. Exit 0 when the scan succeeds, 3 when
// it fails, 1 on a usage or read error.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "wm/core/json.hpp"
#include "wm/spec/js_module.hpp"

namespace {

using wm::Json;
using namespace wm::spec;

constexpr const char* kUsage = "usage: wm-js-scan [--exports] FILE\n";

const char* binding_kind(ImportBinding::Kind kind) {
    switch (kind) {
        case ImportBinding::Kind::Default: return "default";
        case ImportBinding::Kind::Namespace: return "namespace";
        case ImportBinding::Kind::Named: return "named";
    }
    return "";
}

const char* export_kind(ExportKind kind) {
    switch (kind) {
        case ExportKind::Declaration: return "declaration";
        case ExportKind::DefaultNamed: return "default_named";
        case ExportKind::Default: return "default";
        case ExportKind::Local: return "local";
        case ExportKind::ReExport: return "re_export";
        case ExportKind::ReExportNamespace: return "re_export_namespace";
        case ExportKind::ReExportAll: return "re_export_all";
    }
    return "";
}

Json span(std::size_t start, std::size_t end, std::uint32_t line) {
    return Json{{"start", start}, {"end", end}, {"line", line}};
}

Json import_json(const ImportStatement& statement) {
    Json out = span(statement.start, statement.end, statement.line);
    out["specifier"] = statement.specifier;
    Json bindings = Json::array();
    for (const ImportBinding& b : statement.bindings) {
        Json binding{{"kind", binding_kind(b.kind)}, {"local", b.local}};
        if (b.kind == ImportBinding::Kind::Named) binding["imported"] = b.imported;
        bindings.push_back(std::move(binding));
    }
    out["bindings"] = std::move(bindings);
    return out;
}

Json export_json(const ExportStatement& statement) {
    Json out = span(statement.start, statement.end, statement.line);
    out["kind"] = export_kind(statement.kind);
    switch (statement.kind) {
        case ExportKind::Declaration: out["names"] = statement.names; break;
        case ExportKind::DefaultNamed: out["name"] = statement.name; break;
        case ExportKind::Default: break;
        case ExportKind::ReExportNamespace: out["namespace"] = statement.name; [[fallthrough]];
        case ExportKind::ReExportAll: out["specifier"] = statement.specifier; break;
        case ExportKind::ReExport: out["specifier"] = statement.specifier; [[fallthrough]];
        case ExportKind::Local: {
            Json bindings = Json::array();
            for (const ExportBinding& b : statement.bindings) {
                bindings.push_back(Json{{"local", b.local}, {"exported", b.exported}});
            }
            out["bindings"] = std::move(bindings);
            break;
        }
    }
    return out;
}

Json error_json(const ScanError& error) {
    Json out{{"line", error.line}};
    switch (error.kind) {
        case ScanError::Kind::Syntax:
            out["kind"] = "syntax";
            out["message"] = error.message;
            break;
        case ScanError::Kind::InvalidModuleName:
            out["kind"] = "invalid_module_name";
            out["specifier"] = error.specifier;
            break;
        case ScanError::Kind::ExportNotAllowed: out["kind"] = "export_not_allowed"; break;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool allow_exports = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exports") == 0) {
            allow_exports = true;
        } else if (path == nullptr && (argv[i][0] != '-' || argv[i][1] == '\0')) {
            path = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 1;
        }
    }
    if (path == nullptr) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "wm-js-scan: reading %s: %s\n", path, std::strerror(errno));
        return 1;
    }

    auto scan = scan_module_statements(text, std::nullopt, allow_exports);
    Json out = Json::object();
    if (scan) {
        Json imports = Json::array();
        for (const ImportStatement& s : scan->imports) imports.push_back(import_json(s));
        Json exports = Json::array();
        for (const ExportStatement& s : scan->exports) exports.push_back(export_json(s));
        out["imports"] = std::move(imports);
        out["exports"] = std::move(exports);
        out["modules"] = scan->modules;
    } else {
        Json errors = Json::array();
        for (const ScanError& e : scan.errors()) errors.push_back(error_json(e));
        out["errors"] = std::move(errors);
    }
    std::string text_out = wm::json::to_pretty(out);
    text_out += '\n';
    std::fwrite(text_out.data(), 1, text_out.size(), stdout);
    return scan ? 0 : 3;
}
