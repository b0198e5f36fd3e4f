#include "ui/canvas/canvas.h"

#include <imgui.h>
#include <imgui_internal.h>


#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <unordered_set>
#include <variant>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/grips.h"
#include "doc/header_vars.h"
#include "engine/canvas_input/canvas_input.h"
#include "engine/canvas_input/cursor_point.h"
#include "engine/canvas_input/lasso.h"
#include "engine/canvas_input/selection_preview.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/cmd/text/text_edit_start.h"
#include "engine/cmd/view/vports.h"
#include "engine/compare/drawing_compare.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/session/guarded_command.h"
#include "engine/log/engine_log.h"
#include "engine/pick/picking.h"
#include "engine/layouts/floating_viewports.h"
#include "engine/session/current_properties.h"
#include "engine/session/document_views.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/snap/ortho_grid.h"
#include "engine/snap/osnap_modes.h"
#include "engine/views/view_requests.h"
#include "geom/bulge.h"
#include "ui/canvas/assistant_overlay.h"
#include "ui/canvas/canvas_grid.h"
#include "ui/canvas/canvas_marks.h"
#include "ui/canvas/canvas_tiles.h"
#include "ui/canvas/command_preview.h"
#include "ui/canvas/compare_overlay.h"
#include "ui/canvas/constraint_overlay.h"
#include "ui/canvas/cursor_marks.h"
#include "ui/canvas/dynamic_grips.h"
#include "ui/canvas/edit_filters.h"
#include "ui/canvas/frame_paint.h"
#include "ui/canvas/overlay_bars.h"
#include "ui/canvas/overlay_points.h"
#include "ui/cmdline/command_line.h"
#include "ui/cmdline/layout.h"
#include "ui/cmdline/dynamic_tooltip.h"
#include "ui/cmdline/point_entry.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/canvas/canvas_menus.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/gl_context.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/wheel_input.h"
#include "ui/textedit/sheet_text.h"

