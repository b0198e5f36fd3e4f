// The offset of each curve kind, the placing of the copies, and the structured call.
#include "engine/cmd/curve/offset_engine.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/curves/geometry_conversions.h"
#include "engine/curves/offset_helpers.h"
#include "engine/session/session.h"
#include "geom/offset/offset_polyline.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// +d when s lies left of the direction (or on the line), −d otherwise.
double line_side_offset(Vec2 a, Vec2 v, Vec2 s, double d) {
  // The sign of the cross product of `v` and the vector from `a` to `s` gives the side; its size
  // is not used, so `v` needs no normalising. With a = (0, 0), v = (10, 0) and s = (5, -3), c is
  // 10 * -3 - 0 * 5 = -30 and the result is -d.
  const double c = v.x * (s.y - a.y) - v.y * (s.x - a.x);
  return c >= 0 ? d : -d;
}

Vec2 left_normal(Vec2 v) {
  const double len = geom::length(v);
  // The negated test also catches a NaN length. A vector this short has no usable direction, so
  // the zero normal gives a zero shift instead of a division by zero.
  if (!(len > 1e-9)) return {0, 0};
  return Vec2{-v.y, v.x} / len;
}

// The shift is planar: z passes through unchanged, so a line at height 1 gets its copy at height
// 1.
geom::Vec3 moved(geom::Vec3 p, Vec2 by) { return {p.x + by.x, p.y + by.y, p.z}; }

// Shared by rays and construction lines, which both have a base and a direction. Only the base
// moves. For base (1, 1), direction (1, 0), d = 1 and s = (0, 0), the cross product is -1, so the
// base goes down to (1, 0).
template <class R>
R offset_infinite_line(R r, double d, Vec2 s) {
  const Vec2 v = r.dir.xy();
  r.base = moved(r.base, left_normal(v) * line_side_offset(r.base.xy(), v, s, d));
  return r;
}

std::optional<double> offset_radius(Vec2 center, double r, double d, Vec2 s) {
  // Strictly inside the circle shrinks it; a point on or outside it grows it. With r = 5 and d =
  // 2, s = (1, 0) from a centre at the origin gives 3 and s = (5, 0) gives 7.
  const double nr = geom::length(s - center) < r ? r - d : r + d;
  // A radius of zero, below zero or NaN means that the curve has collapsed: r = 5 and d = 5 from
  // an inside point gives 0, hence no copy.
  if (!(nr > 1e-12)) return std::nullopt;
  return nr;
}

std::string hex_of(doc::Handle h) { return doc::handle_hex(h); }

}  // namespace

// Keep this list in step with the kinds that offset_geometries handles. True promises no copy for
// a given distance and side, since a circle can still collapse.
bool offsettable_kind(const doc::EntityKind& g) {
  return g.is<doc::Line>() || g.is<doc::Circle>() || g.is<doc::Arc>() || g.is<doc::Ellipse>() ||
         g.is<doc::LwPolyline>() || g.is<doc::Spline>() || g.is<doc::Ray>() || g.is<doc::XLine>();
}

std::optional<doc::EntityKind> offset_geometry(const doc::EntityKind& g, double d, Vec2 s) {
  if (const auto* l = g.get_if<doc::Line>()) {
    const Vec2 v = l->b.xy() - l->a.xy();
    // Both ends take the same shift, worked out from the first end and the XY direction, so the
    // copy keeps the length and each end's own z.
    const Vec2 by = left_normal(v) * line_side_offset(l->a.xy(), v, s, d);
    return doc::Line{moved(l->a, by), moved(l->b, by)};
  }
  if (const auto* r = g.get_if<doc::Ray>()) return offset_infinite_line(*r, d, s);
  if (const auto* x = g.get_if<doc::XLine>()) return offset_infinite_line(*x, d, s);
  if (const auto* c = g.get_if<doc::Circle>()) {
    std::optional<double> r = offset_radius(c->center.xy(), c->radius, d, s);
    if (!r) return std::nullopt;
    return doc::Circle{c->center, *r};
  }
  if (const auto* a = g.get_if<doc::Arc>()) {
    // The side is judged against the full circle, whatever the arc's sweep, and the start and end
    // angles carry over unchanged.
    std::optional<double> r = offset_radius(a->center.xy(), a->radius, d, s);
    if (!r) return std::nullopt;
    return doc::Arc{a->center, *r, a->start, a->end};
  }
  if (const auto* e = g.get_if<doc::Ellipse>()) {
    // The parallel curve of an ellipse is in general not an ellipse, so the copy comes back as a
    // spline and changes kind.
    std::optional<geom::Spline> sp = offset_ellipse_toward(*e, d, s);
    if (!sp) return std::nullopt;
    return doc::EntityKind{std::move(*sp)};
  }
  if (const auto* sp = g.get_if<doc::Spline>()) {
    std::optional<geom::Spline> out = offset_spline_toward(*sp, d, s);
    if (!out) return std::nullopt;
    return doc::EntityKind{std::move(*out)};
  }
  // Polylines also end here, because one polyline can give several pieces; offset_geometries sends
  // them to offset_lwpolyline first.
  return std::nullopt;
}

