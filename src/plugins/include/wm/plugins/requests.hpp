#pragma once
// One plug-in request from the command's record to the accepted reply: the
// checks before the module starts, the default time, the run, the acceptance;
// and the whole task of a command (host built, request run, host dropped) on
// a worker thread while the calling thread waits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "wm/plugins/host.hpp"
#include "wm/plugins/telegraf_protocol.hpp"
#include "wm/plugins/vrl_protocol.hpp"

namespace wm::plugins {

Expected<TelegrafParseResponse> run_telegraf_parse_request(PluginHost& host, std::span<const std::uint8_t> module,
                                                                const TelegrafParseRequest& request);

Expected<VrlResponse> run_vector_vrl_request(PluginHost& host, std::span<const std::uint8_t> module,
                                                 const VrlRequest& request);

// With the commands' settings and `cache_dir` as the precompiled-module
// directory; the host lives only for this call.
Expected<TelegrafParseResponse> run_telegraf_parse_task(std::optional<std::filesystem::path> cache_dir,
                                                             std::span<const std::uint8_t> module,
                                                             const TelegrafParseRequest& request);

Expected<VrlResponse> run_vector_vrl_task(std::optional<std::filesystem::path> cache_dir,
                                              std::span<const std::uint8_t> module, const VrlRequest& request);

}  // namespace wm::plugins