namespace quodra::ui {

namespace {

// A press becomes a drag after more than this many points.
constexpr float kCanvasDragThreshold = 16.0f;
// A lasso adds a point once the pointer moved this far (points) from its last one, up
// to this many points.
constexpr double kLassoStep = 2.0;
constexpr std::size_t kMaxLassoPoints = 100000;
// The renderer slot of the selection highlight.
constexpr std::uint32_t kSelectionOverlaySlot = 2;

float distance(ScreenPoint a, ScreenPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The canvas rectangle as the marks over it take it.
MarkRect mark_rect(const CanvasTransform& t) { return {t.min_x, t.min_y, t.max_x, t.max_y}; }

// The caption is no control and no empty canvas either: a primary click on it picks
// nothing and opens no window there.
bool on_view_label(const CanvasTransform& t, ScreenPoint p) {
  const MarkRect box = view_label_box(mark_rect(t));
  return p.x >= box.min_x - 2 && p.x <= box.max_x + 2 && p.y >= box.min_y - 2 && p.y <= box.max_y + 2;
}

CanvasTransform transform_for(const engine::DocumentSlot& slot, float x, float y, float w, float h) {
  const engine::ViewState view = engine::current_working_view(slot);
  CanvasTransform t;
  t.min_x = x, t.min_y = y, t.max_x = x + w, t.max_y = y + h;
  t.center_x = view.center.x, t.center_y = view.center.y;
  t.scale = std::fmax(double(h), 1.0) / std::fmax(view.height, 1e-12);
  t.twist = engine::current_view_twist(slot);
  if (!std::isfinite(t.twist)) t.twist = 0;
  return t;
}

// The layout's own view. While work goes through a floating viewport the canvas's view
// is model space seen through it; the paper, the layout's list and what is drawn
// through the viewport lie on the sheet and are painted by this one. Both put a point
// at the same place on the screen.
CanvasTransform sheet_transform_for(const engine::DocumentSlot& slot, float x, float y, float w, float h) {
  if (!slot.current_layout || !engine::active_viewport(slot)) return transform_for(slot, x, y, w, h);
  const engine::SpaceView view = engine::current_view(slot);
  CanvasTransform t;
  t.min_x = x, t.min_y = y, t.max_x = x + w, t.max_y = y + h;
  t.center_x = view.center.x, t.center_y = view.center.y;
  t.scale = std::fmax(double(h), 1.0) / std::fmax(view.height, 1e-12);
  return t;
}

void log_error(AppState& app, const engine::CommandError& e) { engine::session_echo(app.session, e.text()); }

bool inside_rect(const CanvasTransform& t, ScreenPoint p) {
  return p.x >= t.min_x && p.x <= t.max_x && p.y >= t.min_y && p.y <= t.max_y;
}

void zoom_about(AppState& app, const CanvasTransform& t, double factor, ScreenPoint at) {
  if (!(factor > 0) || !std::isfinite(factor) || factor == 1.0) return;
  const WorldPoint p = screen_to_world(t, at.x, at.y);
  engine::zoom_view_about_point(app.session, factor, {p.x, p.y});
}

// Wheel, middle-button pan, middle double click and the realtime modes.
void navigate(AppState& app, CanvasState& cs, const CanvasTransform& t, bool hovered, std::optional<ScreenPoint> mouse) {
  const ImGuiIO& io = ImGui::GetIO();
  engine::Session& s = app.session;
  CommandLineState& cl = command_line_state(app);
  // The wheel read from its events: moved down it zooms by ZOOMFACTOR, with the zoom
  // modifier (Ctrl) it zooms as a pinch does; across (Shift) it does nothing here.
  const bool wheeled = std::ranges::any_of(cl.frame_events, [](const RawEvent& e) {
    return std::holds_alternative<ScrollEvent>(e);
  });
  double pinch = 1;
  if (hovered && wheeled && mouse) {
    cs.scroll_pans = false;
    // Over the expanded command history the wheel scrolls the history, not the drawing.
    if (cl.history_rect && cl.history_rect->contains(mouse->x, mouse->y)) {
      cl.history_wheel += io.MouseWheel;
    } else {
      const WheelScrollZoom wheel = wheel_scroll_and_zoom(cl.frame_events, WheelOptions{}, double(t.max_y - t.min_y));
      if (wheel.scroll_y != 0) zoom_about(app, t, wheel_zoom_factor(wheel.scroll_y, s.settings.zoomfactor), *mouse);
      pinch = wheel.zoom;
    }
  }
  // Two fingers on the canvas zoom about the point between them.
  const CanvasZoom zoom = canvas_zoom_input(cl.frame_events, pinch);
  if (zoom.centre) {
    if (inside_rect(t, *zoom.centre)) zoom_about(app, t, zoom.factor, *zoom.centre);
  } else if (hovered && mouse) {
    zoom_about(app, t, zoom.factor, *mouse);
  }
  if (hovered && io.MouseDoubleClicked[ImGuiMouseButton_Middle]) (void)engine::zoom_extents_view(s);

  const bool realtime_pan = engine::realtime_pan_mode(s);
  std::optional<int> button;
  if (io.MouseClicked[ImGuiMouseButton_Middle] && io.MouseDown[ImGuiMouseButton_Middle])
    button = ImGuiMouseButton_Middle;
  else if (realtime_pan && io.MouseClicked[ImGuiMouseButton_Left] && io.MouseDown[ImGuiMouseButton_Left])
    button = ImGuiMouseButton_Left;
  if (!mouse) {
    cs.pan = {};
    cs.primary_pan = false;
    return;
  }
  if (!cs.pan.active) {
    if (hovered && button) {
      const ImVec2 o = io.MouseClickedPos[*button];
      cs.pan = {true, *button, ScreenPoint{o.x, o.y}};
    } else {
      cs.primary_pan = false;
    }
  }
  // A drag whose button came up ends without following the pointer any further.
  if (cs.pan.active && !io.MouseDown[cs.pan.button]) cs.pan = {};
  if (cs.pan.active) {
    const bool primary = cs.pan.button == ImGuiMouseButton_Left;
    cs.primary_pan = primary;
    if (!(primary && !realtime_pan) && cs.pan.last) {
      const float dx = mouse->x - cs.pan.last->x, dy = mouse->y - cs.pan.last->y;
      if (dx != 0 || dy != 0) (void)engine::pan_view_by_pixels(s, dx, dy);
    }
    cs.pan.last = mouse;
  }
  if (engine::realtime_zoom_mode(s) && io.MouseDown[ImGuiMouseButton_Left] && cs.left_press_on_canvas &&
      io.MouseDelta.y != 0.0f)
    (void)engine::realtime_zoom_drag(s, io.MouseDelta.y);
}

// Where a click would put its point, and what is drawn for it.
void track_cursor(AppState& app, CanvasState& cs, const CanvasTransform& t, bool hovered,
                  std::optional<ScreenPoint> mouse) {
  engine::Session& s = app.session;
  cs.snap_marker = {};
  cs.alignment.reset();
  cs.snapped_point.reset();
  s.hover_snap.reset();
  if (!hovered || !mouse || input_suppressed(app) || !s.current_document()) {
    cs.cursor_point.reset();
    return;
  }
  const WorldPoint v = screen_to_world(t, mouse->x, mouse->y);
  WorldPoint point = v;
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  const bool point_prompt = prompt && engine::is_point_prompt(*prompt);
  if (!point_prompt) {
    // Away from point prompts nothing snaps, and what tracking acquired is dropped.
    s.tracking.acquired.clear();
    s.tracking.hover.reset();
    s.tracking.latch.reset();
    s.tracking.last_result.reset();
  }
  if (point_prompt && !s.window_corner && !engine::realtime_pan_mode(s)) {
    engine::CursorContext ctx;
    if (prompt) ctx.base = prompt->base_point, ctx.no_ortho = prompt->no_ortho;
    ctx.aperture = std::fmax(s.settings.aperture, 1.0) / t.scale;
    ctx.track_size = 6.0 / t.scale;
    ctx.time = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    ctx.acquire = cs.shift_held;
    const engine::ResolvedCursor r = engine::resolve_cursor_point(s, {v.x, v.y}, ctx);
    const bool snapped = r.snap.where != engine::SnapWhere::None;
    // Without the magnet the cursor stays where the pointer is; the marker still shows
    // and a click still takes the snapped point.
    point = snapped && !(s.settings.autosnap & 2) ? v : WorldPoint{r.point.x, r.point.y};
    cs.snap_marker = r.snap;
    cs.alignment = r.alignment;
    if (snapped) {
      s.hover_snap = r.snap;
      cs.snapped_point = WorldPoint{r.point.x, r.point.y};
    }
    if (r.acquiring && app.window.request_repaint_after)
      app.window.request_repaint_after(std::chrono::milliseconds(100));
  }
  // A point typed with dynamic input moves the cursor to what is typed and drops the snap
  // marker and the snap the command's own preview would follow; the values not typed
  // still come from the snapped point.
  if (point_prompt)
    if (const WorldPoint from = cs.snapped_point.value_or(point);
        const std::optional<geom::Vec2> typed = typed_point_preview(app, {from.x, from.y})) {
      point = {typed->x, typed->y};
      cs.snap_marker = {};
      cs.alignment.reset();
      s.hover_snap.reset();
    }
  cs.cursor_point = point;
  cs.last_cursor_point = point;
  s.cursor_point = {point.x, point.y};
}

// The object under a canvas point within the pick aperture, in the current space.
std::optional<doc::Handle> object_under(engine::Session& s, const CanvasTransform& t, ScreenPoint at) {
  const engine::DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const WorldPoint p = screen_to_world(t, at.x, at.y);
  const double aperture = engine::pick_aperture(s.settings.pickbox, double(t.max_y - t.min_y) / t.scale, s.canvas_height);
  const std::optional<std::string> space = engine::current_space(s);
  return engine::hit_test_point(*slot->drawing, space ? engine::SpaceRef(*space) : std::nullopt, p.x, p.y, aperture);
}

// A Tab pressed while nothing is typed and a snap is shown asks for the next snap
// candidate; the command line does not see that Tab.
void take_snap_cycle_request(AppState& app, CanvasState& cs) {
  if (cs.snap_marker.where == engine::SnapWhere::None) return;
  CommandLineState& cl = command_line_state(app);
  if (!cl.line.empty()) return;
  auto tab = [](const RawEvent& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k && k->key == kKeyTab && k->pressed;
  };
  if (std::ranges::none_of(cl.frame_events, tab)) return;
  std::erase_if(cl.frame_events, tab);
  cs.snap_cycle.requested = true;
}

// The snap candidate a Tab cycle shows replaces the running snap and the tracking.
void apply_snap_cycle(AppState& app, CanvasState& cs, const CanvasTransform& t, std::optional<ScreenPoint> mouse) {
  engine::Session& s = app.session;
  if (!mouse || !cs.cursor_point || engine::realtime_pan_mode(s)) {
    cs.snap_cycle.requested = false;
    return;
  }
  const WorldPoint v = screen_to_world(t, mouse->x, mouse->y);
  const double aperture = std::fmax(s.settings.aperture, 1.0) / t.scale;
  std::optional<engine::SnapResult> shown = engine::cycle_snap_candidates(s, cs.snap_cycle, {v.x, v.y}, aperture);
  if (!shown) return;
  cs.alignment.reset();
  s.tracking.last_result.reset();
  cs.cursor_point = cs.last_cursor_point = WorldPoint{shown->point.x, shown->point.y};
  s.cursor_point = shown->point;
  s.hover_snap = *shown;
  cs.snapped_point = WorldPoint{shown->point.x, shown->point.y};
  cs.snap_marker = std::move(*shown);
}

// Which object a click would pick, looked up again only when the pointer moved.
void probe_hover(AppState& app, CanvasState& cs, const CanvasTransform& t, bool hovered,
                 std::optional<ScreenPoint> mouse) {
  engine::Session& s = app.session;
  if (!hovered || input_suppressed(app) || s.window_corner || !engine::selection_preview_active(s)) {
    cs.hover = {};
    return;
  }
  if (mouse == cs.hover.probed_at) return;
  cs.hover = {std::nullopt, mouse};
  if (!mouse) return;
  const std::optional<doc::Handle> hit = object_under(s, t, *mouse);
  // The object edited in place is the editor's to show.
  if (hit && sheet_text_entity(app) == hit->value) return;
  if (hit && !engine::preview_filter_excludes(*s.current_document()->drawing, *hit, s.settings.previewfilter))
    cs.hover.handle = hit;
}

// Whether the pick box holds several objects, looked up again only when the pointer
// moved; only while selection cycling is on and shows its badge.
void probe_cycling_badge(AppState& app, CanvasState& cs, const CanvasTransform& t, bool hovered,
                         std::optional<ScreenPoint> mouse) {
  engine::Session& s = app.session;
  if (!hovered || input_suppressed(app)) {
    cs.cycling_badge = {};
    return;
  }
  if (!cs.cursor_point || !mouse || mouse == cs.cycling_badge.probed_at) return;
  cs.cycling_badge.probed_at = mouse;
  cs.cycling_badge.shown = false;
  if (!s.settings.selectionCycling || s.settings.selectionCyclingDisplay == 0) return;
  const WorldPoint v = screen_to_world(t, mouse->x, mouse->y);
  cs.cycling_badge.shown = engine::cycling_candidates(s, v.x, v.y).size() >= 2;
}

// A block reference double-clicked: the attribute editor on it when it has attributes
// to edit, else the block editor. While a reference is edited in place only the working
// set's references answer, and only with their attributes.
bool dblclick_edit_block_reference(AppState& app, doc::Handle hit, const doc::Entity& entity) {
  const doc::Insert* insert = entity.kind.get_if<doc::Insert>();
  if (!insert) return false;
  engine::Session& s = app.session;
  const doc::Drawing& drawing = *s.current_document()->drawing;
  const bool editable = std::ranges::any_of(insert->attribs, [](const doc::Attrib& a) { return !a.constant; });
  if (drawing.reference_edit &&
      (!editable || std::ranges::find(drawing.reference_edit->working_set, hit) == drawing.reference_edit->working_set.end()))
    return false;
  if (editable) {
    if (!engine::find_command(*s.catalog, "attedit")) return false;
    start_command_from_ui(app, "attedit");
    if (!s.running) return true;
    if (auto r = engine::submit_input(s, engine::CommandInput::handles({hit})); !r) log_error(app, r.error());
    return true;
  }
  const engine::CommandSpec* bedit = engine::find_command(*s.catalog, "bedit");
  if (!bedit || (bedit->precondition && bedit->precondition(s))) return false;
  // The Edit Block Definition dialog opens on this block where it lists it; a lone
  // selected reference would make the command skip the dialog.
  if (app.services.edit_block_in_dialog && app.services.edit_block_in_dialog(app, insert->block))
    engine::set_selection(s, {});
  else
    engine::set_selection(s, {hit});
  start_command_from_ui(app, "bedit");
  return true;
}

// Text and multiline text open the editor on the canvas, for that one edit; an
// attribute definition is edited by the text editor's questions. Handled for these
// kinds even when the editor refuses (its error goes to the history).
bool dblclick_edit_text(AppState& app, doc::Handle hit, const doc::Entity& entity, WorldPoint p) {
  engine::Session& s = app.session;
  if (entity.kind.is<doc::Text>() || entity.kind.is<doc::MText>()) {
    engine::set_selection(s, {});
    if (auto r = engine::edit_text_object(s, hit, {p.x, p.y}); !r) log_error(app, r.error());
    return true;
  }
  if (!entity.kind.is<doc::AttDef>() || !engine::find_command(*s.catalog, "textedit")) return false;
  start_command_from_ui(app, "textedit");
  if (!s.running) return true;
  if (auto r = engine::submit_input(s, engine::CommandInput::point(p.x, p.y)); !r) log_error(app, r.error());
  return true;
}

struct HatchHit {
  bool is_hatch = false;
  doc::Handle handle{};
};

HatchHit dblclick_hits_hatch(doc::Handle hit, const doc::Entity& entity) {
  return entity.kind.is<doc::Hatch>() ? HatchHit{true, hit} : HatchHit{};
}

// The sheet point under a canvas point: through an active floating viewport the
// canvas shows model space, which the viewport maps onto the sheet.
geom::Vec2 sheet_point(const std::optional<std::pair<doc::Handle, doc::Viewport>>& active, WorldPoint w) {
  if (!active) return {w.x, w.y};
  const doc::Viewport& v = active->second;
  const double s = v.view_height / v.height;
  if (!std::isfinite(s) || s == 0) return {w.x, w.y};
  return v.center.xy() + (geom::Vec2{w.x, w.y} - v.view_center) / s;
}

// Whether the sheet point lies in the active floating viewport (its clip outline when
// clipped, else its rectangle, edges included).
bool inside_active_viewport(const engine::DocumentSlot& doc, const std::pair<doc::Handle, doc::Viewport>& active,
                            geom::Vec2 p) {
  const doc::Viewport& v = active.second;
  const doc::EntityStore* sheet = doc::space_entities(*doc.drawing, std::string_view(*doc.current_layout));
  if (!sheet) return false;
  if (auto clip = engine::viewport_clip_polygon(*sheet, active.first, v)) return engine::clip_polygon_contains(*clip, p);
  return std::fabs(p.x - v.center.x) <= v.width / 2 && std::fabs(p.y - v.center.y) <= v.height / 2;
}

// On a layout, a double click inside a floating viewport's frame works in it and one on
// the paper outside the active viewport goes back to the paper. On the paper itself, an
// object under the pointer that is no viewport (a title block, a table, a text) is edited
// as in model space, and a click on bare paper does nothing. True when the click was spent
// on switching; a double click inside the active viewport goes on to edit what is under it.
bool double_click_switches_space(AppState& app, CanvasState& cs, const CanvasTransform& t, ScreenPoint at) {
  const engine::DocumentSlot* doc = app.session.current_document();
  if (!doc || !doc->drawing || !doc->current_layout) return false;
  const std::optional<std::pair<doc::Handle, doc::Viewport>> active = engine::active_viewport(*doc);
  const geom::Vec2 p = sheet_point(active, screen_to_world(t, at.x, at.y));
  if (active && inside_active_viewport(*doc, *active, p)) return false;
  const std::optional<doc::Handle> viewport = engine::viewport_at_point(app.session, p);
  if (!active && !viewport) return false;  // bare paper, or an object on it, for the editor
  if (!active) {
    if (const std::optional<doc::Handle> hit = object_under(app.session, t, at)) {
      const doc::SharedEntity* e = doc::entity_by_handle(*doc->drawing, *hit);
      if (e && !(*e)->kind.is<doc::Viewport>()) return false;  // a sheet object over the frame
    }
  }
  if (viewport) {
    auto coordinate = [](double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); };
    const nlohmann::json at_point{{"at", nlohmann::json::array({coordinate(p.x), coordinate(p.y)})}};
    if (!run_command_from_ui(app, "mspace", base::JsonValue(at_point)) && active)
      (void)run_command_from_ui(app, "pspace", base::JsonValue(nlohmann::json::object()));
  } else {
    (void)run_command_from_ui(app, "pspace", base::JsonValue(nlohmann::json::object()));
  }
  app.session.window_corner.reset();
  cs.drag_window = false;
  cs.display.list.reset();  // the next frame draws the space now worked in
  return true;
}

void double_click_edit(AppState& app, const CanvasTransform& t, ScreenPoint at) {
  engine::Session& s = app.session;
  if (!s.settings.dblclkedit) return;
  const std::optional<doc::Handle> hit = object_under(s, t, at);
  if (!hit) return;
  const doc::SharedEntity* e = doc::entity_by_handle(*s.current_document()->drawing, *hit);
  if (!e) return;
  const doc::Entity& entity = **e;
  const WorldPoint p = screen_to_world(t, at.x, at.y);
  if (dblclick_edit_text(app, *hit, entity, p)) return;
  // A hatch opens Hatch Edit for that hatch alone.
  if (const HatchHit hatch = dblclick_hits_hatch(*hit, entity); hatch.is_hatch) {
    engine::set_selection(s, {hatch.handle});
    start_command_from_ui(app, "hatchedit");
    return;
  }
  if (dblclick_edit_block_reference(app, *hit, entity)) return;
  // A table opens its cell editor on the cell under the pointer.
  if (entity.kind.is<doc::Table>()) {
    if (!engine::find_command(*s.catalog, "tabledit")) return;
    engine::set_selection(s, {});
    start_command_from_ui(app, "tabledit");
    if (!s.running) return;
    if (auto r = engine::submit_input(s, engine::CommandInput::point(p.x, p.y)); !r) log_error(app, r.error());
  }
}

// The dynamic block grip under a point, while no command runs and grips are on.
std::optional<CanvasDynamicGrip> dynamic_grip_at(AppState& app, const CanvasTransform& t, ScreenPoint at) {
  if (app.session.running || app.session.settings.grips == 0) return std::nullopt;
  return grip_under_pointer(app, t, at);
}

void deliver_click(AppState& app, CanvasState& cs, const CanvasTransform& t, ScreenPoint mouse) {
  engine::Session& s = app.session;
  if (!cs.cursor_point) return;
  if (choose_dynamic_option_at(app, mouse.x, mouse.y)) return;
  const WorldPoint at = screen_to_world(t, mouse.x, mouse.y);
  if (pick_with_selection_cycling(app, cs, {at.x, at.y}, cs.shift_held)) return;
  // A constraint bar's icons only tell what they are: a click on one neither picks, nor
  // opens a window or the cycling list, nor gives a running command its point.
  const auto on_bar = [&] { return cs.constraints && constraint_bar_hit(*cs.constraints, mouse); };
  if (engine::command_active(s)) {
    if (on_bar()) return;
    if (offer_cycling_list(app, t, mouse, cs.shift_held)) return;
    feed_canvas_point(app, cs.cursor_point->x, cs.cursor_point->y, cs.snap_marker);
    return;
  }
  if (auto dynamic = dynamic_grip_at(app, t, mouse)) {
    press_dynamic_grip(app, *dynamic);
    return;
  }
  if (auto grip = grip_at_point(app, t, mouse)) {
    click_grip(app, *grip, cs.shift_held);
    return;
  }
  // Grips are drawn over the bars and keep their clicks.
  if (on_bar()) return;
  if (offer_cycling_list(app, t, mouse, cs.shift_held)) return;
  const WorldPoint v = screen_to_world(t, mouse.x, mouse.y);
  if (auto r = engine::finish_window_selection(s, v.x, v.y, cs.shift_held); !r) log_error(app, r.error());
}

// Clicks, the press that gives a first point when dragged, and drag windows.
void interact(AppState& app, CanvasState& cs, const CanvasTransform& t, bool hovered, std::optional<ScreenPoint> mouse) {
  const ImGuiIO& io = ImGui::GetIO();
  engine::Session& s = app.session;
  const bool suppressed = input_suppressed(app);
  const bool middle = io.MouseDown[ImGuiMouseButton_Middle];
  const bool takes_points = canvas_takes_points(app);
  const bool realtime_pan = engine::realtime_pan_mode(s);

  // A double click while no command runs is not a click: it closes an open window and
  // opens the editor of the object under the pointer.
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  if (io.MouseDoubleClicked[ImGuiMouseButton_Left] && hovered && mouse && !suppressed && !s.running &&
      !(prompt && prompt->request)) {
    s.window_corner.reset();
    cs.drag_window = false;
    cs.press.reset();
    cs.left_press_on_canvas = false;
    if (double_click_switches_space(app, cs, t, *mouse)) return;
    // On a constraint's name=value label it edits that expression instead.
    if (const engine::DocumentSlot* doc = s.current_document();
        doc && doc->drawing && cs.constraints && start_constraint_label_edit(*doc->drawing, *cs.constraints, *mouse))
      return;
    double_click_edit(app, t, *mouse);
    return;
  }

  if (io.MouseClicked[ImGuiMouseButton_Left]) {
    cs.left_press_on_canvas = hovered && !suppressed;
    cs.left_drag_seen = false;
    cs.press.reset();
    const ImVec2 o = io.MouseClickedPos[ImGuiMouseButton_Left];
    const ScreenPoint at{o.x, o.y};
    // Under a prompt that takes a freehand path the drag is the path, not a first point.
    if (cs.left_press_on_canvas && cs.cursor_point && !middle && takes_points && !(prompt && prompt->accepts_path) &&
        !grip_at_point(app, t, at))
      cs.press = PendingPress{cs.snap_marker, at, *cs.cursor_point, false};
  }
  const bool released = io.MouseReleased[ImGuiMouseButton_Left];

  // The press point goes to the command once the pointer left the press by 16 points.
  if (cs.press && !cs.press->started) {
    if (!takes_points) {
      cs.press.reset();
    } else if (mouse && !middle && !suppressed && distance(*mouse, cs.press->at) > kCanvasDragThreshold) {
      feed_canvas_point(app, cs.press->point.x, cs.press->point.y, cs.press->snap);
      cs.press->started = true;
    }
  }

  // The toolkit's drag on empty canvas or on an object starts a drag window; on a grip
  // with no command it starts grip editing from that grip, and the grip follows the
  // pointer until the release.
  if (cs.left_press_on_canvas && !cs.left_drag_seen && io.MouseDown[ImGuiMouseButton_Left] &&
      ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    cs.left_drag_seen = true;
    const ImVec2 o = io.MouseClickedPos[ImGuiMouseButton_Left];
    const ScreenPoint at{o.x, o.y};
    const bool free_hand = !middle && !suppressed && !cs.pan.active && !realtime_pan;
    const std::optional<CanvasDynamicGrip> dynamic = prompt ? std::nullopt : dynamic_grip_at(app, t, at);
    const std::optional<std::pair<doc::Handle, std::size_t>> grip =
        dynamic ? std::optional(std::pair{dynamic->handle, std::size_t(0)}) : grip_at_point(app, t, at);
    if (dynamic && free_hand) {
      // An arrow or square follows the pointer until the release; a list grip just opens.
      if (press_dynamic_grip(app, *dynamic)) cs.grip_drag = true;
    } else if (grip && free_hand && !prompt) {
      click_grip(app, *grip, false);
      cs.grip_drag = s.running && s.running->name == "grip";
    }
    if (s.settings.pickdrag && free_hand && !cs.press && !s.window_corner && !s.selection_mode && inside_rect(t, at) &&
        !grip) {
      const WorldPoint w = screen_to_world(t, at.x, at.y);
      cs.drag_window = engine::begin_window_corner(s, w.x, w.y);
    }
    // Without a window, a prompt that takes a lasso has the drag draw one.
    if (!cs.drag_window && free_hand && !s.window_corner && inside_rect(t, at) && !grip &&
        engine::prompt_accepts_lasso(s))
      cs.lasso = std::vector<WorldPoint>{screen_to_world(t, at.x, at.y)};
  }
  if (!s.settings.pickdrag) cs.drag_window = false;

  if (cs.lasso) {
    if (!mouse || cs.primary_pan || realtime_pan || !(s.running || (prompt && prompt->request))) {
      cs.lasso.reset();
    } else if (cs.lasso->size() < kMaxLassoPoints) {
      const WorldPoint p = screen_to_world(t, mouse->x, mouse->y);
      if (std::hypot(p.x - cs.lasso->back().x, p.y - cs.lasso->back().y) * t.scale >= kLassoStep)
        cs.lasso->push_back(p);
    }
  }

  if (!released) return;
  const bool was_on_canvas = std::exchange(cs.left_press_on_canvas, false);
  const bool pressed_point = cs.press.has_value();
  const bool started = pressed_point && cs.press->started;
  cs.press.reset();
  if (std::exchange(cs.grip_drag, false)) {
    // Released off the canvas, the edit goes on and waits for a click, as after a grip
    // click; ended by a key meanwhile, it takes nothing.
    if (!suppressed && hovered && cs.cursor_point && s.running && s.running->name == "grip")
      feed_canvas_point(app, cs.cursor_point->x, cs.cursor_point->y, cs.snap_marker);
    return;
  }
  if (cs.lasso) {
    std::vector<geom::Vec2> points;
    points.reserve(cs.lasso->size() + 1);
    for (const WorldPoint& p : *cs.lasso) points.push_back({p.x, p.y});
    cs.lasso.reset();
    if (mouse) {
      const WorldPoint w = screen_to_world(t, mouse->x, mouse->y);
      points.push_back({w.x, w.y});
    }
    if (auto r = engine::submit_stroke(s, points, cs.shift_held); !r) log_error(app, r.error());
    return;
  }
  if (cs.drag_window) {
    cs.drag_window = false;
    if (s.window_corner && mouse) {
      const WorldPoint w = screen_to_world(t, mouse->x, mouse->y);
      engine::Outcome r = s.running ? engine::submit_input(s, engine::CommandInput::point(w.x, w.y))
                                    : engine::finish_window_selection(s, w.x, w.y, cs.shift_held);
      if (!r) log_error(app, r.error());
    }
    return;
  }
  if (started || !was_on_canvas || suppressed || cs.primary_pan || realtime_pan || middle || !hovered || !mouse) return;
  const float limit = takes_points ? kCanvasDragThreshold : io.MouseDragThreshold;
  if (io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] > limit * limit) return;
  deliver_click(app, cs, t, *mouse);
}

gpu::Rgb rgb(Rgba c) { return {c.r, c.g, c.b}; }

// The drawing's list: through the GPU renderer when there is one, else as interface
// shapes; batches made on the rebuild thread are put in place first.
void paint_drawing(CanvasState& cs, ImDrawList& draw, const CanvasTransform& t, const gpu::PaintOptions& options) {
  if (!cs.display.list) return;
  if (!cs.gpu) {
    gpu::paint_display_list(draw, view_of(t), rect_of(t), *cs.display.list, options.background, options.show_lineweights,
                            options.leave_out);
    return;
  }
  if (cs.display.batches) {
    cs.gpu->install_drawing(std::move(*cs.display.batches));
    cs.display.batches.reset();
  }
  cs.gpu->paint(draw, *cs.display.list, cs.display.serial, view_of(t), rect_of(t), options);
}

// A pan or zoom shows the drawing's picture moved; the frame after the view has rested
// draws it afresh for the view, so one is asked for even when no input follows.
void ask_for_rested_picture(AppState& app, CanvasState& cs, const CanvasTransform& t) {
  if (!cs.gpu || !cs.display.list || !app.window.request_repaint_after) return;
  if (!cs.gpu->picture_owed(view_of(t), rect_of(t))) return;
  const double settle = cs.gpu->settle_ms() + 10;
  app.window.request_repaint_after(std::chrono::milliseconds(static_cast<std::int64_t>(settle)));
}

// The selection followed by what the running command highlights, without repeats.
// The object edited in place is drawn by its editor, not highlighted.
std::vector<doc::Handle> highlight_set(AppState& app, const engine::DocumentSlot& slot) {
  engine::Session& s = app.session;
  std::vector<doc::Handle> out = slot.selection;
  if (s.running) {
    std::unordered_set<doc::Handle> have(out.begin(), out.end());
    for (doc::Handle h : s.running->command->highlighted(s))
      if (have.insert(h).second) out.push_back(h);
  }
  if (const std::optional<std::uint64_t> edited = sheet_text_entity(app))
    std::erase_if(out, [&](doc::Handle h) { return h.value == *edited; });
  return out;
}

std::vector<engine::GripRef> hot_grips(engine::Session& s) {
  if (!s.running || s.running->name != "grip") return {};
  if (auto* grip = dynamic_cast<engine::HotGripCommand*>(engine::unguarded_command(s.running->command.get())))
    return grip->hot_grips();
  return {};
}

// Which grips of an entity are the half-size midpoint grips of polyline segments.
std::vector<bool> midpoint_grips(const doc::EntityKind& kind, std::size_t count) {
  std::vector<bool> out(count, false);
  const doc::LwPolyline* pl = kind.get_if<doc::LwPolyline>();
  if (!pl) return out;
  const std::size_t segments = geom::polyline_segments({pl->vertices, pl->closed}).size();
  std::size_t at = 0;
  for (std::size_t i = 0; i < pl->vertices.size() && at < count; ++i) {
    ++at;  // the vertex
    if (i < segments && at < count) out[at++] = true;
  }
  return out;
}

// How far from a grip's centre, along each axis, the pointer still takes it: a few points
// past the drawn square, so that a small grip is easy to hit.
float grip_reach(float half_size) { return half_size + 3; }

// The pick box shows where a click would pick objects now.
bool pick_box_shown(engine::Session& s) {
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  if (!prompt) return (s.settings.selectionpreview & 1) && s.settings.pickfirst;
  return (s.settings.selectionpreview & 2) && (prompt->select || prompt->single_object);
}

// One frame's painting; each step runs only where canvas_paint_steps puts it.
struct FramePainter {
  AppState& app;
  CanvasState& cs;
  const CanvasTransform& t;
  const CanvasTransform& sheet;  ///< the layout's view; `t` itself outside a floating viewport
  std::optional<ScreenPoint> mouse;
  bool hovered = false;
  std::span<const CanvasTile> tiles;  ///< empty unless model space shows several tiles
  ImDrawList* draw = nullptr;
  Palette palette = theme_palette();
  Rgba background = palette[palette_index::kModelBackground];
  engine::DocumentSlot* slot = nullptr;
  std::vector<doc::Handle> highlighted;
  std::vector<doc::Entity> hover_preview;
  std::optional<std::array<ScreenPoint, 4>> paper;  ///< the sheet's corners on screen
  bool viewport_masked = false;  ///< the active viewport's clip outline is in the stencil mask

