// wm-mib: lists the objects of MIB files with numeric OIDs, or prints
// Telegraf inputs.snmp options for chosen objects, straight from the MIB
// reader (used by the MIB benchmark and for manual checks).
//
//   wm-mib [--object NAME]... [--telegraf] [--instance KEY] [-o json] FILE...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/mib/telegraf.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace mib = wm::importers::mib;

namespace {

struct Args {
    std::vector<std::string> objects;
    std::vector<std::string> files;
    bool telegraf = false;
    bool json = false;
    std::string instance = "inputs.snmp";
};

Args parse_args(int argc, char** argv) {
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw wm::Error::usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--object") {
            args.objects.push_back(value());
        } else if (arg == "--instance") {
            args.instance = value();
        } else if (arg == "--telegraf") {
            args.telegraf = true;
        } else if (arg == "-o" || arg == "--output") {
            const std::string mode = value();
            if (mode != "json" && mode != "table") throw wm::Error::usage("--output takes json or table");
            args.json = mode == "json";
        } else if (arg.starts_with("-") && arg != "-") {
            throw wm::Error::usage("unknown option " + arg);
        } else {
            args.files.push_back(arg);
        }
    }
    return args;
}

std::string read_file(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) throw wm::Error::plain(path + ": cannot be read");
    std::string text(size, '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) throw wm::Error::plain(path + ": cannot be read");
    if (!wm::utf8::is_valid(text)) text = wm::utf8::lossy(text);
    return text;
}

int run(const Args& args) {
    std::vector<std::string> texts;
    texts.reserve(args.files.size());
    for (const std::string& file : args.files) texts.push_back(read_file(file));
    std::vector<mib::MibSource> sources;
    for (std::size_t i = 0; i < texts.size(); ++i) sources.push_back({args.files[i], texts[i]});

    const mib::MibSet set = mib::parse_mib_module(sources);
    const std::vector<const mib::MibObject*> selected = mib::select_mib_objects(set, args.objects).or_throw();
    std::optional<std::string> telegraf;
    if (args.telegraf) {
        if (args.objects.empty()) throw wm::Error::usage("--telegraf needs --object NAME");
        telegraf = mib::write_telegraf_snmp_options(set, args.objects, args.instance).or_throw();
    }
    // Names and labels come from files and the command line: escapes keep them from driving the terminal.
    for (const std::string& note : mib::ambiguous_name_notes(set, args.objects)) {
        std::cerr << wm::output::visible_text(note) << '\n';
    }
    for (const mib::UnresolvedDefinition& u : set.unresolved) {
        std::cerr << wm::output::visible_text(mib::unresolved_line(u)) << '\n';
    }

    std::string out;
    if (args.json) {
        mib::append_mib_listing_json(out, set, selected, telegraf ? &*telegraf : nullptr);
        out += '\n';
    } else if (telegraf) {
        out = std::move(*telegraf);
    } else {
        std::vector<wm::output::TableRow> rows;
        rows.reserve(selected.size());
        for (const mib::MibObject* object : selected) rows.push_back(wm::output::mib_object_row(mib::mib_object_json(*object)));
        out = wm::output::format_table({"NAME", "OID", "KIND", "SYNTAX", "ACCESS", "UNITS"}, rows);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse_args(argc, argv));
    } catch (const wm::Error& error) {
        std::cerr << "error: " << wm::output::visible_text(error.full_text()) << '\n';
        return wm::exit_code_of_error(error);
    }
}
