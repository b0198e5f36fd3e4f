#include "ui/canvas/canvas.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "doc/drawing.h"
#include "doc/entity/grips.h"
#include "engine/canvas_input/canvas_input.h"
#include "engine/canvas_input/cursor_point.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/log/engine_log.h"
#include "engine/session/operations.h"
#include "engine/views/document_views.h"
#include "engine/views/view_requests.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/look/theme.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// A press becomes a drag after more than this many points.
constexpr float kDragThreshold = 16.0f;
// The wheel's step in points: one notch with ZOOMFACTOR 60 zooms by about 18 %.
constexpr double kWheelLinePoints = 50.0;
// Grips are drawn and hit for selections of at most this many objects.
constexpr std::size_t kMaxGripObjects = 100;
constexpr Rgba kWindowFill{0, 120, 255, 48}, kWindowEdge{0, 120, 255, 255};
constexpr Rgba kCrossingFill{0, 200, 60, 48}, kCrossingEdge{0, 200, 60, 255};
constexpr Rgba kGripColor{30, 90, 255, 255}, kSnapColor{255, 190, 0, 255};

ImU32 packed(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

float distance(ScreenPoint a, ScreenPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool input_suppressed(const AppState& app) { return app.assistant_turn && !app.inside_control_request; }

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

void log_error(AppState& app, const engine::CommandError& e) { engine::session_echo(app.session, e.text()); }

// The grip of a selected object under the pointer, while no command runs.
std::optional<std::pair<doc::Handle, std::size_t>> grip_under(AppState& app, const CanvasTransform& t, ScreenPoint at) {
  const engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing || app.session.running || slot->selection.size() > kMaxGripObjects) return std::nullopt;
  if (app.session.settings.grips == 0) return std::nullopt;
  const float reach = float(app.session.settings.gripsize) + 2.0f;
  for (doc::Handle h : slot->selection) {
    const doc::SharedEntity* e = slot->drawing->model.find(h);
    if (!e) continue;
    const std::vector<geom::Vec2> grips = doc::entity_grip_points((*e)->kind);
    for (std::size_t i = 0; i < grips.size(); ++i) {
      const ScreenPoint s = world_to_screen(t, grips[i].x, grips[i].y);
      if (std::abs(s.x - at.x) <= reach && std::abs(s.y - at.y) <= reach) return std::pair{h, i};
    }
  }
  return std::nullopt;
}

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
  if (hovered && io.MouseWheel != 0.0f && mouse) {
    cs.scroll_pans = false;
    zoom_about(app, t, wheel_zoom_factor(double(io.MouseWheel) * kWheelLinePoints, s.settings.zoomfactor), *mouse);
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
  s.hover_snap.reset();
  if (!hovered || !mouse || input_suppressed(app) || !s.current_document()) {
    cs.cursor_point.reset();
    return;
  }
  const WorldPoint v = screen_to_world(t, mouse->x, mouse->y);
  WorldPoint point = v;
  if (!engine::realtime_pan_mode(s)) {
    const std::optional<engine::Prompt> prompt = engine::active_prompt(s);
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
    if (snapped) s.hover_snap = r.snap;
    if (r.acquiring && app.window.request_repaint_after)
      app.window.request_repaint_after(std::chrono::milliseconds(100));
  }
  cs.cursor_point = point;
  cs.last_cursor_point = point;
  s.cursor_point = {point.x, point.y};
}

void deliver_click(AppState& app, CanvasState& cs, const CanvasTransform& t, ScreenPoint mouse) {
  engine::Session& s = app.session;
  if (!cs.cursor_point) return;
  if (s.running || engine::active_prompt(s)) {
    feed_canvas_point(app, cs.cursor_point->x, cs.cursor_point->y, cs.snap_marker);
    return;
  }
  if (auto grip = grip_under(app, t, mouse)) {
    if (auto r = engine::start_hot_grip_editing(s, {*grip}); !r) log_error(app, r.error());
    return;
  }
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

  if (io.MouseClicked[ImGuiMouseButton_Left]) {
    cs.left_press_on_canvas = hovered && !suppressed;
    cs.left_drag_seen = false;
    cs.press.reset();
    const ImVec2 o = io.MouseClickedPos[ImGuiMouseButton_Left];
    const ScreenPoint at{o.x, o.y};
    if (cs.left_press_on_canvas && cs.cursor_point && !middle && takes_points && !grip_under(app, t, at))
      cs.press = PendingPress{cs.snap_marker, at, *cs.cursor_point, false};
  }
  const bool released = io.MouseReleased[ImGuiMouseButton_Left];

  // The press point goes to the command once the pointer left the press by 16 points.
  if (cs.press && !cs.press->started) {
    if (!takes_points) {
      cs.press.reset();
    } else if (mouse && !middle && !suppressed && distance(*mouse, cs.press->at) > kDragThreshold) {
      feed_canvas_point(app, cs.press->point.x, cs.press->point.y, cs.press->snap);
      cs.press->started = true;
    }
  }

  // The drag window starts with the toolkit's drag on empty canvas or on an object.
  if (cs.left_press_on_canvas && !cs.left_drag_seen && io.MouseDown[ImGuiMouseButton_Left] &&
      ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    cs.left_drag_seen = true;
    const ImVec2 o = io.MouseClickedPos[ImGuiMouseButton_Left];
    const ScreenPoint at{o.x, o.y};
    if (s.settings.pickdrag && !middle && !suppressed && !cs.pan.active && !realtime_pan && !cs.press &&
        !s.window_corner && !s.selection_mode && inside_rect(t, at) && !grip_under(app, t, at)) {
      const WorldPoint w = screen_to_world(t, at.x, at.y);
      cs.drag_window = engine::begin_window_corner(s, w.x, w.y);
    }
  }
  if (!s.settings.pickdrag) cs.drag_window = false;

  if (!released) return;
  const bool was_on_canvas = std::exchange(cs.left_press_on_canvas, false);
  const bool pressed_point = cs.press.has_value();
  const bool started = pressed_point && cs.press->started;
  cs.press.reset();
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
  const float limit = takes_points ? kDragThreshold : io.MouseDragThreshold;
  if (io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] > limit * limit) return;
  deliver_click(app, cs, t, *mouse);
}