  engine::Session& s() { return app.session; }
  bool through_viewport() const { return slot && slot->current_layout && engine::active_viewport(*slot); }
  // A clipped viewport is masked by the stencil buffer, when the renderer has one.
  bool clip_supported() const { return cs.gpu && cs.gpu->clip_supported(); }

  void background_fill() { draw->AddRectFilled({t.min_x, t.min_y}, {t.max_x, t.max_y}, packed(background)); }

  // The drawing rectangle from a (lower left) to b (upper right), clockwise on screen
  // as the painter's filled outlines want.
  std::array<ScreenPoint, 4> screen_quad(geom::Vec2 a, geom::Vec2 b) const { return screen_quad(t, a, b); }
  static std::array<ScreenPoint, 4> screen_quad(const CanvasTransform& v, geom::Vec2 a, geom::Vec2 b) {
    return world_quad_to_screen(v, {a, geom::Vec2{b.x, a.y}, b, geom::Vec2{a.x, b.y}});
  }
  void fill_quad(const std::array<ScreenPoint, 4>& q, Rgba c) {
    const ImVec2 v[4] = {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}};
    draw->AddConvexPolyFilled(v, 4, packed(c));
  }

  // A frame over the drawing, dashed 1 point wide; its corners may lie far off screen.
  void paint_dashed_quad(const std::array<ScreenPoint, 4>& q, Rgba colour, float dash, float gap) {
    const ImVec2 lo = draw->GetClipRectMin(), hi = draw->GetClipRectMax();
    for (const ScreenSegment& d : dashed_quad_outline({lo.x, lo.y}, {hi.x, hi.y}, q, dash, gap))
      draw->AddLine({d.a.x, d.a.y}, {d.b.x, d.b.y}, packed(colour), 1.0f);
  }