std::vector<doc::EntityKind> offset_lwpolyline(const doc::LwPolyline& pl, double d, Vec2 s, std::uint8_t gap) {
  const geom::BulgePolyline source{pl.vertices, pl.closed};
  const geom::PickSide side = geom::offset_pick_side(source, s);
  // Without a clear side there is no sign for the distance. The empty result is what offset_api
  // turns into its "cannot offset that object" refusal.
  if (side == geom::PickSide::Undecided) return {};
  // Same convention as line_side_offset: positive is to the left of the direction in which the
  // vertices run.
  const double signed_d = side == geom::PickSide::Left ? d : -d;
  const geom::OffsetGapType g = gap == 1 ? geom::OffsetGapType::Rounded
                                : gap == 2 ? geom::OffsetGapType::Chamfer
                                           : geom::OffsetGapType::Extend;
  geom::OffsetResult r = geom::offset_polyline(source, signed_d, g);
  std::vector<std::pair<std::vector<geom::PolyVertex>, bool>> runs;
  runs.reserve(r.polylines.size());
  // The vertices are moved out of `r`, so its pieces must not be read after this loop.
  for (geom::BulgePolyline& piece : r.polylines) runs.emplace_back(std::move(piece.vertices), piece.closed);
  std::vector<doc::EntityKind> out;
  out.reserve(runs.size());
  // The source polyline goes along with the runs because the pieces take properties from it, such
  // as the elevation.
  for (doc::LwPolyline& p : polyline_pieces(runs, pl)) out.emplace_back(std::move(p));
  return out;
}

std::vector<doc::EntityKind> offset_geometries(const doc::EntityKind& g, double d, Vec2 s, std::uint8_t gap) {
  if (const auto* pl = g.get_if<doc::LwPolyline>()) return offset_lwpolyline(*pl, d, s, gap);
  std::vector<doc::EntityKind> out;
  if (std::optional<doc::EntityKind> one = offset_geometry(g, d, s)) out.push_back(std::move(*one));
  return out;
}

std::uint8_t offset_gap_type(const Session& session) {
  const std::uint8_t g = session.settings.offsetgaptype;
  // A setting outside the known range, such as 3, falls back to 0, which offset_lwpolyline maps to
  // Extend.
  return g == 1 || g == 2 ? g : 0;
}

bool through_point_on_object(double distance, Vec2 t) {
  // The tolerance grows with the coordinates, and the + 1 keeps it above zero near the origin. For
  // t = (5, 0) it is 6e-10, so a distance of 1e-11 counts as on the object. The negated comparison
  // makes a NaN distance count as well.
  return !(distance > (std::max(std::abs(t.x), std::abs(t.y)) + 1) * 1e-10);
}

std::expected<doc::Space, CommandError> receiving_space(const Session& session, const doc::Drawing& drawing) {
  const std::optional<std::string> layout = current_space(session);
  if (!layout) return doc::Space::model();
  if (!doc::space_entities(drawing, *layout)) return std::unexpected(CommandError::message("The current layout no longer exists."));
  return doc::Space::paper(*layout);
}

