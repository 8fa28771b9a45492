#include "wm/plugins/host.hpp"

#include <pthread.h>

#include <any>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "module_cache.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"
#include "wm/plugins/telegraf_protocol.hpp"
#include "wm/plugins/vrl_protocol.hpp"
#include "wm/wasm/runtime.hpp"
#include "wm/wasm/wasi.hpp"

namespace wm::plugins {

namespace {

constexpr std::uint64_t kStderrCapacity = 65'536;
constexpr auto kEpochTick = std::chrono::milliseconds(10);

// The data of a run's store: the WASI context and the resource limits.
struct PluginRunData {
    wasm::WasiContext wasi;
    wasm::StoreLimits limits;
};

// The module's wall clock: always the run's time, to the nanosecond. WASI
// counts 64-bit nanoseconds, which end in 2554, so later times stop there.
struct FixedWallClock {
    ClockTime time;

    wasm::WallTime operator()() const {
        constexpr std::int64_t kLastSecond = std::numeric_limits<std::uint64_t>::max() / 1'000'000'000 - 1;
        return wasm::WallTime{std::min(time.seconds, kLastSecond), static_cast<std::uint32_t>(time.nanos)};
    }
    static constexpr std::uint64_t kResolutionNanos = 1;
};

wasm::WasiContext& wasi_context_of(wasm::Store& store) { return std::any_cast<PluginRunData&>(store.data()).wasi; }

// The limits a run's store is held to.
wasm::StoreLimits store_limits_of(const PluginHostConfig& config) {
    wasm::StoreLimits limits;
    limits.max_memory_bytes = config.max_memory_bytes;
    limits.max_table_elements = std::numeric_limits<std::uint64_t>::max();
    limits.max_instances = 1;
    limits.max_tables = 4;
    limits.max_memories = 1;
    return limits;
}

// Epoch ticks of a timeout: whole milliseconds / 10, at least 1.
std::uint64_t deadline_ticks(const Duration& timeout) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t ms_of_seconds = timeout.seconds > kMax / 1000 ? kMax : timeout.seconds * 1000;
    const std::uint64_t extra = timeout.nanos / 1'000'000;
    const std::uint64_t ms = ms_of_seconds > kMax - extra ? kMax : ms_of_seconds + extra;
    return std::max<std::uint64_t>(ms / 10, 1);
}

void run_epoch_ticker(std::shared_ptr<wasm::Engine> engine, std::shared_ptr<std::atomic<bool>> stop) {
    while (!stop->load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(kEpochTick);
        engine->increment_epoch();
    }
}

std::string hex16(std::uint64_t value) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

}  // namespace

class LoadedModule {
public:
    LoadedModule(ModuleId id, std::shared_ptr<const wasm::InstancePre> pre) : id_(id), pre_(std::move(pre)) {}
    const ModuleId& id() const { return id_; }
    const wasm::InstancePre& pre() const { return *pre_; }

private:
    ModuleId id_;
    std::shared_ptr<const wasm::InstancePre> pre_;
};

struct PluginHost::Impl {
    PluginHostConfig config;
    std::unique_ptr<wasm::Linker> linker;
    std::shared_ptr<wasm::Engine> engine;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

    mutable std::shared_mutex table_lock;
    std::unordered_map<ModuleId, std::shared_ptr<const LoadedModule>, ModuleIdHash> table;
    std::vector<ModuleId> load_order;

    std::thread ticker;
    std::mutex compile_lock;

    std::atomic<std::uint64_t> compiled{0};
    std::atomic<std::uint64_t> from_cache{0};

    ~Impl() {
        stop->store(true, std::memory_order_release);
        if (ticker.joinable()) ticker.join();
    }

    std::shared_ptr<const LoadedModule> find(const ModuleId& id) const {
        std::shared_lock lock(table_lock);
        auto it = table.find(id);
        return it == table.end() ? nullptr : it->second;
    }

    Expected<std::shared_ptr<const wasm::Module>> compile_module(const ModuleId& id,
                                                                     std::span<const std::uint8_t> bytes);
};

Expected<void> create_cache_directory(const std::filesystem::path& dir) {
    if (auto error = detail::create_private_directories(dir)) return error->to_error();
    return {};
}

