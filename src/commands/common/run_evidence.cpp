// A test run's evidence, downloaded item by item into one directory. The
// file names come from the run record, so only fixed kinds and plain names
// of our own making pick a file; every write replaces what is at its name
// and never follows a link planted below the directory.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "workcopy/tree_files.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/run_evidence.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {

namespace {

std::string_view extension_of(const Json& element) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kExtensions{{
        {"application/json", "json"},
        {"image/jpeg", "jpg"},
        {"image/png", "png"},
        {"text/plain", "txt"},
        {"text/html", "html"},
    }};
    auto media_type = json::string_member(element, "media_type");
    if (media_type) {
        for (const auto& [type, extension] : kExtensions) {
            if (*media_type == type) return extension;
        }
    }
    return "bin";
}

// A kind that may become part of a file name.
bool is_plain_kind(std::string_view kind) {
    if (kind.empty() || kind.size() > 64 || kind == "." || kind == "..") return false;
    return std::all_of(kind.begin(), kind.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::int64_t index_of(const Json& element) { return json::i64_member(element, "idx").value_or(0); }

}  // namespace

std::string evidence_file_name(const Json& element) {
    const std::int64_t idx = index_of(element);
    const std::string extension(extension_of(element));
    auto kind = json::string_member(element, "kind");
    if (kind == "frame") {
        char number[32];
        std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(idx));
        return "frames/" + std::string(number) + "." + extension;
    }
    if (kind == "trace" || kind == "console" || kind == "network") return std::string(*kind) + "." + extension;
    const std::string_view shown = kind && is_plain_kind(*kind) ? *kind : std::string_view("evidence");
    return std::to_string(idx) + "-" + std::string(shown) + "." + extension;
}

std::vector<std::filesystem::path> download_run_evidence(api::ApiClient& client, Interrupt& interrupt,
                                                         const std::filesystem::path& directory,
                                                         const std::string& run_id, const Json& run) {
    auto top = tree::open_directory(directory, true);
    if (!top) throw std::move(top).error().wrap("creating " + display_path(directory));
    std::vector<std::filesystem::path> written;
    const Json* evidence = json::array_member(run, "evidence");
    if (evidence == nullptr) return written;
    tree::TreeWriter writer(std::move(*top), directory);
    const std::string base = "/api/v1/test-runs/" + api::encode_path_segment(run_id) + "/evidence/";
    for (const Json& element : *evidence) {
        const std::string bytes = api::api_get_bytes(client, base + std::to_string(index_of(element)), interrupt);
        const std::string name = evidence_file_name(element);
        writer.write_file(name, bytes).or_throw();
        written.push_back(directory / name);
    }
    return written;
}

}  // namespace wm::commands
