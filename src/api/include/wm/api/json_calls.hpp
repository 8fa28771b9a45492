#pragma once
// The calls that command handlers make: one per method, each sending through
// send_with_retry and returning the answer as a JSON value. An answer whose
// status is not 2xx throws a wm::Error carrying an ApiError (api_error.hpp).
// Failures without an answer pass through unchanged.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wm/api/request.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::api {

// What a successful answer whose body is not JSON becomes: a string of its
// text, for the caller to decide, or the error "the server's answer to
// {METHOD} {path} is not JSON" (a sign-in page, a proxy's page or a cut body
// must not pass for an answer with nothing in it).
enum class TextAnswer { AsString, Refuse };

// send_with_retry, then a non-2xx answer becomes the ApiError.
ApiResponse send_checked(ApiClient& client, ApiRequest request, Interrupt& interrupt = process_interrupt());
// send_checked, then the body as JSON: empty is null, a JSON text its value,
// anything else a string of the body.
Json send_json(ApiClient& client, ApiRequest request, Interrupt& interrupt = process_interrupt(),
               TextAnswer text = TextAnswer::AsString);
// The body of a successful answer to {method} {path} as send_json reads it,
// for a caller that looks at the answer's status too.
Json answer_json(const ApiResponse& response, ApiMethod method, std::string_view path,
                 TextAnswer text = TextAnswer::AsString);

Json api_get_json(ApiClient& client, std::string_view path, Interrupt& interrupt = process_interrupt(),
                  TextAnswer text = TextAnswer::AsString);
// Like api_get_json, but a 404 answer gives nothing.
std::optional<Json> api_get_json_optional(ApiClient& client, std::string_view path,
                                          Interrupt& interrupt = process_interrupt(),
                                          TextAnswer text = TextAnswer::AsString);
// The body bytes of a successful GET.
std::string api_get_bytes(ApiClient& client, std::string_view path, Interrupt& interrupt = process_interrupt());
Json api_post_json(ApiClient& client, std::string_view path, const Json& value,
                   Interrupt& interrupt = process_interrupt(), TextAnswer text = TextAnswer::AsString);
Json api_put_json(ApiClient& client, std::string_view path, const Json& value,
                  Interrupt& interrupt = process_interrupt(), TextAnswer text = TextAnswer::AsString);
Json api_patch_json(ApiClient& client, std::string_view path, const Json& value,
                    Interrupt& interrupt = process_interrupt(), TextAnswer text = TextAnswer::AsString);
Json api_delete(ApiClient& client, std::string_view path, Interrupt& interrupt = process_interrupt(),
                TextAnswer text = TextAnswer::AsString);

// Every page of a listing: GETs "{path}?limit=1000" (or "&limit=1000") and
// follows "next_cursor" until it is not a string. The result is the last page
// with "items" holding the items of all pages and "next_cursor" null. A page
// that is not a JSON object ends the listing with "page {n} of {path} is not
// a JSON object" (n from 1, the path without its query), a cursor given a
// second time with "the server repeated page cursor {quoted cursor}".
Json api_list_all(ApiClient& client, std::string_view path, Interrupt& interrupt = process_interrupt());

// The same walk, one page at a time: `page` gets each page (a JSON object)
// in order, and may take what it keeps out of it; nothing is merged. The
// errors are those of api_list_all, raised before the page in question is
// handed on. Listing commands print through this (wm/output/listing.hpp).
void api_list_pages(ApiClient& client, std::string_view path, const std::function<void(Json& page)>& page,
                    Interrupt& interrupt = process_interrupt());

}  // namespace wm::api
