// What a VRL module writes to its standard output, read as a run does.
#include "fuzz_support.hpp"
#include "wm/plugins/vrl_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto reply = wm::plugins::read_vrl_reply(wm::fuzz::text_of(data, size));
    if (reply.ok()) (void)reply->to_json_value();
    return 0;
}
