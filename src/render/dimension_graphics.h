// The complete graphics record of a dimension: its style with overrides, the layout of
// its kind, breaks, inspection frame, text background, boxed text and display text.
#pragma once

#include <cstdint>
#include <optional>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "doc/entity/annotation_kinds.h"
#include "render/dim/dim_graphics.h"
#include "text/font_face.h"

namespace quodra::render {

/// Whether a record gets its text laid out into glyph geometry. Only drawing the text
/// reads that geometry; users of the lines, positions or the text itself skip the layout.
enum class DimTextGeometry : std::uint8_t { Laid, Skipped };

/// What the dimension's text style contributes: its font, fixed height (0 when not
/// fixed), width factor and obliquing angle (radians).
struct DimTextContext {
  std::optional<text::FontFace> font;
  double fixed_height = 0.0;
  double width_factor = 1.0;
  double oblique = 0.0;
  DimTextGeometry geometry = DimTextGeometry::Laid;
};

/// The record of one dimension under its named style, the drawing's DIMSCALE and the
/// text context.
DimGraphics build_dimension_graphics(const doc::Dimension& dim, const doc::DimStyle& named_style, double dimscale,
                                     const DimTextContext& text);

/// The named style of the dimension (ASCII case ignored, else "Standard"), without the
/// dimension's overrides.
doc::DimStyle named_dim_style(const doc::Drawing& drawing, const doc::Dimension& dim);

/// The record of a dimension of the drawing: its named style, DIMSCALE and the font
/// of the style's text style resolved first; `effective` receives the style with the
/// dimension's overrides when given.
DimGraphics dimension_graphics(const doc::Drawing& drawing, const doc::Dimension& dim,
                               doc::DimStyle* effective = nullptr,
                               DimTextGeometry geometry = DimTextGeometry::Laid);

/// The multiline text a dimension's graphics show: middle-centred on the text position,
/// turned with the text, in the effective style's text style, holding the graphics' text.
/// Exploding and picking the dimension place its text by it, and so does drawing it when
/// texts are shown as boxes.
doc::MText dimension_text_mtext(const DimGraphics& graphics, const doc::DimStyle& effective);

}  // namespace quodra::render
