#include "wm/commands/object_segment.hpp"

#include "wm/api/request.hpp"
#include "wm/core/error.hpp"
#include "wm/core/quoted.hpp"

namespace wm::commands {

std::string object_segment(std::string_view value, std::string_view what, SegmentSource source) {
    if (auto problem = api::path_segment_problem(value, what)) {
        if (source == SegmentSource::Typed) throw Error::usage(std::move(*problem));
        throw Error("the server's " + std::string(what) + " " + quoted(value) + " cannot name a resource");
    }
    return api::encode_path_segment(value);
}

}  // namespace wm::commands
