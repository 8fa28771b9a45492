// What a Telegraf parser module writes to its standard output, read and
// accepted as a run does.
#include "fuzz_support.hpp"
#include "wm/plugins/telegraf_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto reply = wm::plugins::read_telegraf_reply(wm::fuzz::text_of(data, size));
    if (!reply.ok()) return 0;
    auto accepted = wm::plugins::accept_telegraf_reply(std::move(reply).value());
    if (accepted.ok()) (void)accepted->to_json_value();
    return 0;
}
