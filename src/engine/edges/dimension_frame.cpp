/*
 * Works out the measuring direction of a dimension, then slides both definition points along their
 * extension lines onto the dimension line. The outward rays are built from that same frame, so a
 * dimension refused there has no rays either. Both functions only read the dimension.
 */
#include "engine/edges/dimension_frame.h"

#include <cmath>

#include "engine/modify/modify_helpers.h"

namespace quodra::engine {

std::expected<DimensionFrame, CommandError> dimension_frame(const doc::Dimension& dim) {
  const geom::Vec2 p13 = dim.p13.xy(), p14 = dim.p14.xy(), defpt = dim.defpt.xy();
  geom::Vec2 d;
  if (const auto* lin = std::get_if<doc::DimKind::Linear>(&dim.kind.v)) {
    d = {std::cos(lin->rotation), std::sin(lin->rotation)};
  } else if (std::holds_alternative<doc::DimKind::Aligned>(dim.kind.v)) {
    const double len = geom::length(p14 - p13);
    // Coinciding points give a zero direction, which the check below refuses.
    d = len > 1e-9 ? (p14 - p13) / len : geom::Vec2{0, 0};
  } else {
    return std::unexpected(CommandError::message("Only linear and aligned dimensions can be trimmed or extended."));
  }
  const CommandError nothing = CommandError::message("The dimension measures nothing.");
  if (!geom::is_finite(d) || (d.x == 0 && d.y == 0) || !geom::is_finite(p13) || !geom::is_finite(p14) ||
      !geom::is_finite(defpt))
    return std::unexpected(nothing);
  // The distance is taken along d only. With d = (1, 0), p13 = (10, 0) and p14 = (0, 3) it is -10,
  // so d turns to (-1, 0) and m becomes 10.
  double m = geom::dot(d, p14 - p13);
  if (m < 0) {
    d = -d;
    m = -m;
  }
  if (!std::isfinite(m) || m <= 1e-9) return std::unexpected(nothing);
  // Oblique extension lines meet the dimension line along their own direction; one
  // along the measuring direction never meets it and counts as none.
  std::optional<geom::Vec2> e;
  if (dim.marks.oblique) {
    const geom::Vec2 o{std::cos(*dim.marks.oblique), std::sin(*dim.marks.oblique)};
    // The cross product of two unit vectors is the sine of the angle between them, so
    // near-parallel directions are ignored.
    if (geom::is_finite(o) && std::abs(d.y * o.x - d.x * o.y) > 1e-6) e = o;
  }
  auto foot = [&](geom::Vec2 q) { return point_on_reference_line(q, e, defpt, d); };
  DimensionFrame f{d, foot(p13), foot(p14), m};
  if (!geom::is_finite(f.first_end) || !geom::is_finite(f.second_end)) return std::unexpected(nothing);
  return f;
}

std::optional<std::vector<std::pair<geom::Vec2, geom::Vec2>>> dimension_extension_rays(const doc::Dimension& dim) {
  auto f = dimension_frame(dim);
  if (!f) return std::nullopt;
  const geom::Vec2 d = f->direction;
  // As d runs from the first side to the second, -d and d both point outward.
  return std::vector<std::pair<geom::Vec2, geom::Vec2>>{
      {dim.p13.xy(), -d}, {f->first_end, -d}, {dim.p14.xy(), d}, {f->second_end, d}};
}

}  // namespace quodra::engine
