// Coordinates typed at a point prompt: "x,y[,z]", "@dx,dy[,dz]" relative to the last
// point, and "[@]distance<angle" in degrees.
#pragma once

#include <optional>
#include <string_view>

#include "geom/types.h"

namespace quodra::engine {

struct TypedPoint {
  double x = 0, y = 0, z = 0;
  enum class Form { Absolute, Relative, Polar } form = Form::Absolute;
};

/// None when the text is not a coordinate entry (a bare number is a distance, not a point).
std::optional<TypedPoint> parse_point_text(std::string_view text, const geom::Vec3& last_point);

}  // namespace quodra::engine
