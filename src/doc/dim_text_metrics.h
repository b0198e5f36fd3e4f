// Where a dimension style puts text: the effective text height and gap of a named
// style, and the dimension line moved to follow text the user has moved.
#pragma once

#include <string_view>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/entity/annotation_kinds.h"

namespace quodra::doc {

struct DimTextMetrics {
  double height = 0.18;
  double gap = 0.09;
};

/// DIMSCALE as a real: an integer, a real, or a text read as a decimal number; 1 when
/// it is missing, a point, unreadable or not finite.
double header_dimscale(const Drawing& drawing);

/// The style named (ASCII case ignored, else "Standard") scaled by its own scale or
/// the drawing's DIMSCALE; a fixed height of its text style wins over the scaled one,
/// and a height that is not positive becomes 0.18. The gap is not checked.
DimTextMetrics dim_text_metrics(std::string_view style_name, const Drawing& drawing);

/// Moves the dimension line of a linear or aligned dimension whose text the user
/// placed, so that the text sits where the style puts text relative to its line.
/// Changes at most the x and y of `defpt`; does nothing when the style lets the text
/// move on its own (textMove not 0).
void dim_line_from_text_position(const DimStyle& style, Dimension& dim, double fallback_scale);

/// The same with the dimension's own style in the drawing (else the standard one), its
/// overrides applied, and the drawing's DIMSCALE as the fallback scale.
void dim_line_follow_text(const Drawing& drawing, Dimension& dim);

}  // namespace quodra::doc