gpu::ViewTransform view_of(const CanvasTransform& t) { return {t.center_x, t.center_y, t.scale, t.twist}; }
gpu::PixelRect rect_of(const CanvasTransform& t) { return {t.min_x, t.min_y, t.max_x, t.max_y}; }
gpu::Rgb rgb(Rgba c) { return {c.r, c.g, c.b}; }

// The drawing's list: through the GPU renderer when there is one, else as interface
// shapes; batches made on the rebuild thread are put in place first.
void paint_drawing(CanvasState& cs, ImDrawList& draw, const CanvasTransform& t, const gpu::PaintOptions& options) {
  if (!cs.display.list) return;
  if (!cs.gpu) {
    gpu::paint_display_list(draw, view_of(t), rect_of(t), *cs.display.list, options.background, options.show_lineweights,
                            std::nullopt);
    return;
  }
  if (cs.display.batches) {
    cs.gpu->install_drawing(std::move(*cs.display.batches));
    cs.display.batches.reset();
  }
  cs.gpu->paint(draw, *cs.display.list, cs.display.serial, view_of(t), rect_of(t), options);
}

// A list of overlay geometry in one colour (highlights), or in its own colours.
void paint_overlay(ImDrawList& draw, const CanvasTransform& t, const render::DisplayList& list, Rgba background,
                   std::optional<Rgba> colour = std::nullopt) {
  if (list.primitives.empty()) return;
  if (!colour) {
    gpu::paint_display_list(draw, view_of(t), rect_of(t), list, rgb(background), false, std::nullopt);
    return;
  }
  render::DisplayList tinted = list;
  for (render::DisplayPrimitive& p : tinted.primitives) {
    p.red = colour->r, p.green = colour->g, p.blue = colour->b;
    p.color_flags = 0;
    p.transparency = 0;
    p.width = std::fmax(p.width, 0.5f);
  }
  gpu::paint_display_list(draw, view_of(t), rect_of(t), tinted, rgb(background), true, std::nullopt);
}

void update_selection_window(AppState& app, CanvasState& cs, const CanvasTransform& t, std::optional<ScreenPoint> mouse) {
  cs.selection_window.reset();
  if (!app.session.window_corner || !mouse) return;
  const ScreenPoint from = world_to_screen(t, app.session.window_corner->x, app.session.window_corner->y);
  cs.selection_window = SelectionWindowShape{from, *mouse, mouse->x < from.x};
}

