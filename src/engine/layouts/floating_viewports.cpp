// Floating viewport lookup, new viewport records and clip outlines.
#include "engine/layouts/floating_viewports.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/extents/extents.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/detail/numbers.h"
#include "engine/session/session.h"
#include "render/clip_region.h"

namespace quodra::engine {

namespace {

// Finds the floating viewport under a sheet point, and builds and clears viewport records. Picking
// flattens a clip boundary into an outline, files its edges into horizontal bands and runs an
// even-odd test; the plain rectangle serves when no outline can be had. viewport_at_point goes
// through the usable viewports of the current layout from the top down, while viewport_under_point
// also takes in those that are off. New records get their view from the model extents or the
// limits. Only clear_viewport_clip changes the session's drawing.
constexpr std::size_t kBands = 64;

}  // namespace

// A NaN height fails its comparison, so such a viewport is refused as well.
bool usable_viewport(const doc::Viewport& v) { return v.id != 1 && v.on && v.height > 1e-12 && v.view_height > 1e-12; }

std::optional<ViewportRef> viewport_description(const doc::Entity& e) {
  const doc::Viewport* v = e.kind.get_if<doc::Viewport>();
  if (!v || !usable_viewport(*v)) return std::nullopt;
  return ViewportRef{e.handle, *v};
}

std::expected<std::vector<ViewportRef>, CommandError> layout_viewports(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc || !doc->drawing || !doc->current_layout)
    return std::unexpected(invalid_params("mspace", "** Command not allowed in Model Tab **"));
  std::vector<ViewportRef> out;
  const doc::EntityStore* store = doc::space_entities(*doc->drawing, std::string_view(*doc->current_layout));
  // An unknown layout is an empty success, not an error; viewport_at_point relies on this to skip
  // its loop when there is no store.
  if (!store) return out;
  store->for_each([&](const doc::Entity& e) {
    if (auto d = viewport_description(e)) out.push_back(std::move(*d));
  });
  return out;
}

std::optional<std::vector<geom::Vec2>> curve_to_clip_path(const doc::EntityKind& kind) {
  // The very outline the renderer cuts the viewport's contents to.
  return render::curve_to_clip_path(kind);
}

ClipPolygon make_clip_polygon(std::vector<geom::Vec2> points) {
  ClipPolygon c;
  c.points = std::move(points);
  for (const geom::Vec2& p : c.points) c.box.add(p);
  // An outline without height gives a band height of 0, which clip_polygon_contains must allow for
  // when it divides.
  c.band_height = box_height(c.box) / double(kBands);
  c.bands.resize(kBands);
  const std::size_t n = c.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The modulo joins the last point back to the first, so the outline is closed without
    // repeating a point.
    const double ya = c.points[i].y, yb = c.points[(i + 1) % n].y;
    const double lo = std::min(ya, yb), hi = std::max(ya, yb);
    for (std::size_t k = 0; k < kBands; ++k) {
      const double band_lo = c.box.min.y + double(k) * c.band_height;
      const double band_hi = c.box.min.y + double(k + 1) * c.band_height;
      // Both comparisons include equality, so an edge that touches a band border is filed on both
      // sides of it. With box.min.y 0 and band height 2, an edge from y 3 to y 5 lands in bands 1
      // and 2.
      if (hi >= band_lo && lo <= band_hi) c.bands[k].push_back(std::uint32_t(i));
    }
  }
  return c;
}

