// Active viewport, fitted views, view history, working-space scale and layout following.
#include "engine/session/document_views.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/detail/numbers.h"
#include "engine/session/operations.h"
#include "engine/snap/osnap_cursor.h"

namespace quodra::engine {

namespace {

// Turns the slot's stored view into the model space seen through an active viewport, and turns
// requested views back. active_viewport alone decides whether that mapping applies, and the view,
// scale, snap and navigation functions ask it again on each call, so a handle that no longer fits
// falls back to the space's own view. current_working_view reads in the direction that
// set_current_view writes, and zoom_to_view calls them in that order to record the view it leaves.
// After the drawing is swapped, follow_current_layout repairs the layout name these lookups depend
// on.
const doc::DrawingLayout* layout_named(const doc::Drawing& d, std::string_view name) {
  // The result points into the drawing's own list, so it is good only while that drawing lives and
  // its layouts stay put.
  for (const auto& l : d.layouts)
    if (l.name == name) return &l;
  return nullptr;
}

// Midpoint without overflow for bounds of opposite signs near the largest real.
double mid(double lo, double hi) { return (lo < 0) == (hi < 0) ? lo + (hi - lo) / 2 : lo / 2 + hi / 2; }

// A span that overflows counts as the largest real.
double span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) ? std::numeric_limits<double>::max() : d;
}

}  // namespace

std::optional<LeftOutMemo> left_out_memo(const doc::Drawing& drawing, const std::optional<std::string>& path) {
  std::uint64_t sum = 0;
  // The room left is tested before adding, because an unsigned sum would wrap round to a small
  // count; a total too large stays at the maximum.
  for (const auto& [type, n] : drawing.left_out_counts)
    sum = n > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max() : sum + n;
  if (!path || sum == 0) return std::nullopt;
  return LeftOutMemo{*path, sum};
}

std::optional<std::pair<doc::Handle, doc::Viewport>> active_viewport(const DocumentSlot& slot) {
  if (!slot.active_viewport_handle || !slot.drawing) return std::nullopt;
  const doc::Drawing& d = *slot.drawing;
  const doc::EntityStore* store = &d.model;
  if (slot.current_layout) {
    const doc::DrawingLayout* l = layout_named(d, *slot.current_layout);
    if (!l) return std::nullopt;
    store = &l->entities;
  }
  // Only the current space's store is searched, so a handle belonging to another sheet finds
  // nothing.
  const doc::SharedEntity* e = doc::store_entity_by_handle(*store, *slot.active_viewport_handle);
  if (!e) return std::nullopt;
  const doc::Viewport* vp = (*e)->kind.get_if<doc::Viewport>();
  // Written as negated comparisons so that NaN fails too. Callers divide by the height and rely on
  // this test.
  if (!vp || !(vp->height > 1e-12) || !(vp->view_height > 1e-12)) return std::nullopt;
  return std::pair{*slot.active_viewport_handle, *vp};
}

bool in_model_space(const DocumentSlot& slot) { return !slot.current_layout || active_viewport(slot).has_value(); }

std::optional<doc::Viewport> navigable_viewport(const DocumentSlot& slot) {
  auto vp = active_viewport(slot);
  // Width is tested here and not in active_viewport: a viewport without width still takes work
  // into model space, but cannot be navigated.
  if (!vp || vp->second.locked || !(vp->second.width > 1e-12)) return std::nullopt;
  return vp->second;
}

double visible_canvas_share(const Session& session, const DocumentSlot& slot) {
  if (navigable_viewport(slot)) return 1.0;
  const double height = std::fmax(session.canvas_height, 1.0), covered = session.canvas_covered_bottom;
  if (!(covered > 0)) return 1.0;
  // A canvas 800 high with 200 covered gives 0.75; with 700 covered the 0.125 is raised to 0.25.
  return std::clamp((height - covered) / height, 0.25, 1.0);
}

ViewState view_in_visible_share(geom::Vec2 center, double height, double share) {
  if (!(share > 0 && share < 1)) return ViewState{center, height};
  // The visible part's middle lies above the canvas's by half the covered strip.
  const double whole = height / share;
  // For height 30 and share 0.75 the whole is 40 and the centre drops by 5, which leaves the upper
  // 30 units centred on the point asked for.
  return ViewState{{center.x, center.y - (whole - height) / 2}, whole};
}

std::optional<ViewState> fitted_box_view(const geom::Extents& box, double width_to_height, double twist,
                                         bool margin_first, double share) {
  if (box.is_empty()) return std::nullopt;
  // The height wanted is that of the visible part. The share in the width term cancels when the
  // view is later divided by it, since the strip takes no width: 100 wide at ratio 0.5 and share
  // 0.8 gives 40, then 50 for the whole canvas, before the margin.
  double h = std::fmax(span(box.min.y, box.max.y), span(box.min.x, box.max.x) * width_to_height * share);
  // A new document's first view adds its margin before the smallest height counts, a
  // fit afterwards.
  h = margin_first ? std::fmax(h * 1.1, 1e-6) : std::fmax(h, 1e-6) * 1.05;
  ViewState v = view_in_visible_share({mid(box.min.x, box.max.x), mid(box.min.y, box.max.y)}, h, share);
  geom::Vec2& c = v.center;
  // Turning by minus the twist brings the centre from the view frame back to drawing coordinates.
  // It must follow the shift for the covered strip, which runs along the canvas's vertical and not
  // the drawing's.
  if (twist != 0.0) c = {c.x * std::cos(twist) + c.y * std::sin(twist), c.y * std::cos(twist) - c.x * std::sin(twist)};
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::isinf(v.height)) return std::nullopt;
  return v;
}

