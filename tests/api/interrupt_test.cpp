#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "wm/core/interrupt.hpp"

namespace wm {
namespace {

using namespace std::chrono_literals;

TEST(FakeInterrupt, RecordsPausesAndInterruptsOnCue) {
    FakeInterrupt interrupt;
    interrupt.interrupt_at = 1;
    {
        auto watch = interrupt.watch();
        EXPECT_TRUE(interrupt.armed());
        EXPECT_TRUE(interrupt.sleep_for(1s));
        EXPECT_FALSE(watch.fired());
        EXPECT_FALSE(interrupt.sleep_for(2s));
        EXPECT_TRUE(watch.fired());
    }
    EXPECT_FALSE(interrupt.armed());
    EXPECT_TRUE(interrupt.sleep_for(3s));
    interrupt.trigger();
    EXPECT_FALSE(interrupt.sleep_for(4s));
    EXPECT_TRUE(interrupt.interrupted());
    EXPECT_EQ(interrupt.sleeps, (std::vector<std::chrono::nanoseconds>{1s, 2s, 3s, 4s}));
}

// Changes the process's SIGINT disposition for the time of the watch only.
TEST(SignalInterrupt, CaughtWhileWatchedAndWakesSleepers) {
    auto& interrupt = SignalInterrupt::instance();
    EXPECT_TRUE(interrupt.sleep_for(1ms));
    {
        auto first = interrupt.watch();
        auto second = interrupt.watch();
        EXPECT_FALSE(first.fired());
        std::thread ctrl_c([] {
            std::this_thread::sleep_for(50ms);
            ::kill(::getpid(), SIGINT);  // caught: the process goes on
        });
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(interrupt.sleep_for(10s));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        ctrl_c.join();
        EXPECT_TRUE(first.fired());
        EXPECT_TRUE(second.fired());
        EXPECT_TRUE(interrupt.interrupted());
        // A Ctrl-C before the sleep does not cut a later one short.
        EXPECT_TRUE(interrupt.sleep_for(1ms));
    }
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace wm
