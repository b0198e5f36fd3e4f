// The jogged radius builder and the dimjogged call.
#include "engine/cmd/dim/dim_jogged_calls.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/handle.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/cmd/dim/dim_radial_geometry.h"

namespace quodra::engine {

namespace {

// Sums first while both values are small enough, else halves first. For 1.6e308 and 1.2e308 the
// sum would be infinite, but 0.8e308 + 0.6e308 gives the finite 1.4e308.
double half_sum(double a, double b) {
  constexpr double kHuge = 8.988465674311579e307;  // beyond this a + b could overflow
  return std::abs(a) <= kHuge && std::abs(b) <= kHuge ? (a + b) / 2 : a / 2 + b / 2;
}

}  // namespace

// Projects `at` radially onto the circle to get the arrow point `q`, then places the jog. With
// centre (0, 0), radius 5, `at` (10, 0), shown centre (2, 4) and no jog given, `q` is (5, 0), the
// jog (3.5, 2) and the text sits at (10, 0).
std::optional<doc::Dimension> jogged_radius_dimension(const Session& session, geom::CircleGeom circle,
                                                      geom::Vec2 shown_center, geom::Vec2 at,
                                                      std::optional<geom::Vec2> jog, std::string text) {
  const geom::Vec2 c = circle.center;
  const double r = circle.radius;
  const double dist = geom::length(at - c);
  const geom::Vec2 u = dim_unit_or_zero(at - c);
  // A zero vector means `at` gave no direction. `!(r > 0)` also refuses NaN, which `r <= 0` would
  // let through; infinity passes that test and needs its own.
  if ((u.x == 0 && u.y == 0) || !(r > 0) || !std::isfinite(r)) return std::nullopt;
  const geom::Vec2 q = c + u * r;
  const geom::Vec2 k = jog ? *jog : geom::Vec2{half_sum(shown_center.x, q.x), half_sum(shown_center.y, q.y)};
  // Finite inputs can still overflow in `c + u * r`, so the results are tested as well, before a
  // dimension is built from them.
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(k.x) || !std::isfinite(k.y)) return std::nullopt;
  doc::Dimension d = new_dimension_command_state(session, {doc::DimKind::Radius{}}, c, {}, {}, q, std::move(text));
  d.marks.jogged = doc::JoggedRadius{{shown_center.x, shown_center.y, 0.0}, {k.x, k.y, 0.0}};
  // The tolerance keeps a point that rounding has put just off the circle from counting as
  // outside. A point on or inside the circle sets only the direction, and the text position is
  // left as built.
  if (dist > r + 1e-9) {
    d.text_mid = {at.x, at.y, 0.0};
    d.user_text_pos = true;
  }
  return d;
}

// Arguments are tested in turn and the first failure is returned, so nothing is added before the
// circle, both points and the built dimension are all in hand. Of several handles only the first
// is used.
HandlerResult dimjogged_api(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params("dimjogged", "`handle` of an arc or circle is required"));
  const std::optional<geom::CircleGeom> circle = circle_or_arc_by_handle(session, handles->front());
  if (!circle) return std::unexpected(invalid_params("dimjogged", "object is not a circle or arc"));
  std::expected<geom::Vec2, CommandError> shown = require_point_arg(args, "centerOverride", "dimjogged");
  if (!shown) return std::unexpected(shown.error());
  std::expected<geom::Vec2, CommandError> at = require_point_arg(args, "at", "dimjogged");
  if (!at) return std::unexpected(at.error());
  const std::optional<geom::Vec2> jog = arg_point(args, "jog");
  const std::string text{arg_str(args, "text").value_or("")};
  std::optional<doc::Dimension> d = jogged_radius_dimension(session, *circle, *shown, *at, jog, text);
  if (!d) return std::unexpected(invalid_params("dimjogged", "`at` must differ from the centre"));
  std::expected<doc::Handle, CommandError> h = add_dimension(session, std::move(*d));
  if (!h) return std::unexpected(h.error());
  return dimension_handle_result(*h);
}

}  // namespace quodra::engine
