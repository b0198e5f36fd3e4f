// Feature control frames: the rows and cells of a tolerance entity's text, the boxes
// around them, their texts and the geometric characteristic symbols drawn as lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

/// One text of a frame, middle-left aligned at `position` in frame coordinates.
struct FrameText {
  std::string text;
  geom::Vec2 position;
  double height = 0.0;
};

/// A frame in its own coordinates: x along the frame's direction from the insertion
/// point, y up; the first row is centred on y = 0 and later rows lie below it.
struct ToleranceFrame {
  std::vector<std::vector<geom::Vec2>> lines;  // boxes and symbols
  std::vector<FrameText> texts;
};

/// Most rows and cells of one frame read; the rest of the text is left out.
inline constexpr std::size_t kMaxFrameRows = 16;
inline constexpr std::size_t kMaxFrameCells = 64;

/// Lays the frame text out: rows split at "^J", cells at "%%v", "{\Fgdt;x}" groups
/// as symbols. `width_of` measures a text at height `h`; `gap` pads every cell.
ToleranceFrame layout_tolerance_frame(std::string_view text, double h, double gap,
                                      const std::function<double(std::string_view)>& width_of);

/// The lines of the symbol that the letter stands for in the symbol font, in a box of
/// side h whose left middle is at `at`; empty for a letter that has no symbol.
std::vector<std::vector<geom::Vec2>> gdt_symbol_lines(char letter, geom::Vec2 at, double h);

/// A tolerance entity's frame in drawing coordinates (texts middle-left at their
/// positions, along `angle`), sized by its dimension style.
struct PlacedToleranceFrame {
  ToleranceFrame frame;
  double angle = 0.0;
  std::string text_style = "Standard";
};
PlacedToleranceFrame place_tolerance_frame(const doc::Drawing& drawing, const doc::Tolerance& tolerance);

}  // namespace quodra::render
