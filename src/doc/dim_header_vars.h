// The dimension variables of a drawing's header (DIMSCALE, DIMTXT ...) against its
// current dimension style (DIMSTYLE): which of them override the style, and the header
// brought back in line after the style changes. Also the current multiline style.
#pragma once

#include "doc/dim_overrides.h"
#include "doc/drawing.h"
#include "doc/mline_style.h"

namespace quodra::doc {

/// The dimension variables of the header that change the current style, as overrides
/// keyed by field name holding the style's own form of the value; variables the style
/// cannot take, or that equal it (names ignoring ASCII case), are left out. Empty when
/// DIMSTYLE names no style of the drawing.
DimOverrides effective_dim_style(const Drawing& drawing);

/// Writes the current style's values into the dimension variables the header already
/// holds, each keeping its kind; a variable whose kind cannot hold the value is
/// removed. Missing variables are never created; nothing changes when DIMSTYLE names
/// no style of the drawing.
void sync_dim_header_vars(Drawing& drawing);

/// A copy of the multiline style CMLSTYLE names (trimmed, ASCII case ignored), else of
/// "STANDARD", else the built-in standard style.
MLineStyle current_mline_style(const Drawing& drawing);

}  // namespace quodra::doc