void paint(AppState& app, CanvasState& cs, const CanvasTransform& t, std::optional<ScreenPoint> mouse, bool hovered) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const Palette palette = theme_palette();
  const Rgba background = palette[palette_index::kModelBackground];
  draw->PushClipRect({t.min_x, t.min_y}, {t.max_x, t.max_y}, true);
  draw->AddRectFilled({t.min_x, t.min_y}, {t.max_x, t.max_y}, packed(background));
  engine::Session& s = app.session;
  engine::DocumentSlot* slot = s.current_document();
  if (slot && slot->drawing) {
    const auto t0 = std::chrono::steady_clock::now();
    const render::Rect shown = visible_world_rect(t);
    const ViewRegion main{shown.min_x, shown.min_y, shown.max_x, shown.max_y, 1.0 / t.scale};
    const gpu::PaintOptions options{rgb(background), s.settings.lwdisplay, std::nullopt};
    cs.display.prepare = nullptr;
    if (cs.gpu)
      cs.display.prepare = [view = view_of(t), rect = rect_of(t), options](const render::DisplayList& list,
                                                                            std::uint64_t serial) {
        return gpu::prepare_drawing(list, serial, view, rect, options);
      };
    rebuild_canvas_display_list(cs.display, s, t, std::span(&main, 1), app.window.request_repaint);
    paint_drawing(cs, *draw, t, options);

    std::vector<doc::Handle> highlighted = slot->selection;
    if (s.running) highlighted = s.running->command->highlighted(s);
    rebuild_selection_display_list(cs.selection_list, *slot, highlighted, t.scale);
    paint_overlay(*draw, t, cs.selection_list.list, background, palette[palette_index::kSelection]);

    if (s.running && cs.cursor_point) {
      std::vector<doc::Entity> preview;
      for (doc::EntityKind& k : s.running->command->preview(s, {cs.cursor_point->x, cs.cursor_point->y})) {
        doc::Entity e;
        e.kind = std::move(k);
        preview.push_back(std::move(e));
      }
      for (doc::Entity& e : s.running->command->preview_entities(s, {cs.cursor_point->x, cs.cursor_point->y}))
        preview.push_back(std::move(e));
      if (!preview.empty()) {
        render::RenderOptions o;
        o.pixel_size = 0.5 / t.scale;
        o.curve_tolerance = 0.5 / t.scale;
        paint_overlay(*draw, t, render_entity_slice(*slot->drawing, preview, o), background);
      }
    }
    if (!s.running && slot->selection.size() <= kMaxGripObjects && s.settings.grips != 0) {
      const float g = float(s.settings.gripsize);
      for (doc::Handle h : slot->selection)
        if (const doc::SharedEntity* e = slot->drawing->model.find(h))
          for (geom::Vec2 p : doc::entity_grip_points((*e)->kind)) {
            const ScreenPoint q = world_to_screen(t, p.x, p.y);
            draw->AddRectFilled({q.x - g, q.y - g}, {q.x + g, q.y + g}, packed(kGripColor));
          }
    }
    cs.paint_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  if (cs.selection_window) {
    const SelectionWindowShape& w = *cs.selection_window;
    const ImVec2 a{std::fmin(w.from.x, w.to.x), std::fmin(w.from.y, w.to.y)};
    const ImVec2 b{std::fmax(w.from.x, w.to.x), std::fmax(w.from.y, w.to.y)};
    draw->AddRectFilled(a, b, packed(w.crossing ? kCrossingFill : kWindowFill));
    draw->AddRect(a, b, packed(w.crossing ? kCrossingEdge : kWindowEdge));
  }
  if (hovered && mouse && cs.cursor_point) {
    const ImU32 cursor = packed(palette[palette_index::kModelText]);
    const ScreenPoint c = world_to_screen(t, cs.cursor_point->x, cs.cursor_point->y);
    draw->AddLine({t.min_x, c.y}, {t.max_x, c.y}, cursor);
    draw->AddLine({c.x, t.min_y}, {c.x, t.max_y}, cursor);
    const float box = float(s.settings.pickbox);
    draw->AddRect({c.x - box, c.y - box}, {c.x + box + 1, c.y + box + 1}, cursor);
    if (cs.snap_marker.where != engine::SnapWhere::None) {
      const ScreenPoint q = world_to_screen(t, cs.snap_marker.point.x, cs.snap_marker.point.y);
      const float m = snap_marker_size() / 2;
      draw->AddRect({q.x - m, q.y - m}, {q.x + m, q.y + m}, packed(kSnapColor), 0, 0, 2.0f);
    }
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  }
  draw->PopClipRect();
}

}  // namespace

