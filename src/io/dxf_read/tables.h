// The TABLES section reader: handle maps of the read context, then layers, linetypes,
// text styles, views, coordinate systems, viewport tilings and dimension styles.
#pragma once

#include "doc/drawing.h"
#include "io/dxf_read/read_context.h"

namespace quodra::io {

/// The most records of one kind a drawing list takes from a file.
inline constexpr std::size_t kTableRecordCap = 1'000'000;

void read_dxf_tables(DxfPairs pairs, doc::Drawing& d, DxfReadContext& ctx);

}  // namespace quodra::io
