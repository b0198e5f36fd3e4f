// dimjogline, dimbreak and diminspect.
#include "engine/cmd/dimedit/dimension_mark_calls.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dimedit/dimedit_internal.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/dimensions/dimension_overrides.h"
#include "engine/session/session.h"
#include "geom/intersect.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

namespace {

using dimedit_detail::bad;
using dimedit_detail::xy;

// Carries out the structured calls that put marks on stored dimensions. Each handler resolves its
// targets to editable handles, refuses missing or malformed arguments before it edits, and passes
// a small edit function to the shared dimension-edit helpers. Automatic breaks take a longer path:
// the dimension's drawn lines are cut into straight pieces, each piece is crossed with the
// candidate curves, and points within 1e-9 of one already kept are dropped, so a crossing at a
// shared corner counts once.
void add_point(std::vector<geom::Vec2>& points, geom::Vec2 p) {
  for (geom::Vec2 q : points)
    if (std::hypot(q.x - p.x, q.y - p.y) < 1e-9) return;
  points.push_back(p);
}

// The crossings of one straight piece s–e with one curve.
void piece_crossings(geom::Vec2 s, geom::Vec2 e, const geom::Curve& curve, std::vector<geom::Vec2>& hits) {
  // `d` is left unnormalized so that t runs from 0 at s to 1 at e.
  const geom::Vec2 d{e.x - s.x, e.y - s.y};
  // The slack is a fraction of the piece's length, not a distance: on a piece 1000 long it admits
  // points up to 1e-6 past an end. It keeps a crossing that rounding pushes just off a corner.
  const auto in_piece = [](double t) { return t >= -1e-9 && t <= 1.000000001; };
  if (const auto* seg = std::get_if<geom::Segment>(&curve)) {
    for (geom::Vec2 p : geom::segment_intersections(geom::Segment{geom::LineGeom{s, e}}, *seg, false))
      hits.push_back(p);
  } else if (const auto* c = std::get_if<geom::CircleGeom>(&curve)) {
    // The circle is crossed with the line through s and e, so hits beyond the piece have to be
    // sorted out by their parameter.
    for (const geom::CircleHit& h : geom::line_circle_intersections(geom::LineGeom{s, e}, *c))
      if (in_piece(h.t)) hits.push_back(h.point);
  } else if (const auto* l = std::get_if<geom::InfiniteLine>(&curve)) {
    const geom::Vec2 g = l->direction, b = l->base;
    const double cross = d.x * g.y - d.y * g.x;
    // The cross product is compared with the product of both lengths, which makes this a test of
    // the angle alone. The 1e-300 floor keeps the limit above zero, so a piece of no length (cross
    // 0) returns here instead of dividing by zero below.
    if (std::fabs(cross) < std::max(std::hypot(d.x, d.y) * std::hypot(g.x, g.y), 1e-300) * 1e-14) return;
    // Solves s + t*d = b + u*g. For s (0,0), d (10,0), b (4,-3) and g (0,1), cross is 10, t is 0.4
    // and u is 3, which gives the hit (4,0).
    const double t = (g.y * (b.x - s.x) - g.x * (b.y - s.y)) / cross;
    const double u = ((b.x - s.x) * d.y - (b.y - s.y) * d.x) / cross;
    // A negative u lies behind the base. With g (0,-1) in the example above u is -3, so a ray
    // misses while a two-sided line still hits.
    if (in_piece(t) && (u >= -1e-9 || !l->one_sided)) hits.push_back({s.x + t * d.x, s.y + t * d.y});
  }
}

// The first dimension of the targets, looked up in the current drawing.
std::optional<doc::Handle> first_of(const UnlockedHandles& targets) {
  return targets.handles.empty() ? std::nullopt : std::optional<doc::Handle>(targets.handles.front());
}

}  // namespace

