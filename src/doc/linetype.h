// Linetype records: a named dash pattern, with optional embedded texts and shapes; and
// the built-in linetypes, which stand in for a name the drawing does not define.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quodra::doc {

struct Drawing;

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
  std::optional<std::uint16_t> shape;  // the shape number, 0 to 65535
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

/// The 19 built-in linetypes in their fixed order, in inches.
std::vector<Linetype> standard_linetypes();

/// The same records in millimetres: lengths and offsets times 25.4, and the scale of
/// elements that carry a text or shape.
std::vector<Linetype> metric_linetypes(std::vector<Linetype> linetypes);

/// The built-in linetypes in the drawing's units: metric_linetypes when its MEASUREMENT
/// reads as the integer 1.
std::vector<Linetype> standard_linetypes_for(const Drawing& drawing);

}  // namespace quodra::doc
