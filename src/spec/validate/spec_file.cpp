// One spec file from path and text to the accepted file or its findings.

#include <string>
#include <utility>
#include <variant>

#include "../canonical/writer.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/spec/canonical.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/document_writer.hpp"
#include "wm/spec/toml_value.hpp"
#include "wm/spec/validate.hpp"

namespace wm::spec {

namespace {

constexpr std::string_view kExtension = ".toml";

std::vector<Diagnostic> one_finding(std::string_view path, std::string_view code, std::string message,
                                    std::optional<std::uint32_t> line = std::nullopt) {
    std::vector<Diagnostic> findings;
    findings.push_back(new_file_diagnostic_owned(code, std::move(message), path));
    findings.back().line = line;
    return findings;
}

}  // namespace

bool is_valid_spec_path(std::string_view path) {
    if (path.size() < kExtension.size() || !path.ends_with(kExtension)) return false;
    if (path.size() > kMaxSpecPathBytes || path.front() == '/') return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view piece = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (piece.empty() || piece.front() == '.') return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    for (std::size_t i = 0; i < path.size();) {
        utf8::Decoded d = utf8::decode(path, i);
        if (!d.ok || unicode::is_control(d.code_point) || d.code_point == U'\\') return false;
        i += d.length;
    }
    return true;
}

FindingsOr<ValidatedSpecFile> validate_spec_file(std::string_view path, std::string_view text) {
    if (!is_valid_spec_path(path)) return one_finding(path, "spec.invalid_path", "invalid spec path " + quoted(path));

    auto tree = read_spec_toml(text);
    if (!tree) {
        SpecSyntaxError error = SpecSyntaxError::of(tree.error());
        return one_finding(path, "spec.syntax", std::move(error.message), error.line);
    }

    auto document = read_spec_document(*tree);
    if (!document) return one_finding(path, "spec.schema", document.error());

    std::vector<Diagnostic> findings = validate_spec_document(path, *document);
    if (!findings.empty()) {
        sort_findings(findings);
        return findings;
    }

    // The canonical text is kept only up to the limit; a longer one is
    // counted to the end, so the refusal can say its exact length.
    std::string canonical;
    {
        Json form = to_json_value(*document);
        SourceComments comments = collect_source_comments(text);
        canonical::TextSink sink(canonical, kMaxCanonicalBytes);
        canonical::write_document(sink, form, document->kind, comments);
        if (sink.size() > kMaxCanonicalBytes)
            return one_finding(path, "spec.syntax",
                               "file is " + std::to_string(sink.size()) + " bytes in canonical form, the limit is " +
                                   std::to_string(kMaxCanonicalBytes));
    }
    return ValidatedSpecFile{std::move(*document), std::string(path), std::move(canonical)};
}

FindingsOr<std::string> canonicalize_spec_file(std::string_view path, std::string_view text) {
    auto file = validate_spec_file(path, text);
    if (!file) return std::move(file).diagnostics();
    return std::move(file->canonical);
}

}  // namespace wm::spec
