// Dimension associativity from DXF: a DIMASSOC object's object-snap point references
// into the association list of the dimension it names.
#pragma once

#include "doc/drawing.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

/// Reads one DIMASSOC object's pairs; the dimension it names (in model or paper space)
/// gets the references it can use when it has no association yet. Never fails: what
/// cannot be used is passed over.
void apply_dim_assoc(doc::Drawing& d, DxfPairs pairs);

/// apply_dim_assoc for each DIMASSOC object of an OBJECTS section (at most 1,000,000),
/// in file order: the first usable one for a dimension wins.
void apply_dim_assoc_objects(DxfPairs objects_pairs, doc::Drawing& d);

}  // namespace quodra::io
