// Coordinates typed at a point prompt: "x,y[,z]", "@dx,dy[,dz]" relative to the last
// point, "[@]distance<angle" polar entries, with the "*" and "#" absolute prefixes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/units/typed_angle.h"
#include "geom/types.h"

namespace quodra::engine {

/// A point read from typed coordinates with the form it was typed in. An absolute
/// entry of two components, or an absolute polar one, takes the last point's z and
/// says so in `z_typed`.
struct TypedPoint {
  double x = 0, y = 0, z = 0;
  enum class Form : std::uint8_t { Absolute, Relative, Polar, RelativePolar } form = Form::Absolute;
  bool z_typed = true;
  friend bool operator==(const TypedPoint&, const TypedPoint&) = default;
};

/// None when the text is not a coordinate entry (a bare number is a distance, not a
/// point). Components read as distances in any unit format; polar angles in the given
/// angle settings ("<<" ignores ANGBASE and ANGDIR). A component that overflows reads
/// as infinite, so that the caller can refuse the point instead of taking the text.
std::optional<TypedPoint> parse_point_text(std::string_view text, const geom::Vec3& last_point,
                                            const AngleSettings& angles = {});

/// A polar offset typed as "@distance<angle": the distance a plain decimal number (no
/// units), the angle in the drawing's angle unit as typed (radians, not turned by
/// ANGBASE or ANGDIR). None unless the text has that form and both are finite.
struct PolarOffset {
  double distance = 0.0;
  double angle = 0.0;
  friend bool operator==(const PolarOffset&, const PolarOffset&) = default;
};
std::optional<PolarOffset> parse_polar_offset(std::string_view text, const AngleSettings& angles = {});

/// Whether the text reads as a coordinate entry.
bool is_point_text(std::string_view text, const geom::Vec3& last_point, const AngleSettings& angles = {});

/// The axes a point filter word takes: ".x", ".y", ".z", ".xy", ".xz", ".yz" (ASCII
/// case ignored); none for any other text.
struct FilterAxes {
  bool x = false, y = false, z = false;
  friend bool operator==(const FilterAxes&, const FilterAxes&) = default;
};
std::optional<FilterAxes> parse_point_filter(std::string_view word);
/// Appends to `out`, in the order X, Y, Z, the letter of every axis whose flag equals
/// `wanted`.
void point_filter_letters(const FilterAxes& axes, bool wanted, std::string& out);

}  // namespace quodra::engine