  void paint_paper() {
    const render::SheetInfo& info = *cs.display.list->sheet;
    draw->AddRectFilled({t.min_x, t.min_y}, {t.max_x, t.max_y}, packed(palette[55]));
    const std::array<ScreenPoint, 4> q = screen_quad(sheet, {0, 0}, info.size);
    std::array<ScreenPoint, 4> shadow = q;
    for (ScreenPoint& p : shadow) p.x += 5, p.y += 5;
    fill_quad(shadow, {0, 0, 0, 110});
    fill_quad(q, palette[palette_index::kPaperBackground]);
    background = palette[palette_index::kPaperBackground];
    paper = q;
    const std::array<ScreenPoint, 4> area = screen_quad(sheet, info.area_min, info.area_max);
    paint_dashed_quad(area, {150, 150, 150, 255}, 4, 4);
  }

  void paint_hover_highlight() {
    const Rgba colour = palette[palette_index::kHoverHighlight];
    // A text shows the box it is laid out in rather than its strokes.
    if (std::optional<std::array<geom::Vec2, 4>> box =
            hover_text_box(assistant_overlay_state(app).hover, *slot, *cs.hover.handle))
      return paint_hover_box(*draw, *box, t, colour);
    rebuild_selection_display_list(cs.hover_list, *slot, std::span(&*cs.hover.handle, 1), t.scale);
    paint_pick_highlight(*draw, t, cs.hover_list.list, colour, hover_highlight_style(s().settings.previeweffect));
  }

