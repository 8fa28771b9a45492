#pragma once
// The syntax check of a test script: the embedded JavaScript engine (QuickJS)
// compiles the script and throws the compiled code away. Scripts are never
// run: no host object exists in the engine, and the engine has no file,
// process or network API at all.
//
// The compile runs in a forked child process under a memory limit of 64 MiB
// and a CPU limit of 10 s, so an engine that runs out of memory or stack in
// odd ways cannot take the program down. Call it from a single-threaded
// process (the command thread), as forking requires.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wm::runner {

struct ScriptSyntaxError {
    std::optional<std::uint32_t> line;  // counted from 1 by the engine
    std::string message;

    bool operator==(const ScriptSyntaxError&) const = default;
};

// Nothing when the script compiles, else why it does not.
std::optional<ScriptSyntaxError> check_script_syntax(std::string_view script);

// The same check started in the background: the child compiles while the
// caller goes on; result() waits for its answer. Dropped unanswered, the
// child is killed and reaped.
class PendingSyntaxCheck {
public:
    explicit PendingSyntaxCheck(std::string_view script);
    ~PendingSyntaxCheck();
    PendingSyntaxCheck(const PendingSyntaxCheck&) = delete;
    PendingSyntaxCheck& operator=(const PendingSyntaxCheck&) = delete;

    std::optional<ScriptSyntaxError> result();

private:
    void finish();

    int pid_ = -1;
    int fd_ = -1;
    std::optional<ScriptSyntaxError> result_;
};

// The line number after the first "test.js:" of an error's stack text.
std::optional<std::uint32_t> line_from_stack(std::string_view stack);

}  // namespace wm::runner
