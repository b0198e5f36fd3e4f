// View services of the view commands.
#include "engine/views/view_requests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"
#include "render/entity_extents.h"

namespace quodra::engine {

namespace {

constexpr double kMaxReal = std::numeric_limits<double>::max();

// A viewport the user navigates through: work goes through it and its display is not
// locked.
std::optional<doc::Viewport> navigable_viewport(const DocumentSlot& slot) {
  auto vp = active_viewport(slot);
  if (!vp || vp->second.locked || !(vp->second.width > 1e-12)) return std::nullopt;
  return vp->second;
}

bool usable(const ViewState& v) {
  return std::isfinite(v.center.x) && std::isfinite(v.center.y) && std::isfinite(v.height) && v.height > 1e-12;
}

// Midpoint without overflow for bounds of opposite signs near the largest real.
double mid(double lo, double hi) { return (lo < 0) == (hi < 0) ? lo + (hi - lo) / 2 : lo / 2 + hi / 2; }

}  // namespace

ViewState viewport_view_or_current(const DocumentSlot& slot) {
  if (auto vp = navigable_viewport(slot)) return ViewState{vp->view_center, vp->view_height};
  return current_working_view(slot);
}

double view_aspect(const DocumentSlot& slot, double fallback) {
  if (auto vp = navigable_viewport(slot)) return vp->width / vp->height;
  return fallback;
}

double canvas_aspect(const Session& session) { return session.canvas_width / std::fmax(session.canvas_height, 1.0); }

double visible_canvas_share(const Session& session, const DocumentSlot& slot) {
  if (navigable_viewport(slot)) return 1.0;
  const double height = std::fmax(session.canvas_height, 1.0), covered = session.canvas_covered_bottom;
  if (!(covered > 0)) return 1.0;
  return std::clamp((height - covered) / height, 0.25, 1.0);
}

ViewState view_in_visible_share(geom::Vec2 center, double height, double share) {
  if (!(share > 0 && share < 1)) return ViewState{center, height};
  // The visible part's middle lies above the canvas's by half the covered strip.
  const double whole = height / share;
  return ViewState{{center.x, center.y - (whole - height) / 2}, whole};
}

void set_view_unrecorded(DocumentSlot& slot, ViewState view) {
  if (usable(view)) set_working_view(slot, view.center, view.height);
}

bool extents_contains(const geom::Extents& outer, const geom::Extents& inner) {
  if (!(inner.min.x <= inner.max.x) || !(inner.min.y <= inner.max.y)) return false;
  auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
  return within(inner.min.x, outer.min.x, outer.max.x) && within(inner.max.x, outer.min.x, outer.max.x) &&
         within(inner.min.y, outer.min.y, outer.max.y) && within(inner.max.y, outer.min.y, outer.max.y);
}

bool apply_view_request(DocumentSlot& slot, ViewState view) {
  if (auto vp = navigable_viewport(slot)) {
    // The request names the window the viewport should show; the stored view is that
    // of the whole canvas, so it is scaled around the layout's paper view.
    SpaceView paper = current_view(slot);
    double d = view.height / vp->height;
    view = ViewState{{view.center.x + d * (paper.center.x - vp->center.x), view.center.y + d * (paper.center.y - vp->center.y)},
                     paper.height * d};
  }
  return zoom_to_view(slot, slot.view_history, view);
}

geom::Extents rotated_box_extents(const geom::Extents& box, double t) {
  if (t == 0.0 || !std::isfinite(t) || box.is_empty()) return box;
  double c = std::cos(t), s = std::sin(t);
  geom::Extents out;
  for (geom::Vec2 p : {box.min, geom::Vec2{box.max.x, box.min.y}, box.max, geom::Vec2{box.min.x, box.max.y}})
    out.add({p.x * c - p.y * s, p.x * s + p.y * c});
  return out;
}

std::expected<geom::Extents, CommandError> current_space_extents(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const doc::EntityStore* store = doc->active_viewport_handle ? &doc->drawing->model : current_space_store(session);
  return store ? shown_extents(*doc->drawing, *store) : geom::Extents{};
}

std::expected<void, CommandError> zoom_to_view_box(Session& session, const geom::Extents& box) {
  if (box.is_empty()) return {};
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  double t = current_view_twist(*doc);
  const double share = visible_canvas_share(session, *doc);
  double aspect = view_aspect(*doc, canvas_aspect(session)) / share;
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  if (std::isinf(w)) w = kMaxReal;
  if (std::isinf(h)) h = kMaxReal;
  double height = std::fmax(std::fmax(h, w / std::fmax(aspect, 1e-6)), 1e-9);
  ViewState v = view_in_visible_share({mid(box.min.x, box.max.x), mid(box.min.y, box.max.y)}, height, share);
  geom::Vec2& c = v.center;
  if (t != 0.0) c = {c.x * std::cos(t) + c.y * std::sin(t), c.y * std::cos(t) - c.x * std::sin(t)};
  apply_view_request(*doc, v);
  return {};
}

std::expected<void, CommandError> zoom_to_world_box(Session& session, const geom::Extents& box) {
  const DocumentSlot* doc = session.current_document();
  double t = doc ? current_view_twist(*doc) : 0.0;
  return zoom_to_view_box(session, rotated_box_extents(box, t));
}

}  // namespace quodra::engine
