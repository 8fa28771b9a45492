#pragma once
// The order of dotted OID texts: arc by arc as unsigned 64-bit numbers, a
// prefix before its extensions. Pieces that are no such number are left out.

#include <string_view>

namespace wm::importers::mib {

// Negative, zero or positive as `a` orders before, with or after `b`.
int compare_oids(std::string_view a, std::string_view b);

// True when `oid` equals `anchor` or begins with it followed by ".".
bool oid_within(std::string_view oid, std::string_view anchor);

}  // namespace wm::importers::mib
