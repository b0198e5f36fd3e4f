/*
 * Fills the control links with callbacks that read the canvas or place its cursor. They capture
 * the application state by reference, so it must outlive them, and each looks up the canvas state
 * when called, so it answers for the current layout. Until a transform exists, the rectangle and
 * both mappings return nothing.
 */
#include "ui/canvas/canvas_control.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "ui/canvas/canvas.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// JSON has no NaN or infinity, so a non-finite value becomes an explicit null that readers can
// test for.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
Json point(double x, double y) { return Json::array({number(x), number(y)}); }

Json canvas_report(CanvasState& c) {
  Json r = Json::object();
  r["cursor"] = c.cursor_point ? point(c.cursor_point->x, c.cursor_point->y) : Json(nullptr);
  r["snap"] = c.snap_marker.where == engine::SnapWhere::None
                  ? Json(nullptr)
                  : Json{{"point", point(c.snap_marker.point.x, c.snap_marker.point.y)}, {"mode", c.snap_marker.label}};
  r["buildMs"] = number(c.display.build_ms);
  r["drawMs"] = number(c.paint_ms);
  r["meshMs"] = c.gpu ? number(c.gpu->status().last_build_ms) : Json(nullptr);
  r["building"] = c.display.job.has_value();
  r["renderer"] = c.gpu ? "gpu" : "cpu";
  // Null means there is no display list yet, which stays distinct from 0 for a list without
  // primitives.
  r["prims"] = c.display.list ? Json(c.display.list->primitives.size()) : Json(nullptr);
  return r;
}

}  // namespace

void link_canvas_to_control(AppState& app) {
  ControlLinks& links = app.control;
  links.canvas_rect = [&app]() -> std::optional<std::array<float, 4>> {
    const std::optional<CanvasTransform>& t = canvas_state(app).transform;
    if (!t) return std::nullopt;
    return std::array<float, 4>{t->min_x, t->min_y, t->max_x - t->min_x, t->max_y - t->min_y};
  };
  links.screen_to_world = [&app](geom::Vec2 p) -> std::optional<geom::Vec2> {
    const std::optional<CanvasTransform>& t = canvas_state(app).transform;
    if (!t) return std::nullopt;
    const WorldPoint w = screen_to_world(*t, float(p.x), float(p.y));
    return geom::Vec2{w.x, w.y};
  };
  links.world_to_screen = [&app](geom::Vec2 p) -> std::optional<geom::Vec2> {
    const std::optional<CanvasTransform>& t = canvas_state(app).transform;
    if (!t) return std::nullopt;
    const ScreenPoint s = world_to_screen(*t, p.x, p.y);
    return geom::Vec2{s.x, s.y};
  };
  links.set_cursor_point = [&app](geom::Vec2 p) {
    CanvasState& c = canvas_state(app);
    c.cursor_point = WorldPoint{p.x, p.y};
    c.last_cursor_point = *c.cursor_point;
    // The old marker belonged to the previous cursor position; left in place, the report would
    // pair the new cursor with a stale snap.
    c.snap_marker = engine::SnapResult{};
  };
  links.canvas_report = [&app] { return base::JsonValue(canvas_report(canvas_state(app))); };
  links.canvas_rebuilding = [&app] { return canvas_state(app).display.job.has_value(); };
}

}  // namespace quodra::ui
