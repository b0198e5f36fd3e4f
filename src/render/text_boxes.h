// Where texts lie without drawing their glyphs: the frame corners of a TEXT and of an
// MTEXT, and the line measure of an MTEXT.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "text/mtext_layout.h"
#include "text/text_placement.h"

namespace quodra::render {

using TextCorners = std::array<geom::Vec2, 4>;

/// The drawing's text style of that name (ASCII case ignored, first match), else the
/// standard style; valid while the drawing is.
const doc::TextStyle& text_style_or_standard(const doc::Drawing& drawing, std::string_view name);

/// The layout parameters of a TEXT: its own placement, height, width factor and slant,
/// and its style's mirroring.
text::TextParams text_layout_params(const doc::Drawing& drawing, const doc::Text& text);
/// The layout input of an MTEXT: its frame, its style's font, width factor and slant.
text::MTextLayoutInput mtext_layout_params(const doc::Drawing& drawing, const doc::MText& mtext);

/// Top-left, top-right, bottom-right, bottom-left of the text's own frame, placed in
/// the drawing; none for a blank text.
std::optional<TextCorners> text_corners(const doc::Drawing& drawing, const doc::Text& text);
/// The corners of the MTEXT's frame as its layout gives them; none when nothing but
/// codes and blanks is left.
std::optional<TextCorners> mtext_corners(const doc::Drawing& drawing, const doc::MText& mtext);
/// The number of laid-out lines and the width of the widest.
std::pair<std::size_t, double> mtext_max_line_width(const doc::Drawing& drawing, const doc::MText& mtext);

}  // namespace quodra::render
