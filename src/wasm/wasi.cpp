// WASI preview 1 over a WasiContext: arguments, environment, clocks, random,
// the three standard streams, and ENOSYS for everything else.

#include "wm/wasm/wasi.hpp"

#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "internal.hpp"

namespace wm::wasm {

size_t OutputPipe::write(std::span<const uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(mu_);
    size_t room = capacity_ - data_.size();
    size_t n = std::min(room, bytes.size());
    data_.append(reinterpret_cast<const char*>(bytes.data()), n);
    return n;
}
std::string OutputPipe::contents() const {
    std::lock_guard<std::mutex> lock(mu_);
    return data_;
}
std::string OutputPipe::take() {
    std::lock_guard<std::mutex> lock(mu_);
    std::string out;
    out.swap(data_);
    return out;
}
size_t OutputPipe::size() const {
    std::lock_guard<std::mutex> lock(mu_);
    return data_.size();
}

std::function<void(std::span<uint8_t>)> cycling_random_source() {
    auto next = std::make_shared<uint8_t>(0);
    return [next](std::span<uint8_t> out) {
        for (uint8_t& b : out) {
            b = *next;
            *next = static_cast<uint8_t>((*next + 1) % 32);
        }
    };
}

namespace {

enum Errno : int32_t {
    kSuccess = 0,
    kBadf = 8,
    kFault = 21,
    kInval = 28,
    kIo = 29,
    kNospc = 51,
    kNosys = 52,
    kSpipe = 70,
};

constexpr uint64_t kRightFdRead = 1ull << 1;
constexpr uint64_t kRightFdWrite = 1ull << 6;
constexpr uint64_t kRightPollFdReadwrite = 1ull << 27;

// Bounds-checked view of the caller's memory.
struct Mem {
    std::span<uint8_t> m;
    bool ok(uint64_t addr, uint64_t len) const { return addr + len <= m.size(); }
    uint8_t* at(uint64_t addr) { return m.data() + addr; }
    bool put32(uint64_t addr, uint32_t v) {
        if (!ok(addr, 4)) return false;
        std::memcpy(at(addr), &v, 4);
        return true;
    }
    bool put64(uint64_t addr, uint64_t v) {
        if (!ok(addr, 8)) return false;
        std::memcpy(at(addr), &v, 8);
        return true;
    }
    bool get32(uint64_t addr, uint32_t& v) {
        if (!ok(addr, 4)) return false;
        std::memcpy(&v, at(addr), 4);
        return true;
    }
    bool get64(uint64_t addr, uint64_t& v) {
        if (!ok(addr, 8)) return false;
        std::memcpy(&v, at(addr), 8);
        return true;
    }
};

using Ctx = std::function<WasiContext&(Store&)>;

uint32_t u32(const Value& v) { return static_cast<uint32_t>(v.lo); }

// Writes a list of strings the way args_get/environ_get lay them out.
int32_t put_strings(Mem& mem, const std::vector<std::string>& list, uint64_t ptrs, uint64_t buf) {
    for (const std::string& s : list) {
        if (!mem.put32(ptrs, static_cast<uint32_t>(buf))) return kFault;
        if (!mem.ok(buf, s.size() + 1)) return kFault;
        std::memcpy(mem.at(buf), s.data(), s.size());
        mem.at(buf)[s.size()] = 0;
        ptrs += 4;
        buf += s.size() + 1;
    }
    return kSuccess;
}
int32_t put_sizes(Mem& mem, const std::vector<std::string>& list, uint32_t count_ptr, uint32_t size_ptr) {
    uint64_t total = 0;
    for (const std::string& s : list) total += s.size() + 1;
    if (!mem.put32(count_ptr, static_cast<uint32_t>(list.size()))) return kFault;
    if (!mem.put32(size_ptr, static_cast<uint32_t>(total))) return kFault;
    return kSuccess;
}

uint64_t wall_now_ns(WasiContext& c) {
    if (c.wall_clock) {
        WallTime t = c.wall_clock();
        if (t.seconds < 0) return 0;
        return static_cast<uint64_t>(t.seconds) * 1000000000ull + t.nanos;
    }
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}
uint64_t mono_now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool valid_fd(WasiContext& c, uint32_t fd) { return fd < 3 && !c.closed[fd]; }

// Writes to an in-memory standard output or error; returns bytes taken.
int64_t write_pipe(WasiContext& c, uint32_t fd, std::span<const uint8_t> bytes) {
    auto& pipe = fd == 1 ? c.stdout_pipe : c.stderr_pipe;
    if (!pipe) return static_cast<int64_t>(bytes.size());
    return static_cast<int64_t>(pipe->write(bytes));
}

// Reads entry `i` of the iovec array at `iovs` (buffer address, length) and
// checks that the buffer lies within memory.
bool iovec_at(Mem& mem, uint32_t iovs, uint32_t i, uint32_t& base, uint32_t& len) {
    return mem.get32(uint64_t{iovs} + 8 * i, base) && mem.get32(uint64_t{iovs} + 8 * i + 4, len) && mem.ok(base, len);
}

// The non-empty buffers of an iovec array (at most IOV_MAX of them: the
// rest is left for the module's next call), all within memory; false when
// one is not.
bool gather(Mem& mem, uint32_t iovs, uint32_t n, std::vector<struct iovec>& out) {
    out.clear();
    for (uint32_t i = 0; i < n && out.size() < IOV_MAX; ++i) {
        uint32_t base, len;
        if (!iovec_at(mem, iovs, i, base, len)) return false;
        if (len) out.push_back({mem.at(base), len});
    }
    return true;
}

// Writes the buffers to a host descriptor with as few calls as it takes;
// returns bytes written or -errno.
int64_t write_host(int fd, std::vector<struct iovec>& bufs) {
    size_t done = 0, i = 0;
    while (i < bufs.size()) {
        ssize_t w = ::writev(fd, bufs.data() + i, static_cast<int>(bufs.size() - i));
        if (w < 0) {
            if (errno == EINTR) continue;
            return done ? static_cast<int64_t>(done) : -kIo;
        }
        done += static_cast<size_t>(w);
        size_t left = static_cast<size_t>(w);
        while (i < bufs.size() && left >= bufs[i].iov_len) left -= bufs[i++].iov_len;
        if (left) {  // a partial write: the rest of this buffer goes next
            bufs[i].iov_base = static_cast<uint8_t*>(bufs[i].iov_base) + left;
            bufs[i].iov_len -= left;
        }
    }
    return static_cast<int64_t>(done);
}

int32_t fd_write(WasiContext& c, Mem& mem, uint32_t fd, uint32_t iovs, uint32_t n, uint32_t out_ptr) {
    if (!valid_fd(c, fd)) return kBadf;
    if (fd == 0) return kBadf;
    if (fd == 1 ? c.inherit_stdout : c.inherit_stderr) {
        // Straight from linear memory to the host's stream, in one call.
        thread_local std::vector<struct iovec> bufs;
        if (!gather(mem, iovs, n, bufs)) return kFault;
        int64_t w = write_host(static_cast<int>(fd), bufs);
        if (w < 0) return static_cast<int32_t>(-w);
        if (!mem.put32(out_ptr, static_cast<uint32_t>(w))) return kFault;
        return kSuccess;
    }
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t base, len;
        if (!iovec_at(mem, iovs, i, base, len)) return kFault;
        if (len == 0) continue;
        int64_t w = write_pipe(c, fd, {mem.at(base), len});
        total += static_cast<uint64_t>(w);
        if (static_cast<uint64_t>(w) < len) {
            if (total == 0) return kNospc;
            break;
        }
    }
    if (!mem.put32(out_ptr, static_cast<uint32_t>(total))) return kFault;
    return kSuccess;
}

int32_t fd_read(WasiContext& c, Mem& mem, uint32_t fd, uint32_t iovs, uint32_t n, uint32_t out_ptr) {
    if (!valid_fd(c, fd)) return kBadf;
    if (fd != 0) return kBadf;
    uint64_t total = 0;
    if (c.inherit_stdin) {
        // Straight from the host's stream into linear memory, in one call.
        thread_local std::vector<struct iovec> bufs;
        if (!gather(mem, iovs, n, bufs)) return kFault;
        if (!bufs.empty()) {
            ssize_t r;
            do r = ::readv(0, bufs.data(), static_cast<int>(bufs.size()));
            while (r < 0 && errno == EINTR);
            if (r < 0) return kIo;
            total = static_cast<uint64_t>(r);
        }
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t base, len;
            if (!iovec_at(mem, iovs, i, base, len)) return kFault;
            if (len == 0) continue;
            size_t avail = c.stdin_bytes.size() - c.stdin_pos;
            size_t got = std::min<size_t>(avail, len);
            std::memcpy(mem.at(base), c.stdin_bytes.data() + c.stdin_pos, got);
            c.stdin_pos += got;
            total += got;
            if (got < len) break;
        }
    }
    if (!mem.put32(out_ptr, static_cast<uint32_t>(total))) return kFault;
    return kSuccess;
}

