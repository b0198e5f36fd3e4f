/*
 * Gathers the interface's settings, canvas, window and session values into one JSON object for
 * ui.inspect. Many sources are optional callbacks, so each is tested before it is called and a
 * fallback stays in the report otherwise. The settings and the canvas report are fetched once at
 * the start, and the theme, animations, cursor, snap, tracking and timings are then read from
 * those two values.
 */
#include "ui/control/interface_report.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"
#include "engine/session/session_state_json.h"
#include "ui/control/control_params.h"
#include "ui/control/tracking_forms.h"
#include "ui/settings/system_followers.h"
#include "ui/look/theme.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// A theme that follows the system is what the last frame showed for it: light on a
// light desktop.
std::string theme_in_effect(const Json& ui) {
  // Empty when the settings are null or the theme is not a text. An empty optional equals no text,
  // so such cases end at "forest", as an unknown theme name does.
  std::optional<std::string> theme = param_str(ui, "theme");
  if (theme == "light" || theme == "dark") return *theme;
  if (theme == "system")
    if (std::optional<PaletteKind> shown = applied_palette_kind()) {
      if (*shown == PaletteKind::Light) return "light";
      if (*shown == PaletteKind::Dark) return "dark";
    }
  // Also the answer for "system" when no palette has been applied yet or the applied one is
  // neither light nor dark.
  return "forest";
}

// A focused id that is not among the observed controls is still reported, with keyboardInput true
// but label and role null.
Json focus_json(const AppState& app) {
  const std::optional<std::uint64_t>& id = app.control.focused_id;
  Json f{{"id", nullptr}, {"label", nullptr}, {"role", nullptr}, {"keyboardInput", id.has_value()}};
  if (!id) return f;
  // Padded to sixteen digits like the ids of observed_element_json, so a client can match the two
  // as texts: 255 becomes 00000000000000ff.
  f["id"] = fmt::format("{:016x}", *id);
  for (const ObservedElement& e : app.control.observed)
    if (e.id == *id) {
      f["label"] = e.label;
      f["role"] = e.role;
      break;
    }
  return f;
}

// A member of the canvas's report, or the fallback while the canvas gives none.
Json canvas_member(const Json& canvas, const char* key, Json fallback) {
  // A member that is present but null is returned as null; the fallback is only for an absent one.
  const Json* v = param_member(canvas, key);
  return v ? *v : fallback;
}

}  // namespace

base::JsonValue ui_inspect_report(AppState& app) {
  Json ui = app.services.ui_state_json ? app.services.ui_state_json(app).get() : Json(nullptr);
  Json canvas = app.control.canvas_report ? app.control.canvas_report().get() : Json::object();
  Json r = Json::object();
  r["ui"] = ui;
  r["theme"] = theme_in_effect(ui);
  const std::optional<std::string> animations = param_str(ui, "animations");
  // "on" wins whatever the desktop says, "system" asks the desktop, and any other or missing
  // setting gives false.
  r["animations"] = animations == "on" || (animations == "system" && desktop_allows_animations());
  r["focus"] = focus_json(app);
  r["canvasRect"] = nullptr;
  // Either the link or its answer may be absent, and both cases leave the null stored just before.
  if (app.control.canvas_rect)
    if (std::optional<std::array<float, 4>> rect = app.control.canvas_rect())
      r["canvasRect"] = rect_to_json_array(*rect);
  r["window"] = nullptr;
  if (app.window.inner_size) {
    auto [w, h] = app.window.inner_size();
    r["window"] = vec2_to_json_array(w, h);
  }
  r["view"] = nullptr;
  if (const engine::DocumentSlot* doc = app.session.current_document()) {
    engine::SpaceView v = engine::current_view(*doc);
    r["view"] = Json{{"center", vec2_to_json_array(v.center.x, v.center.y)}, {"height", finite_or_null(v.height)}};
  }
  r["cursor"] = canvas_member(canvas, "cursor", nullptr);
  r["snap"] = canvas_member(canvas, "snap", nullptr);
  r["tracking"] = canvas_member(canvas, "tracking", Json{{"tooltip", Json::array()}});
  // The session's members are laid over the canvas's and win where keys are equal. update() throws
  // unless its target is an object or null, so the canvas must not report tracking as another
  // kind.
  r["tracking"].update(tracking_report(app.session.tracking));
  r["session"] = engine::session_state_json(app.session);
  r["closePrompt"] = nullptr;
  if (app.services.close_prompt_name)
    if (std::optional<std::string> name = app.services.close_prompt_name(app)) r["closePrompt"] = *name;
  // frameMs comes from the app state, the other timings from the canvas. Values that are not
  // finite become null because JSON has no number for them.
  r["perf"] = Json{{"frameMs", finite_or_null(app.ui_build_ms)},
                   {"buildMs", canvas_member(canvas, "buildMs", nullptr)},
                   {"drawMs", canvas_member(canvas, "drawMs", nullptr)},
                   {"meshMs", canvas_member(canvas, "meshMs", nullptr)},
                   {"building", canvas_member(canvas, "building", false)},
                   {"renderer", canvas_member(canvas, "renderer", "cpu")},
                   {"prims", canvas_member(canvas, "prims", nullptr)},
                   {"uiFrames", app.frames_shown},
                   {"passIndex", app.pass_index}};
  return r;
}

}  // namespace quodra::ui
