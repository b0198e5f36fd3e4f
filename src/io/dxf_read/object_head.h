// What every DXF object or entity record carries before its own data: its handle, its
// owner, its reactors and its extension dictionary, all as handle keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// A record's head. Only pairs before the extended data count, and the pairs of a 102
/// group never stand for the record's own handle or owner: a 330 inside
/// "{ACAD_REACTORS" is a reactor.
struct ObjectHead {
  std::optional<std::string> handle;       ///< the first 5 or 105 pair outside 102 groups
  std::optional<std::string> owner;        ///< the first 330 pair outside 102 groups
  std::vector<std::string> reactors;       ///< every pair inside "{ACAD_REACTORS" groups
  std::optional<std::string> xdictionary;  ///< the first pair inside a "{ACAD_XDICTIONARY" group
  bool has_reactors = false;               ///< a "{ACAD_REACTORS" group was opened
};

/// The head of one record (the pairs after its 0 pair). Group names are compared
/// exactly, after the 102 text is trimmed.
ObjectHead dxf_object_head(DxfPairs pairs);

}  // namespace quodra::io