bool clip_polygon_contains(const ClipPolygon& c, geom::Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || c.points.empty()) return false;
  if (p.x < c.box.min.x || p.x > c.box.max.x || p.y < c.box.min.y || p.y > c.box.max.y) return false;
  const double q = (p.y - c.box.min.y) / c.band_height;
  // A point on the top edge gives q = 64, which is held to band 63. A zero band height makes q NaN
  // or infinite, and band 0 is used, since converting such a value to an integer is undefined.
  const std::size_t k = std::isfinite(q) && q > 0 ? std::min<std::size_t>(std::size_t(std::floor(q)), kBands - 1) : 0;
  bool inside = false;
  const std::size_t n = c.points.size();
  for (std::uint32_t i : c.bands[k]) {
    const geom::Vec2 a = c.points[i], b = c.points[(i + 1) % n];
    // A crossing counts when exactly one end lies above p.y, so a vertex level with the point is
    // not counted twice where an outline passes through it. Horizontal edges fail this first test,
    // which also keeps the division from having a zero divisor.
    if ((p.y < a.y) != (p.y < b.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A viewport that names itself as its clip counts as unclipped and is picked by its rectangle.
bool viewport_is_clipped(doc::Handle self, const doc::Viewport& v) { return v.clip && *v.clip != self; }

std::optional<ClipPolygon> viewport_clip_polygon(const doc::EntityStore& store, doc::Handle self,
                                                 const doc::Viewport& v) {
  if (!viewport_is_clipped(self, v)) return std::nullopt;
  // Only the given store is searched, so a boundary in another space yields no outline;
  // viewport_under_point searches through the drawing instead.
  const doc::SharedEntity* boundary = doc::store_entity_by_handle(store, *v.clip);
  if (!boundary) return std::nullopt;
  auto path = curve_to_clip_path((*boundary)->kind);
  if (!path) return std::nullopt;
  return make_clip_polygon(std::move(*path));
}

std::optional<doc::Handle> viewport_at_point(const Session& session, geom::Vec2 p) {
  auto list = layout_viewports(session);
  if (!list) return std::nullopt;
  // The document, its drawing and its layout name cannot be null here, because layout_viewports
  // succeeds only when all three are present.
  const DocumentSlot& doc = *session.current_document();
  const doc::EntityStore* store = doc::space_entities(*doc.drawing, std::string_view(*doc.current_layout));
  // The list is in draw order, so walking it backwards meets the topmost viewport first and the
  // first hit can be returned.
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    const doc::Viewport& v = it->viewport;
    if (auto poly = viewport_clip_polygon(*store, it->handle, v)) {
      if (clip_polygon_contains(*poly, p)) return it->handle;
      // A miss on the outline must not fall through to the rectangle test, or the parts cut away
      // by the clip would still pick this viewport.
      continue;
    }
    if (std::fabs(p.x - v.center.x) <= v.width / 2 && std::fabs(p.y - v.center.y) <= v.height / 2) return it->handle;
  }
  return std::nullopt;
}

std::optional<doc::Handle> viewport_under_point(const doc::Drawing& drawing, const doc::EntityStore& sheet,
                                                geom::Vec2 p) {
  std::optional<doc::Handle> found;
  // Walked in draw order to the end: where viewports overlap, the one drawn last (on top) wins.
  sheet.for_each([&](const doc::Entity& e) {
    const doc::Viewport* v = e.kind.get_if<doc::Viewport>();
    if (!v || v->id == 1) return;
    // Stays empty when the boundary is not found or does not flatten, which selects the rectangle
    // test below.
    std::optional<ClipPolygon> clip;
    if (viewport_is_clipped(e.handle, *v))
      if (const doc::SharedEntity* boundary = doc::entity_by_handle(drawing, *v->clip))
        if (auto path = curve_to_clip_path((*boundary)->kind)) clip = make_clip_polygon(std::move(*path));
    const bool inside = clip ? clip_polygon_contains(*clip, p)
                             : std::fabs(p.x - v->center.x) <= v->width / 2 && std::fabs(p.y - v->center.y) <= v->height / 2;
    // Each later hit overwrites the earlier one, so there is no early exit.
    if (inside) found = e.handle;
  });
  return found;
}

std::vector<doc::Handle> viewports_by_handles(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                              std::span<const doc::Handle> handles) {
  std::vector<doc::Handle> out;
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (!store) return out;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::store_entity_by_handle(*store, h);
    if (!e) continue;
    std::optional<doc::Handle> found;
    if (const doc::Viewport* v = (*e)->kind.get_if<doc::Viewport>(); v && v->id != 1) {
      found = h;
    } else {
      // The handle is not a floating viewport, so it may be a boundary: the whole store is scanned
      // for a viewport clipped by it. That costs one pass for each such handle.
      store->for_each([&](const doc::Entity& other) {
        const doc::Viewport* ov = other.kind.get_if<doc::Viewport>();
        // The walk runs on after a match, so the !found test is what keeps the first viewport when
        // several share a boundary.
        if (!found && ov && ov->clip && *ov->clip == h) found = other.handle;
      });
    }
    // Naming both a viewport and its boundary reaches the same viewport twice; it is listed once,
    // at its first place.
    if (found && std::find(out.begin(), out.end(), *found) == out.end()) out.push_back(*found);
  }
  return out;
}

std::vector<doc::Handle> viewports_among_handles(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                                                 std::span<const doc::Handle> handles) {
  // Repeated handles stay repeated here, unlike in viewports_by_handles.
  std::vector<doc::Handle> out;
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (!store) return out;
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(*store, h))
      if (const doc::Viewport* v = (*e)->kind.get_if<doc::Viewport>(); v && v->id != 1) out.push_back(h);
  return out;
}

