#include <gtest/gtest.h>

#include <cstdlib>

#include "wm/cli/cli.hpp"

namespace wm::cli {
namespace {

// A small grammar with the features later command families rely on.
Command grammar() {
    Command root("prog");
    root.about("A test program").version("9.9");
    root.arg(Arg("output").short_name('o').long_name("output").possible_values({"table", "json"}).default_value("table").global());
    root.arg(Arg("no_wait").long_name("no-wait").action(ArgAction::SetTrue).global());
    root.subcommand_required().arg_required_else_help();

    Command list("list");
    list.about("Lists things");
    list.arg(Arg("kind").long_name("kind").possible_values({"a", "b", "c"}).action(ArgAction::Append).value_delimiter(','));
    list.arg(Arg("limit").long_name("limit").int_range(1, 1000));
    list.arg(Arg("minutes").long_name("minutes").uint_range(5, 1440));
    list.arg(Arg("sort").long_name("sort").allow_hyphen_values());
    list.arg(Arg("verbose").short_name('v').action(ArgAction::Count));
    list.arg(Arg("quiet").short_name('q').action(ArgAction::SetTrue));
    root.subcommand(std::move(list));

    Command owner("owner");
    owner.arg(Arg("team").long_name("team").required().required_unless_present("none"));
    owner.arg(Arg("none").long_name("none").action(ArgAction::SetTrue).conflicts_with("team"));
    root.subcommand(std::move(owner));

    Command bind("bind");
    bind.arg(Arg("user").long_name("user"));
    bind.arg(Arg("team").long_name("team"));
    bind.group(ArgGroup{"subject", {"user", "team"}, true, false});
    root.subcommand(std::move(bind));

    Command move("move");
    move.arg(Arg("name").required());
    move.arg(Arg("offset").allow_negative_numbers().int_range(-10, 10));
    move.arg(Arg("rest").action(ArgAction::Append));
    root.subcommand(std::move(move));

    Command nested("nested");
    nested.subcommand_required().arg_required_else_help();
    nested.deferred([](Command& c) { c.subcommand(Command("leaf").about("The leaf")); });
    root.subcommand(std::move(nested));
    return root;
}

ArgMatches run(std::vector<std::string> words) {
    Command root = grammar();
    words.insert(words.begin(), "prog");
    return parse(root, words).or_throw();
}

ParseError error_of(std::vector<std::string> words) {
    Command root = grammar();
    words.insert(words.begin(), "prog");
    Expected<ArgMatches> matches = parse(root, words);
    if (!matches.ok()) {
        if (const ParseError* failure = ParseError::of(matches.error())) return *failure;
    }
    ADD_FAILURE() << "no parse error";
    return ParseError(ErrorKind::Io, "");
}

// The parse failure that `read` throws.
template <class F>
ParseError thrown_by(F&& read) {
    try {
        read();
    } catch (const Error& e) {
        if (const ParseError* failure = ParseError::of(e)) return *failure;
    }
    ADD_FAILURE() << "no parse error";
    return ParseError(ErrorKind::Io, "");
}

TEST(Parser, GlobalOptionsAreAcceptedAtAnyDepthAndSeenEverywhere) {
    for (auto words : std::vector<std::vector<std::string>>{{"-o", "json", "nested", "leaf"},
                                                            {"nested", "--output", "json", "leaf"},
                                                            {"nested", "leaf", "--output=json"},
                                                            {"nested", "leaf", "-ojson"}}) {
        ArgMatches m = run(words);
        EXPECT_EQ(m.get_one("output"), "json");
        EXPECT_EQ(m.subcommand_matches("nested")->subcommand_matches("leaf")->get_one("output"), "json");
        EXPECT_EQ(m.value_source("output"), ValueSource::CommandLine);
    }
    ArgMatches m = run({"list", "--no-wait"});
    EXPECT_TRUE(m.get_flag("no_wait"));
    EXPECT_EQ(m.get_one("output"), "table");
    EXPECT_EQ(m.value_source("output"), ValueSource::Default);
    EXPECT_FALSE(run({"list"}).get_flag("no_wait"));
    // Given before and after the command word: the deeper one wins.
    EXPECT_EQ(run({"-o", "json", "list", "-o", "table"}).get_one("output"), "table");
}

TEST(Parser, ValuesFlagsAndCounts) {
    ArgMatches m = run({"list", "--kind", "a,b", "--kind=c", "--limit", "1000", "--sort", "-name", "-vvq", "-v"});
    const ArgMatches* l = m.subcommand_matches("list");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_many("kind"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l->get_one("limit"), "1000");
    EXPECT_EQ(l->get_one("sort"), "-name");
    EXPECT_EQ(l->get_count("verbose"), 3u);
    EXPECT_TRUE(l->get_flag("quiet"));

    ArgMatches d = run({"list"});
    EXPECT_EQ(d.subcommand_matches("list")->get_count("verbose"), 0u);
    EXPECT_FALSE(d.subcommand_matches("list")->get_flag("quiet"));
    EXPECT_FALSE(d.subcommand_matches("list")->contains("limit"));
}

TEST(Parser, PositionalsNegativeNumbersAndTrailingWords) {
    ArgMatches m = run({"move", "box", "-3", "x", "y"});
    const ArgMatches* mv = m.subcommand_matches("move");
    EXPECT_EQ(mv->get_one("name"), "box");
    EXPECT_EQ(mv->get_one("offset"), "-3");
    EXPECT_EQ(mv->get_many("rest"), (std::vector<std::string>{"x", "y"}));
    ArgMatches t = run({"move", "--", "-name-", "1", "--help"});
    EXPECT_EQ(t.subcommand_matches("move")->get_one("name"), "-name-");
    EXPECT_EQ(t.subcommand_matches("move")->get_many("rest"), (std::vector<std::string>{"--help"}));
}

TEST(Parser, ErrorKindsTextsAndExitCodes) {
    struct Case {
        std::vector<std::string> words;
        ErrorKind kind;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"lst"}, ErrorKind::InvalidSubcommand,
         "error: the subcommand 'lst' wasn't recognized\n\n  tip: a similar subcommand exists: 'list'\n\n"
         "Usage: prog [OPTIONS] <COMMAND>\n\n"
         "For more information, try '--help'.\n"},
        {{"-o", "xml", "list"}, ErrorKind::InvalidValue,
         "error: invalid value 'xml' for '--output <OUTPUT>'\n  [possible values: table, json]\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--kind", "a,Z"}, ErrorKind::InvalidValue,
         "error: invalid value 'Z' for '--kind <KIND>'\n  [possible values: a, b, c]\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--limit", "0"}, ErrorKind::ValueValidation,
         "error: invalid value '0' for '--limit <LIMIT>': 0 is not in 1..=1000\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--limit", "99999999999999999999"}, ErrorKind::ValueValidation,
         "error: invalid value '99999999999999999999' for '--limit <LIMIT>': number too large to fit in target "
         "type\n\nFor more information, try '--help'.\n"},
        {{"list", "--limit", "x"}, ErrorKind::ValueValidation,
         "error: invalid value 'x' for '--limit <LIMIT>': invalid digit found in string\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--minutes=-1"}, ErrorKind::ValueValidation,
         "error: invalid value '-1' for '--minutes <MINUTES>': invalid digit found in string\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--minutes=4294967301"}, ErrorKind::ValueValidation,
         "error: invalid value '4294967301' for '--minutes <MINUTES>': 4294967301 is not in 5..=1440\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--limit"}, ErrorKind::TooFewValues,
         "error: a value is required for '--limit <LIMIT>' but none was supplied\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "extra"}, ErrorKind::UnknownArgument,
         "error: unexpected argument 'extra' found\n\nUsage: prog list [OPTIONS]\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--nope"}, ErrorKind::UnknownArgument,
         "error: unexpected argument '--nope' found\n\nUsage: prog list [OPTIONS]\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--limt", "1"}, ErrorKind::UnknownArgument,
         "error: unexpected argument '--limt' found\n\n  tip: a similar argument exists: '--limit'\n\n"
         "Usage: prog list [OPTIONS]\n\nFor more information, try '--help'.\n"},
        {{"nest"}, ErrorKind::InvalidSubcommand,
         "error: the subcommand 'nest' wasn't recognized\n\n  tip: a similar subcommand exists: 'nested'\n\n"
         "Usage: prog [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n"},
        {{"list", "-q", "-q"}, ErrorKind::ArgumentConflict,
         "error: the argument '-q' cannot be used multiple times\n\nUsage: prog list [OPTIONS]\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--limit", "1", "--limit", "2"}, ErrorKind::ArgumentConflict,
         "error: the argument '--limit <LIMIT>' cannot be used multiple times\n\nUsage: prog list [OPTIONS]\n\n"
         "For more information, try '--help'.\n"},
        {{"move"}, ErrorKind::MissingRequiredArgument,
         "error: the following required argument was not provided: name\n\n"
         "Usage: prog move [OPTIONS] <NAME> [OFFSET] [REST]...\n\nFor more information, try '--help'.\n"},
        {{"-o", "json"}, ErrorKind::MissingSubcommand,
         "error: a subcommand is required but one was not provided\n"
         "  [subcommands: list, owner, bind, move, nested, help]\n\nUsage: prog [OPTIONS] <COMMAND>\n\n"
         "For more information, try '--help'.\n"},
        {{"owner", "--team", "t", "--none"}, ErrorKind::ArgumentConflict,
         "error: the argument '--team <TEAM>' cannot be used with '--none'\n\n"
         "Usage: prog owner [OPTIONS] --team <TEAM>\n\nFor more information, try '--help'.\n"},
        {{"owner"}, ErrorKind::MissingRequiredArgument,
         "error: the following required argument was not provided: team\n\n"
         "Usage: prog owner [OPTIONS] --team <TEAM>\n\nFor more information, try '--help'.\n"},
        {{"bind"}, ErrorKind::MissingRequiredArgument,
         "error: the following required argument was not provided: <--user <USER>|--team <TEAM>>\n\n"
         "Usage: prog bind [OPTIONS]\n\nFor more information, try '--help'.\n"},
        {{"bind", "--user", "u", "--team", "t"}, ErrorKind::ArgumentConflict,
         "error: the argument '--user <USER>' cannot be used with '--team <TEAM>'\n\n"
         "Usage: prog bind [OPTIONS]\n\nFor more information, try '--help'.\n"},
        {{"move", "n", "-11"}, ErrorKind::ValueValidation,
         "error: invalid value '-11' for '<OFFSET>': -11 is not in -10..=10\n\n"
         "For more information, try '--help'.\n"},
        {{"list", "--version"}, ErrorKind::UnknownArgument,
         "error: unexpected argument '--version' found\n\nUsage: prog list [OPTIONS]\n\n"
         "For more information, try '--help'.\n"},
    };
    for (const Case& c : cases) {
        ParseError e = error_of(c.words);
        EXPECT_EQ(e.kind(), c.kind) << c.words.front();
        EXPECT_EQ(e.text(), c.text);
        EXPECT_TRUE(e.use_stderr());
        EXPECT_EQ(e.exit_code(), 2);
    }
    EXPECT_NO_THROW(run({"owner", "--none"}));
    EXPECT_NO_THROW(run({"bind", "--team", "t"}));
}