std::expected<std::vector<doc::Handle>, CommandError> add_offset_copies(Session& session, const doc::Entity& source,
                                                                       const std::vector<doc::EntityKind>& copies,
                                                                       bool layer_current, bool erase) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // The copies go beside the source: a sheet's line offset by structured call while model
  // space is current keeps its copy on the sheet. A source no space holds any more gives
  // its copies to the current space.
  std::optional<doc::Space> held = doc::space_of_entity(*slot->drawing, source.handle);
  // The current space is consulted only when the source has none, so a current layout that is gone
  // does not block the offset of an object that model space still holds.
  std::expected<doc::Space, CommandError> space = held ? *held : receiving_space(session, *slot->drawing);
  if (!space) return std::unexpected(space.error());
  // The edits go through `working`, and the slot receives it only after the last step. An error
  // while adding a copy returns before that assignment.
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  doc::Common common = source.common;
  if (layer_current) {
    const doc::HeaderValue* v = doc::header_var(d.header, "CLAYER");
    const auto* text = v ? std::get_if<std::string>(v) : nullptr;
    // A CLAYER that is absent or not text falls back to layer "0".
    common.layer = text ? *text : "0";
  }
  std::vector<doc::Handle> made;
  for (const doc::EntityKind& g : copies) {
    doc::Common c = common;
    // Circle and arc copies drop the source's thickness; the other kinds keep it.
    if (g.is<doc::Circle>() || g.is<doc::Arc>()) c.set_thickness(0);
    std::expected<doc::Handle, doc::DocError> h = doc::add_entity(d, *space, std::move(c), g);
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    made.push_back(*h);
  }
  if (erase) {
    const doc::Layer* layer = doc::layer_by_name(d, source.common.layer);
    // A source on a locked layer stays without an error, and its copies are still made. A layer
    // with no record counts as unlocked.
    if (!layer || !layer->locked) doc::remove_entity_by_handle(d, source.handle);
  }
  slot->drawing = std::move(working);
  return made;
}

doc::Entity clone_entity_for_offset(const doc::Entity& source) { return doc::clone_entity(source); }

HandlerResult offset_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "offset";
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str(kName, "`handle` is required"));
  std::optional<Vec2> through;
  // An explicit null counts as absent, so the call then needs `distance` and `side`.
  if (args.is_object() && args.contains("through") && !args.at("through").is_null()) {
    auto p = require_point_arg(args, "through", kName);
    if (!p) return std::unexpected(p.error());
    through = *p;
  }
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Further handles are ignored: one call offsets one object.
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, handles->front());
  if (!found || !*found) return std::unexpected(invalid_params_str(kName, "no such object"));
  const doc::Entity source = clone_entity_for_offset(**found);

  double distance = 0;
  Vec2 side;
  // `through` wins over `distance` and `side`, which are then not read. The point serves twice: it
  // sets the distance and picks the side.
  if (through) {
    std::optional<double> d = through_point_distance(source.kind, *through);
    if (!d) return std::unexpected(invalid_params_str(kName, "cannot offset that object"));
    if (through_point_on_object(*d, *through))
      return std::unexpected(invalid_params_str(kName, "the through point is on the object"));
    distance = *d;
    side = *through;
  } else {
    auto d = require_positive_number_arg(args, "distance", kName, false);
    if (!d) return std::unexpected(d.error());
    // Two levels of result: the outer one holds an error for a bad value such as 0 or -1, the
    // inner one is empty when the argument is missing.
    if (!*d) return std::unexpected(invalid_params_str(kName, "`distance` (number) or `through` is required"));
    auto s = require_point_arg(args, "side", kName);
    if (!s) return std::unexpected(s.error());
    distance = **d;
    side = *s;
  }
  const std::vector<doc::EntityKind> copies =
      offset_geometries(source.kind, distance, side, offset_gap_type(session));
  if (copies.empty()) return std::unexpected(invalid_params_str(kName, "cannot offset that object"));
  bool layer_current = false;
  // Checked before add_offset_copies, so a wrong word is refused while the drawing is still
  // untouched. The match is case-sensitive.
  if (std::optional<std::string_view> layer = arg_str(args, "layer")) {
    if (*layer == "current") layer_current = true;
    else if (*layer != "source") return std::unexpected(invalid_params_str(kName, "`layer` is \"source\" or \"current\""));
  }
  const bool erase = arg_bool(args, "erase", false);
  auto made = add_offset_copies(session, source, copies, layer_current, erase);
  if (!made) return std::unexpected(made.error());
  Json list = Json::array();
  for (doc::Handle h : *made) list.push_back(hex_of(h));
  // Braced initialisers run left to right, so list.front() is copied before the list is moved
  // away. Keep "handle" ahead of "handles".
  return Json{{"handle", made->empty() ? Json(nullptr) : list.front()}, {"handles", std::move(list)}};
}

}  // namespace quodra::engine