CanvasState& canvas_state(AppState& app) {
  if (!app.canvas) app.canvas = std::make_shared<CanvasState>();
  return *app.canvas;
}

double wheel_zoom_factor(double wheel_points, std::uint32_t zoomfactor) {
  if (!std::isfinite(wheel_points)) return 1.0;
  const double k = std::clamp(double(zoomfactor), 3.0, 100.0);
  return std::exp(std::clamp(k / 60.0 * wheel_points / 300.0, -40.0, 40.0));
}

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
  const bool open = ImGui::Begin("##qz_canvas", nullptr, flags);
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
  const bool item_hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);

  cs.width = std::fmax(double(width), 1.0);
  cs.height = std::fmax(double(height), 1.0);
  s.canvas_width = cs.width;
  s.canvas_height = cs.height;
  const ImGuiIO& io = ImGui::GetIO();
  cs.ctrl_held = io.KeyCtrl;
  s.ctrl_held = io.KeyCtrl;
  if (!input_suppressed(app)) cs.shift_held = io.KeyShift;

  // The renderer needs the window's GL context, which test frames do not have.
  if (!cs.gpu_tried && glfwGetCurrentContext()) {
    cs.gpu_tried = true;
    if (auto made = gpu::GpuCanvas::create()) {
      cs.gpu = std::move(*made);
      const gpu::GpuStatus status = cs.gpu->status();
      engine::log_record(engine::LogLevel::Info, "quodra::ui::canvas",
                         "canvas: painting with OpenGL " + status.gl_version + " on " + status.gl_renderer);
    } else {
      cs.gpu_failure = made.error();
      engine::log_record(engine::LogLevel::Warning, "quodra::ui::canvas",
                         "canvas: no GPU renderer (" + made.error() + "); painting through the interface painter");
    }
  }
  // GL errors and a lost context found while painting reach the user once per change;
  // the renderer has already logged them.
  if (cs.gpu)
    if (std::optional<gpu::GpuNotice> notice = cs.gpu->monitor()->take_gpu_notice())
      set_status_message(app, (notice->lost ? "Graphics device lost: " : "Graphics error: ") + notice->message);
  engine::DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) {
    cs.transform.reset();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled({x, y}, {x + width, y + height}, packed(theme_palette()[palette_index::kModelBackground]));
    ImGui::End();
    return;
  }
  // A drawing shown for the first time fills the canvas as it is laid out now.
  if (std::ranges::find(cs.fitted_documents, slot->id) == cs.fitted_documents.end()) {
    cs.fitted_documents.push_back(slot->id);
    cs.zoom_extents_pending = true;
  }
  if (std::exchange(cs.zoom_extents_pending, false)) (void)engine::zoom_extents_view(s);

  std::optional<ScreenPoint> mouse;
  if (ImGui::IsMousePosValid()) mouse = ScreenPoint{io.MousePos.x, io.MousePos.y};
  CanvasTransform t = transform_for(*slot, x, y, width, height);
  const bool hovered = item_hovered && mouse && inside_rect(t, *mouse);

  navigate(app, cs, t, hovered, mouse);
  slot = s.current_document();
  if (!slot) {
    ImGui::End();
    return;
  }
  t = transform_for(*slot, x, y, width, height);
  cs.transform = t;
  track_cursor(app, cs, t, hovered, mouse);
  interact(app, cs, t, hovered, mouse);
  // A click may have changed the view or closed the drawing.
  if ((slot = s.current_document())) {
    t = transform_for(*slot, x, y, width, height);
    cs.transform = t;
  }
  // Escape drops a window opened by a click with no command; the command line takes
  // Escape for commands.
  if (hovered && !s.running && s.window_corner && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
    s.window_corner.reset();
  update_selection_window(app, cs, t, mouse);
  paint(app, cs, t, mouse, hovered);
  ImGui::End();
}

}  // namespace quodra::ui
