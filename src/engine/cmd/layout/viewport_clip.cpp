// Clipping floating viewports by closed objects and polygons.
#include "engine/cmd/layout/viewport_clip.h"

#include <cmath>
#include <limits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/extents/extents.h"
#include "engine/args/call_args.h"
#include "engine/args/list_arg_readers.h"
#include "engine/cmd/layout/layout_internal.h"
#include "engine/cmd/layout/viewport_creation.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/session/current_properties.h"
#include "engine/session/document_views.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using layout_detail::kMaxSide;

// Turns closed objects and polygons into clip boundaries, for new viewports and for existing ones.
// A polygon is parsed into vertices, added to the layout as a closed polyline and from then on
// treated like an object named by handle. check_clip_boundary vets that object and measures its
// box, which becomes the viewport's rectangle, while the viewport's clip field holds the object's
// handle. viewport_from_boundary builds a new viewport around the box, whereas vpclip_api refits
// an existing one and removes the boundary it replaces. A boundary must therefore be in the layout
// before it is checked.
constexpr std::size_t kMaxPoints = 10000;

CommandError bad(std::string_view command, std::string message) { return invalid_params(command, std::move(message)); }

// The viewport of that handle in any space, with the store that holds it.
const doc::Viewport* find_viewport(const doc::Drawing& d, doc::Handle h) {
  // The handle is looked up in the whole drawing, not in one layout. The result is null both for
  // an unknown handle and for an entity of another kind, and it points into the drawing, so it has
  // to be fetched again after an edit.
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? (*e)->kind.get_if<doc::Viewport>() : nullptr;
}

// The viewport fitted to a boundary box: the same model units per paper unit, the same
// model point under the same sheet point.
doc::Viewport fitted_to_box(doc::Viewport v, const geom::Extents& box, doc::Handle boundary) {
  // Model units per sheet unit. With height 10, view height 100, center (5, 5) and view center
  // (50, 50), k is 10. A box from (5, 5) to (15, 10) has center (10, 7.5), so the view center
  // becomes (100, 75) and the view height 50. Sheet point (5, 5) still shows model point (50, 50).
  // The floor on the height avoids a division by zero.
  const double k = v.view_height / std::max(v.height, 1e-12);
  const geom::Vec2 c = bbox_center(box);
  const geom::Vec2 view_center = v.view_center + (c - v.center.xy()) * k;
  double view_height = k * box_height(box);
  // A finite scale whose product overflows is held at the largest double, so the test below
  // doesn't reject it.
  if (std::isinf(view_height) && std::isfinite(k)) view_height = std::numeric_limits<double>::max();
  // View center and height change together or not at all; if either is unusable the old view
  // stays, while the rectangle and the clip are still replaced.
  if (std::isfinite(view_center.x) && std::isfinite(view_center.y) && view_height > 0 && std::isfinite(view_height)) {
    v.view_center = view_center;
    v.view_height = view_height;
  }
  v.center = {c.x, c.y, v.center.z};
  v.width = box_width(box);
  v.height = box_height(box);
  v.clip = boundary;
  return v;
}

}  // namespace

// None means that the object can't serve as a clip path. Points that are not finite are left out,
// so a path without a finite point gives an empty box, a different answer that check_clip_boundary
// handles by using the drawn extents.
std::optional<geom::Extents> clip_polygon_extents(const doc::EntityKind& kind) {
  std::optional<std::vector<geom::Vec2>> path = curve_to_clip_path(kind);
  if (!path) return std::nullopt;
  geom::Extents box;
  for (const geom::Vec2& p : *path)
    if (geom::is_finite(p)) box.add(p);
  return box;
}

std::expected<std::vector<geom::PolyVertex>, CommandError> parse_clip_polygon(std::string_view command,
                                                                              const Json& args) {
  if (!args.is_object() || !args.contains("points"))
    return std::unexpected(bad(command, "`points` ([[x, y], …], at least three) is required"));
  const Json& points = args["points"];
  // The count is tested on the raw array, before the points are read into a vector.
  if (points.is_array() && points.size() > kMaxPoints)
    return std::unexpected(bad(command, fmt::format("at most {} points", kMaxPoints)));
  auto pts = arg_points(args, "points");
  if (!pts) return std::unexpected(bad(command, "`points` must be [[x, y], …]"));
  std::vector<double> bulges;
  // A null `bulges` is treated like an absent one, and both give straight sides.
  if (auto it = args.find("bulges"); it != args.end() && !it->is_null()) {
    auto read = bulges_arg(command, *it);
    if (!read) return std::unexpected(read.error());
    bulges = std::move(*read);
  }
  std::vector<geom::PolyVertex> out;
  for (std::size_t i = 0; i < pts->size(); ++i) {
    const geom::Vec2 p = (*pts)[i];
    // Compares with the last vertex kept, not with the previous input point, so a run of repeats
    // collapses into its first point.
    if (!out.empty() && std::hypot(p.x - out.back().p.x, p.y - out.back().p.y) <= 1e-12) continue;
    // The bulge is taken by input position, so dropping a repeat doesn't shift the later ones.
    // Points A, A, B, C with bulges 1, 2, 0, 0 give A with 1, B with 0 and C with 0. Points beyond
    // the end of a short bulge list get 0, a straight side.
    out.push_back({p, i < bulges.size() ? bulges[i] : 0.0});
  }
  // Callers may repeat the first point to close the polygon. The repeat is dropped because
  // boundary_polyline sets the closed flag, which already supplies that side; keeping it would add
  // a side of no length.
  if (out.size() > 1 && std::hypot(out.back().p.x - out.front().p.x, out.back().p.y - out.front().p.y) <= 1e-12)
    out.pop_back();
  // Counted after repeats are removed, so A, B, C, A passes with three vertices and A, B, A fails
  // with two.
  if (out.size() < 3) return std::unexpected(bad(command, "a polygonal viewport needs at least three distinct points"));
  return out;
}

