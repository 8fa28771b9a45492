#include "wm/plugins/requests.hpp"

#include <exception>
#include <thread>

#include "wm/core/utf8.hpp"

namespace wm::plugins {

namespace {

std::optional<PluginError> check_abi(std::uint32_t abi) {
    if (abi == kPluginAbi) return std::nullopt;
    return PluginError::invalid_request("abi " + std::to_string(abi) + " is not supported, this host speaks " +
                                        std::to_string(kPluginAbi));
}

// Fills in the current time when the request has none; otherwise reads the
// given text, which is sent as it is. Returns the instant for the module's
// wall clock.
Expected<ClockTime> settle_default_time(std::optional<std::string>& default_time) {
    if (!default_time) {
        const ClockTime now = system_time_now();
        default_time = format_timestamp(now);
        return now;
    }
    return parse_default_time(*default_time);
}

// Strings taken from files are not checked on the way in; a request that is
// not UTF-8 would not be JSON at all.
std::optional<PluginError> check_request_text(const std::string& json) {
    if (utf8::is_valid(json)) return std::nullopt;
    return PluginError::invalid_request("the request holds text that is not valid UTF-8");
}

// Runs `body` on a worker thread and waits for it; an exception thrown there
// is thrown again here.
template <class Body>
auto on_worker_thread(Body&& body) -> decltype(body()) {
    std::optional<decltype(body())> result;
    std::exception_ptr thrown;
    std::thread worker([&] {
        try {
            result.emplace(body());
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    worker.join();
    if (thrown) std::rethrow_exception(thrown);
    return std::move(*result);
}

// The request as it goes to the module, and the time the module's clock shows.
struct PreparedRequest {
    std::string json;
    ClockTime clock;
};

// The checks and the default time, before anything is started.
template <class Request, class Write>
Expected<PreparedRequest> prepare_request(const Request& request, Write&& write) {
    if (auto error = check_abi(request.abi)) return std::move(*error);
    Request copy = request;
    auto clock = settle_default_time(copy.default_time);
    if (!clock) return std::move(clock).error();
    std::string json = write(copy);
    if (auto error = check_request_text(json)) return std::move(*error);
    return PreparedRequest{std::move(json), *clock};
}

// A host with the commands' settings for one request, on a worker thread.
template <class Run>
auto run_with_command_host(std::optional<std::filesystem::path> cache_dir, Run&& run) {
    return on_worker_thread([&]() -> decltype(run(std::declval<PluginHost&>())) {
        auto host = PluginHost::create(PluginHostConfig::for_commands(std::move(cache_dir)));
        if (!host) return std::move(host).error();
        return run(**host);
    });
}

}  // namespace

Expected<TelegrafParseResponse> run_telegraf_parse_request(PluginHost& host, std::span<const std::uint8_t> module,
                                                                const TelegrafParseRequest& request) {
    auto prepared = prepare_request(request, [](const TelegrafParseRequest& r) { return r.to_json(); });
    if (!prepared) return std::move(prepared).error();
    auto reply = host.run<RawResponse>(ModuleRef::bytes(module), prepared->json, prepared->clock);
    if (!reply) return std::move(reply).error();
    return accept_telegraf_reply(std::move(*reply));
}

Expected<VrlResponse> run_vector_vrl_request(PluginHost& host, std::span<const std::uint8_t> module,
                                                 const VrlRequest& request) {
    auto prepared = prepare_request(request, [](const VrlRequest& r) { return r.to_json_bytes(); });
    if (!prepared) return std::move(prepared).error();
    return host.run<VrlResponse>(ModuleRef::bytes(module), prepared->json, prepared->clock);
}

Expected<TelegrafParseResponse> run_telegraf_parse_task(std::optional<std::filesystem::path> cache_dir,
                                                             std::span<const std::uint8_t> module,
                                                             const TelegrafParseRequest& request) {
    return run_with_command_host(std::move(cache_dir),
                                 [&](PluginHost& host) { return run_telegraf_parse_request(host, module, request); });
}

Expected<VrlResponse> run_vector_vrl_task(std::optional<std::filesystem::path> cache_dir,
                                              std::span<const std::uint8_t> module, const VrlRequest& request) {
    return run_with_command_host(std::move(cache_dir),
                                 [&](PluginHost& host) { return run_vector_vrl_request(host, module, request); });
}

}  // namespace wm::plugins
