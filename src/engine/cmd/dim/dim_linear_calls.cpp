// Linear, aligned and ordinate dimensions by structured call.
#include "engine/cmd/dim/dim_linear_calls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// `dim` shares the handler and reports as `dimlinear`.
constexpr std::string_view kLinear = "dimlinear";

// A missing text and one that is not a string both become empty, which leaves the dimension
// showing its measurement.
std::string text_arg(const Json& args) {
  const std::optional<std::string_view> t = arg_str(args, "text");
  return t ? std::string(*t) : std::string();
}

}  // namespace

// The bounds come from min and max, so the order of the two points does not matter. For (0, 0) and
// (10, 5), the location (12, 2) is level and beside, giving π/2; (12, 6) is beside but above,
// giving 0. The level test includes its bounds while the beside test excludes them.
double linear_rotation_from_location(Vec2 p1, Vec2 p2, Vec2 at) {
  const double min_x = std::min(p1.x, p2.x), max_x = std::max(p1.x, p2.x);
  const double min_y = std::min(p1.y, p2.y), max_y = std::max(p1.y, p2.y);
  const bool level = at.y >= min_y && at.y <= max_y;
  const bool beside = at.x < min_x || at.x > max_x;
  return level && beside ? std::numbers::pi / 2 : 0.0;
}

std::optional<std::pair<Vec2, Vec2>> measured_object_points(const Session& session, doc::Handle object) {
  const DocumentSlot* slot = session.current_document();
  // A missing document, a missing drawing and an unknown handle all end in the same empty result,
  // so callers can pass a handle without looking it up first.
  const doc::SharedEntity* e = slot && slot->drawing ? doc::entity_by_handle(*slot->drawing, object) : nullptr;
  if (!e || !*e) return std::nullopt;
  // A circle has no ends of its own, so it is answered before the curve lookup. Centre (2, 3) with
  // radius 4 gives (-2, 3) and (6, 3).
  if (const auto* c = (*e)->kind.get_if<doc::Circle>())
    return std::pair{Vec2{c->center.x - c->radius, c->center.y}, Vec2{c->center.x + c->radius, c->center.y}};
  return first_segment_ends(doc::entity_curves((*e)->kind));
}

// Compares the sizes of the two offsets, so the leader's sign does not matter. From (0, 0), a
// leader to (1, 5) gives X type because 5 > 1; one to (5, 1) gives Y type.
bool ordinate_x_type_from_leader(Vec2 feature, Vec2 leader) {
  return std::abs(leader.y - feature.y) > std::abs(leader.x - feature.x);
}

// The measured points come from `object` when it reads as a handle, else from `p1` and `p2`. A
// readable handle whose object cannot be measured is refused and does not fall back to the points,
// even if they were given too.
HandlerResult dimlinear_api(Session& session, const Json& args) {
  std::optional<std::pair<Vec2, Vec2>> ends;
  // The key is looked for first because indexing a const Json object with an absent key is
  // undefined.
  const Json* object = args.is_object() && args.contains("object") ? &args["object"] : nullptr;
  if (const std::optional<doc::Handle> h = object ? json_value_as_handle(*object) : std::nullopt) {
    ends = measured_object_points(session, *h);
    if (!ends) return std::unexpected(invalid_params(kLinear, "`object` must be a line, arc, circle or polyline segment"));
  } else {
    std::expected<Vec2, CommandError> p1 = require_point_arg(args, "p1", kLinear);
    if (!p1) return std::unexpected(p1.error());
    std::expected<Vec2, CommandError> p2 = require_point_arg(args, "p2", kLinear);
    if (!p2) return std::unexpected(p2.error());
    ends = std::pair{*p1, *p2};
  }
  std::expected<Vec2, CommandError> at = require_point_arg(args, "at", kLinear);
  if (!at) return std::unexpected(at.error());
  const auto [p1, p2] = *ends;
  // The location decides the direction first and a numeric `rotation` then replaces it. A
  // `rotation` of another type, such as the string "30", is ignored without an error.
  double rotation = linear_rotation_from_location(p1, p2, *at);
  if (args.is_object() && args.contains("rotation") && args["rotation"].is_number()) {
    const double degrees = args["rotation"].get<double>();
    // A Json number built in the program can hold infinity or NaN, so it is refused here, before
    // it is turned into radians and stored.
    if (!std::isfinite(degrees)) return std::unexpected(invalid_params(kLinear, "`rotation` must be a finite number of degrees"));
    rotation = degrees * std::numbers::pi / 180;
  }
  return add_dimension_result(session, new_dimension_command_state(session, doc::DimKind{doc::DimKind::Linear{rotation}}, *at,
                                                                   p1, p2, {}, text_arg(args)));
}

// There is no rotation to choose here, as the direction follows from the two points. They are read
// in the order `p1`, `p2`, `at`, and the first one missing is the one reported.
HandlerResult dimaligned_api(Session& session, const Json& args) {
  constexpr std::string_view name = "dimaligned";
  std::expected<Vec2, CommandError> p1 = require_point_arg(args, "p1", name);
  if (!p1) return std::unexpected(p1.error());
  std::expected<Vec2, CommandError> p2 = require_point_arg(args, "p2", name);
  if (!p2) return std::unexpected(p2.error());
  std::expected<Vec2, CommandError> at = require_point_arg(args, "at", name);
  if (!at) return std::unexpected(at.error());
  return add_dimension_result(
      session, new_dimension_command_state(session, doc::DimKind{doc::DimKind::Aligned{}}, *at, *p1, *p2, {}, text_arg(args)));
}

// The feature and the leader end take the places that the two extension-line origins have in the
// other calls. No `text` argument is read.
HandlerResult dimordinate_api(Session& session, const Json& args) {
  constexpr std::string_view name = "dimordinate";
  std::expected<Vec2, CommandError> feature = require_point_arg(args, "feature", name);
  if (!feature) return std::unexpected(feature.error());
  std::expected<Vec2, CommandError> leader = require_point_arg(args, "leader", name);
  if (!leader) return std::unexpected(leader.error());
  // Arguments that are not an object have already been refused by the point lookups above. A
  // boolean `xtype` wins over the leader, and a value of another type counts as not given.
  const bool x_type = args.contains("xtype") && args["xtype"].is_boolean() ? args["xtype"].get<bool>()
                                                                           : ordinate_x_type_from_leader(*feature, *leader);
  // The datum is always the drawing's origin.
  return add_dimension_result(
      session, new_dimension_command_state(session, doc::DimKind{doc::DimKind::Ordinate{x_type}}, {}, *feature, *leader));
}

}  // namespace quodra::engine
