// `wendlectl test explore`: the grammar of its seven subcommands and their
// record. Sessions are not served by this build yet: every subcommand ends in
// run_explore.

#include "test/test_rows.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/families.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

constexpr ArgKey<std::optional<std::string>> kUrl{"url"};
constexpr ArgKey<std::optional<std::string>> kApp{"app"};
constexpr ArgKey<std::optional<fs::path>> kTest{"test"};
constexpr ArgKey<std::optional<std::string>> kEnvironment{"environment"};
constexpr ArgKey<std::vector<std::string>> kParams{"params"};
constexpr ArgKey<std::vector<std::string>> kAllow{"allow"};
constexpr ArgKey<std::optional<std::string>> kViewport{"viewport"};
constexpr ArgKey<std::optional<std::string>> kRunner{"runner"};
constexpr ArgKey<std::optional<fs::path>> kScreenshot{"screenshot"};
constexpr ArgKey<std::optional<std::string>> kScript{"script"};
constexpr ArgKey<std::optional<fs::path>> kFile{"file"};
constexpr ArgKey<std::optional<std::string>> kSession{"session"};

cli::Arg screenshot_arg() { return kScreenshot.arg().long_name("screenshot").value_name("FILE").path_value(); }
cli::Arg session_arg() { return kSession.arg().long_name("session").value_name("SESSION"); }

}  // namespace

// test explore start [URL] [--app APP] [--test TEST [--env NAME] [--param K=V]...] [--allow HOST]...
//                    [--viewport VIEWPORT] [--runner RUNNER] [--screenshot FILE]
void explore_start_grammar(cli::Command& cmd) {
    cmd.arg(kUrl.arg().value_name("URL"));
    cmd.arg(kApp.arg()
                .long_name("app")
                .value_name("APP")
                .conflicts_with("url")
                .help("Start this app on a runner that explores desktop apps (instead of a URL)"));
    cmd.arg(kTest.arg().long_name("test").value_name("TEST").path_value().help(
        "Take startUrl, allowHosts and viewport (or the app) from this Test file"));
    cmd.arg(kEnvironment.arg()
                .long_name("env")
                .value_name("NAME")
                .requires_arg("test")
                .help("Resolve the Test file's target with this Environment: the working copy's file, else the "
                      "head revision's"));
    cmd.arg(kParams.arg()
                .long_name("param")
                .value_name("K=V")
                .action(cli::ArgAction::Append)
                .requires_arg("test")
                .help("A parameter's value for the Test file's target, above the environment's (repeatable)"));
    cmd.arg(kAllow.arg()
                .long_name("allow")
                .value_name("HOST")
                .action(cli::ArgAction::Append)
                .help("Allowed host besides the start URL's (repeatable; *.example.com covers its subdomains)"));
    cmd.arg(kViewport.arg().long_name("viewport").value_name("VIEWPORT").help(
        "Viewport WIDTHxHEIGHT (default 1280x800)"));
    cmd.arg(kRunner.arg().long_name("runner").value_name("RUNNER").help(
        "Exploration runner: host name or agent id (default: picked by the server)"));
    cmd.arg(screenshot_arg().help("Save a screenshot of the page (PNG)"));
}

// test explore do [SCRIPT] [--file FILE] [--screenshot FILE] [--session SESSION]
void explore_do_grammar(cli::Command& cmd) {
    cmd.arg(kScript.arg().value_name("SCRIPT").help(
        "Test API calls, e.g. 'app.click({ role: \"button\", name: \"Next\" })'"));
    cmd.arg(kFile.arg().long_name("file").value_name("FILE").path_value().help(
        "Read the fragment from this file instead"));
    cmd.arg(screenshot_arg().help("Save a screenshot of the page after the fragment (PNG)"));
    cmd.arg(session_arg());
}

// test explore snapshot [--screenshot FILE] [--session SESSION]
void explore_snapshot_grammar(cli::Command& cmd) {
    cmd.arg(screenshot_arg());
    cmd.arg(session_arg());
}

// test explore stop [--session SESSION]
void explore_session_grammar(cli::Command& cmd) { cmd.arg(session_arg()); }

int run_explore(Call& call) { return run_unavailable(call); }

ExploreCommand ExploreCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "start") {
        return ExploreCommand{Start{kUrl.read(sub), kApp.read(sub), kTest.read(sub), kEnvironment.read(sub),
                                    kParams.read(sub), kAllow.read(sub), kViewport.read(sub), kRunner.read(sub),
                                    kScreenshot.read(sub)}};
    }
    if (*name == "do") {
        return ExploreCommand{Do{kScript.read(sub), kFile.read(sub), kScreenshot.read(sub), kSession.read(sub)}};
    }
    if (*name == "snapshot") return ExploreCommand{Snapshot{kScreenshot.read(sub), kSession.read(sub)}};
    if (*name == "stop") return ExploreCommand{Stop{kSession.read(sub)}};
    if (*name == "list") return ExploreCommand{List{}};
    if (*name == "runners") return ExploreCommand{Runners{}};
    if (*name == "pair") return ExploreCommand{Pair{}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