PluginHostConfig PluginHostConfig::for_commands(std::optional<std::filesystem::path> cache_dir) {
    PluginHostConfig config;
    config.cache_dir = std::move(cache_dir);
    return config;
}

PluginHost::PluginHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PluginHost::~PluginHost() = default;

const PluginHostConfig& PluginHost::config() const { return impl_->config; }

Expected<std::unique_ptr<PluginHost>> PluginHost::create(PluginHostConfig config) {
    auto impl = std::make_unique<Impl>();
    impl->config = std::move(config);

    wasm::EngineConfig engine_config;
    engine_config.epoch_interruption = true;
    engine_config.fuel = impl->config.fuel.has_value();
    try {
        impl->engine = std::make_shared<wasm::Engine>(engine_config);
        impl->linker = std::make_unique<wasm::Linker>(impl->engine);
        wasm::add_wasi_to_linker(*impl->linker, wasi_context_of);
    } catch (const std::exception& e) {
        return PluginError::compile(e.what());
    }

    if (impl->config.cache_dir) {
        if (auto error = detail::create_private_directories(*impl->config.cache_dir)) return std::move(*error);
    }

    try {
        impl->ticker = std::thread(run_epoch_ticker, impl->engine, impl->stop);
    } catch (const std::system_error& e) {
        return PluginError::compile("starting the epoch thread: " + io_error_text(e.code()));
    }
    pthread_setname_np(impl->ticker.native_handle(), "wm-wasm-epoch");
    return std::unique_ptr<PluginHost>(new PluginHost(std::move(impl)));
}

std::string PluginHost::cache_file_name(const ModuleId& id) const {
    return id.text() + "-" + hex16(impl_->engine->fingerprint()) + ".cwasm";
}

PluginHost::LoadCounts PluginHost::load_counts() const {
    return LoadCounts{impl_->compiled.load(), impl_->from_cache.load()};
}

bool PluginHost::is_loaded(const ModuleId& id) const { return impl_->find(id) != nullptr; }

Expected<std::shared_ptr<const wasm::Module>> PluginHost::Impl::compile_module(
    const ModuleId& id, std::span<const std::uint8_t> bytes) {
    if (!config.cache_dir) {
        auto module = wasm::Module::compile(engine, bytes);
        if (!module) return PluginError::compile(module.error());
        ++compiled;
        return std::move(*module);
    }

    const std::filesystem::path& dir = *config.cache_dir;
    const std::filesystem::path file = dir / (id.text() + "-" + hex16(engine->fingerprint()) + ".cwasm");
    if (auto cached = detail::read_cache_file(file, id)) {
        // A file the runtime refuses (stale, altered, another engine), or
        // one that holds another module than its header names, is rebuilt
        // below and replaced.
        auto module = wasm::Module::deserialize(engine, *cached);
        if (module && ModuleId::of((*module)->bytes()) == id) {
            ++from_cache;
            return std::move(*module);
        }
    }

    auto module = wasm::Module::compile(engine, bytes);
    if (!module) return PluginError::compile(module.error());
    ++compiled;
    const std::vector<std::uint8_t> serialized = (*module)->serialize();
    if (auto error = detail::write_cache_file(dir, file, id, serialized)) return std::move(*error);
    auto reloaded = wasm::Module::deserialize(engine, serialized);
    if (!reloaded) return PluginError::compile(reloaded.error());
    return std::move(*reloaded);
}

Expected<ModuleId> PluginHost::load_module(std::span<const std::uint8_t> bytes) {
    const ModuleId id = ModuleId::of(bytes);
    if (impl_->find(id)) return id;

    std::lock_guard compile_guard(impl_->compile_lock);
    if (impl_->find(id)) return id;  // a concurrent loader finished first

    auto module = impl_->compile_module(id, bytes);
    if (!module) return std::move(module).error();

    auto pre = impl_->linker->prelink(*module);
    if (!pre) return PluginError::instantiate(pre.error());
    auto loaded = std::make_shared<const LoadedModule>(id, std::move(*pre));

    std::unique_lock table_guard(impl_->table_lock);
    auto [it, inserted] = impl_->table.insert_or_assign(id, std::move(loaded));
    (void)it;
    if (inserted) impl_->load_order.push_back(id);
    const std::size_t keep = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(impl_->config.max_loaded_modules, 1),
                                std::numeric_limits<std::size_t>::max()));
    while (impl_->load_order.size() > keep) {
        impl_->table.erase(impl_->load_order.front());
        impl_->load_order.erase(impl_->load_order.begin());
    }
    return id;
}

