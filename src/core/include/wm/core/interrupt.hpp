#pragma once
// Ctrl-C for a synchronous program. Waits (retry pauses, operation polls,
// long command waits) sleep through an Interrupt so that a Ctrl-C ends them
// early; tests pass a FakeInterrupt that records the pauses instead.
//
// Ctrl-C is caught only while a Watch is held: until then it keeps its
// default and ends the process. While caught, each Ctrl-C completes every
// held Watch and wakes every sleeper, and the process goes on. The process
// implementation sets a counter and writes to a self-pipe in the handler.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace wm {

class Interrupt {
public:
    virtual ~Interrupt();

    // Held by a command that wants to stop on Ctrl-C instead of being ended by
    // it. fired() tells whether a Ctrl-C arrived since the watch was taken.
    class Watch {
    public:
        Watch(Watch&& other) noexcept;
        Watch& operator=(Watch&&) = delete;
        Watch(const Watch&) = delete;
        ~Watch();
        bool fired() const;

    private:
        friend class Interrupt;
        Watch(Interrupt* owner, std::uint64_t count);
        Interrupt* owner_;
        std::uint64_t count_;
    };

    // Starts catching Ctrl-C until the last Watch goes. Throws wm::Error when
    // the handler cannot be installed.
    Watch watch();

    // Whether any Ctrl-C has been caught so far.
    bool interrupted() const { return caught_count() > 0; }

    // Whether a Watch is held now (a Ctrl-C is caught rather than ending the
    // process). Requests sent meanwhile stop at a Ctrl-C (wm/api).
    bool watched() const { return watchers_ > 0; }
    // The number of Ctrl-Cs caught so far: two readings that differ had one
    // in between. Safe to read from a callback of the waiting thread.
    std::uint64_t caught() const { return caught_count(); }

    // Waits `duration`. Returns true after the full wait, false as soon as a
    // Ctrl-C is caught during it.
    virtual bool sleep_for(std::chrono::nanoseconds duration) = 0;

protected:
    // The number of Ctrl-Cs caught so far.
    virtual std::uint64_t caught_count() const = 0;
    virtual void arm() = 0;     // first watch taken
    virtual void disarm() = 0;  // last watch gone

private:
    std::size_t watchers_ = 0;  // guarded by the implementation's callers (one thread)
};

class SignalInterrupt final : public Interrupt {
public:
    // The one instance of the process (signal dispositions are process-wide).
    static SignalInterrupt& instance();

    bool sleep_for(std::chrono::nanoseconds duration) override;

    // Becomes readable at each caught Ctrl-C; for callers that poll other
    // descriptors at the same time (drain it with read()).
    int wait_fd() const;

protected:
    std::uint64_t caught_count() const override;
    void arm() override;
    void disarm() override;

private:
    SignalInterrupt();
};

// SignalInterrupt::instance() as an Interrupt: the default of every wait.
Interrupt& process_interrupt();

// For tests: never sleeps; records every requested pause. A Ctrl-C "arrives"
// during the pause with index `interrupt_at` (0 = the first), or during the
// next pause after trigger().
class FakeInterrupt final : public Interrupt {
public:
    std::vector<std::chrono::nanoseconds> sleeps;
    std::optional<std::size_t> interrupt_at;

    void trigger() { pending_ = true; }
    bool armed() const { return armed_; }
    bool sleep_for(std::chrono::nanoseconds duration) override;

protected:
    std::uint64_t caught_count() const override { return caught_; }
    void arm() override { armed_ = true; }
    void disarm() override { armed_ = false; }

private:
    bool pending_ = false;
    bool armed_ = false;
    std::uint64_t caught_ = 0;
};

}  // namespace wm
