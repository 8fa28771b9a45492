#pragma once
// Lookups of `wendlectl platform`, the platform administrators' family.

#include <string>
#include <string_view>

namespace wm::commands {

class Call;

// The id of the tenant a typed text names: a text in a UUID form is the id as
// typed (no request); otherwise every page of the tenant search for the text
// is walked, and the first tenant whose "slug" equals it byte for byte gives
// its "id". "no tenant {text}" (a plain error) when none does or that
// tenant's id is not a string.
std::string resolve_platform_tenant_id(const Call& call, std::string_view tenant);

}  // namespace wm::commands