int32_t poll_oneoff(Store& store, WasiContext& c, Mem& mem, uint32_t in, uint32_t out, uint32_t nsubs,
                    uint32_t nevents_ptr) {
    if (nsubs == 0) return kInval;
    if (!mem.ok(in, uint64_t{nsubs} * 48) || !mem.ok(out, uint64_t{nsubs} * 32)) return kFault;
    // Descriptor subscriptions are always ready; clocks fire when due.
    uint32_t events = 0;
    uint64_t min_wait = UINT64_MAX;
    struct Clock {
        uint64_t userdata;
        uint64_t wait;
    };
    std::vector<Clock> clocks;
    auto emit = [&](uint64_t userdata, uint16_t error, uint8_t type, uint64_t nbytes) {
        uint8_t* e = mem.at(out + 32 * events);
        std::memset(e, 0, 32);
        std::memcpy(e, &userdata, 8);
        std::memcpy(e + 8, &error, 2);
        e[10] = type;
        std::memcpy(e + 16, &nbytes, 8);
        events++;
    };
    for (uint32_t i = 0; i < nsubs; ++i) {
        const uint8_t* s = mem.at(in + 48 * i);
        uint64_t userdata;
        std::memcpy(&userdata, s, 8);
        uint8_t tag = s[8];
        if (tag == 0) {
            uint32_t id;
            uint64_t timeout;
            uint16_t flags;
            std::memcpy(&id, s + 16, 4);
            std::memcpy(&timeout, s + 24, 8);
            std::memcpy(&flags, s + 40, 2);
            uint64_t wait = timeout;
            if (flags & 1) {
                uint64_t now = id == 0 ? wall_now_ns(c) : mono_now_ns();
                wait = timeout > now ? timeout - now : 0;
            }
            clocks.push_back({userdata, wait});
            min_wait = std::min(min_wait, wait);
        } else if (tag == 1 || tag == 2) {
            uint32_t fd;
            std::memcpy(&fd, s + 16, 4);
            bool ok = valid_fd(c, fd) && ((tag == 1) == (fd == 0));
            uint64_t nbytes = 0;
            if (ok && tag == 1 && !c.inherit_stdin) nbytes = c.stdin_bytes.size() - c.stdin_pos;
            emit(userdata, ok ? kSuccess : kBadf, tag, nbytes);
        } else {
            return kInval;
        }
    }
    if (events == 0 && !clocks.empty()) {
        // Sleep in short slices so that the epoch deadline still ends the run.
        auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(std::min<uint64_t>(min_wait, 1ull << 62));
        while (std::chrono::steady_clock::now() < until) {
            if (store.engine().config().epoch_interruption && store.engine().epoch() >= store.epoch_deadline())
                throw_trap(TrapKind::Interrupt);
            auto left = until - std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(5)));
        }
        for (const Clock& k : clocks)
            if (k.wait <= min_wait) emit(k.userdata, kSuccess, 0, 0);
    }
    if (!mem.put32(nevents_ptr, events)) return kFault;
    return kSuccess;
}

