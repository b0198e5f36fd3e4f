// Text style records.
#pragma once

#include <string>

namespace quodra::doc {

/// The name of the built-in single-stroke font.
inline constexpr const char* kBuiltinStrokeFont = "Vantel Stroke";

struct TextStyle {
  std::string name;
  std::string font;      // a family or file name, or the built-in stroke font's name
  std::string big_font;  // empty when none
  double height = 0.0;   // fixed text height; 0 means not fixed
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
  bool backwards = false;
  bool upside_down = false;
  bool vertical = false;
  bool annotative = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/// "Standard" on the built-in stroke font, no fixed height.
inline TextStyle standard_text_style() {
  TextStyle s;
  s.name = "Standard";
  s.font = kBuiltinStrokeFont;
  return s;
}

}  // namespace quodra::doc
