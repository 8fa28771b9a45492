#include "wm/core/interrupt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>

#include "wm/core/error.hpp"

namespace wm {

Interrupt::~Interrupt() = default;

Interrupt::Watch::Watch(Interrupt* owner, std::uint64_t count) : owner_(owner), count_(count) {}

Interrupt::Watch::Watch(Watch&& other) noexcept : owner_(other.owner_), count_(other.count_) {
    other.owner_ = nullptr;
}

Interrupt::Watch::~Watch() {
    if (owner_ == nullptr) return;
    if (--owner_->watchers_ == 0) owner_->disarm();
}

bool Interrupt::Watch::fired() const { return owner_ != nullptr && owner_->caught_count() != count_; }

Interrupt::Watch Interrupt::watch() {
    if (watchers_ == 0) arm();
    ++watchers_;
    return Watch(this, caught_count());
}

namespace {

std::atomic<std::uint64_t> g_caught{0};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous {};

extern "C" void on_sigint(int) {
    int saved = errno;
    g_caught.fetch_add(1);
    if (g_pipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

void drain_pipe() {
    char buffer[64];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

SignalInterrupt::SignalInterrupt() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
}

SignalInterrupt& SignalInterrupt::instance() {
    static SignalInterrupt interrupt;
    return interrupt;
}

Interrupt& process_interrupt() { return SignalInterrupt::instance(); }

std::uint64_t SignalInterrupt::caught_count() const { return g_caught.load(); }

int SignalInterrupt::wait_fd() const { return g_pipe[0]; }

void SignalInterrupt::arm() {
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, &g_previous) != 0) {
        throw Error("catching Ctrl-C: " + std::system_category().message(errno));
    }
}

void SignalInterrupt::disarm() { ::sigaction(SIGINT, &g_previous, nullptr); }

bool SignalInterrupt::sleep_for(std::chrono::nanoseconds duration) {
    using namespace std::chrono;
    const std::uint64_t start = g_caught.load();
    // Far beyond any real wait, and safe from overflow when added to now().
    const auto longest = duration_cast<nanoseconds>(hours(24 * 365 * 100));
    const auto deadline = steady_clock::now() + (duration < longest ? duration : longest);
    for (;;) {
        if (g_caught.load() != start) return false;
        auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) return true;
        // Short slices: another sleeper may drain the pipe first.
        auto slice = left < milliseconds(100) ? left : nanoseconds(milliseconds(100));
        if (g_pipe[0] < 0) {
            struct timespec ts {0, static_cast<long>(duration_cast<nanoseconds>(slice).count())};
            ::nanosleep(&ts, nullptr);
            continue;
        }
        struct pollfd fd {g_pipe[0], POLLIN, 0};
        auto ms = duration_cast<milliseconds>(slice).count();
        if (::poll(&fd, 1, static_cast<int>(ms > 0 ? ms : 1)) > 0) drain_pipe();
    }
}

bool FakeInterrupt::sleep_for(std::chrono::nanoseconds duration) {
    bool hit = pending_ || (interrupt_at && sleeps.size() == *interrupt_at);
    sleeps.push_back(duration);
    if (!hit) return true;
    pending_ = false;
    ++caught_;
    return false;
}

}  // namespace wm
