// Linetype records: a named dash pattern, with optional embedded texts and shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quodra::doc {

/// One element of a pattern: a dash (positive length), a gap (negative) or a dot (0),
/// optionally with a text (whose style is present exactly when the text is) or shape.
struct LinetypeElement {
  std::optional<std::string> text;
  std::optional<std::string> style;
  double length = 0.0;
  double scale = 1.0;
  double rotation = 0.0;  // radians
  double x_offset = 0.0;
  double y_offset = 0.0;
  std::optional<std::int16_t> shape;
  bool absolute_rotation = false;
  friend bool operator==(const LinetypeElement&, const LinetypeElement&) = default;
};

/// No elements means a solid line (ByBlock, ByLayer, Continuous).
struct Linetype {
  std::string name;
  std::string description;
  std::vector<LinetypeElement> elements;
  friend bool operator==(const Linetype&, const Linetype&) = default;
};

/// A linetype of plain dashes with the given lengths, in order.
Linetype simple_linetype(std::string name, std::string description, const std::vector<double>& dashes);

}  // namespace quodra::doc
