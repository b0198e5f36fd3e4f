// One laid-out text into a display list: the stroke font's polylines, and the glyphs of
// outline fonts filled or drawn as their contours.
#pragma once

#include "render/render_context.h"
#include "text/text_outlines.h"

namespace quodra::render {

/// Emits the text's strokes as styled polylines; its outline glyphs are filled when the
/// options' fills are on and TEXTFILL does not read 0, else drawn as their contours with
/// the width. A filled glyph with a font placement comes from the shared glyph cache at
/// the detail the output asks for (exact in plot output, half a pixel on screen) and, in
/// plot output or for outputs that draw glyphs themselves, leaves a glyph record beside
/// its fill (the list then keeps the glyph's face alive); one without a placement has its
/// contours filled (non-zero).
void emit_text(RenderContext& ctx, const DrawState& ds, PackedColor color, float width, const text::TextOutlines& text);

}  // namespace quodra::render