Expected<std::shared_ptr<const LoadedModule>> PluginHost::resolve_module(const ModuleRef& ref) {
    ModuleId id;
    if (const auto* bytes = ref.as_bytes()) {
        auto loaded = load_module(*bytes);
        if (!loaded) return std::move(loaded).error();
        id = *loaded;
    } else {
        id = *ref.as_id();
    }
    auto module = impl_->find(id);
    if (!module) return PluginError::not_loaded(id);
    return module;
}

Expected<std::string> PluginHost::run_output(const ModuleRef& ref, std::string_view request,
                                                 const ClockTime& clock) {
    const PluginHostConfig& config = impl_->config;
    if (request.size() > config.max_request_bytes) {
        return PluginError::invalid_request("request larger than " + std::to_string(config.max_request_bytes) +
                                            " bytes");
    }
    auto resolved = resolve_module(ref);
    if (!resolved) return std::move(resolved).error();
    const std::shared_ptr<const LoadedModule> module = std::move(*resolved);

    auto stdout_pipe = std::make_shared<wasm::OutputPipe>(config.max_output_bytes);
    auto stderr_pipe = std::make_shared<wasm::OutputPipe>(kStderrCapacity);

    PluginRunData data;
    data.wasi.args = {"module"};
    data.wasi.stdin_bytes.assign(request);
    data.wasi.stdout_pipe = stdout_pipe;
    data.wasi.stderr_pipe = stderr_pipe;
    data.wasi.wall_clock = FixedWallClock{clock_time_or_epoch(clock.seconds, clock.nanos)};
    data.wasi.wall_clock_resolution_ns = FixedWallClock::kResolutionNanos;
    data.wasi.random = wasm::cycling_random_source();
    data.limits = store_limits_of(config);

    std::optional<wasm::RunError> failure;
    {
        auto store = std::make_unique<wasm::Store>(impl_->engine, std::any(std::move(data)));
        store->set_limits(std::any_cast<PluginRunData&>(store->data()).limits);
        store->set_epoch_deadline(deadline_ticks(config.timeout));
        if (config.fuel) {
            auto fueled = store->set_fuel(*config.fuel);
            if (!fueled) return PluginError::instantiate(fueled.error());
        }
        auto instance = module->pre().instantiate(*store);
        if (!instance) {
            failure = wasm::run_error(instance.error());
        } else {
            const auto type = module->pre().module()->export_func_type("_start");
            if (!type) {
                failure = wasm::RunError::failed("failed to find function export `_start`");
            } else if (!type->params.empty() || !type->results.empty()) {
                failure = wasm::RunError::failed("function export `_start` takes parameters or returns results");
            } else {
                auto called = (*instance)->call(*store, "_start", {});
                if (!called) failure = wasm::run_error(called.error());
            }
        }
        store.reset();  // the module's memory goes before the outcome is looked at
    }

    if (failure) {
        using Kind = wasm::RunError::Kind;
        switch (failure->kind) {
            case Kind::Exit:
                if (failure->exit_code == 0) break;
                return PluginError::exit(failure->exit_code, utf8::lossy(stderr_pipe->contents()));
            case Kind::OutOfFuel: return PluginError::out_of_fuel();
            case Kind::Interrupted: return PluginError::timeout(config.timeout);
            default: return PluginError::trap(failure->text(), utf8::lossy(stderr_pipe->contents()));
        }
    }
    return stdout_pipe->take();
}

template <>
Expected<RawResponse> PluginHost::run<RawResponse>(const ModuleRef& ref, std::string_view request,
                                                       const ClockTime& clock) {
    auto output = run_output(ref, request, clock);
    if (!output) return std::move(output).error();
    return read_telegraf_reply(*output);
}

template <>
Expected<VrlResponse> PluginHost::run<VrlResponse>(const ModuleRef& ref, std::string_view request,
                                                       const ClockTime& clock) {
    auto output = run_output(ref, request, clock);
    if (!output) return std::move(output).error();
    return read_vrl_reply(*output);
}

}  // namespace wm::plugins
