// The text elements of complex linetypes, placed along a point chain repeat after repeat.
#pragma once

#include <span>
#include <vector>

#include "doc/drawing.h"
#include "doc/linetype.h"
#include "geom/types.h"
#include "text/text_outlines.h"

namespace quodra::render {

/// Most text runs placed along one chain, and most pattern repeats worth placing.
inline constexpr std::size_t kMaxLinetypeTexts = 10000;
inline constexpr double kMaxLinetypeRepeats = 50000;

/// The pattern's texts laid out once each and placed along the chain in the chain's
/// coordinates; empty when the pattern is smaller than a pixel or repeats too often.
std::vector<text::TextOutlines> linetype_text_glyphs(const doc::Drawing& drawing, std::span<const geom::Vec2> chain,
                                                     const doc::Linetype& pattern, double scale, double pixel_size);

}  // namespace quodra::render
