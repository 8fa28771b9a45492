#pragma once
// Runs one command line through the real grammar and the family's handler,
// as the dispatcher does, with a scripted API client and in-memory streams.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../api/fake_api_client.hpp"
#include "wm/cli/cli.hpp"
#include "wm/commands/dispatcher.hpp"
#include "wm/commands/root.hpp"
#include "wm/core/error.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands::testing {

struct Outcome {
    int code = -1;
    std::string out, err;
};

// A fresh fake client per test; `run` records every request on it. Long
// operations are polled without pauses.
struct CommandHarness {
    std::shared_ptr<api::testing::FakeApiClient> api = std::make_shared<api::testing::FakeApiClient>();
    bool closed_stdout = false;
    bool stdout_terminal = false;  // standard output is a terminal
    // The working directory of the run (relative paths join onto it) and the
    // Ctrl-C watch its waits sleep through; the process's when null.
    std::filesystem::path cwd = ".";
    Interrupt* interrupt = nullptr;
    // Standard input; without it the command has none to read.
    std::optional<std::string> stdin_text;
    // The per-user cache directory of the run.
    std::filesystem::path cache_dir;
    // A client used in place of the fake one (a real client of a loopback server).
    api::ApiClientPtr client;

    const std::vector<api::ApiRequest>& requests() const { return api->requests; }

    Outcome run(const std::vector<std::string>& args) {
        Outcome r;
        cli::Command root = Cli::build_command();
        std::vector<std::string> words = {kProgramName};
        words.insert(words.end(), args.begin(), args.end());
        Cli parsed;
        try {
            parsed = Cli::from_arg_matches(cli::parse(root, words).or_throw());
        } catch (const Error& e) {
            const cli::ParseError* failure = cli::ParseError::of(e);
            if (failure == nullptr) throw;
            (failure->use_stderr() ? r.err : r.out) = failure->text();
            r.code = failure->exit_code();
            return r;
        }
        auto out = std::make_unique<output::StringWriter>();
        auto err = std::make_unique<output::StringWriter>();
        out->fail = closed_stdout;
        output::StringWriter* out_text = out.get();
        output::StringWriter* err_text = err.get();
        output::OutputContext ctx;
        ctx.stdout_writer = std::move(out);
        ctx.stderr_writer = std::move(err);
        if (stdin_text) ctx.stdin_reader = std::make_unique<output::StringReader>(*stdin_text);
        ctx.json = parsed.global.output == OutputFormat::Json;
        ctx.no_wait = parsed.global.no_wait;
        ctx.poll_interval = std::chrono::milliseconds(0);
        ctx.cwd = cwd;
        ctx.cache_dir = cache_dir;
        ctx.api = client ? client : api;
        ctx.interrupt = interrupt;
        ctx.stdout_is_terminal = stdout_terminal;
        try {
            r.code = run_command(parsed.command, ctx);
        } catch (const Error& e) {
            ctx.eprintln("error: " + e.full_text());
            r.code = exit_code_of_error(e);
        }
        r.out = out_text->text;
        r.err = err_text->text;
        return r;
    }
};

// The request's body read as JSON (null without a body).
inline Json body_of(const api::ApiRequest& request) {
    if (!request.body) return nullptr;
    return json::parse(*request.body).value();
}

// One request a command is expected to send.
struct Sent {
    api::ApiMethod method;
    std::string path;
    std::optional<std::string> body = std::nullopt;  // compact JSON
};

// The harness's requests are exactly `sent`, in order; `what` names the case.
inline void expect_sent(const CommandHarness& h, const std::vector<Sent>& sent, const std::string& what) {
    ASSERT_EQ(h.requests().size(), sent.size()) << what;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const api::ApiRequest& r = h.requests()[i];
        EXPECT_EQ(r.method, sent[i].method) << what << " #" << i;
        EXPECT_EQ(r.path, sent[i].path) << what << " #" << i;
        EXPECT_EQ(r.body, sent[i].body) << what << " #" << i;
    }
}

// The matches of the top-level command of `args` (given without the program
// name), as the dispatcher hands them to the family's argument record.
inline cli::ArgMatches top_level_matches(std::vector<std::string> args) {
    cli::Command root = Cli::build_command();
    args.insert(args.begin(), "wendlectl");
    return Cli::from_arg_matches(cli::parse(root, args).or_throw()).command.matches;
}

// Each record's from_arg_matches, given matches without a subcommand, fails
// with the parser's usage error.
template <typename... Records>
void expect_subcommand_required() {
    const std::function<void()> readers[] = {[] { Records::from_arg_matches(cli::ArgMatches{}); }...};
    for (const auto& read : readers) {
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "a subcommand is required but one was not provided");
            EXPECT_EQ(exit_code_of_error(e), 2);
        }
    }
}

}  // namespace wm::commands::testing
