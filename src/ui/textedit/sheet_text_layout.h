// Where the characters of the text being edited lie in the drawing: the caret before
// each character, the character under a pointer, and the bands a selection covers. The
// positions come from the same layouts the renderer uses, so the caret sits on the text
// as it is drawn: they are kept in the text's own frame, whose transform carries the
// width factor, the lean of an oblique style and a mirrored text's flips.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "geom/types.h"
#include "ui/canvas/canvas_view.h"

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
  /// The same from its foot to its top in the text's frame, for `frame_transform`.
  std::array<geom::Vec2, 2> caret_in_frame(std::size_t index) const;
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
  /// The same in the text's frame.
  std::vector<TextQuad> selection_bands_in_frame(std::size_t a, std::size_t b) const;
  /// The frame of the text as edited; none while it holds nothing visible.
  std::optional<TextQuad> frame() const;
  /// The same in the text's frame.
  std::optional<TextQuad> frame_in_frame() const { return frame_; }
  /// Where the text's frame lies in the drawing.
  const TextFrameTransform& frame_transform() const { return transform_; }

 private:
  // Offsets across the line of the caret's foot and top and of the baseline, and the
  // line's left and right ends along it, in drawing units from the text's origin: along
  // the line at the baseline, across it from the origin's baseline.
  struct Line {
    double bottom = 0, top = 1, start = 0, end = 0, baseline = 0;
  };
  struct Spot {
    std::size_t line = 0;
    double x = 0;
    double lean = 0;  // the tangent its character's glyphs lean by
  };
  // A point at `x` along line `k` (at its baseline) and `y` across, in the text's frame:
  // the glyphs of an oblique text lean about their own line's baseline, by the style's
  // lean or by that of their own run.
  geom::Vec2 frame_point(std::size_t k, double x, double y) const;
  geom::Vec2 frame_point(std::size_t k, double x, double y, double lean) const;
  // The lean of the first or the last caret on line `k`.
  double edge_lean(std::size_t k, bool last) const;
  geom::Vec2 place(std::size_t k, double x, double y) const;
  Line line(std::size_t k) const;

  bool laid_ = false;
  const void* edit_ = nullptr;
  std::uint64_t revision_ = 0;
  double factor_ = 1.0;
  TextFrameTransform transform_;
  double width_ = 1.0, lean_ = 0.0;  // the width factor and the lean's tangent, unmirrored
  std::vector<Line> lines_;
  std::vector<Spot> spots_;  // one more than the characters
  std::optional<TextQuad> frame_;  // in the text's frame
};

}  // namespace quodra::ui
