#pragma once
// Declarations that record and value-form headers need to take part in typed
// reading without pulling in the engine (wm/spec/reader.hpp) or nlohmann.

#include "wm/core/json_fwd.hpp"

namespace wm::spec {

class FieldReader;
struct ReadError;

// How one C++ type is read from and written to a spec value.
template <class T, class Enable = void>
struct Codec;

// A record's field table; a record type declares
//   static const RecordDef<T>& schema();
template <class R>
struct RecordDef;

// Names of an enumeration read from text, in declared order.
template <class E>
struct EnumTraits;

}  // namespace wm::spec
