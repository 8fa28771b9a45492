#pragma once
// The plug-in host: one WebAssembly engine with the WASI preview 1 imports,
// an epoch ticker thread that makes timeouts possible, a table of loaded
// (compiled and linked) modules, and an optional on-disk cache of precompiled
// modules. A run gives a module one request on its standard input and takes
// its standard output, under limits of time, memory and output size, in a
// sandbox with a fixed clock, fixed random bytes, no files and no environment.
//
//   auto host = PluginHost::create(config);            // starts "wm-wasm-epoch"
//   auto reply = (*host)->run<VrlResponse>(ModuleRef::bytes(module), request, clock);
//   // dropping the host stops and joins the ticker thread

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "wm/core/duration.hpp"
#include "wm/plugins/clock_time.hpp"
#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins {

struct PluginHostConfig {
    // Fuel for each run; absent turns fuel metering off.
    std::optional<std::uint64_t> fuel;
    // Directory of precompiled modules; absent means no disk cache.
    std::optional<std::filesystem::path> cache_dir;
    // Wall-time limit of one run.
    Duration timeout{5, 0};
    std::uint64_t max_memory_bytes = 536'870'912;
    std::uint64_t max_output_bytes = 33'554'432;
    std::uint64_t max_request_bytes = 33'554'432;
    // How many modules stay loaded (0 counts as 1).
    std::uint64_t max_loaded_modules = 8;

    // The settings of the telegraf-parse and vector-vrl commands.
    static PluginHostConfig for_commands(std::optional<std::filesystem::path> cache_dir);
};

// How a caller names the module to run: its id (already loaded) or its bytes.
class ModuleRef {
public:
    static ModuleRef id(const ModuleId& id) { return ModuleRef(id); }
    // The bytes must outlive the call that takes the reference.
    static ModuleRef bytes(std::span<const std::uint8_t> bytes) { return ModuleRef(bytes); }

    const ModuleId* as_id() const { return std::get_if<ModuleId>(&v_); }
    const std::span<const std::uint8_t>* as_bytes() const { return std::get_if<std::span<const std::uint8_t>>(&v_); }

private:
    explicit ModuleRef(ModuleId id) : v_(id) {}
    explicit ModuleRef(std::span<const std::uint8_t> bytes) : v_(bytes) {}
    std::variant<ModuleId, std::span<const std::uint8_t>> v_;
};

// A compiled module linked against the WASI imports; a run holds a reference,
// so eviction from the table does not disturb a run in progress.
class LoadedModule;

struct RawResponse;
struct VrlResponse;

class PluginHost {
public:
    // Builds the engine (epoch interruption on, fuel metering when `fuel` is
    // set), the linker, the cache directory (mode 0700 for what it creates)
    // and the ticker thread.
    static Expected<std::unique_ptr<PluginHost>> create(PluginHostConfig config);
    // Stops the ticker thread and waits for it.
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const PluginHostConfig& config() const;

    // Compiles (or takes from the disk cache) and links the module unless it
    // is loaded already; returns its id.
    Expected<ModuleId> load_module(std::span<const std::uint8_t> bytes);
    Expected<std::shared_ptr<const LoadedModule>> resolve_module(const ModuleRef& ref);
    bool is_loaded(const ModuleId& id) const;

    // One run up to the module's end: the module's standard output when it
    // ended well (returned from `_start` or exited with status 0), else the
    // error that classifies its end. Thread-safe.
    Expected<std::string> run_output(const ModuleRef& ref, std::string_view request, const ClockTime& clock);

    // run_output, then the reply read by the protocol's reader: RawResponse
    // (Telegraf parser) or VrlResponse.
    template <class Reply>
    Expected<Reply> run(const ModuleRef& ref, std::string_view request, const ClockTime& clock);

    // What loading did so far: modules compiled from their bytes, and modules
    // taken from the disk cache.
    struct LoadCounts {
        std::uint64_t compiled = 0;
        std::uint64_t from_cache = 0;
    };
    LoadCounts load_counts() const;

    // The name of a module's file in the cache directory:
    // "{id}-{engine fingerprint, 16 hex digits}.cwasm".
    std::string cache_file_name(const ModuleId& id) const;

    struct Impl;

private:
    explicit PluginHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Creates `dir` and every missing parent with mode 0700, as create() does for
// the cache directory, so that a caller can prepare it the same way. Failure:
// Cache with `dir` as the path.
Expected<void> create_cache_directory(const std::filesystem::path& dir);

template <>
Expected<RawResponse> PluginHost::run<RawResponse>(const ModuleRef& ref, std::string_view request,
                                                       const ClockTime& clock);
template <>
Expected<VrlResponse> PluginHost::run<VrlResponse>(const ModuleRef& ref, std::string_view request,
                                                       const ClockTime& clock);

}  // namespace wm::plugins
