#pragma once
// The lookups of the administration commands: a reference typed on the
// command line (a team slug, a member's subject, e-mail address or display
// name, an object's name) becomes the server id of the object before any
// request names it.
//
// A reference in one of the four UUID text forms (is_uuid_text) is the id
// itself: it is returned exactly as typed and costs no request, even when no
// such object exists. Any other text is searched for. Nothing is cached: two
// references mean two lookups. The failures are plain errors (exit code 1);
// a failed request ends the lookup with that request's error unchanged. A
// resolver never returns an empty id: a matching row without a string "id"
// fails like no row at all.
//
// An id returned here still goes into a request path through object_segment
// (object_segment.hpp), with SegmentSource::Server: a server row may hold
// any text.

#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"

namespace wm::commands {

class Call;

// True for exactly these forms, hex digits in either case and no white
// space: 32 hex digits; 8-4-4-4-12 hex digits; that form in braces; that form
// behind "urn:uuid:" (the prefix in any letter case).
bool is_uuid_text(std::string_view text);

// One user row answers to `wanted` when its "subject", "email" or
// "display_name" is a string equal to it with ASCII letters folded (A-Z equal
// a-z; every other byte, UTF-8 included, must be identical). Compared in
// place; a length mismatch rejects a field at once. Rows that are not objects
// and fields that are not strings never match.
bool user_row_matches(const Json& row, std::string_view wanted);

// The id of the first row of the one page that GET `collection` answers (the
// path as given: no page size, no cursor) whose `field` is a string equal to
// the reference byte for byte; its "id" must be a string. Otherwise
// "no {reference} in {collection}".
std::string resolve_object_id(const Call& call, std::string_view collection, std::string_view field,
                              std::string_view reference);

// The id of the team whose "slug" equals the reference byte for byte (letter
// case counts; display names are not compared), searched through every page
// of /api/v1/teams. Otherwise "no team {reference}".
std::string resolve_team_id(const Call& call, std::string_view reference);

// The id of the one member that user_row_matches the reference, searched
// through every page of /api/v1/users?q={reference} (the server's filter only
// narrows the rows; the decision is made here). No matching row, or one
// without a string id: "no member {reference}"; several:
// "{reference} matches several members; give the id".
std::string resolve_member_id(const Call& call, std::string_view reference);

}  // namespace wm::commands