// Works on the first target only; further handles are ignored. The dimension is read to check its
// kind and find a default place, and the change itself goes through edit_dimensions.
HandlerResult dimjogline_handler(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  const std::optional<doc::Handle> h = first_of(*targets);
  if (!h) return std::unexpected(bad("dimjogline", "`handle` of a linear or aligned dimension is required"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Dimension* dim = find_dimension(*slot->drawing, *h);
  if (!dim) return std::unexpected(bad("dimjogline", "not a dimension"));
  const std::optional<geom::Vec2> v = dimension_line_direction(*dim);
  // A zero direction would collapse the default place onto defpt, and a non-finite one would carry
  // NaN into the jog point. The test applies to removal too.
  if (!v || !std::isfinite(v->x) || !std::isfinite(v->y) || (v->x == 0 && v->y == 0))
    return std::unexpected(bad("dimjogline", "only linear and aligned dimensions take a jog"));
  const bool remove = arg_bool(args, "remove", false);
  std::optional<geom::Vec2> at = arg_point(args, "at");
  if (!at) {
    // Halfway between the first extension line and the text, on the dimension line.
    const geom::Vec2 text = render::dimension_graphics(*slot->drawing, *dim, nullptr, render::DimTextGeometry::Skipped).text_position;
    const geom::Vec2 def = xy(dim->defpt);
    // Projects the first extension line and then the text onto the dimension line. With p13 (0,0),
    // defpt (10,5), direction (1,0) and text at (5,5), `along` is -10, c is (0,5), e is 5 and the
    // jog lands at (2.5,5).
    const double along = geom::dot(xy(dim->p13) - def, *v);
    const geom::Vec2 c = def + *v * along;
    const double e = geom::dot(text - c, *v);
    at = geom::point_midpoint(c, c + *v * e);
  }
  // An empty point is what tells the edit to remove the jog, so a given `at` is dropped when
  // `remove` is set.
  const std::optional<geom::Vec2> jog = remove ? std::nullopt : at;
  std::expected<std::uint64_t, CommandError> n =
      edit_dimensions(session, {*h}, [jog](doc::Dimension& d) { return set_dimension_jog_line(d, jog); });
  if (!n) return std::unexpected(n.error());
  return Json{{"handle", doc::handle_hex(*h)}};
}

std::vector<geom::Vec2> dimension_break_points(std::span<const std::vector<geom::Vec2>> paths,
                                               std::span<const geom::Curve> curves,
                                               std::span<const doc::Handle> owners, std::optional<doc::Handle> skip) {
  std::vector<geom::Vec2> points;
  std::vector<geom::Vec2> hits;
  // Writing the bound as i + 1 < size keeps empty and one-point paths out; size() - 1 would wrap
  // around on an empty path.
  for (const std::vector<geom::Vec2>& path : paths)
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
      for (std::size_t c = 0; c < curves.size(); ++c) {
        // `owners` may be shorter than `curves` or empty; a curve without an owner is never
        // skipped.
        if (skip && c < owners.size() && owners[c] == *skip) continue;
        hits.clear();
        piece_crossings(path[i], path[i + 1], curves[c], hits);
        for (geom::Vec2 p : hits) {
          // The limit is tested before the point is added, so which points survive depends on the
          // order of paths, pieces and curves.
          if (points.size() >= kMaxBreakPoints) return points;
          add_point(points, p);
        }
      }
  return points;
}

HandlerResult dimbreak_handler(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->handles.empty()) return std::unexpected(bad("dimbreak", "select dimensions"));
  const std::string mode = base::ascii_to_lower(arg_str(args, "mode").value_or("auto"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The size is checked in all modes although only automatic breaks use it, so a bad `size` also
  // refuses a manual or remove call.
  std::expected<std::optional<double>, CommandError> size_arg = require_positive_number_arg(args, "size", "dimbreak", false);
  if (!size_arg) return std::unexpected(size_arg.error());
  // At a scale factor of 2 the default gap is 0.25.
  const double size = size_arg->value_or(0.125 * dimension_scale_factor(*slot->drawing));

  std::uint64_t changed = 0;
  if (mode == "manual") {
    std::expected<geom::Vec2, CommandError> first = require_point_arg(args, "first", "dimbreak");
    if (!first) return std::unexpected(first.error());
    std::expected<geom::Vec2, CommandError> second = require_point_arg(args, "second", "dimbreak");
    if (!second) return std::unexpected(second.error());
    const double gap = std::hypot(second->x - first->x, second->y - first->y);
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!(gap > 1e-12)) return std::unexpected(bad("dimbreak", "`first` and `second` must differ"));
    // The two points become a center and a width: (2,0) and (6,0) give a gap of 4 around (4,0).
    // Only the first target receives it.
    const geom::Vec2 mid = geom::point_midpoint(*first, *second);
    const doc::DimBreak manual{doc::Vec3{mid.x, mid.y, 0}, gap, false};
    std::expected<std::uint64_t, CommandError> n = edit_dimensions(
        session, {targets->handles.front()}, [&](doc::Dimension& d) { return add_dimension_break(d, manual); });
    if (!n) return std::unexpected(n.error());
    changed = *n;
  } else if (mode == "remove") {
    std::expected<std::uint64_t, CommandError> n = edit_dimensions(session, targets->handles, clear_dimension_breaks);
    if (!n) return std::unexpected(n.error());
    changed = *n;
  } else if (mode == "auto") {
    // Stays empty when `objects` is absent or null, which break_object_curves receives as
    // something other than a given list.
    std::optional<std::vector<doc::Handle>> objects;
    if (args.is_object() && args.contains("objects") && !args["objects"].is_null()) {
      // The list is rewrapped under `handles` because that is the key args_handles reads.
      std::expected<std::vector<doc::Handle>, CommandError> listed =
          args_handles(session, Json{{"handles", args["objects"]}});
      if (!listed) return std::unexpected(listed.error());
      objects = std::move(*listed);
    }
    const doc::EntityStore* space = doc::space_entities(*slot->drawing, current_space(session));
    if (!space) return std::unexpected(bad("dimbreak", "no current space"));
    // The candidates' curves in one list, each with its object, shared by all targets.
    std::vector<geom::Curve> curves;
    // owners[i] must stay the object of curves[i]: one object can supply several curves, and the
    // skip of a dimension's own curves relies on the pairing.
    std::vector<doc::Handle> owners;
    for (BreakObject& c : break_object_curves(*space, objects, kMaxBreakCandidates))
      for (geom::Curve& curve : c.curves) {
        curves.push_back(std::move(curve));
        owners.push_back(c.handle);
      }
    // All break points are found before the first dimension changes.
    std::vector<std::pair<doc::Handle, std::vector<geom::Vec2>>> found;
    for (doc::Handle h : targets->handles) {
      const doc::Dimension* dim = find_dimension(*slot->drawing, h);
      if (!dim) continue;
      // The breaks are cleared on a copy so the lines are drawn whole. Drawn with its present
      // gaps, a dimension would show no line at an old crossing, and a second run would not find
      // it again.
      doc::Dimension whole = *dim;
      whole.marks.breaks.clear();
      const render::DimGraphics g = render::dimension_graphics(*slot->drawing, whole, nullptr, render::DimTextGeometry::Skipped);
      // The handle is passed as the one to skip, so a dimension does not break itself, while other
      // targets among the candidates can still break it.
      found.emplace_back(h, dimension_break_points(g.polylines, curves, owners, h));
    }
    // Without a single dimension found, the drawing is not even made writable. Reading through
    // `space` and `dim` ends before this point.
    if (!found.empty()) {
      doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
      // A dimension without crossings is in the list too and gets an empty set of points.
      for (const auto& [h, points] : found) {
        bool edited = false;
        if (auto r = edit_dimension_by_handle(
                d, h, [&](doc::Dimension& dim) { return replace_auto_breaks(dim, points, size); }, edited);
            !r)
          return std::unexpected(command_error_from_display(r.error()));
        if (edited) ++changed;
      }
    }
  } else {
    return std::unexpected(invalid_params("dimbreak", fmt::format("unknown mode `{}` (auto, manual, remove)", mode)));
  }
  return json_set_locked_count(Json{{"changed", changed}}, targets->locked);
}

HandlerResult diminspect_handler(Session& session, const Json& args) {
  std::expected<UnlockedHandles, CommandError> targets = editable_handles_arg(session, args);
  if (!targets) return std::unexpected(targets.error());
  if (targets->handles.empty()) return std::unexpected(bad("diminspect", "select dimensions"));
  // Only a JSON true removes; a string or a number counts as not given.
  const bool remove = args.is_object() && args.contains("remove") && args["remove"].is_boolean() &&
                      args["remove"].get<bool>();
  // Clearing is the starting choice, so shape, label and rate are not looked at when removing.
  DimensionEdit edit = clear_dimension_inspection;
  if (!remove) {
    const std::string shape = base::ascii_to_lower(arg_str(args, "shape").value_or("round"));
    doc::Inspection frame;
    const std::optional<std::uint8_t> code = doc::inspection_shape_from_name(shape);
    if (!code)
      return std::unexpected(invalid_params("diminspect", fmt::format("unknown shape `{}` (round, angular, none)", shape)));
    frame.shape = *code;
    // Label and rate are cut to 256 characters rather than refused.
    frame.label = std::string(base::first_chars(arg_str(args, "label").value_or(""), 256));
    frame.rate = std::string(base::first_chars(arg_str(args, "rate").value_or("100%"), 256));
    // The frame is captured by value because `edit` runs after this block has ended.
    edit = [frame](doc::Dimension& d) { return set_dimension_inspection(d, frame); };
  }
  std::expected<std::uint64_t, CommandError> n = edit_dimensions(session, targets->handles, edit);
  if (!n) return std::unexpected(n.error());
  return json_set_locked_count(Json{{"changed", *n}}, targets->locked);
}

}  // namespace quodra::engine
