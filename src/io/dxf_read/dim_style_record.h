// DIMSTYLE table records into dimension styles.
#pragma once

#include "doc/drawing.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// Reads one DIMSTYLE record; a style of the same name (ASCII case ignored) is replaced.
void read_dim_style_record(const PositionedRecord& r, doc::Drawing& d, const DxfReadContext& ctx);

/// The annotative flag of a record: the second 1070 of "AnnotativeData" in the
/// "AcadAnnotative" block.
bool annotative_flag(DxfPairs record);

}  // namespace quodra::io
