// The frame of a linear or aligned dimension.
#include "engine/helpers/dimension_frame.h"

#include <cmath>

namespace quodra::engine {

namespace {

geom::Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

}  // namespace

CommandError no_edge_intersection_error() { return CommandError::message("Object does not intersect an edge."); }

std::expected<DimensionFrame, CommandError> dimension_frame(const doc::Dimension& dim) {
  const CommandError nothing = CommandError::message("The dimension measures nothing.");
  const geom::Vec2 q1 = xy(dim.p13), q2 = xy(dim.p14), on = xy(dim.defpt);
  geom::Vec2 d;
  if (const auto* lin = std::get_if<doc::DimKind::Linear>(&dim.kind.v)) {
    d = {std::cos(lin->rotation), std::sin(lin->rotation)};
  } else if (std::holds_alternative<doc::DimKind::Aligned>(dim.kind.v)) {
    const double len = geom::length(q2 - q1);
    // Points no more than 1e-9 apart give no usable direction; the zero vector stands for that and
    // is refused by the check below.
    d = len > 1e-9 ? (q2 - q1) * (1.0 / len) : geom::Vec2{0, 0};
  } else {
    return std::unexpected(CommandError::message("Only linear and aligned dimensions can be trimmed or extended."));
  }
  if (!geom::is_finite(d) || (d.x == 0 && d.y == 0) || !geom::is_finite(on) || !geom::is_finite(q1) ||
      !geom::is_finite(q2))
    return std::unexpected(nothing);
  double m = geom::dot(d, q2 - q1);
  // Turning d round makes it point from q1 toward q2. With d = (1, 0), q1 = (5, 0) and q2 = (2,
  // 3), m is -3, so d becomes (-1, 0) and m 3.
  if (m < 0) {
    d = -d;
    m = -m;
  }
  if (!std::isfinite(m) || m <= 1e-9) return std::unexpected(nothing);
  std::optional<geom::Vec2> e;
  if (dim.marks.oblique) {
    const double w = *dim.marks.oblique;
    const geom::Vec2 o{std::cos(w), std::sin(w)};
    // The cross product is the sine of the angle between the two directions. Nearly parallel ones
    // have no steady crossing, so the perpendicular projection is used instead.
    if (geom::is_finite(o) && std::abs(d.y * o.x - d.x * o.y) > 1e-6) e = o;
  }
  auto onto_line = [&](geom::Vec2 q) {
    if (e) {
      // Solves for the t at which q + e·t lies on the line through `on` along d. With d = (1, 0),
      // on = (0, 5), q = (2, 0) and e at 45 degrees, the result is (7, 5); the projection below
      // gives (2, 5).
      const double t = ((on.x - q.x) * d.y - (on.y - q.y) * d.x) / (d.y * e->x - d.x * e->y);
      return q + *e * t;
    }
    return on + d * geom::dot(q - on, d);
  };
  DimensionFrame frame{d, onto_line(q1), onto_line(q2), m};
  // Finite inputs can still overflow in the products above, so the ends are checked too.
  if (!geom::is_finite(frame.first_end) || !geom::is_finite(frame.second_end)) return std::unexpected(nothing);
  return frame;
}

}  // namespace quodra::engine
