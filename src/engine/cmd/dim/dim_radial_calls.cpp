// dimradius and dimdiameter: one handler with a diameter flag.
#include "engine/cmd/dim/dim_radial_calls.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/handle.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/cmd/dim/dim_radial_geometry.h"

namespace quodra::engine {

namespace {

// Without `at` the circle point lies at 45°.
constexpr geom::Vec2 kDefaultDirection{0.7071067811865476, 0.7071067811865476};

// Two argument forms meet here. Only when both `center` and `point` can be read is the pair used,
// and `at` is then ignored. If either is missing the handle form takes over and overwrites
// whichever one was given.
HandlerResult radial_api(Session& session, const Json& args, bool diameter) {
  const std::string_view id = diameter ? "dimdiameter" : "dimradius";
  std::optional<geom::Vec2> center = arg_point(args, "center"), point = arg_point(args, "point");
  std::optional<geom::Vec2> at;
  if (!center || !point) {
    std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(invalid_params(id, "`handle` of a circle/arc, or {center, point}"));
    const std::optional<geom::CircleGeom> circle = circle_or_arc_by_handle(session, handles->front());
    if (!circle) return std::unexpected(invalid_params(id, "object is not a circle or arc"));
    at = arg_point(args, "at");
    center = circle->center;
    // The circle point lies from the centre toward `at`: centre (1, 1), radius 2 and `at` (10, 1)
    // give direction (1, 0) and point (3, 1). The absolute value keeps the point on that side when
    // the stored radius is negative.
    const geom::Vec2 direction = dim_unit_or_zero(at ? *at - circle->center : kDefaultDirection);
    point = circle->center + direction * std::abs(circle->radius);
  }
  const geom::Vec2 c = *center, p = *point;
  // Also catches `at` on the centre and a circle of radius 0.
  if (!(geom::length(c - p) > 1e-12)) return std::unexpected(invalid_params(id, "`point` must differ from `center`"));
  // A diameter starts at the circle point mirrored through the centre, so centre (0, 0) and point
  // (3, 4) give (-3, -4) and a length of 10. A radius starts at the centre itself.
  doc::Dimension d = diameter ? new_dimension_command_state(session, {doc::DimKind::Diameter{}}, c + (c - p), {}, {}, p)
                              : new_dimension_command_state(session, {doc::DimKind::Radius{}}, c, {}, {}, p);
  // The text is pinned only where the caller placed it; without `at` both text fields keep what
  // the new dimension came with.
  if (at) {
    d.text_mid = {at->x, at->y, 0.0};
    d.user_text_pos = true;
  }
  std::expected<doc::Handle, CommandError> h = add_dimension(session, std::move(d));
  if (!h) return std::unexpected(h.error());
  return dimension_handle_result(*h);
}

}  // namespace

HandlerResult dimradius_api(Session& session, const Json& args) { return radial_api(session, args, false); }
HandlerResult dimdiameter_api(Session& session, const Json& args) { return radial_api(session, args, true); }

}  // namespace quodra::engine