SnapViewContext current_view_context(const DocumentSlot& slot) {
  SnapViewContext out;
  if (auto vp = active_viewport(slot)) {
    if (auto window = viewport_model_window(vp->second, vp->first)) out.clip = window->model_window;
    out.excluded_layers = vp->second.frozen_layers;
    // The space stays empty here, which stands for model space although the slot is on a layout.
    return out;
  }
  out.space = slot.current_layout;
  return out;
}

double current_view_twist(const DocumentSlot& slot) {
  if (slot.current_layout || slot.active_viewport_handle || slot.block_editor_open || !slot.drawing) return 0.0;
  double t = doc::header_real_or(slot.drawing->header, "VIEWTWIST", 0.0);
  return std::isfinite(t) ? t : 0.0;
}

ViewState current_working_view(const DocumentSlot& slot) {
  SpaceView stored = current_view(slot);
  ViewState v{stored.center, stored.height};
  if (auto vp = active_viewport(slot)) {
    const doc::Viewport& p = vp->second;
    double s = p.view_height / p.height;
    // The offset from the viewport's centre on the sheet, scaled to model units, is laid off from
    // the model point the viewport is centred on.
    v.center = p.view_center + (v.center - p.center.xy()) * s;
    v.height *= s;
  }
  return v;
}

bool set_current_view(DocumentSlot& slot, geom::Vec2 center, double height) {
  auto vp = active_viewport(slot);
  if (!vp) return store_layout_view(slot, center, height);
  const doc::Viewport& v = vp->second;
  const SpaceView sheet = current_view(slot);
  auto finite = [](geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (v.locked) {
    // The viewport keeps its view: the sheet moves under it instead.
    const double s = v.view_height / v.height;
    // The inverse of the mapping in current_working_view. Where s is 0 the height below is not
    // finite, so the call is refused.
    const geom::Vec2 c = s == 0 ? v.center.xy() : v.center.xy() + (center - v.view_center) / s;
    const double h = height / s;
    if (!finite(c) || !std::isfinite(h) || !(h > 1e-12)) return false;
    return store_layout_view(slot, c, h);
  }
  // The canvas window maps onto the sheet's view; the viewport shows the part of it that
  // lies over the viewport, so its own view scales with the window.
  const double d = height / std::fmax(sheet.height, 1e-12);
  const double view_height = d * v.height;
  const geom::Vec2 view_center = center - (sheet.center - v.center.xy()) * d;
  if (!finite(view_center) || !std::isfinite(view_height) || !(view_height > 1e-12)) return false;
  // An unchanged view counts as success without touching the drawing.
  if (view_center == v.view_center && view_height == v.view_height) return true;
  auto edited = doc::edit_entity(doc::drawing_make_mut(slot.drawing), vp->first, [&](doc::Entity& e) {
    if (doc::Viewport* w = e.kind.get_if<doc::Viewport>()) {
      w->view_center = view_center;
      w->view_height = view_height;
    }
  });
  return edited.has_value();
}

bool zoom_to_view(DocumentSlot& slot, ViewHistory& history, ViewState view) {
  if (!std::isfinite(view.center.x) || !std::isfinite(view.center.y) || !std::isfinite(view.height) ||
      !(view.height > 1e-12))
    return false;
  // Read before the change, as it is the view that zoom-previous returns to.
  ViewState before = current_working_view(slot);
  if (!set_current_view(slot, view.center, view.height)) return false;
  if (before == view) return true;
  // Drops the oldest entries until one place is free, so the list never exceeds the limit after
  // the append, even if it was longer before.
  if (history.views.size() >= kMaxViewHistory)
    history.views.erase(history.views.begin(),
                        history.views.begin() + static_cast<std::ptrdiff_t>(history.views.size() - kMaxViewHistory + 1));
  history.views.push_back(before);
  return true;
}

std::optional<double> working_space_scale(const DocumentSlot& slot) {
  if (auto vp = active_viewport(slot)) {
    double q = vp->second.view_height / vp->second.height;
    // Two acceptable heights can still have a quotient that overflows, hence the fallback.
    return positive_finite(q) ? q : 1.0;
  }
  if (slot.current_layout) return std::nullopt;
  return slot.drawing ? doc::anno_scale_factor(doc::current_anno_scale(*slot.drawing)) : 1.0;
}

void follow_current_layout(DocumentSlot& slot, const doc::Drawing& previous) {
  if (!slot.current_layout || !slot.drawing) return;
  const doc::Drawing& now = *slot.drawing;
  // A copy, because the slot's name is overwritten below while the stored views are still compared
  // with the old one.
  const std::string old_name = *slot.current_layout;
  if (layout_named(now, old_name)) return;
  if (const doc::DrawingLayout* was = layout_named(previous, old_name)) {
    for (const auto& l : now.layouts) {
      // A layout that already had this name in the previous drawing is not the renamed one, even
      // at the same tab position.
      if (l.tab_order != was->tab_order || layout_named(previous, l.name)) continue;
      slot.current_layout = l.name;
      // Stored views are found by layout name; without the new name the sheet would lose its view
      // and show the default.
      for (auto& v : slot.views)
        if (v.layout && *v.layout == old_name) v.layout = l.name;
      return;
    }
  }
  // The viewport handle belonged to the vanished sheet, so it goes together with the layout name.
  slot.current_layout.reset();
  slot.active_viewport_handle.reset();
}

}  // namespace quodra::engine
