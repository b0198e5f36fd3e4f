// Dynamic block grips on the canvas. The list is computed once per drawing and
// selection; painting and hit testing only transform and compare points.
#include "ui/canvas/dynamic_grips.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "doc/dynamic/dynamic_blocks.h"
#include "engine/cmd/dynblock/dynamic_grip_command.h"
#include "engine/session/session.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_popups.h"
#include "ui/canvas/edit_filters.h"
#include "ui/canvas/frame_paint.h"
#include "ui/look/overlay_frames.h"
#include "ui/look/paint_helpers.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// Added on each side of a shape's box, in screen points. A square of size 5 centred at x = 600
// spans 595 to 605, so a pointer at 607.9 hits and one at 608.1 misses.
constexpr float kDynGripHitMargin = 3.0f;

struct DynGripBox {
  float x0, y0, x1, y1;
  bool holds(ScreenPoint p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Needs at least one corner, since `shape[0]` seeds the box; `dynamic_grip_shape` returns three or
// four. The box is upright even for a slanted arrow, so points near the outline's empty corners
// also hit.
DynGripBox dyn_grip_hit_box(const std::vector<ScreenPoint>& shape) {
  DynGripBox b{shape[0].x, shape[0].y, shape[0].x, shape[0].y};
  for (const ScreenPoint& p : shape) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return {b.x0 - kDynGripHitMargin, b.y0 - kDynGripHitMargin, b.x1 + kDynGripHitMargin, b.y1 + kDynGripHitMargin};
}

// Painting and hit testing pass only the grip's anchor point. A grip whose anchor lies just past
// the edge is dropped whole, even if part of its outline would reach inside.
bool dyn_grip_on_canvas(const CanvasTransform& t, ScreenPoint p) {
  return p.x >= t.min_x && p.x <= t.max_x && p.y >= t.min_y && p.y <= t.max_y;
}

// Position and name are left out, so the match can still hold after an edit has moved the grip and
// the list was rebuilt.
bool is_active_grip(const std::optional<ActiveDynamicGrip>& a, const CanvasDynamicGrip& g) {
  return a && a->handle == g.handle && a->index == g.index && a->sub == g.sub;
}

float dyn_grip_size(const AppState& app) {
  const double s = app.session.settings.gripsize;
  return std::isfinite(s) && s > 0 ? float(s) : 5.0f;
}

std::vector<CanvasDynamicGrip> collect_dynamic_grips(const doc::Drawing& d, const std::vector<doc::Handle>& selection) {
  std::vector<CanvasDynamicGrip> out;
  // The cut is made before the entities are looked up, so entries that the loop then skips use up
  // places too.
  const std::size_t n = std::min(selection.size(), kMaxDynamicGripObjects);
  for (std::size_t i = 0; i < n; ++i) {
    const doc::Handle h = selection[i];
    const doc::SharedEntity* e = doc::entity_by_handle(d, h);
    // The order matters: the lookup may give no entry, or an entry that is empty, and both must be
    // ruled out before `kind` is read.
    if (!e || !*e || !(*e)->kind.is<doc::Insert>() || !handle_on_unlocked_layer(d, h)) continue;
    for (const doc::DynamicGrip& g : doc::dynamic_block_grips(d, h))
      out.push_back(CanvasDynamicGrip{h, g.property, g.choices, g.at, g.dir, std::uint32_t(g.node),
                                      engine::dynamic_grip_point_index(g), engine::dynamic_grip_kind(g)});
  }
  return out;
}

}  // namespace

DynamicGripState& dynamic_grip_state(AppState& app) {
  CanvasState& cs = canvas_state(app);
  if (!cs.dynamic_grips) cs.dynamic_grips = std::make_shared<DynamicGripState>();
  return *cs.dynamic_grips;
}

// Callers share ownership of the returned list, so one they are still walking stays alive when a
// later call replaces the cached one.
DynamicGripList dynamic_grips(AppState& app) {
  DynamicGripState& st = dynamic_grip_state(app);
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) {
    // A shared empty list rather than null, so callers can dereference the result without a check.
    static const DynamicGripList kNone = std::make_shared<const std::vector<CanvasDynamicGrip>>();
    return kNone;
  }
  // Grip size and the object limit are not part of the key because they are applied when painting
  // or hit testing, not when collecting. The selection is compared in order, so the same handles
  // reordered also rebuild the list.
  if (!st.grips || st.document != slot->id || st.drawing != slot->drawing || st.selection != slot->selection) {
    st.document = slot->id;
    st.drawing = slot->drawing;
    st.selection = slot->selection;
    st.grips = std::make_shared<const std::vector<CanvasDynamicGrip>>(collect_dynamic_grips(*slot->drawing, slot->selection));
  }
  return st.grips;
}

