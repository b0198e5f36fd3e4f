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

// Turns requests for a view into a centre and height and hands them to the session, either
// straight or through the view history. When a viewport is open to navigation, its own proportions
// and model view are used in place of the canvas's. The box functions build on one another: a
// drawing box is turned into the view frame, fitted there, and its centre turned back before the
// view is applied.
constexpr double kMaxReal = std::numeric_limits<double>::max();

// The bound on the height also rejects zero and negative heights.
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

// fmax also turns a height that is not a number into 1, so there is no division by zero.
double canvas_aspect(const Session& session) { return session.canvas_width / std::fmax(session.canvas_height, 1.0); }

void set_view_unrecorded(DocumentSlot& slot, ViewState view) {
  if (usable(view)) set_current_view(slot, view.center, view.height);
}

bool apply_view_request(DocumentSlot& slot, ViewState view) {
  if (auto vp = navigable_viewport(slot)) {
    // The request names the window the viewport should show; the stored view is that
    // of the whole canvas, so it is scaled around the layout's paper view.
    SpaceView paper = current_view(slot);
    // Model units per paper unit. A request 50 high for a viewport 100 high gives 0.5; if the
    // paper view is centred 10 to the right of the viewport and is 300 high, the stored view moves
    // 5 to the right and is 150 high.
    double d = view.height / vp->height;
    view = ViewState{{view.center.x + d * (paper.center.x - vp->center.x), view.center.y + d * (paper.center.y - vp->center.y)},
                     paper.height * d};
  }
  return zoom_to_view(slot, slot.view_history, view);
}

std::expected<geom::Extents, CommandError> current_space_extents(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  // Inside an active viewport the work happens in model space, although a layout is current.
  const doc::EntityStore* store = doc->active_viewport_handle ? &doc->drawing->model : current_space_store(session);
  return store ? shown_extents(*doc->drawing, *store) : geom::Extents{};
}

std::expected<void, CommandError> zoom_to_view_box(Session& session, const geom::Extents& box) {
  if (box.is_empty()) return {};
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  double t = current_view_twist(*doc);
  const double share = visible_canvas_share(session, *doc);
  // A share below 1 makes the usable area relatively wider: proportions of 2 with a share of 0.8
  // count as 2.5.
  double aspect = view_aspect(*doc, canvas_aspect(session)) / share;
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  // Finite corners far apart can overflow to infinity when subtracted, so the size is capped to
  // keep the height finite.
  if (std::isinf(w)) w = kMaxReal;
  if (std::isinf(h)) h = kMaxReal;
  // The larger need wins: a box 40 by 10 at proportions of 2 needs max(10, 40 / 2) = 20. The floor
  // gives a single point a height that can still be shown.
  double height = std::fmax(std::fmax(h, w / std::fmax(aspect, 1e-6)), 1e-9);
  ViewState v = view_in_visible_share({mid(box.min.x, box.max.x), mid(box.min.y, box.max.y)}, height, share);
  geom::Vec2& c = v.center;
  // Turns the centre back by the twist into drawing coordinates; with a quarter turn, (0, 1) in
  // the view frame becomes (1, 0).
  if (t != 0.0) c = {c.x * std::cos(t) + c.y * std::sin(t), c.y * std::cos(t) - c.x * std::sin(t)};
  apply_view_request(*doc, v);
  return {};
}

std::expected<void, CommandError> zoom_to_world_box(Session& session, const geom::Extents& box) {
  const DocumentSlot* doc = session.current_document();
  // Without a document the twist counts as 0, and the call below decides what to report.
  double t = doc ? current_view_twist(*doc) : 0.0;
  return zoom_to_view_box(session, geom::rotated_extents(box, t));
}

std::expected<void, CommandError> zoom_extents_view(Session& session) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  auto shown = current_space_extents(session);
  if (!shown) return std::unexpected(shown.error());
  geom::Extents box = *shown;
  // With nothing shown, the drawing limits are fitted instead.
  if (box.is_empty()) {
    auto limits = drawing_limits(session);
    if (!limits) return std::unexpected(limits.error());
    box = *limits;
  }
  // Through a floating viewport the fit is the viewport's, in its own proportions.
  const double twist = current_view_twist(*doc);
  const double aspect = view_aspect(*doc, canvas_aspect(session));
  // The fit takes height over width, the inverse of the aspect. When it gives no view, the current
  // one stays and the call still succeeds.
  if (auto v = fitted_box_view(geom::rotated_extents(box, twist), 1.0 / std::fmax(aspect, 1e-6), twist, false,
                               visible_canvas_share(session, *doc)))
    apply_view_request(*doc, *v);
  return {};
}

}  // namespace quodra::engine
