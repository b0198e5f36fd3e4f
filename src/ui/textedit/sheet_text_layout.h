// Where the characters of the text being edited lie in the drawing: the caret before
// each character, the character under a pointer, and the bands a selection covers. The
// positions come from the same layouts the renderer uses, so the caret sits on the text
// as it is drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::ui {

class SheetTextEdit;

/// A Text or MText as shown `factor` times its stored size about its insertion point
/// (an annotative text under the current annotation scale).
doc::EntityKind scaled_text_geometry(doc::EntityKind kind, double factor);

using TextQuad = std::array<geom::Vec2, 4>;

/// A caret in drawing units: from the foot of the line to its top.
struct CaretSpot {
  geom::Vec2 bottom, top;
};

class SheetTextLayout {
 public:
  /// Lays the edited text out again when it or the factor it is shown at changed since
  /// the last call.
  void update(const doc::Drawing& drawing, const SheetTextEdit& edit, double factor = 1.0);

  /// The caret before character `index` (past the end: after the last character).
  CaretSpot caret(std::size_t index) const;
  /// The character boundary nearest a drawing point.
  std::size_t index_at(geom::Vec2 point) const;
  /// The laid-out line the caret before character `index` stands on (0 for none).
  std::size_t line_of(std::size_t index) const;
  /// How many lines the text is laid out in (at least one once laid out).
  std::size_t line_count() const { return lines_.size(); }
  /// The caret's offset along its line, in text units.
  double x_of(std::size_t index) const;
  /// The first and the last caret position on a laid-out line; none for a line that
  /// holds none.
  std::optional<std::pair<std::size_t, std::size_t>> line_span(std::size_t line) const;
  /// The caret position on a line nearest the offset `x` along it, the later of two as
  /// near; none for a line that holds none.
  std::optional<std::size_t> nearest_on_line(std::size_t line, double x) const;
  /// One band per line the selection [a, b) touches.
  std::vector<TextQuad> selection_bands(std::size_t a, std::size_t b) const;
  /// The frame of the text as edited; none while it holds nothing visible.
  std::optional<TextQuad> frame() const { return frame_; }

 private:
  // Offsets across the line (text coordinates) of the caret's foot and top, and the
  // line's left and right ends along it.
  struct Line {
    double bottom = 0, top = 1, start = 0, end = 0;
  };
  struct Spot {
    std::size_t line = 0;
    double x = 0;
  };
  geom::Vec2 place(double x, double y) const;
  Line line(std::size_t k) const;

  bool laid_ = false;
  const void* edit_ = nullptr;
  std::uint64_t revision_ = 0;
  double factor_ = 1.0;
  geom::Vec2 origin_;  // the drawing point of the text coordinates' origin
  geom::Vec2 along_{1, 0}, up_{0, 1};
  std::vector<Line> lines_;
  std::vector<Spot> spots_;  // one more than the characters
  std::optional<TextQuad> frame_;
};

}  // namespace quodra::ui
