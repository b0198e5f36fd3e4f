// The rectangle structured call.
#include "engine/cmd/draw/rectangle_call.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "geom/rectangle.h"

namespace quodra::engine {

namespace {

using draw_detail::kDeg;

// Builds one rectangle from a set of JSON arguments and adds it to the current space as a closed
// polyline. Every size source is reduced to a signed length and width along the rotated axes, then
// to a start corner, and rectangle_polyline turns these into vertices. The readers at the top
// return nullopt for a missing, non-numeric or non-finite value, so callers choose between a
// default and an error. Thickness is applied last, through the handle of the entity already added.
std::optional<double> finite_at(const Json& array, std::size_t i) {
  if (!array.is_array() || array.size() <= i || !array[i].is_number()) return std::nullopt;
  double v = array[i].get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> finite_member(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

// Length and width keep their signs: a negative one extends the rectangle backwards from `corner`
// along that rotated axis.
doc::LwPolyline rectangle_polyline(geom::Vec2 corner, double length, double width, double rotation, double fillet,
                                   double chamfer1, double chamfer2, double line_width, double elevation) {
  return doc::LwPolyline{geom::placed_rectangle_vertices(corner, length, width, rotation, fillet, chamfer1, chamfer2),
                         true, line_width > 0 ? line_width : 0.0, elevation, false};
}

// The size comes from `dimensions` if it is an array, else from `area` if it is a finite number,
// else from `p2`. An earlier source hides the later ones.
HandlerResult rectang_api(Session& session, const Json& args) {
  auto fail = [](const char* m) { return std::unexpected(invalid_params("rectang", m)); };
  auto p1 = require_point_arg(args, "p1", "rectang");
  if (!p1) return std::unexpected(p1.error());
  bool center = arg_bool(args, "center", false);
  double rotation = json_arg_f64_or(args, "rotation", 0.0) * kDeg;
  if (!std::isfinite(rotation)) rotation = 0.0;
  double c1 = 0, c2 = 0;
  // A missing or non-numeric entry counts as 0. A negative one is refused here, whereas the
  // RECTANG command clamps it to 0.
  if (auto it = args.find("chamfer"); it != args.end() && it->is_array()) {
    c1 = finite_at(*it, 0).value_or(0.0);
    c2 = finite_at(*it, 1).value_or(0.0);
  }
  if (c1 < 0 || c2 < 0) return fail("`chamfer` distances must be zero or positive");
  auto fillet = require_positive_number_arg(args, "fillet", "rectang", true);
  if (!fillet) return std::unexpected(fillet.error());
  auto width_arg = require_positive_number_arg(args, "width", "rectang", true);
  if (!width_arg) return std::unexpected(width_arg.error());

  std::optional<geom::Vec2> p2 = arg_point(args, "p2");
  double ct = std::cos(rotation), st = std::sin(rotation);
  double length = 0, width = 0;
  if (auto dims = args.find("dimensions"); dims != args.end() && dims->is_array()) {
    auto l = finite_at(*dims, 0), w = finite_at(*dims, 1);
    if (!l || !w) return fail("dimensions: [length, width]");
    length = std::abs(*l);
    width = std::abs(*w);
    // With explicit dimensions `p2` only picks the quadrant. Dimensions [3, 5] from (0,0) with p2
    // (-1,-1) become -3 and -5.
    if (p2) {
      geom::Vec2 v = *p2 - *p1;
      if (v.x * ct + v.y * st < 0) length = -length;
      if (v.x * st > v.y * ct) width = -width;
    }
  } else if (auto area = finite_member(args, "area")) {
    if (!(*area > 0)) return fail("area must be positive");
    auto usable = [](std::optional<double> v) { return v && *v > 0 ? v : std::nullopt; };
    // `length` wins over `breadth`, and a zero or negative value counts as absent: area 20 with
    // length 0 and breadth 10 gives 2 by 10.
    if (auto l = usable(finite_member(args, "length"))) {
      length = *l;
      width = *area / *l;
    } else if (auto b = usable(finite_member(args, "breadth"))) {
      length = *area / *b;
      width = *b;
    } else {
      return fail("area needs `length` or `breadth`");
    }
  } else {
    auto q = require_point_arg(args, "p2", "rectang");
    if (!q) return std::unexpected(q.error());
    geom::Vec2 v = *q - *p1;
    length = v.x * ct + v.y * st;
    width = v.y * ct - v.x * st;
    // From a centre, `p2` marks only half of each side. Dimensions and area already give full
    // sides, so they are not doubled.
    if (center) {
      length *= 2;
      width *= 2;
    }
  }
  // The tolerance is needed because rotation leaves rounding residue: (2,0) at 90 degrees projects
  // to a length near 1e-16, not 0.
  if (!std::isfinite(length) || !std::isfinite(width) || std::abs(length) < 1e-12 || std::abs(width) < 1e-12)
    return fail("rectangle has no area");
  geom::Vec2 corner = *p1;
  // Steps back from the centre by half the rotated diagonal: centre (5,5) with size 4 by 2 starts
  // at (3,4).
  if (center) {
    geom::Vec2 half{length / 2, width / 2};
    corner = *p1 - geom::Vec2{half.x * ct - half.y * st, half.x * st + half.y * ct};
  }
  auto h = add_entity_to_current_space(
      session, rectangle_polyline(corner, length, width, rotation, fillet->value_or(0.0), c1, c2,
                                  width_arg->value_or(0.0), json_arg_f64_or(args, "elevation", 0.0)));
  if (!h) return std::unexpected(h.error());
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // Always set: the current properties may carry the THICKNESS system variable.
  if (auto r = doc::set_entity_thickness(doc::drawing_make_mut(slot->drawing), *h,
                                         json_arg_f64_or(args, "thickness", 0.0));
      !r)
    return std::unexpected(command_error_from_display(r.error()));
  return created_handle_json(*h);
}

}  // namespace quodra::engine