std::vector<ScreenPoint> dynamic_grip_shape(const CanvasDynamicGrip& g, const CanvasTransform& t, float s) {
  const ScreenPoint p = world_to_screen(t, g.at.x, g.at.y);
  if (g.kind == 1) return {{p.x - s, p.y - s}, {p.x + s, p.y - s}, {p.x + s, p.y + s}, {p.x - s, p.y + s}};
  if (g.kind == 2) {
    // For s = 5, c is 6.5: the flat edge lies 3.9 points above the anchor and the tip 5.85 below
    // it.
    const float c = 1.3f * s;
    return {{p.x - c, p.y - 0.6f * c}, {p.x + c, p.y - 0.6f * c}, {p.x, p.y + 0.9f * c}};
  }
  // Both ends go through the view transform and are subtracted, which brings in the view's twist
  // and the downward screen y axis. Dividing by the length then keeps the arrow the same size at
  // every zoom.
  const ScreenPoint q = world_to_screen(t, g.at.x + g.dir.x, g.at.y + g.dir.y);
  float dx = q.x - p.x, dy = q.y - p.y;
  const float len = std::hypot(dx, dy);
  // Written as a negated comparison so that a NaN length also takes the fallback, pointing right,
  // instead of reaching the division.
  if (!(len >= 1e-6f)) dx = 1, dy = 0;
  else dx /= len, dy /= len;
  const float nx = -dy, ny = dx;
  const float bx = p.x - 0.8f * s * dx, by = p.y - 0.8f * s * dy;
  // For s = 5 the base lies 4 points behind the anchor and reaches 5.5 to each side, and the tip
  // is 6.4 ahead. The tip is the second corner.
  return {{bx + 1.1f * s * nx, by + 1.1f * s * ny}, {p.x + 1.28f * s * dx, p.y + 1.28f * s * dy},
          {bx - 1.1f * s * nx, by - 1.1f * s * ny}};
}

std::optional<CanvasDynamicGrip> grip_under_pointer(AppState& app, const CanvasTransform& t, std::optional<ScreenPoint> at) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!at || !slot) return std::nullopt;
  // A selection over the grip limit shows no grips, so none can be grabbed either.
  if (grip_object_count(slot->selection.size(), app.session.settings.gripobjlimit) == 0) return std::nullopt;
  const DynamicGripList grips = dynamic_grips(app);
  const float s = dyn_grip_size(app);
  for (const CanvasDynamicGrip& g : *grips) {
    if (!dyn_grip_on_canvas(t, world_to_screen(t, g.at.x, g.at.y))) continue;
    if (dyn_grip_hit_box(dynamic_grip_shape(g, t, s)).holds(*at)) return g;
  }
  return std::nullopt;
}

bool press_dynamic_grip(AppState& app, const CanvasDynamicGrip& g) {
  DynamicGripState& st = dynamic_grip_state(app);
  if (g.kind == 2) {
    st.open_list = g;
    st.just_opened = true;
    return false;
  }
  // The grip becomes active only after the engine has accepted the drag; a refusal leaves the
  // earlier `active` value as it was.
  if (auto r = engine::start_grip_drag(app.session, g.handle, g.index, g.sub); !r) {
    engine::session_echo(app.session, r.error().text());
    return false;
  }
  st.active = ActiveDynamicGrip{g.handle, g.index, g.sub};
  return true;
}

