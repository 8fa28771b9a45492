#pragma once
// The call context: everything one run of a command's handler gets. Its
// arguments, read through typed keys (args.hpp); the server calls of the
// request layer, bound to the command's API client and its Ctrl-C watch; and
// the output context with the streams and the output mode. A handler prints
// through the printers of the output layer, which take `call.out()`.
//
//   int run_forget(Call& call) {
//       const std::string host = call.arg(kHost);
//       call.delete_json(host_path(host));
//       return output::print_ok(call.out(), "forgot host " + host);
//   }

#include <optional>
#include <string_view>

#include "wm/cli/cli.hpp"
#include "wm/commands/args.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm {
class Interrupt;
}

namespace wm::api {
class ApiClient;
}

namespace wm::output {
struct OutputContext;
struct ListingTable;
}

namespace wm::commands {

class Call {
public:
    // `path` is the command that runs ("host show"), `args` its own parse
    // result (global options included).
    Call(std::string_view path, const cli::ArgMatches& args, output::OutputContext& out)
        : path_(path), args_(args), out_(out) {}

    std::string_view path() const { return path_; }

    template <class T>
    T arg(const ArgKey<T>& key) const {
        return key.read(args_);
    }
    const cli::ArgMatches& args() const { return args_; }

    output::OutputContext& out() const { return out_; }
    // The context's Ctrl-C watch, or the process's when it has none.
    Interrupt& interrupt() const;

    // The JSON calls of the request layer (wm/api/json_calls.hpp) through this
    // command's client: a refused request throws the ApiError, a failed one
    // its error; "no server: ..." when the context has no server. A
    // successful answer that is not JSON ends the command with "the server's
    // answer to {METHOD} {path} is not JSON"; an empty one is null.
    Json get_json(std::string_view path) const;
    std::optional<Json> get_json_optional(std::string_view path) const;
    Json post_json(std::string_view path, const Json& body) const;
    Json put_json(std::string_view path, const Json& body) const;
    Json patch_json(std::string_view path, const Json& body) const;
    Json delete_json(std::string_view path) const;
    // Every page of a listing, merged (api_list_all), for a handler that
    // works on the values.
    Json list_all(std::string_view path) const;
    // A listing command's output: every page of the listing at `path`, kept
    // as the rows of `table` (or the items' JSON text) and printed once the
    // last page is in (wm/output/listing.hpp). A failed page prints nothing.
    void print_listing(std::string_view path, output::ListingTable table) const;
    // Follows the long operation that `answer` started until its state is
    // "succeeded" or "failed" and returns that record (wm/api/operations.hpp):
    // polls at the context's interval, progress lines on standard error.
    Json wait_for_operation(const Json& answer) const;

private:
    std::string_view path_;
    const cli::ArgMatches& args_;
    output::OutputContext& out_;
};

// The command's API client, for requests the calls above do not cover;
// "no server: ..." when the context has none.
api::ApiClient& api_client(const Call& call);

}  // namespace wm::commands
