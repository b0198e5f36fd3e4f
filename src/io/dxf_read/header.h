// The HEADER section reader: every variable into the drawing's header map.
#pragma once

#include "doc/drawing.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Stores each $-variable of the section whose value shape is understood.
void read_dxf_header(DxfPairs pairs, doc::Drawing& d);

}  // namespace quodra::io