  void paint_selection_highlight() {
    const Rgba colour = palette[palette_index::kSelection];
    const HighlightStyle style = selection_highlight_style(s().settings.selectioneffect);
    // Through a floating viewport the selected model objects are not in the layout's
    // list: they are drawn from a list of their own, in the model view.
    const bool own_list = !cs.gpu || through_viewport() || !cs.display.list;
    if (own_list) rebuild_selection_display_list(cs.selection_list, *slot, highlighted, t.scale);
    if (!cs.gpu) return paint_highlight(*draw, t, cs.selection_list.list, colour, style);
    std::vector<std::uint64_t> handles(highlighted.size());
    std::ranges::transform(highlighted, handles.begin(), [](doc::Handle h) { return h.value; });
    const render::DisplayList& list = own_list ? cs.selection_list.list : *cs.display.list;
    // The batches are built again only when the source, the set, the vertex origin or
    // the look changes: a pan or zoom moves them through the view uniform alone. The
    // own list's keys carry bit 63, which the main list's serials never reach.
    const std::uint64_t source = own_list ? cs.selection_list.generation | (std::uint64_t{1} << 63) : cs.display.serial;
    auto gather = [&] {
      if (!own_list) return primitives_of_entities(list, highlighted, cs.selection_positions, cs.display.serial);
      std::vector<std::size_t> all(list.primitives.size());
      std::iota(all.begin(), all.end(), std::size_t{0});
      return all;
    };
    // Inside a clipped viewport the highlight keeps to the outline the viewport's
    // contents drew into the stencil mask this frame.
    const std::uint8_t clip_mode = own_list && viewport_masked ? 2 : 0;
    gpu::paint_gpu_overlay(*cs.gpu, *draw, view_of(t), rect_of(t), list, source, gather, handles, premultiplied(colour),
                           style.width, style.dashed, cs.selection_overlay, clip_mode, kSelectionOverlaySlot);
    paint_primitive_highlight(*draw, t, list, cs.selection_overlay.infinite_lines, colour, style.width, style.dashed);
  }