void draw_dynamic_grips(AppState& app, ImDrawList& draw, const CanvasTransform& t, const Palette& palette,
                        std::optional<ScreenPoint> pointer) {
  const DynamicGripList grips = dynamic_grips(app);
  const DynamicGripState& st = dynamic_grip_state(app);
  const float s = dyn_grip_size(app);
  for (const CanvasDynamicGrip& g : *grips) {
    if (!dyn_grip_on_canvas(t, world_to_screen(t, g.at.x, g.at.y))) continue;
    const std::vector<ScreenPoint> shape = dynamic_grip_shape(g, t, s);
    const bool active = is_active_grip(st.active, g);
    const bool under = pointer && dyn_grip_hit_box(shape).holds(*pointer);
    std::vector<ImVec2> points;
    for (const ScreenPoint& p : shape) points.push_back({p.x, p.y});
    // This fill call requires a convex outline, so a new grip shape with a notch would need
    // another way of filling.
    draw.AddConvexPolyFilled(points.data(), int(points.size()), packed(grip_fill(palette, active, under)));
    draw.AddPolyline(points.data(), int(points.size()), packed(kGripOutline), ImDrawFlags_Closed, 1.0f);
  }
}

nlohmann::json dynamic_grip_choice_arguments(const CanvasDynamicGrip& g, const std::string& value) {
  return {{"handle", doc::handle_hex(g.handle)}, {"name", g.name}, {"value", value}};
}

void show_dynamic_grip_list(AppState& app, const CanvasTransform& t) {
  DynamicGripState& st = dynamic_grip_state(app);
  if (!st.open_list) return;
  // A copy, because `open_list` is reset below while the grip is still needed for the command's
  // arguments.
  const CanvasDynamicGrip g = *st.open_list;
  // Read and cleared in one step, so only the first frame after opening ignores outside clicks.
  // Without it, the press that opened the list could close it at once.
  const bool just_opened = std::exchange(st.just_opened, false);
  std::string current;
  if (const engine::DocumentSlot* slot = app.session.current_document(); slot && slot->drawing)
    if (auto props = doc::dynamic_block_properties(*slot->drawing, g.handle))
      for (const doc::DynamicBlockProperty& p : props->properties)
        if (p.name == g.name) current = p.value;
  const std::string id = "dyn-grip-list" + doc::handle_hex(g.handle);
  const float s = dyn_grip_size(app);
  const ScreenPoint p = world_to_screen(t, g.at.x, g.at.y);
  // The list floats in the standard popup frame; it closes on a choice, on Escape and on
  // a click outside it (not the click that opened it).
  std::optional<std::string> chosen;
  // For s = 5 the list starts 5 points left of the anchor and 7.5 below it, just clear of the
  // triangle's tip at 5.85.
  const OverlayResponse shown = show_popup_framed_area({id, p.x - s, p.y + 1.5f * s}, [&] {
    std::string picked = current;
    if (grip_list_values(app, g.values, picked)) chosen = picked;
  });
  // By its box, not the area's hover: a press on an entry makes that entry active, and the
  // toolkit then reports no window hovered.
  const bool over_list = ImGui::IsMouseHoveringRect({shown.left, shown.top}, {shown.right, shown.bottom}, false);
  const bool clicked_outside = !just_opened && !over_list &&
                               (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right));
  const bool close = chosen || clicked_outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
  // The list closes before the command runs, so it stays closed even if the engine refuses the
  // value.
  if (close) st.open_list.reset();
  if (chosen) (void)run_command_from_ui(app, "blocks.reference.set", dynamic_grip_choice_arguments(g, *chosen));
}

}  // namespace quodra::ui