TEST(Parser, HelpAndVersionGoToStandardOutputWithExitZero) {
    ParseError v = error_of({"--version"});
    EXPECT_EQ(v.kind(), ErrorKind::DisplayVersion);
    EXPECT_EQ(v.text(), "prog 9.9\n");
    EXPECT_FALSE(v.use_stderr());
    EXPECT_EQ(v.exit_code(), 0);

    for (auto words : std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"help"}, {"list", "--help"}, {"help", "nested", "leaf"}}) {
        ParseError h = error_of(words);
        EXPECT_EQ(h.kind(), ErrorKind::DisplayHelp);
        EXPECT_EQ(h.exit_code(), 0);
    }
    EXPECT_EQ(error_of({"help", "nested", "leaf"}).text(),
              "The leaf\n\nUsage: prog nested leaf [OPTIONS]\n\nOptions:\n"
              "  -o, --output <OUTPUT>  [default: table] [possible values: table, json]\n"
              "      --no-wait\n"
              "  -h, --help             Print help\n");
}

TEST(Parser, NothingAfterACommandThatNeedsOneShowsItsHelpAsAnError) {
    ParseError root = error_of({});
    EXPECT_EQ(root.kind(), ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    EXPECT_EQ(root.exit_code(), 2);
    EXPECT_EQ(root.text().rfind("A test program\n\nUsage: prog [OPTIONS] <COMMAND>\n\nCommands:\n", 0), 0u);

    ParseError nested = error_of({"-o", "json", "nested"});
    EXPECT_EQ(nested.kind(), ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
    EXPECT_NE(nested.text().find("Usage: prog nested [OPTIONS] <COMMAND>\n"), std::string::npos);
    EXPECT_NE(nested.text().find("  leaf  The leaf\n"), std::string::npos);
}

TEST(Parser, EnvironmentFallbackIsReadWhenTheGrammarIsBuilt) {
    ::setenv("WM_CLI_TEST_CONTEXT", "from-env", 1);
    Command root("prog");
    root.arg(Arg("context").long_name("context").env("WM_CLI_TEST_CONTEXT").global());
    root.subcommand(Command("run"));
    ::unsetenv("WM_CLI_TEST_CONTEXT");

    ArgMatches m = parse(root, {"prog", "run"}).value();
    EXPECT_EQ(m.get_one("context"), "from-env");
    EXPECT_EQ(m.value_source("context"), ValueSource::Env);

    Command again = root;
    EXPECT_EQ(parse(again, {"prog", "run", "--context", "given"}).value().get_one("context"), "given");
    EXPECT_NE(root.render_help("").find("[env: WM_CLI_TEST_CONTEXT=from-env]"), std::string::npos);
}

TEST(Parser, HiddenEnvironmentValueStaysOutOfHelp) {
    ::setenv("WM_CLI_TEST_TOKEN", "s3cr3t", 1);
    Command root("prog");
    root.arg(Arg("token").long_name("token").env("WM_CLI_TEST_TOKEN").hide_env_value().required());
    ::unsetenv("WM_CLI_TEST_TOKEN");

    const std::string help = root.render_help("");
    EXPECT_EQ(parse(root, {"prog"}).value().get_one("token"), "s3cr3t");
    EXPECT_NE(help.find("[env: WM_CLI_TEST_TOKEN]"), std::string::npos) << help;
    EXPECT_EQ(help.find("s3cr3t"), std::string::npos) << help;
}

TEST(Parser, DeferredCommandsAreFilledOnlyWhenReached) {
    int filled = 0;
    Command root("prog");
    root.subcommand(Command("a").about("A").deferred([&](Command& c) {
        ++filled;
        c.arg(Arg("x").long_name("x"));
    }));
    root.subcommand(Command("b"));
    Command first = root;
    ASSERT_TRUE(parse(first, {"prog", "b"}).ok());
    EXPECT_EQ(filled, 0);
    EXPECT_NE(first.render_help("").find("  a     A\n"), std::string::npos);
    Command second = root;
    EXPECT_EQ(parse(second, {"prog", "a", "--x", "1"}).value().subcommand_matches("a")->get_one("x"), "1");
    EXPECT_EQ(filled, 1);
}

TEST(Parser, FinalisedTreeCarriesGlobalsHelpAndImplicitDefaults) {
    Command root = grammar();
    root.build_all();
    const Command* list = root.find_subcommand("list");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> ids;
    for (const Arg& a : list->get_args()) ids.push_back(a.id());
    EXPECT_EQ(ids, (std::vector<std::string>{"kind", "limit", "minutes", "sort", "verbose", "quiet", "output", "no_wait", "help"}));
    EXPECT_EQ(list->find_arg("quiet")->get_default_values(), std::vector<std::string>{"false"});
    EXPECT_EQ(list->find_arg("verbose")->get_default_values(), std::vector<std::string>{"0"});
    EXPECT_EQ(root.find_arg("version")->get_action(), ArgAction::Version);
    EXPECT_EQ(list->find_arg("version"), nullptr);
    EXPECT_EQ(root.get_subcommands().back().get_name(), "help");
    EXPECT_EQ(list->find_subcommand("help"), nullptr);
}

TEST(Parser, RawReaderErrors) {
    ParseError missing = thrown_by([] { throw_missing_argument("name"); });
    EXPECT_EQ(missing.kind(), ErrorKind::MissingRequiredArgument);
    EXPECT_EQ(missing.text(), "error: the following required argument was not provided: name\n");
    ParseError unrecognized = thrown_by([] { throw_unrecognized_subcommand("x"); });
    EXPECT_EQ(unrecognized.kind(), ErrorKind::InvalidSubcommand);
    EXPECT_EQ(unrecognized.text(), "error: the subcommand 'x' wasn't recognized\n");
    EXPECT_EQ(thrown_by([] { throw_missing_subcommand(); }).text(),
              "error: a subcommand is required but one was not provided\n");
}

TEST(Parser, OwnArgumentsThatMayNotGoWithASubcommand) {
    Command root("prog");
    root.arg(Arg("output").long_name("output").global());
    Command list("list");
    list.args_conflict_with_subcommands();
    list.arg(Arg("sort").long_name("sort"));
    list.arg(Arg("sync_reason").long_name("sync-reason"));
    list.subcommand(Command("summary").arg(Arg("by").long_name("by").required()));
    root.subcommand(std::move(list));
    const auto parse_words = [&](std::vector<std::string> words) {
        Command copy = root;
        words.insert(words.begin(), "prog");
        return parse(copy, words);
    };

    EXPECT_TRUE(parse_words({"list", "--sort", "x", "--sync-reason", "y"}).ok());
    EXPECT_TRUE(parse_words({"list", "--output", "json", "summary", "--by", "a"}).ok());
    auto failed = parse_words({"list", "--sync-reason", "y", "--sort", "x", "summary", "--by", "a"});
    ASSERT_FALSE(failed.ok());
    const ParseError* failure = ParseError::of(failed.error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), ErrorKind::ArgumentConflict);
    // The first own argument in declaration order, by its long name.
    EXPECT_EQ(failure->text(), "error: the argument '--sort' cannot be used with the subcommand 'summary'\n");
    // The subcommand's own errors come first.
    failure = ParseError::of(parse_words({"list", "--sort", "x", "summary"}).error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind(), ErrorKind::MissingRequiredArgument);
}

TEST(Parser, InvalidUtf8IsShownWithReplacementCharacters) {
    ParseError e = error_of({"lst\xff"});
    EXPECT_NE(e.text().find("'lst\xEF\xBF\xBD'"), std::string::npos);
}

}  // namespace
}  // namespace wm::cli