  void paint_grips() {
    std::vector<engine::GripRef> hot = hot_grips(s());
    if (!s().running) hot = cs.hot_grips;
    const float g = float(s().settings.gripsize);
    const std::size_t n = grip_object_count(highlighted.size(), s().settings.gripobjlimit);
    for (std::size_t k = 0; k < n; ++k) {
      const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, highlighted[k]);
      if (!e) continue;
      const std::vector<geom::Vec2> grips = doc::entity_grip_points((*e)->kind);
      const std::vector<bool> mid = midpoint_grips((*e)->kind, grips.size());
      for (std::size_t i = 0; i < grips.size(); ++i) {
        const ScreenPoint q = world_to_screen(t, grips[i].x, grips[i].y);
        if (!inside_rect(t, q)) continue;
        const float h = mid[i] ? g / 2 : g;
        const bool is_hot = std::ranges::find(hot, engine::GripRef{highlighted[k], i}) != hot.end();
        const bool under = mouse && std::abs(mouse->x - q.x) <= grip_reach(h) && std::abs(mouse->y - q.y) <= grip_reach(h);
        draw->AddRectFilled({q.x - h, q.y - h}, {q.x + h, q.y + h}, packed(grip_fill(palette, is_hot, under)));
        draw->AddRect({q.x - h, q.y - h}, {q.x + h, q.y + h}, packed(kGripOutline), 0, 0, 1.0f);
      }
    }
    draw_dynamic_grips(app, *draw, t, palette, mouse);
  }

  void paint_command_hover_preview() {
    const render::DisplayList list = render_entity_slice(*slot->drawing, hover_preview, preview_render_options(t.scale));
    paint_highlight(*draw, t, list, command_preview_colour(background), {3.0f, false});
  }

  // Shown as the objects will be drawn once made: with their lineweights and
  // transparency when the drawing shows those, and through the floating viewport the
  // work goes through, onto the paper.
  void paint_preview_entities() {
    const geom::Vec2 cursor{cs.cursor_point->x, cs.cursor_point->y};
    if (cs.gpu && paint_gpu_drag_preview(s(), cs.preview, *cs.gpu, *draw, sheet, cursor, rgb(background))) return;
    paint_command_preview(s(), cs.preview, *draw, sheet, cursor, rgb(background));
  }

  void paint_selection_window() {
    const geom::Vec2 a = *s().window_corner;
    const WorldPoint b = screen_to_world(t, mouse->x, mouse->y);
    const bool crossing = window_is_crossing({a.x, a.y}, b, t.twist);
    cs.selection_window = SelectionWindowShape{world_to_screen(t, a.x, a.y), *mouse, crossing};
    // The window selects along the drawing's axes: in a twisted view it shows turned.
    const std::array<ScreenPoint, 4> q =
        screen_quad({std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)});
    if (s().settings.selectionarea)
      fill_quad(q, selection_area_colour(crossing ? s().settings.crossingareacolor : s().settings.windowareacolor,
                                         s().settings.selectionareaopacity));
    if (crossing) {
      paint_dashed_quad(q, palette[39], 5, 3);
    } else {
      const ImVec2 v[4] = {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}};
      draw->AddPolyline(v, 4, packed(palette[38]), ImDrawFlags_Closed, 1.0f);
    }
  }

  void paint_lasso() {
    std::vector<geom::Vec2> world;
    world.reserve(cs.lasso->size());
    for (const WorldPoint& p : *cs.lasso) world.push_back({p.x, p.y});
    std::vector<ImVec2> v;
    v.reserve(world.size());
    for (const ScreenPoint q : world_points_to_screen(t, world)) v.push_back({q.x, q.y});
    if (v.size() >= 2) draw->AddPolyline(v.data(), int(v.size()), packed(palette[39]), ImDrawFlags_None, 1.0f);
  }

  void paint_tracking_marks() {
    std::vector<engine::TrackingTooltipText> entries;
    if (cs.alignment) entries = engine::tracking_tooltip_texts(s(), cs.alignment->paths, cs.alignment->point);
    const std::vector<std::string> tooltip = tracking_tooltip_lines(s().settings.autosnap, cs.alignment, entries);
    const double path_length = 4 * double(t.max_y - t.min_y) / t.scale;
    paint_marks(*draw, tracking_marks(t, acquired_marks(s().tracking), cs.alignment, path_length,
                                      s().settings.trackpath, tooltip, palette[33]));
  }

  void paint_snap_marker() {
    const engine::SnapResult& snap = cs.snap_marker;
    const ScreenPoint q = world_to_screen(t, snap.point.x, snap.point.y);
    std::string label = snap.label.empty() ? std::string(engine::osnap_mode_name(snap.mode)) : snap.label;
    paint_marks(*draw, snap_marker_marks(q.x, q.y, snap.mode, std::move(label), s().settings.autosnap,
                                         snap_marker_size() / 2, palette[33]));
  }

  void paint_comparison() {
    if (!cs.compare_overlay) cs.compare_overlay = std::make_shared<CompareOverlayCache>();
    paint_compare_overlay(app, *cs.compare_overlay, *draw, t);
  }

  void paint_view_label() { draw_view_label(*draw, mark_rect(t)); }

  // The crosshair's colour and the colour under it: over a layout's sheet they follow
  // what lies under the pointer.
  std::pair<Rgba, Rgba> cursor_colours() const {
    if (!paper) return {palette[palette_index::kModelText], palette[palette_index::kModelBackground]};
    const ImVec2 v[4] = {{(*paper)[0].x, (*paper)[0].y}, {(*paper)[1].x, (*paper)[1].y}, {(*paper)[2].x, (*paper)[2].y},
                         {(*paper)[3].x, (*paper)[3].y}};
    float lo_x = v[0].x, hi_x = v[0].x, lo_y = v[0].y, hi_y = v[0].y;
    for (const ImVec2& p : v) lo_x = std::fmin(lo_x, p.x), hi_x = std::fmax(hi_x, p.x), lo_y = std::fmin(lo_y, p.y),
                              hi_y = std::fmax(hi_y, p.y);
    const bool on_paper = mouse->x >= lo_x && mouse->x <= hi_x && mouse->y >= lo_y && mouse->y <= hi_y;
    const Rgba under = on_paper ? palette[palette_index::kPaperBackground] : palette[55];
    return {cursor_colour_over(under), under};
  }

  void paint_pan_hand() {
    const auto [colour, under] = cursor_colours();
    paint_marks(*draw, pan_hand_marks(mouse->x, mouse->y, colour, under));
    cs.last_hand = mouse;
  }

  void paint_crosshair() {
    const auto [colour, under] = cursor_colours();
    ScreenPoint at = *mouse;
    if (cs.snap_marker.where != engine::SnapWhere::None && (s().settings.autosnap & 2))
      at = world_to_screen(t, cs.snap_marker.point.x, cs.snap_marker.point.y);
    // One-point strokes on pixel centres stay sharp.
    at = {std::floor(at.x) + 0.5f, std::floor(at.y) + 0.5f};
    CrosshairParams p;
    p.x = at.x, p.y = at.y;
    p.view_height = t.max_y - t.min_y;
    p.cursorsize = s().settings.cursorsize;
    p.pickbox = s().settings.pickbox;
    p.show_pick_box = pick_box_shown(s());
    if (slot && slot->drawing) p.snap_angle = engine::snap_base_angle(*slot->drawing).second;
    p.twist = t.twist;
    p.isodraft = s().settings.isodraft;
    p.isoplane = static_cast<std::uint8_t>(s().settings.isoplane);
    p.colour = colour;
    paint_marks(*draw, crosshair_marks(p));
    if (cs.cycling_badge.shown && !cs.lasso) {
      const Palette palette = theme_palette();
      // At the pointer itself, on a pixel centre so that the 1 px outlines stay sharp.
      const float px = std::floor(mouse->x) + 0.5f, py = std::floor(mouse->y) + 0.5f;
      for (const MarkList& square :
           cycling_badge_marks(px, py, palette[palette_index::kTooltipBackground], palette[palette_index::kText]))
        paint_marks(*draw, square);
    }
  }

  void run() {
    draw = ImGui::GetWindowDrawList();
    draw->PushClipRect({t.min_x, t.min_y}, {t.max_x, t.max_y}, true);
    slot = s().current_document();
    cs.selection_window.reset();
    const bool drawing = slot && slot->drawing;
    const auto t0 = std::chrono::steady_clock::now();
    const bool realtime_pan = engine::realtime_pan_mode(s());
    FrameConditions c;
    c.drawing = drawing;
    if (drawing) {
      c.model_space = !slot->current_layout;
      c.axis_icon = app.flags.show_ucs_icon;
      const render::Rect shown = visible_world_rect(sheet);
      // One list serves every tile: it covers what each of them shows.
      std::vector<ViewRegion> regions{{shown.min_x, shown.min_y, shown.max_x, shown.max_y, 1.0 / sheet.scale}};
      for (const TileRegion& r : other_tile_regions(tiles, t.twist))
        regions.push_back({r.shown.min_x, r.shown.min_y, r.shown.max_x, r.shown.max_y, r.units_per_point});
      // A layout's drawing lies on its paper: its contrast colours are made for that.
      const bool on_paper = cs.display.list && cs.display.list->sheet;
      const Rgba under = on_paper ? palette[palette_index::kPaperBackground] : background;
      const gpu::PaintOptions options{rgb(under), s().settings.lwdisplay, std::nullopt};
      cs.display.prepare = nullptr;
      if (cs.gpu)
        cs.display.prepare = [view = view_of(sheet), rect = rect_of(sheet), options](const render::DisplayList& list,
                                                                              std::uint64_t serial) {
          return gpu::prepare_drawing(list, serial, view, rect, options);
        };
      const std::optional<ActiveViewport> cached_viewport =
          slot->current_layout ? active_viewport_with_clip(*slot, clip_supported()) : std::nullopt;
      cs.display.cached_viewport = cached_viewport ? std::optional(cached_viewport->handle) : std::nullopt;
      rebuild_canvas_display_list(cs.display, s(), sheet, regions, app.window.request_repaint);
      highlighted = highlight_set(app, *slot);
      // While a lasso is drawn the command shows nothing at the cursor.
      if (s().running && cs.cursor_point && !cs.lasso)
        for (doc::EntityKind& k : s().running->command->hover_preview(s())) {
          doc::Entity e;
          e.common = engine::current_properties(s());
          e.kind = std::move(k);
          hover_preview.push_back(std::move(e));
        }
      c.display_list = cs.display.list != nullptr;
      c.paper = c.display_list && cs.display.list->sheet.has_value();
      c.hover_highlight = cs.hover.handle && std::ranges::find(highlighted, *cs.hover.handle) == highlighted.end() &&
                          hover_preview.empty();
      c.selection_highlight = s().settings.highlight && !highlighted.empty();
      // A LISP or routine request that waits for a point takes the clicks, so its
      // selection shows no grips to grab, as while a command runs.
      const bool grip_time = s().running ? s().running->name == "grip" : !engine::command_active(s());
      c.grips = grip_time && s().settings.grips != 0 && grip_object_count(highlighted.size(), s().settings.gripobjlimit) > 0;
      c.command_hover_preview = !hover_preview.empty();
      // A command, a LISP request or a tracking point may draw under the cursor.
      const engine::LispWaitHooks& lisp = engine::lisp_wait_hooks();
      c.preview_entities = s().running.has_value() || !s().point_modifiers.empty() || (lisp.prompt && lisp.prompt(s()));
      const std::optional<engine::DrawingComparison>& comparison = engine::session_comparison(s());
      c.compare_overlay = comparison && compare_overlay_shown(*comparison, *slot);
      c.selection_window = s().window_corner && mouse;
      c.lasso = cs.lasso.has_value();
      c.cursor_point = cs.cursor_point.has_value();
      c.snap_marker = cs.snap_marker.where != engine::SnapWhere::None;
    }
    c.realtime_pan = realtime_pan;
    // Over the axis icon the pointer is the toolkit's hand.
    c.pointer_over_canvas =
        hovered && mouse && !(app.flags.show_ucs_icon && over_ucs_icon(mark_rect(t), t.twist, *mouse));
    bool pointer_drawn = false;
    // The paint time covers the drawing and its highlights, not the overlays after them.
    bool timed = false;
    auto stamp = [&] {
      if (!std::exchange(timed, true))
        cs.paint_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    const std::vector<PaintStep> steps = canvas_paint_steps(c);
    // A frame without a preview empties its cache: the next command starts afresh.
    if (std::ranges::find(steps, PaintStep::PreviewEntities) == steps.end()) cs.preview = {};
    for (PaintStep step : steps) {
      if (step >= PaintStep::CompareOverlay) stamp();
      switch (step) {
        case PaintStep::Background: background_fill(); break;
        case PaintStep::Grid: draw_canvas_grid(*draw, canvas_grid_settings(s()), t, palette); break;
        case PaintStep::Paper: paint_paper(); break;
        case PaintStep::DisplayList: {
          const gpu::PaintOptions options{rgb(background), s().settings.lwdisplay, sheet_text_entity(app)};
          block_editor_tint(app, *draw, t);
          // The active viewport's contents first; the layout's own list over them.
          const auto repaint_after = [&window = app.window](double ms) {
            if (window.request_repaint_after)
              window.request_repaint_after(std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(ms))));
          };
          const ViewportFrame frame{sheet, program_ms(), clip_supported(), options.leave_out};
          if (auto plan = update_viewport_cache(cs.viewport_cache, s(), frame, repaint_after)) {
            viewport_masked = cs.gpu && plan->clip;
            paint_viewport_cache(cs.viewport_cache, cs.gpu.get(), *draw, *plan, sheet, options.background,
                                 options.show_lineweights);
          }
          paint_drawing(cs, *draw, sheet, options);
          ask_for_rested_picture(app, cs, sheet);
          paint_sheet_text(app, *draw, t, background);
          paint_assistant_changes(app, *draw, t);
          if (!cs.constraints) cs.constraints = std::make_shared<ConstraintOverlayState>();
          paint_constraint_overlay(app, *cs.constraints, *draw, t);
          break;
        }
        case PaintStep::HoverHighlight: paint_hover_highlight(); break;
        case PaintStep::SelectionHighlight: paint_selection_highlight(); break;
        case PaintStep::Grips: paint_grips(); break;
        case PaintStep::CommandHoverPreview: paint_command_hover_preview(); break;
        case PaintStep::PreviewEntities: paint_preview_entities(); break;
        case PaintStep::CompareOverlay: paint_comparison(); break;
        case PaintStep::SelectionWindow: paint_selection_window(); break;
        case PaintStep::Lasso: paint_lasso(); break;
        case PaintStep::TrackingMarks: paint_tracking_marks(); break;
        case PaintStep::SnapMarker: paint_snap_marker(); break;
        case PaintStep::AxisIcon: draw_axis_icon(*draw, mark_rect(t), t.twist); break;
        case PaintStep::ViewLabel: paint_view_label(); break;
        case PaintStep::PanHand:
          paint_pan_hand();
          pointer_drawn = true;
          break;
        case PaintStep::Crosshair:
          paint_crosshair();
          pointer_drawn = true;
          break;
      }
    }
    stamp();
    // Over the canvas only its own cursor shows, unless the system pointer is asked to
    // stay visible (screen magnifiers and readers follow it).
    if (pointer_drawn && !app.flags.system_cursor) ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    draw->PopClipRect();
    if (drawing && !tiles.empty())
      paint_other_tiled_viewports(cs, *draw, tiles, t.twist, palette, s().settings.lwdisplay, canvas_grid_settings(s()));
  }
};

}  // namespace

