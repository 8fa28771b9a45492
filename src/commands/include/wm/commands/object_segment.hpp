#pragma once
// Names and ids that go into the path of one object's API resource
// ("/api/v1/connections/{name}", "/api/v1/teams/{id}/members/{user}").
//
// Every such value, typed by the user or read from a server reply, goes
// through object_segment: it becomes exactly one path segment, percent-encoded
// (a slash, "?" or "#" cannot end the segment, dot-only texts are encoded as
// well). The texts "", "." and ".." are refused before any request: once a
// path is normalised they name the collection or the resource above, so a
// DELETE of ".." could reach another resource.

#include <string>
#include <string_view>

namespace wm::commands {

// Where a value comes from decides who is told about a bad one.
enum class SegmentSource {
    Typed,   // the command line: a usage error (exit code 2)
    Server,  // a reply: a plain error (exit code 1)
};

// The value as one encoded path segment. Typed: the usage error
// "{quoted value} is not a valid {what}". Server: the error
// "the server's {what} {quoted value} cannot name a resource".
std::string object_segment(std::string_view value, std::string_view what,
                           SegmentSource source = SegmentSource::Typed);

}  // namespace wm::commands
