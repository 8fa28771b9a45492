// `wendlectl test import-chrome NAME FILE`: a Chrome DevTools Recorder export
// turned into a Test document (and, with --interval, a Monitor) of the
// working copy. The conversion is the runner's; this handler reads the
// recording, writes the documents and reports the warnings. Nothing is sent
// to a server.

#include <cstdint>
#include <vector>

#include "test/test_rows.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/output/import_chrome_report.hpp"
#include "wm/runner/browser_bodies.hpp"
#include "wm/runner/recording_import.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<fs::path> kFile{"file"};
constexpr ArgKey<std::optional<std::string>> kOwner{"owner"};
constexpr ArgKey<std::optional<std::string>> kSelector{"selector"};
constexpr ArgKey<std::optional<std::string>> kInterval{"interval"};

// Recorder exports are well under a megabyte; a larger file is refused
// rather than parsed into memory.
constexpr std::uint64_t kMaxRecordingBytes = 16u << 20;

Json read_recording(const fs::path& cwd, const fs::path& file) {
    const fs::path joined = cwd / file;
    Expected<std::string> text = wm::read_text_file(joined, kMaxRecordingBytes);
    if (!text) throw io_error_at_path(display_path(joined), text.error().full_text());
    // The parser's messages give a line and column, never the content: the
    // recording may hold typed passwords.
    Expected<Json> recording = json::parse(*text);
    if (!recording) throw json_error_at_path(display_path(file), recording.error().full_text());
    return std::move(recording).value();
}

}  // namespace

// test import-chrome NAME FILE [--owner OWNER] [--selector SELECTOR] [--interval INTERVAL]
void import_chrome_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kFile.arg().value_name("FILE").required().path_value());
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER").help("Owner team (default: a placeholder to fill in)"));
    cmd.arg(kSelector.arg().long_name("selector").value_name("SELECTOR").help(
        "The monitor's runner selector in the short form (needs --interval)"));
    cmd.arg(kInterval.arg().long_name("interval").value_name("INTERVAL").help(
        "Also write a Monitor that runs the test at this interval"));
    cmd.group(cli::ArgGroup{"ImportChrome", {"name", "file", "owner", "selector", "interval"}, false, true});
}

int run_import_chrome(Call& call) {
    const output::OutputContext& out = call.out();
    const TestCommand::ImportChrome args = read_import_chrome(call.args());
    const Json recording = read_recording(out.cwd, args.file);

    runner::RecordingImportOptions options;
    options.name = args.name;
    options.owner = owner_or_unowned(args.owner);
    options.interval = args.interval;
    if (args.selector) options.selector = parse_selector_option(*args.selector).to_json_value();

    runner::RecordingImportResult result = runner::import_chrome_recording(options, recording);
    if (!result) throw Error::plain(result.error().display_text());
    const runner::ImportedRecording& imported = *result;
    const std::vector<std::string> warnings = runner::recording_import_warnings(imported, args.owner.has_value());

    // Inside a working copy the documents land under its root, else under
    // the current directory. The name was checked by the import, so the
    // relative paths stay below that base.
    const std::optional<WorkingCopy> working_copy = WorkingCopy::discover(out.cwd).or_throw();
    const fs::path base = working_copy ? working_copy->root : out.cwd;
    auto write = [&](const std::string& spec_path, const std::string& text) {
        write_tree_file(base, spec_path, text).or_throw();
        return display_path(base / spec_path);
    };

    Json report = Json::object();
    report["path"] = imported.test_path;
    report["file"] = write(imported.test_path, imported.test_text);
    report["monitor"] = nullptr;
    if (imported.monitor) {
        report["monitor"] = {{"path", imported.monitor->path},
                             {"file", write(imported.monitor->path, imported.monitor->text)}};
    }
    report["warnings"] = warnings;
    report["dropped_passwords"] = imported.dropped_passwords;
    report["typed_values"] = runner::serialize_typed_values(imported.typed_values);
    output::print_import_chrome_report(out, report);
    return kExitSuccess;
}

TestCommand::ImportChrome read_import_chrome(const cli::ArgMatches& matches) {
    return {kName.read(matches), kFile.read(matches), kOwner.read(matches), kSelector.read(matches),
            kInterval.read(matches)};
}

}  // namespace wm::commands