// The counterpart of parse_clip_polygon: it writes the same two keys, with one bulge per point, so
// the two arrays stay aligned by index.
Json clip_polygon_args(const std::vector<geom::PolyVertex>& vertices) {
  Json points = Json::array(), bulges = Json::array();
  for (const geom::PolyVertex& v : vertices) {
    points.push_back(Json::array({v.p.x, v.p.y}));
    bulges.push_back(v.bulge);
  }
  return Json{{"points", std::move(points)}, {"bulges", std::move(bulges)}};
}

doc::LwPolyline boundary_polyline(const std::vector<geom::PolyVertex>& vertices) {
  doc::LwPolyline p;
  for (const geom::PolyVertex& v : vertices) p.vertices.push_back({v.p, v.bulge, 0.0, 0.0});
  // The closed flag joins the last vertex to the first, and the last vertex's bulge shapes that
  // closing side.
  p.closed = true;
  return p;
}

std::expected<doc::Handle, CommandError> add_boundary_polyline(Session& session, const std::string& layout,
                                                               const std::vector<geom::PolyVertex>& vertices) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Common common = current_properties(session);
  auto added = doc::add_entity(doc::drawing_make_mut(doc->drawing), doc::Space::paper(layout), common,
                               boundary_polyline(vertices));
  if (!added) return std::unexpected(command_error_from_display(added.error()));
  return *added;
}

std::expected<geom::Extents, CommandError> check_clip_boundary(std::string_view command, const doc::Drawing& drawing,
                                                               std::optional<std::string_view> layout,
                                                               doc::Handle handle) {
  // Only the store of the given layout is searched, so an object in model space or on another
  // sheet is reported as not being in this layout.
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  const doc::SharedEntity* e = store ? doc::store_entity_by_handle(*store, handle) : nullptr;
  if (!e) return std::unexpected(bad(command, fmt::format("object {} is not in this layout", doc::handle_hex(handle))));
  if ((*e)->kind.get_if<doc::Viewport>()) return std::unexpected(bad(command, "a viewport can't be a clip boundary"));
  // One object may clip one viewport at most. vpclip_api removes the old boundary when it replaces
  // a clip, and a shared boundary would be taken away from the other viewport as well.
  bool used = false;
  store->for_each([&](const doc::Entity& other) {
    const doc::Viewport* v = other.kind.get_if<doc::Viewport>();
    used = used || (v && v->clip && *v->clip == handle);
  });
  if (used) return std::unexpected(bad(command, "the object already clips a viewport"));
  std::optional<geom::Extents> flattened = clip_polygon_extents((*e)->kind);
  if (!flattened) return std::unexpected(bad(command, "the object must be a closed polyline, circle, ellipse or spline"));
  geom::Extents box = *flattened;
  // The box is the union of the flattened path and the drawn extents, because points taken along a
  // curve can stop short of its outermost reach. A path from 0 to 9.9 and drawn extents from 0 to
  // 10 give 0 to 10. Drawn extents that are empty or not finite are ignored.
  const geom::Extents drawn = doc::entity_extents(drawing, **e);
  const bool drawn_finite = std::isfinite(drawn.min.x) && std::isfinite(drawn.min.y) && std::isfinite(drawn.max.x) &&
                            std::isfinite(drawn.max.y);
  if (!drawn.is_empty() && drawn_finite) {
    if (box.is_empty()) {
      box = drawn;
    } else {
      box.add(drawn.min);
      box.add(drawn.max);
    }
  }
  if (!box.is_empty() && (box_width(box) > kMaxSide || box_height(box) > kMaxSide))
    return std::unexpected(bad(command, "the viewport is too large"));
  return box;
}

