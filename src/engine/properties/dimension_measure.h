// What the dimension rows need of a dimension's display: its effective style, its
// measured value and where its text sits, and the texts of a measurement. These are
// the rows' own minimal versions; the dimension renderer owns the full graphics.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "doc/dim_style.h"
#include "doc/drawing.h"

namespace quodra::engine {

/// The drawing's style of that name (ASCII case ignored, first match), else
/// "Standard", with the dimension's overrides applied field by field (an override key
/// is a field key or a dimension variable; one that names no field or does not fit its
/// field is left out).
doc::DimStyle effective_dim_style(const doc::Drawing& drawing, const doc::Dimension& dim);

struct DimensionDisplay {
  doc::Vec2 text_position;
  double measurement = 0.0;  // drawing units; radians for the angular kinds
};

/// The measured value from the definition points, and the text position: the user's
/// position when set, else the middle of the dimension line (of the text point for
/// kinds without a straight dimension line).
DimensionDisplay dimension_display(const doc::Dimension& dim);

/// True for the two-line and the three-point angular kinds.
bool is_angular_dimension(const doc::Dimension& dim);

/// A linear measurement as a dimension of the style shows it, without prefix or suffix.
std::string format_dim_linear(double measurement, const doc::DimStyle& style);
/// An angle (radians) as a dimension shows it; zero-suppression flags 4 (leading) and
/// 8 (trailing).
std::string format_dim_angle(double radians, std::uint8_t unit, std::uint8_t precision, std::uint8_t zero_flags,
                             std::string_view separator);

/// The text before and after the first "<>"; without one, ("", text).
std::pair<std::string, std::string> split_dim_text_override(std::string_view text);

}  // namespace quodra::engine
