// The program's own JSON payloads kept in the named-object dictionary, applied to the
// drawing after the objects are read.
#pragma once

#include "doc/drawing.h"

namespace quodra::io {

/// The text of a payload record: the group 1 and 3 texts of the XRECORD, joined.
std::optional<std::string> payload_record_text(const doc::StoredObject& xrecord, std::size_t cap);

/// Reads the VANTEL_ payloads of the drawing's kept dictionary records. A payload that is
/// too large, does not parse or has another version is dropped with a reading warning.
void apply_program_payloads(doc::Drawing& d);

}  // namespace quodra::io