std::uint32_t next_viewport_id(const doc::Drawing& drawing) {
  std::uint32_t largest = 0;
  for (const doc::DrawingLayout& l : drawing.layouts)
    l.entities.for_each([&](const doc::Entity& e) {
      if (const doc::Viewport* v = e.kind.get_if<doc::Viewport>()) largest = std::max(largest, v->id);
    });
  // Id 1 belongs to the sheet's own viewport, so numbering starts at 2 even when no layout holds a
  // viewport yet.
  if (largest == 0) return 2;
  // At the largest value the id stays put, since adding one would wrap to 0.
  return largest == std::numeric_limits<std::uint32_t>::max() ? largest : largest + 1;
}

ViewportView default_viewport_view(const doc::Drawing& drawing, double width, double height) {
  geom::Extents box = doc::space_extents(drawing, std::nullopt);
  if (box.is_empty()) {
    auto point = [&](std::string_view name, geom::Vec2 fallback) {
      const doc::HeaderValue* v = doc::header_var(drawing.header, name);
      const geom::Vec3* p = v ? std::get_if<geom::Vec3>(v) : nullptr;
      return p ? p->xy() : fallback;
    };
    const geom::Vec2 a = point("LIMMIN", {0, 0}), b = point("LIMMAX", {12, 9});
    box = geom::Extents{};
    // The two limits may be stored in either order, so the corners are sorted for each axis.
    box.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
    box.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  // The floors keep a zero height from dividing by zero and a zero width from making the aspect
  // zero, which is a divisor on the next line.
  const double aspect = std::max(width / std::max(height, 1e-12), 1e-12);
  // The view must hold the box in both directions. A box 120 wide and 40 high in a viewport of 8
  // by 4 has aspect 2, needs max(40, 60) and gets 61.2 with the margin. The floor of 1e-9 covers a
  // single point and stays above the 1e-12 that usable_viewport demands.
  const double view_height = std::max(std::max(box_height(box), box_width(box) / aspect) * 1.02, 1e-9);
  const geom::Vec2 center = bbox_center(box);
  // box_height stops at the largest finite number, but the margin can still push it to infinity;
  // such a drawing starts at the origin with height 1.
  if (std::isinf(view_height) || !std::isfinite(center.x) || !std::isfinite(center.y)) return {{0, 0}, 1};
  return {center, view_height};
}

doc::Viewport new_viewport_record(const doc::Drawing& drawing, const geom::Extents& box, std::uint32_t id) {
  doc::Viewport v;
  // An empty box leaves the record's default size and centre in place.
  if (!box.is_empty()) {
    v.width = box_width(box);
    v.height = box_height(box);
    const geom::Vec2 c = bbox_center(box);
    v.center = {c.x, c.y, 0};
  }
  // Must follow the size assignments, because the view height depends on the width and height just
  // set.
  const ViewportView view = default_viewport_view(drawing, v.width, v.height);
  v.view_center = view.center;
  v.view_height = view.height;
  for (const doc::Layer& l : drawing.layers)
    if (l.vp_freeze_new) v.frozen_layers.push_back(l.name);
  v.id = id;
  return v;
}

double box_width(const geom::Extents& box) { return box.is_empty() ? 0.0 : saturating_span(box.min.x, box.max.x); }
double box_height(const geom::Extents& box) { return box.is_empty() ? 0.0 : saturating_span(box.min.y, box.max.y); }
geom::Vec2 bbox_center(const geom::Extents& box) {
  if (box.is_empty()) return {0, 0};
  return {midpoint(box.min.x, box.max.x), midpoint(box.min.y, box.max.y)};
}

nlohmann::json json_object_with(nlohmann::json value, std::string_view key, nlohmann::json v) {
  // Indexing by key would turn a null value into an object and throw for an array or a number, so
  // anything but an object is passed through.
  if (value.is_object()) value[std::string(key)] = std::move(v);
  return value;
}

std::expected<void, CommandError> clear_viewport_clip(Session& session, doc::Handle viewport) {
  DocumentSlot* slot = session.current_document();
  // This check has to come first, as the next step dereferences the slot to get the drawing for
  // writing.
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (auto r = doc::remove_viewport_clip(doc::drawing_make_mut(slot->drawing), viewport); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return {};
}

}  // namespace quodra::engine
