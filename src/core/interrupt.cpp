#include "wm/core/interrupt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "wm/core/error.hpp"

namespace wm {

Interrupt::~Interrupt() = default;

namespace {

std::atomic<bool> g_caught{false};
std::atomic<unsigned long> g_generation{0};
int g_pipe[2] = {-1, -1};

std::mutex g_mutex;  // guards the watch count and the saved disposition
std::size_t g_watchers = 0;
struct sigaction g_previous {};

extern "C" void on_sigint(int) {
    int saved = errno;
    g_caught.store(true);
    g_generation.fetch_add(1);
    if (g_pipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

SignalInterrupt::SignalInterrupt() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
}

SignalInterrupt& SignalInterrupt::instance() {
    static SignalInterrupt interrupt;
    return interrupt;
}

Interrupt& process_interrupt() { return SignalInterrupt::instance(); }

SignalInterrupt::Watch SignalInterrupt::watch() {
    std::lock_guard lock(g_mutex);
    if (g_watchers == 0) {
        struct sigaction action {};
        action.sa_handler = on_sigint;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(SIGINT, &action, &g_previous) != 0) {
            throw Error(std::string("catching Ctrl-C: ") + std::strerror(errno));
        }
    }
    ++g_watchers;
    return Watch(this, g_generation.load());
}

void SignalInterrupt::release() {
    std::lock_guard lock(g_mutex);
    if (g_watchers == 0) return;
    if (--g_watchers == 0) ::sigaction(SIGINT, &g_previous, nullptr);
}

SignalInterrupt::Watch::Watch(SignalInterrupt* owner, unsigned long generation)
    : owner_(owner), generation_(generation) {}

SignalInterrupt::Watch::Watch(Watch&& other) noexcept : owner_(other.owner_), generation_(other.generation_) {
    other.owner_ = nullptr;
}

SignalInterrupt::Watch::~Watch() {
    if (owner_ != nullptr) owner_->release();
}

bool SignalInterrupt::Watch::fired() const { return g_generation.load() != generation_; }

bool SignalInterrupt::interrupted() const { return g_caught.load(); }

int SignalInterrupt::wait_fd() const { return g_pipe[0]; }

bool SignalInterrupt::sleep_for(std::chrono::nanoseconds duration) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + duration;
    while (!g_caught.load()) {
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            // Below a millisecond: finish the wait without polling.
            auto rest = deadline - steady_clock::now();
            if (rest.count() > 0) {
                struct timespec ts {0, static_cast<long>(duration_cast<nanoseconds>(rest).count())};
                ::nanosleep(&ts, nullptr);
            }
            return !g_caught.load();
        }
        struct pollfd fd {g_pipe[0], POLLIN, 0};
        int timeout = left.count() > 1'000'000 ? 1'000'000 : static_cast<int>(left.count());
        if (g_pipe[0] < 0) {
            struct timespec ts {timeout / 1000, (timeout % 1000) * 1'000'000L};
            ::nanosleep(&ts, nullptr);
        } else {
            ::poll(&fd, 1, timeout);
        }
    }
    return false;
}

bool FakeInterrupt::sleep_for(std::chrono::nanoseconds duration) {
    if (interrupt_at && sleeps.size() == *interrupt_at) triggered_ = true;
    sleeps.push_back(duration);
    return !triggered_;
}

}  // namespace wm