CanvasState& canvas_state(AppState& app) {
  if (!app.canvas) app.canvas = std::make_shared<CanvasState>();
  return *app.canvas;
}

bool canvas_shows_drawing(AppState& app) {
  const engine::DocumentSlot* slot = app.session.current_document();
  const CanvasState* cs = app.canvas.get();
  if (!slot || !slot->drawing || !cs || !cs->transform || !cs->display.list || cs->display.job) return false;
  if (cs->display.drawn != slot->drawing) return false;
  const CanvasTransform& sheet = cs->sheet_transform ? *cs->sheet_transform : *cs->transform;
  return !cs->gpu || cs->gpu->shows_drawing(view_of(sheet), rect_of(sheet));
}

double wheel_zoom_factor(double wheel_points, std::uint32_t zoomfactor) {
  if (!std::isfinite(wheel_points)) return 1.0;
  const double k = std::clamp(double(zoomfactor), 3.0, 100.0);
  return std::exp(std::clamp(k / 60.0 * wheel_points / 300.0, -40.0, 40.0));
}

CanvasZoom canvas_zoom_input(std::span<const RawEvent> events, double wheel_factor) {
  CanvasZoom zoom;
  bool gesture = false;
  double product = 1;
  for (const RawEvent& e : events)
    if (const auto* z = std::get_if<TouchZoomEvent>(&e)) {
      gesture = true;
      product *= z->factor;
      zoom.centre.reset();
      if (std::isfinite(z->x) && std::isfinite(z->y)) zoom.centre = ScreenPoint{float(z->x), float(z->y)};
    }
  zoom.factor = gesture ? product : wheel_factor;
  if (!std::isfinite(zoom.factor) || !(zoom.factor > 0) || std::fabs(zoom.factor - 1) <= 1e-4) zoom.factor = 1;
  return zoom;
}

std::optional<std::pair<doc::Handle, std::size_t>> grip_at_point(AppState& app, const CanvasTransform& t, ScreenPoint at) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing || app.session.running || app.session.settings.grips == 0) return std::nullopt;
  const std::size_t n = grip_object_count(slot->selection.size(), app.session.settings.gripobjlimit);
  const float g = float(app.session.settings.gripsize);
  for (doc::Handle h : std::span(slot->selection).first(n)) {
    // Paper-space objects have grips too; those on locked layers cannot be edited.
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    if (!e || !*e || !handle_on_unlocked_layer(*slot->drawing, h)) continue;
    const std::vector<geom::Vec2> grips = doc::entity_grip_points((*e)->kind);
    const std::vector<bool> mid = midpoint_grips((*e)->kind, grips.size());
    for (std::size_t i = 0; i < grips.size(); ++i) {
      const ScreenPoint s = world_to_screen(t, grips[i].x, grips[i].y);
      const float reach = grip_reach(mid[i] ? g / 2 : g);
      if (std::abs(s.x - at.x) <= reach && std::abs(s.y - at.y) <= reach) return std::pair{h, i};
    }
  }
  return std::nullopt;
}

void click_grip(AppState& app, std::pair<doc::Handle, std::size_t> grip, bool add_to_hot) {
  std::vector<engine::GripRef>& hot = canvas_state(app).hot_grips;
  // Grips of objects no longer selected are cold.
  if (const engine::DocumentSlot* slot = app.session.current_document())
    std::erase_if(hot, [&](const engine::GripRef& g) { return std::ranges::find(slot->selection, g.first) == slot->selection.end(); });
  const auto at = std::ranges::find(hot, grip);
  if (add_to_hot) {
    if (at != hot.end()) hot.erase(at);
    else hot.push_back(grip);
    return;
  }
  if (at != hot.end()) std::rotate(hot.begin(), at, at + 1);
  else hot = {grip};
  if (auto r = engine::start_hot_grip_editing(app.session, hot); !r) {
    hot.clear();
    log_error(app, r.error());
  }
}

bool input_suppressed(const AppState& app) { return app.assistant_turn && !app.inside_control_request; }

bool canvas_takes_points(AppState& app) {
  engine::Session& s = app.session;
  const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
  if (!prompt || !prompt->point || prompt->select || prompt->single_object) return false;
  if (prompt->text.size() >= 6 && prompt->text.starts_with("Select") && !prompt->modifiers_at_select) return false;
  if (s.window_corner || s.selection_mode) return false;
  if (engine::realtime_pan_mode(s) || engine::realtime_zoom_mode(s)) return false;
  return !canvas_state(app).primary_pan;
}

void feed_canvas_point(AppState& app, double x, double y, const engine::SnapResult& snap) {
  engine::Session& s = app.session;
  if (canvas_state(app).ctrl_held && s.running && s.running->name == "grip")
    (void)engine::submit_input(s, engine::CommandInput{engine::CommandInput::Text{"Copy"}});
  const bool modifiers_allow_snap = std::ranges::all_of(s.point_modifiers, [](const engine::PointModifier& m) {
    return m.kind == engine::PointModifier::Kind::SnapOverride;
  });
  engine::Outcome r = snap.where != engine::SnapWhere::None && modifiers_allow_snap
                          ? engine::submit_snapped_point(s, {x, y}, snap)
                          : engine::submit_input(s, engine::CommandInput::point(x, y));
  if (!r) log_error(app, r.error());
}

