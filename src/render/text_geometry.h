// A text's glyph geometry as plain point lists, for tests of where a text lies that go
// by its drawn glyphs rather than by its laid-out frame.
#pragma once

#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "text/mtext_outlines.h"

namespace quodra::render {

/// The stroke point lists, then one list of closed loops per outline glyph.
struct TextGeometry {
  std::vector<text::Path> outer;
  std::vector<std::vector<text::Path>> loops;
};

/// The geometry of laid-out runs; placed glyphs laid out without their contours get them
/// here.
TextGeometry text_geometry_of(const std::vector<text::ColourGroup>& runs);
/// A multiline text (or a multileader's text content) laid out where it is drawn.
TextGeometry mtext_geometry(const doc::Drawing& drawing, const doc::MText& mtext);

}  // namespace quodra::render