std::expected<doc::Handle, CommandError> viewport_from_boundary(Session& session, const std::string& layout,
                                                                doc::Handle boundary) {
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  // The boundary is checked against the unchanged drawing, so a refused object leaves no viewport
  // behind.
  auto box = check_clip_boundary("mview", *doc->drawing, std::string_view(layout), boundary);
  if (!box) return std::unexpected(box.error());
  const doc::Common common = current_properties(session);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  // The new viewport takes the boundary's box as its rectangle, and the clip handle set next ties
  // it to the object's outline.
  doc::Viewport v = new_viewport_record(d, *box, next_viewport_id(d));
  v.clip = boundary;
  auto added = doc::add_entity(d, doc::Space::paper(layout), common, std::move(v));
  if (!added) return std::unexpected(command_error_from_display(added.error()));
  return *added;
}

HandlerResult vpclip_api(Session& session, const Json& args) {
  constexpr std::string_view kId = "vpclip";
  auto layout = target_layout(session, kId, args);
  if (!layout) return std::unexpected(layout.error());
  DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing) return std::unexpected(CommandError::no_active_document());
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  std::vector<doc::Handle> found = viewports_by_handles(*doc->drawing, std::string_view(*layout), *handles);
  // The active viewport stands in only when the call has no `handle` key. A handle that matches
  // nothing ends in the error below, so another viewport is not clipped in its place.
  if (found.empty() && !(args.is_object() && args.contains("handle")))
    if (auto active = active_viewport(*doc)) found.push_back(active->first);
  if (found.empty()) return std::unexpected(bad(kId, "no viewport given (pass `handle` or select a viewport)"));
  // One call clips one viewport; further ones in the list are left alone.
  const doc::Handle vp_handle = found.front();
  const doc::Viewport* vp = find_viewport(*doc->drawing, vp_handle);
  if (!vp) return std::unexpected(bad(kId, "not a viewport"));
  const bool clipped = viewport_is_clipped(vp_handle, *vp);
  // Copied out now because the edits below may leave vp pointing at an outdated record.
  const std::optional<doc::Handle> old_boundary = clipped ? vp->clip : std::nullopt;

  // Tested first, so `delete` wins when `object` or `points` is passed as well.
  if (arg_bool(args, "delete", false)) {
    if (!clipped) return std::unexpected(bad(kId, "the viewport is not clipped"));
    // The clip is cleared before its boundary is removed, so the viewport does not refer to an
    // entity that is gone.
    if (auto r = clear_viewport_clip(session, vp_handle); !r) return std::unexpected(r.error());
    doc::remove_entity_by_handle(doc::drawing_make_mut(doc->drawing), *old_boundary);
    return Json{{"viewport", doc::handle_hex(vp_handle)}, {"clip", nullptr}};
  }

  doc::Handle boundary;
  geom::Extents box;
  if (args.contains("object")) {
    auto h = json_value_as_handle(args["object"]);
    if (!h) return std::unexpected(bad(kId, "`object` must be an object handle"));
    auto checked = check_clip_boundary(kId, *doc->drawing, std::string_view(*layout), *h);
    if (!checked) return std::unexpected(checked.error());
    boundary = *h;
    box = *checked;
  } else if (args.contains("points")) {
    auto polygon = parse_clip_polygon(kId, args);
    if (!polygon) return std::unexpected(polygon.error());
    if (!clip_polygon_extents(boundary_polyline(*polygon))) return std::unexpected(bad(kId, "the polygon has no area"));
    auto added = add_boundary_polyline(session, *layout, *polygon);
    if (!added) return std::unexpected(added.error());
    // The polygon goes through the same check as a named object, which also supplies the box the
    // viewport is fitted to.
    auto checked = check_clip_boundary(kId, *doc->drawing, std::string_view(*layout), *added);
    if (!checked) return std::unexpected(checked.error());
    boundary = *added;
    box = *checked;
  } else {
    return std::unexpected(bad(kId, "pass `object`, `points` or `delete`"));
  }

  // Looked up again because adding the polyline may have changed the drawing since vp was found.
  const doc::Viewport* current = find_viewport(*doc->drawing, vp_handle);
  if (!current)
    return std::unexpected(command_error_from_display(doc::DocError::no_such_entity(vp_handle)));
  doc::Viewport fitted = fitted_to_box(*current, box, boundary);
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  if (auto r = doc::set_viewport_geometry(d, vp_handle, std::move(fitted)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  // The old boundary goes only after the viewport has taken the new one; if the geometry change
  // fails, the function has returned and the old boundary is still there.
  if (old_boundary && *old_boundary != boundary) doc::remove_entity_by_handle(d, *old_boundary);
  return Json{{"viewport", doc::handle_hex(vp_handle)}, {"clip", doc::handle_hex(boundary)}};
}

}  // namespace quodra::engine
