#pragma once
// The static check of a test script, written against the synchronous test API
// (the global `app`): does it compile (without running it), does it use
// globals that test scripts do not have, other automation frameworks, test-API
// methods that do not exist or belong to the other kind of test, selectors
// that do not fit, unknown files and parameters, module syntax, async/await,
// and literal assertions. The check never fails: every problem is a finding,
// and no finding means the script passes. Messages begin with the line they
// are about ("line 3: ...") except a syntax error the engine gives no line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "wm/runner/script_lexer.hpp"
#include "wm/runner/test_kind.hpp"

namespace wm::runner {

// What the test declares: its parameters' and its files' names (compared byte
// for byte).
struct ScriptContext {
    std::vector<std::string> params;
    std::vector<std::string> files;
};

struct ScriptFinding {
    std::string message;
    std::string rule;  // "test.script", or "test.desktop_shell_key" for app.press

    bool operator==(const ScriptFinding&) const = default;
};

// What the recording import passes: always a present context.
struct ScriptCheckOptions {
    std::vector<std::string> params;
    std::vector<std::string> files;
    TestKind kind = TestKind::BrowserTest;
};

inline constexpr std::string_view kScriptRule = "test.script";
inline constexpr std::string_view kShellKeyRule = "test.desktop_shell_key";

// Without a context, the parameter and file checks are skipped.
std::vector<ScriptFinding> check_test_script(std::string_view script, const std::optional<ScriptContext>& context,
                                             TestKind kind);

// The findings' messages alone, in order.
std::vector<std::string> check_test_script_messages(std::string_view script, const ScriptCheckOptions& options);

// Helpers of the walk over the tokens.

// The file names given as the second argument of the call whose "(" is at
// `open`: one string, or the strings of an array literal.
std::vector<std::string> file_arguments(const ScriptTokens& tokens, std::size_t open);

// Whether the condition of the app.assert call whose "(" is at `open` is a
// literal (a string, a number or an object literal).
bool is_literal_assert(const ScriptTokens& tokens, std::size_t open);

// The names declared so far (`const x`, `let x`, `var x`, and for parameters
// `function x` too), kept while walking the tokens once: scopes are not
// looked at.
class DeclaredNames {
public:
    // Takes note of the declaration that ends at token `i`, if any. Call for
    // every identifier, in order, before asking about it.
    void see(const ScriptTokens& tokens, std::size_t i);
    bool is_declared(const std::string& name) const { return variables_.count(name) != 0; }
    // `function params` declares it too.
    bool is_declared_or_function(const std::string& name) const {
        return is_declared(name) || functions_.count(name) != 0;
    }

private:
    std::unordered_set<std::string> variables_;
    std::unordered_set<std::string> functions_;
};

}  // namespace wm::runner
