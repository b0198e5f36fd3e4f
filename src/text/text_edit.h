// Geometry of text edited in place: a caret per character position, the box of every
// line, hit testing a point to a caret and the boxes of a selection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "geom/types.h"
#include "text/font_face.h"
#include "text/mtext_layout.h"
#include "text/text_placement.h"

namespace quodra::text {

struct Caret {
  double x = 0.0;
  std::size_t line = 0;
};

inline constexpr std::size_t kNoCaret = static_cast<std::size_t>(-1);

struct LineBox {
  double baseline = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  double x_min = 0.0;
  double x_max = 0.0;
  std::size_t first_caret = kNoCaret;
  std::size_t last_caret = 0;
};

/// Carets and line boxes in the text's own coordinates (x along the baseline, y up);
/// `origin`, `rotation`, `mirror` and `shear` place them in the drawing.
struct EditGeometry {
  std::vector<Caret> carets;
  std::vector<LineBox> lines;
  geom::Vec2 origin;
  double rotation = 0.0;
  geom::Vec2 mirror{1.0, 1.0};
  double shear = 0.0;
};

/// The x of every source character position of a single-line text (one more than the
/// number of source characters).
std::vector<double> caret_positions(const std::optional<FontFace>& face, std::string_view text, double height,
                                    double width_factor);
/// The edit geometry of a TEXT entity.
EditGeometry text_edit_geometry(const std::optional<FontFace>& face, std::string_view text, const TextParams& params);
/// The edit geometry of an MTEXT entity: one caret before each entry of the layout's
/// source map and one after the last.
EditGeometry mtext_edit_geometry(std::string_view contents, const MTextLayoutInput& input);
/// The caret nearest to a point given in the text's own coordinates.
std::size_t caret_at_point(const EditGeometry& geometry, double x, double y);
/// The boxes covering the carets between a and b (in either order), one per line.
std::vector<std::array<geom::Vec2, 4>> selection_boxes(const EditGeometry& geometry, std::size_t a, std::size_t b);

}  // namespace quodra::text
