// The program's own JSON payloads kept in the named-object dictionary, applied to the
// drawing after the objects are read.
#pragma once

#include "doc/drawing.h"

namespace quodra::io {

/// The text of a payload record: the group 1 and 3 texts of the XRECORD, joined.
std::optional<std::string> payload_record_text(const doc::StoredObject& xrecord, std::size_t cap);

/// The text of the kept record that the named-object dictionary entry `name` points
/// to; none when there is no such record or its text passes the 64 MiB limit.
std::optional<std::string> dictionary_payload_text(const doc::Drawing& d, std::string_view name);

/// Reads the VANTEL_ payloads of the drawing's kept dictionary records: the current
/// multileader style, constraints, annotation state, layer states and plot style
/// tables. A payload that is too large, does not parse, has another version or passes
/// its limits is left out whole with a reading warning.
void apply_program_payloads(doc::Drawing& d);

}  // namespace quodra::io
