// Drawings made in code for the writer's tests, interop checks and benchmarks: one
// entity of every kind with the records they name, and large plain drawings.
#pragma once

#include <cstddef>

#include "doc/drawing.h"

namespace quodra::io {

/// A new imperial drawing: standard content and header.
doc::Drawing sample_new_drawing();

/// Every entity kind at least once (model space, a block, a layout), with true colours,
/// transparency, a group, a page setup, views, UCSs and a text of non-ASCII characters.
doc::Drawing sample_every_kind_drawing();

/// The text forms that newer versions write their own way: multiline texts in static
/// and dynamic columns, multiline attributes (definition and reference), a multileader
/// whose block content carries attributes, and a dimension style with the values that
/// 2000 files keep in extended data.
doc::Drawing sample_text_forms_drawing();

/// Style overrides of every kind of dimension variable: real, angle, integer, flag,
/// text, colour, character, text style, block and linetype.
doc::DimOverrides sample_every_kind_of_override();

/// A dimension of every kind with those overrides (two with oblique extension lines, two
/// more in a block), one of them also carrying a DSTYLE group as another program writes
/// it, with variables the model has no field for; and every text kind holding every
/// caret form.
doc::Drawing sample_overrides_and_carets_drawing();

/// One dimension of every kind, as an editor or a structured call makes them: only the
/// definition points and the kind, with no block, measurement or text position yet.
doc::Drawing sample_dimensions_drawing();

/// Blocks ABC (a circle), Abc (a line) and ABC_2 (an arc), each inserted once, a
/// multileader showing Abc and the standard dimension style's arrowhead Abc: names that
/// other programs take as one where they differ only in letter case.
doc::Drawing sample_case_named_blocks_drawing();

/// n entities cycling through line, circle, arc, 10-vertex polyline and text.
doc::Drawing sample_mixed_drawing(std::size_t n);

/// n lines.
doc::Drawing sample_lines_drawing(std::size_t n);

}  // namespace quodra::io
