#include "wm/runner/script_syntax.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_exception.hpp"

namespace wm::runner {

namespace {

// CPU seconds a compile may take before the kernel stops it.
constexpr rlim_t kCpuSeconds = 10;

// The child's answer on the pipe: "0" when the script compiles; else "1",
// then "L" and four bytes of line (little end first) or "-", then the message.
std::string encode_result(const std::optional<ScriptSyntaxError>& result) {
    if (!result) return "0";
    std::string out = "1";
    if (result->line) {
        out += 'L';
        for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((*result->line >> shift) & 0xFF);
    } else {
        out += '-';
    }
    return out + result->message;
}

// Nothing when the bytes are no complete answer.
std::optional<std::optional<ScriptSyntaxError>> decode_result(const std::string& bytes) {
    if (bytes == "0") return std::optional<ScriptSyntaxError>();
    if (bytes.size() < 2 || bytes[0] != '1') return std::nullopt;
    ScriptSyntaxError error;
    std::size_t pos = 2;
    if (bytes[1] == 'L') {
        if (bytes.size() < 6) return std::nullopt;
        std::uint32_t line = 0;
        for (int i = 0; i < 4; ++i) line |= std::uint32_t(static_cast<unsigned char>(bytes[2 + i])) << (8 * i);
        error.line = line;
        pos = 6;
    } else if (bytes[1] != '-') {
        return std::nullopt;
    }
    error.message = bytes.substr(pos);
    return std::optional<ScriptSyntaxError>(std::move(error));
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void run_child(int fd, std::string_view script) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGXCPU, SIG_DFL);
    // The soft limit sends SIGXCPU; one second later the hard limit kills.
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) == 0) {
        auto cap = [&](rlim_t want) { return limit.rlim_max == RLIM_INFINITY ? want : std::min(want, limit.rlim_max); };
        limit = rlimit{cap(kCpuSeconds), cap(kCpuSeconds + 1)};
        ::setrlimit(RLIMIT_CPU, &limit);
    }
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    bool ok = write_all(fd, encode_result(compile_in_this_process(script)));
    ::_exit(ok ? 0 : 1);
}

ScriptSyntaxError engine_failure(const std::string& what) { return {std::nullopt, what}; }

}  // namespace

PendingSyntaxCheck::PendingSyntaxCheck(std::string_view script) {
    if (script.find('\0') != std::string_view::npos) {
        result_ = ScriptSyntaxError{std::nullopt, "script contains a NUL byte"};
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result_ = engine_failure(std::string("the JavaScript engine could not be started: ") + std::strerror(errno));
        return;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        result_ = engine_failure(std::string("the JavaScript engine could not be started: ") + std::strerror(err));
        return;
    }
    if (pid_ == 0) {
        ::close(fds[0]);
        run_child(fds[1], script);
    }
    ::close(fds[1]);
    fd_ = fds[0];
}

PendingSyntaxCheck::~PendingSyntaxCheck() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
}

std::optional<ScriptSyntaxError> PendingSyntaxCheck::result() {
    if (pid_ > 0) finish();
    return result_;
}

void PendingSyntaxCheck::finish() {
    std::string answer;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFSIGNALED(status)) {
        result_ = engine_failure("the JavaScript engine stopped while compiling (signal " +
                                 std::to_string(WTERMSIG(status)) + ")");
    } else if (auto decoded = decode_result(answer)) {
        result_ = std::move(*decoded);
    } else {
        result_ = engine_failure("the JavaScript engine stopped while compiling (exit status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    }
}

std::optional<ScriptSyntaxError> check_script_syntax(std::string_view script) {
    return PendingSyntaxCheck(script).result();
}

std::optional<std::uint32_t> line_from_stack(std::string_view stack) {
    static constexpr std::string_view marker = "test.js:";
    std::size_t at = stack.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t pos = at + marker.size();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; pos < stack.size() && stack[pos] >= '0' && stack[pos] <= '9'; ++pos, ++digits) {
        value = value * 10 + static_cast<std::uint64_t>(stack[pos] - '0');
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace wm::runner