struct Def {
    const char* name;
    std::vector<ValType> params;
    bool returns_errno;
};

}  // namespace

void add_wasi_to_linker(Linker& linker, std::function<WasiContext&(Store&)> context_of) {
    constexpr ValType I = ValType::I32, L = ValType::I64;
    auto ctx = std::make_shared<Ctx>(std::move(context_of));
    const std::string mod = "wasi_snapshot_preview1";

    using Impl = std::function<int32_t(Store&, WasiContext&, Mem&, std::span<const Value>)>;
    auto define = [&](const char* name, std::vector<ValType> params, Impl impl) {
        linker.define_func(mod, name, FuncType{params, {I}},
                           [ctx, impl](Caller& caller, std::span<const Value> args, std::span<Value> results) {
                               WasiContext& c = (*ctx)(caller.store());
                               Mem mem{caller.memory()};
                               results[0] = Value::i32(impl(caller.store(), c, mem, args));
                           });
    };

    define("args_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        return put_strings(m, c.args, u32(a[0]), u32(a[1]));
    });
    define("args_sizes_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        return put_sizes(m, c.args, u32(a[0]), u32(a[1]));
    });
    define("environ_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        return put_strings(m, c.env, u32(a[0]), u32(a[1]));
    });
    define("environ_sizes_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        return put_sizes(m, c.env, u32(a[0]), u32(a[1]));
    });
    define("clock_res_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        uint32_t id = u32(a[0]);
        if (id > 3) return int32_t{kInval};
        uint64_t res = id == 0 ? c.wall_clock_resolution_ns : 1;
        return m.put64(u32(a[1]), res) ? int32_t{kSuccess} : int32_t{kFault};
    });
    define("clock_time_get", {I, L, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        uint32_t id = u32(a[0]);
        if (id > 3) return int32_t{kInval};
        uint64_t t = id == 0 ? wall_now_ns(c) : mono_now_ns();
        return m.put64(u32(a[2]), t) ? int32_t{kSuccess} : int32_t{kFault};
    });
    define("fd_close", {I}, [](Store&, WasiContext& c, Mem&, std::span<const Value> a) {
        uint32_t fd = u32(a[0]);
        if (!valid_fd(c, fd)) return int32_t{kBadf};
        c.closed[fd] = true;
        return int32_t{kSuccess};
    });
    define("fd_fdstat_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        uint32_t fd = u32(a[0]);
        if (!valid_fd(c, fd)) return int32_t{kBadf};
        uint32_t p = u32(a[1]);
        if (!m.ok(p, 24)) return int32_t{kFault};
        bool tty = (fd == 0 && c.inherit_stdin) || (fd == 1 && c.inherit_stdout) || (fd == 2 && c.inherit_stderr);
        tty = tty && ::isatty(static_cast<int>(fd));
        std::memset(m.at(p), 0, 24);
        m.at(p)[0] = tty ? 2 : 0;  // character device or unknown
        uint64_t rights = (fd == 0 ? kRightFdRead : kRightFdWrite) | kRightPollFdReadwrite;
        std::memcpy(m.at(p + 8), &rights, 8);
        return int32_t{kSuccess};
    });
    define("fd_seek", {I, L, I, I}, [](Store&, WasiContext& c, Mem&, std::span<const Value> a) {
        return valid_fd(c, u32(a[0])) ? int32_t{kSpipe} : int32_t{kBadf};
    });
    define("fd_tell", {I, I}, [](Store&, WasiContext& c, Mem&, std::span<const Value> a) {
        return valid_fd(c, u32(a[0])) ? int32_t{kSpipe} : int32_t{kBadf};
    });
    define("fd_prestat_get", {I, I}, [](Store&, WasiContext&, Mem&, std::span<const Value>) {
        return int32_t{kBadf};
    });
    define("fd_prestat_dir_name", {I, I, I}, [](Store&, WasiContext&, Mem&, std::span<const Value>) {
        return int32_t{kBadf};
    });
    define("fd_read", {I, I, I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        return fd_read(c, m, u32(a[0]), u32(a[1]), u32(a[2]), u32(a[3]));
    });
    define("fd_write", {I, I, I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        return fd_write(c, m, u32(a[0]), u32(a[1]), u32(a[2]), u32(a[3]));
    });
    define("poll_oneoff", {I, I, I, I}, [](Store& s, WasiContext& c, Mem& m, std::span<const Value> a) {
        return poll_oneoff(s, c, m, u32(a[0]), u32(a[1]), u32(a[2]), u32(a[3]));
    });
    define("random_get", {I, I}, [](Store&, WasiContext& c, Mem& m, std::span<const Value> a) {
        uint32_t p = u32(a[0]), n = u32(a[1]);
        if (!m.ok(p, n)) return int32_t{kFault};
        std::span<uint8_t> out(m.at(p), n);
        if (c.random) {
            c.random(out);
        } else {
            std::random_device rd;
            for (uint8_t& b : out) b = static_cast<uint8_t>(rd());
        }
        return int32_t{kSuccess};
    });
    define("sched_yield", {}, [](Store&, WasiContext&, Mem&, std::span<const Value>) { return int32_t{kSuccess}; });
    linker.define_func(mod, "proc_exit", FuncType{{I}, {}},
                       [](Caller&, std::span<const Value> args, std::span<Value>) {
                           throw RunError::exit(static_cast<int32_t>(args[0].lo));
                       });

    // Everything else exists but is not supported.
    const Def unsupported[] = {
        {"fd_advise", {I, L, L, I}, true},
        {"fd_allocate", {I, L, L}, true},
        {"fd_datasync", {I}, true},
        {"fd_fdstat_set_flags", {I, I}, true},
        {"fd_fdstat_set_rights", {I, L, L}, true},
        {"fd_filestat_get", {I, I}, true},
        {"fd_filestat_set_size", {I, L}, true},
        {"fd_filestat_set_times", {I, L, L, I}, true},
        {"fd_pread", {I, I, I, L, I}, true},
        {"fd_pwrite", {I, I, I, L, I}, true},
        {"fd_readdir", {I, I, I, L, I}, true},
        {"fd_renumber", {I, I}, true},
        {"fd_sync", {I}, true},
        {"path_create_directory", {I, I, I}, true},
        {"path_filestat_get", {I, I, I, I, I}, true},
        {"path_filestat_set_times", {I, I, I, I, L, L, I}, true},
        {"path_link", {I, I, I, I, I, I, I}, true},
        {"path_open", {I, I, I, I, I, L, L, I, I}, true},
        {"path_readlink", {I, I, I, I, I, I}, true},
        {"path_remove_directory", {I, I, I}, true},
        {"path_rename", {I, I, I, I, I, I}, true},
        {"path_symlink", {I, I, I, I, I}, true},
        {"path_unlink_file", {I, I, I}, true},
        {"proc_raise", {I}, true},
        {"sock_accept", {I, I, I}, true},
        {"sock_recv", {I, I, I, I, I, I}, true},
        {"sock_send", {I, I, I, I, I}, true},
        {"sock_shutdown", {I, I}, true},
    };
    for (const Def& d : unsupported) {
        define(d.name, d.params, [](Store&, WasiContext&, Mem&, std::span<const Value>) { return int32_t{kNosys}; });
    }
}

}  // namespace wm::wasm
