// Linear memories: plain heap blocks, or (64-bit x86 Linux) a reservation of
// address space that covers every address a load or store can form, so that
// the interpreter leaves bounds to the hardware: the bytes past the memory's
// size stay inaccessible, and the fault handler turns a fault inside a
// reservation, raised while this thread runs WebAssembly code, into a trap.
// Every other fault goes on to the handler that was there before.

#include <signal.h>
#include <sys/mman.h>

#include <cstdlib>
#include <mutex>

#include "internal.hpp"

namespace wm::wasm {

__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* tl_guard = nullptr;

namespace {

constexpr uint64_t kPage = 65536;

struct sigaction g_previous_segv;
bool g_handler_installed = false;

// Hands a fault that is not ours to whoever handled it before.
void chain(int sig, siginfo_t* info, void* context) {
    const struct sigaction& prev = g_previous_segv;
    if (prev.sa_flags & SA_SIGINFO) {
        prev.sa_sigaction(sig, info, context);
        return;
    }
    if (prev.sa_handler == SIG_DFL || prev.sa_handler == SIG_IGN) {
        // Let the faulting instruction run again under the default action.
        signal(sig, SIG_DFL);
        return;
    }
    prev.sa_handler(sig);
}

void on_fault(int sig, siginfo_t* info, void* context) {
    GuardFrame* frame = tl_guard;
    if (frame && frame->base) {
        auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
        auto base = reinterpret_cast<uintptr_t>(frame->base);
        if (addr - base < kGuardedReservation) siglongjmp(frame->env, 1);
    }
    chain(sig, info, context);
}

bool install_handler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = on_fault;
        sigemptyset(&action.sa_mask);
        // SA_NODEFER: the handler leaves by siglongjmp without restoring the
        // signal mask, so the signal must not be blocked while it runs.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        g_handler_installed = sigaction(SIGSEGV, &action, &g_previous_segv) == 0;
    });
    return g_handler_installed;
}

}  // namespace

bool guard_pages_supported() {
#if defined(__x86_64__) && defined(__linux__)
    return true;
#else
    return false;
#endif
}

bool MemoryInst::allocate(uint32_t min_pages, bool guard) {
    uint64_t bytes = uint64_t{min_pages} * kPage;
    if (guard && guard_pages_supported() && install_handler()) {
        void* p = mmap(nullptr, kGuardedReservation, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return false;
        if (bytes && mprotect(p, bytes, PROT_READ | PROT_WRITE) != 0) {
            munmap(p, kGuardedReservation);
            return false;
        }
        data = static_cast<uint8_t*>(p);
        guarded = true;
    } else if (min_pages > 0) {
        data = static_cast<uint8_t*>(std::calloc(min_pages, kPage));
        if (!data) return false;
    }
    pages = min_pages;
    size = bytes;
    return true;
}

MemoryInst::~MemoryInst() {
    if (guarded) munmap(data, kGuardedReservation);
    else std::free(data);
}

int32_t MemoryInst::grow(uint32_t delta, uint64_t limit_bytes) {
    uint64_t old = pages;
    uint64_t want = old + delta;
    uint64_t cap = has_max ? max : 65536;
    if (want > cap || want * kPage > limit_bytes) return -1;
    if (delta == 0) return static_cast<int32_t>(old);
    uint64_t bytes = want * kPage;
    if (guarded) {
        if (mprotect(data + size, bytes - size, PROT_READ | PROT_WRITE) != 0) return -1;
    } else {
        void* p = std::realloc(data, bytes);
        if (!p) return -1;
        data = static_cast<uint8_t*>(p);
        std::memset(data + size, 0, bytes - size);
    }
    size = bytes;
    pages = static_cast<uint32_t>(want);
    return static_cast<int32_t>(old);
}

}  // namespace wm::wasm
