// The annotation scales of objects as other programs keep them: one context-data object
// per scale under the object's extension dictionary.
#pragma once

#include "doc/drawing.h"
#include "io/dxf_read/objects.h"

namespace quodra::io {

/// Gives every object of a kind that takes annotation scales, and has none from the
/// program's own record, the scales its context data names (through
/// AcDbContextDataManager and ACDB_ANNOTATIONSCALES of its extension dictionary), the
/// default one first, then in file order, each once.
void apply_annotation_context_scales(doc::Drawing& d, const DxfObjectCollection& octx);

}  // namespace quodra::io