void canvas_widget(AppState& app, float x, float y, float width, float height) {
  CanvasState& cs = canvas_state(app);
  engine::Session& s = app.session;
  ImGui::SetNextWindowPos({x, y});
  ImGui::SetNextWindowSize({width, height});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse |
                                     ImGuiWindowFlags_NoBackground;
  // The drawing's keys are the command line's: the keyboard navigation does not move from
  // it, except while the UCS icon holds the focus (a click on it gave it), as any control.
  const ImGuiID region_id = ImHashStr("##qz_canvas");
  const bool icon_focused = ucs_icon_focused(region_id);
  if (icon_focused && !app.flags.show_ucs_icon) release_control_focus();
  const bool icon_keys = icon_focused && app.flags.show_ucs_icon;
  const bool open = gui::Begin("##qz_canvas", nullptr, flags | (icon_keys ? 0 : ImGuiWindowFlags_NoNavInputs));
  ImGui::PopStyleVar(2);
  // Behind every panel and the floating command line, whatever was created first.
  ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
  if (!open) {
    ImGui::End();
    return;
  }
  ImGui::InvisibleButton("canvas", {std::fmax(width, 1.0f), std::fmax(height, 1.0f)},
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  ImGui::SetItemAllowOverlap();  // the UCS icon's boxes on it take their own clicks
  const bool item_hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  observe_last_item(app.control, "Canvas", "canvas");

  // With several tiles the current one is the canvas; the others are painted beside it.
  const std::vector<CanvasTile> tiles = canvas_tiles(s, x, y, width, height);
  const float region_x = x, region_y = y, region_w = width, region_h = height;
  if (auto current = std::ranges::find_if(tiles, &CanvasTile::current); current != tiles.end()) {
    x = current->min_x, y = current->min_y;
    width = current->max_x - current->min_x, height = current->max_y - current->min_y;
  }

  cs.width = std::fmax(double(width), 1.0);
  cs.height = std::fmax(double(height), 1.0);
  s.canvas_width = cs.width;
  s.canvas_height = cs.height;
  // The floating command line hides the bottom of the work area, its history rows
  // included: views fitted to something keep above it.
  s.canvas_covered_bottom = 0;
  if (app.flags.show_command_line) {
    const CommandLineState& cl = command_line_state(app);
    const CommandLineLayout l = command_line_layout({region_x, region_y, region_x + region_w, region_y + region_h},
                                                    s.history.size(), cl.history_rows, cl.history_expanded, 0);
    s.canvas_covered_bottom = std::clamp(double(y) + cs.height - double(l.area_rect.min_y), 0.0, cs.height);
  }
  const ImGuiIO& io = ImGui::GetIO();
  cs.ctrl_held = io.KeyCtrl;
  s.ctrl_held = io.KeyCtrl;
  s.shift_held = io.KeyShift;
  if (!input_suppressed(app)) cs.shift_held = io.KeyShift;

  // The renderer needs the window's GL context, which test frames do not have.
  if (!cs.gpu_tried && gl_context_current()) {
    cs.gpu_tried = true;
    if (auto made = gpu::GpuCanvas::create()) {
      cs.gpu = std::move(*made);
      // Drawing a large list costs a software rasteriser more than a frame: pans and
      // zooms show the last picture moved until the view rests.
      cs.gpu->set_picture(gpu::kCanvasPicture);
      const gpu::GpuStatus status = cs.gpu->status();
      engine::log_record(engine::LogLevel::Info, "quodra::ui::canvas",
                         "canvas: painting with OpenGL " + status.gl_version + " on " + status.gl_renderer);
    } else {
      cs.gpu_failure = made.error();
      engine::log_record(engine::LogLevel::Warning, "quodra::ui::canvas",
                         "canvas: no GPU renderer (" + made.error() + "); painting through the interface painter");
    }
  }
  // GL errors and a lost context found while painting reach the user once per change,
  // with an emergency autosave; the renderer has already logged them.
  if (cs.gpu) check_graphics_device_failure(app, *cs.gpu->monitor());
  engine::DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) {
    cs.transform.reset();
    cs.sheet_transform.reset();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled({region_x, region_y}, {region_x + region_w, region_y + region_h},
                        packed(theme_palette()[palette_index::kModelBackground]));
    ImGui::End();
    return;
  }
  // A drawing shown for the first time fills the canvas as it is laid out now.
  if (std::ranges::find(cs.fitted_documents, slot->id) == cs.fitted_documents.end()) {
    cs.fitted_documents.push_back(slot->id);
    app.zoom_extents_pending = true;
  }
  if (std::exchange(app.zoom_extents_pending, false)) (void)engine::zoom_extents_view(s);

  std::optional<ScreenPoint> mouse;
  if (ImGui::IsMousePosValid()) mouse = ScreenPoint{io.MousePos.x, io.MousePos.y};
  CanvasTransform t = transform_for(*slot, x, y, width, height);
  const bool hovered = item_hovered && mouse && inside_rect(t, *mouse);
  // Where a primary click reaches the drawing.
  // The axis icon takes the clicks over it for its menu.
  const bool on_icon = hovered && app.flags.show_ucs_icon && over_ucs_icon(mark_rect(t), t.twist, *mouse);
  const bool clicks_reach = hovered && !on_view_label(t, *mouse) && !on_icon;
  // A selection window waits for its other corner on the canvas; a click anywhere else
  // gives it up, so that it does not stay on the pointer.
  if (s.window_corner && io.MouseClicked[ImGuiMouseButton_Left] && !clicks_reach) {
    s.window_corner.reset();
    cs.drag_window = false;
  }

  if (hovered && app.command_line && app.command_line->history_expanded &&
      (io.MouseClicked[ImGuiMouseButton_Left] || io.MouseClicked[ImGuiMouseButton_Right] ||
       io.MouseClicked[ImGuiMouseButton_Middle]))
    cs.history_closes_on_release = true;
  navigate(app, cs, t, hovered, mouse);
  // A primary click in another tile makes that tile current (or answers VPORTS with its
  // number) and is all this frame does; the next one paints the new layout.
  if (!tiles.empty() && item_hovered && mouse && !inside_rect(t, *mouse) && !input_suppressed(app) &&
      io.MouseClicked[ImGuiMouseButton_Left])
    if (const std::optional<std::size_t> tile = tile_at(tiles, *mouse)) {
      if (auto r = engine::pick_tiled_viewport(s, *tile); !r) log_error(app, r.error());
      if (app.window.request_repaint) app.window.request_repaint();
      ImGui::GetWindowDrawList()->AddRectFilled({region_x, region_y}, {region_x + region_w, region_y + region_h},
                                                packed(theme_palette()[palette_index::kModelBackground]));
      ImGui::End();
      return;
    }
  slot = s.current_document();
  if (!slot) {
    ImGui::End();
    return;
  }
  t = transform_for(*slot, x, y, width, height);
  cs.transform = t;
  track_cursor(app, cs, t, hovered, mouse);
  take_snap_cycle_request(app, cs);
  apply_snap_cycle(app, cs, t, mouse);
  // While a text is edited in place, the primary button belongs to its editor.
  if (!sheet_text_frame(app, t, hovered, mouse)) interact(app, cs, t, clicks_reach, mouse);
  canvas_right_click(app, t, hovered && !on_icon);
  if (cs.history_closes_on_release && !ImGui::IsAnyMouseDown()) {
    cs.history_closes_on_release = false;
    close_expanded_history(app);
  }
  probe_hover(app, cs, t, hovered, mouse);
  probe_cycling_badge(app, cs, t, hovered, mouse);
  shift_space_cycling(app, cs, t, hovered && !input_suppressed(app), mouse);
  // A click may have changed the view or closed the drawing.
  if ((slot = s.current_document())) {
    t = transform_for(*slot, x, y, width, height);
    cs.transform = t;
  }
  // Escape drops a window opened by a click with no command; the command line takes
  // Escape for commands.
  if (hovered && !s.running && s.window_corner && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
    s.window_corner.reset();
  const CanvasTransform sheet = sheet_transform_for(*slot, x, y, width, height);
  cs.sheet_transform = sheet;
  FramePainter{app, cs, t, sheet, mouse, hovered, tiles}.run();
  if (s.current_document()) show_dynamic_grip_list(app, t);
  if (s.current_document()) show_canvas_bars(app, *ImGui::GetWindowDrawList(), t);
  if (app.flags.show_ucs_icon && !input_suppressed(app)) ucs_icon_interaction(app, mark_rect(t), t.twist);
  sheet_text_panels(app, t);
  if (cs.constraints) constraint_label_editor(app, *cs.constraints);
  ImGui::End();
}

}  // namespace quodra::ui
