#pragma once
// Ctrl-C for a synchronous program. Waits (retry pauses, operation polls,
// long command waits) sleep through an Interrupt so that a Ctrl-C ends them
// early; tests pass a FakeInterrupt that records the pauses instead.
//
// The process implementation catches SIGINT only while a watch is held: until
// then Ctrl-C keeps its default and ends the process. While caught, the signal
// handler sets a flag and writes to a self-pipe that every sleep polls.

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace wm {

class Interrupt {
public:
    virtual ~Interrupt();

    // Whether a Ctrl-C has been caught. Once true it stays true.
    virtual bool interrupted() const = 0;

    // Waits `duration`. Returns true after the full wait, false as soon as a
    // Ctrl-C is caught (at once when one was caught before).
    virtual bool sleep_for(std::chrono::nanoseconds duration) = 0;
};

class SignalInterrupt final : public Interrupt {
public:
    // The one instance of the process (signal dispositions are process-wide).
    static SignalInterrupt& instance();

    // While at least one Watch lives, SIGINT is caught: it sets the flag and
    // wakes the sleepers instead of ending the process. The last Watch to go
    // puts the previous disposition back.
    class Watch {
    public:
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&&) = delete;
        Watch(const Watch&) = delete;
        ~Watch();
        // A Ctrl-C arrived while this watch was held.
        bool fired() const;

    private:
        friend class SignalInterrupt;
        explicit Watch(SignalInterrupt* owner, unsigned long generation);
        SignalInterrupt* owner_;
        unsigned long generation_;
    };

    // Starts catching Ctrl-C. Throws wm::Error when the handler cannot be set.
    Watch watch();

    bool interrupted() const override;
    bool sleep_for(std::chrono::nanoseconds duration) override;

    // Becomes readable once a Ctrl-C has been caught; for callers that poll
    // other descriptors at the same time.
    int wait_fd() const;

private:
    SignalInterrupt();
    void release();
};

// SignalInterrupt::instance() as an Interrupt: the default of every wait.
Interrupt& process_interrupt();

// For tests: never sleeps; records every requested pause. Interrupts itself
// at the given pause (0 = the first) when `interrupt_at` is set, or whenever
// trigger() was called.
class FakeInterrupt final : public Interrupt {
public:
    std::vector<std::chrono::nanoseconds> sleeps;
    std::optional<std::size_t> interrupt_at;

    void trigger() { triggered_ = true; }
    bool interrupted() const override { return triggered_; }
    bool sleep_for(std::chrono::nanoseconds duration) override;

private:
    bool triggered_ = false;
};

}  // namespace wm
