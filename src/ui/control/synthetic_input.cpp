/*
 * Turns control requests for pointer, text and keys into input for the program, along two roads.
 * ui_pointer works in world coordinates and acts on the session at once: it submits a point or
 * Enter, or changes the selection, and hands the outcome to run_or_defer_input for the answer.
 * queue_synthetic_input instead appends raw events in window coordinates to app.injected_events
 * and answers before they are handled. Both check the parameters they require before they change
 * the session or queue an event, and ask for a repaint after doing so.
 */
#include "ui/control/synthetic_input.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "engine/pick/picking.h"
#include "engine/session/operations.h"
#include "engine/session/session_picks.h"
#include "ui/control/command_requests.h"
#include "ui/control/control_answers.h"
#include "ui/control/control_params.h"
#include "ui/control/key_names.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// A drag from x 0 to 80 moves through 10, 20 and so on up to 80.
constexpr int kDragSteps = 8;

// A missing or unknown button name counts as the left button.
int button_of(const Json& params) {
  std::optional<std::string> b = param_str(params, "button");
  if (b == "right") return kMouseButtonRight;
  if (b == "middle") return kMouseButtonMiddle;
  return kMouseButtonLeft;
}

// A position is queued as asked: one outside the window hits nothing there, as a real
// pointer would. Only a coordinate that is no finite number is put onto the window (NaN
// at 0, an infinite one at the nearest edge), so that the hit tests never meet one.
std::pair<double, double> onto_window(const AppState& app, double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) return {x, y};
  if (std::isnan(x)) x = 0;
  if (std::isnan(y)) y = 0;
  if (!app.window.inner_size) return {x, y};
  auto [w, h] = app.window.inner_size();
  // In a window 1200 wide, plus infinity becomes 1199 and minus infinity 0, while a finite partner
  // coordinate stays as asked. The inner max keeps the upper bound from falling below 0 for a
  // window of size 0, which std::clamp does not allow.
  auto fit = [](double v, double size) { return std::isfinite(v) ? v : std::clamp(v, 0.0, std::max(0.0, size - 1)); };
  return {fit(x, double(w)), fit(y, double(h))};
}

void queue(AppState& app, RawEvent e) {
  if (auto* m = std::get_if<PointerMoveEvent>(&e)) std::tie(m->x, m->y) = onto_window(app, m->x, m->y);
  if (auto* b = std::get_if<PointerButtonEvent>(&e)) std::tie(b->x, b->y) = onto_window(app, b->x, b->y);
  app.injected_events.push_back(std::move(e));
}

// An empty result means that the input was accepted.
std::optional<std::string> error_text(const engine::Outcome& r) {
  if (r) return std::nullopt;
  return r.error().text();
}

// A click with no command running: picks as a click on the canvas does; with Shift the
// object under the point leaves the selection.
void select_at_point(engine::Session& s, double x, double y, bool shift) {
  std::optional<doc::Handle> picked = engine::pick_object_at_point(s, x, y);
  // A click on empty space keeps the selection, with or without Shift.
  if (!picked) return;
  std::vector<doc::Handle> selection = engine::selection_handles(s);
  auto at = std::find(selection.begin(), selection.end(), *picked);
  // With A and B selected, a click on B leaves A under Shift, B alone when pickadd is off, and
  // both when it is on. The search above keeps an object from being listed twice.
  if (shift) {
    if (at != selection.end()) selection.erase(at);
  } else if (!s.settings.pickadd) {
    selection = {*picked};
  } else if (at == selection.end()) {
    selection.push_back(*picked);
  }
  engine::set_selection(s, std::move(selection));
}

}  // namespace

ControlOutcome ui_pointer(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start) {
  const Json& p = params.get();
  std::optional<double> x = param_f64(p, "x"), y = param_f64(p, "y");
  if (!x || !y) return ReplyNow{control_error_reply("missing x/y")};
  geom::Vec2 point{*x, *y};
  if (std::optional<std::string> space = param_str(p, "space"); space && *space != "world" && app.control.screen_to_world)
    point = app.control.screen_to_world(point).value_or(point);
  app.session.cursor_point = point;
  // A snap found for the earlier cursor position must not outlive the move.
  app.session.hover_snap.reset();
  if (app.control.set_cursor_point) app.control.set_cursor_point(point);

  if (param_str(p, "action") == "move") {
    // The session's cursor has already moved, so the answer is ok even when the point has no place
    // on screen and no event is queued.
    if (app.control.world_to_screen)
      if (std::optional<geom::Vec2> at = app.control.world_to_screen(point)) queue(app, PointerMoveEvent{at->x, at->y});
    request_repaint(app);
    return ReplyNow{control_reply_ok(Json{{"world", vec2_to_json_array(point.x, point.y)}})};
  }
  std::optional<std::string> error;
  // The right button stands for Enter, whether or not a command runs; its point only moves the
  // cursor.
  if (param_str(p, "button") == "right")
    error = error_text(engine::submit_input(app.session, engine::CommandInput::enter()));
  else if (app.session.running || engine::active_prompt(app.session)) {
    // The command sees the Shift state of the request (a shift-pick in TRIM extends),
    // not the keyboard's.
    const bool held = std::exchange(app.session.shift_held, param_flag(p, "shift"));
    error = error_text(engine::submit_input(app.session, engine::CommandInput::point(point.x, point.y)));
    // Put back right after the submit, so that one request's Shift does not reach later input.
    app.session.shift_held = held;
  } else
    select_at_point(app.session, point.x, point.y, param_flag(p, "shift"));
  request_repaint(app);
  // A refused input travels as text inside the pending reply; a selection click leaves that text
  // empty.
  return run_or_defer_input(app, {PendingControlReply::Pointer{error, point.x, point.y}, from_assistant}, busy_at_start);
}

base::JsonValue queue_synthetic_input(AppState& app, std::string_view method, const base::JsonValue& params) {
  const Json& p = params.get();
  if (method == "ui.text") {
    std::string text = param_str(p, "text").value_or(std::string());
    // The call advances the index itself, so a character of several bytes becomes one event. Empty
    // or missing text queues nothing and still succeeds.
    for (std::size_t at = 0; at < text.size();) queue(app, TextEvent{base::next_code_point(text, at)});
    request_repaint(app);
    return control_reply_ok(Json(nullptr));
  }
  if (method == "ui.key") {
    std::optional<std::string> name = param_str(p, "key");
    std::optional<ControlKey> key = name ? key_from_control_name(*name) : std::nullopt;
    if (!key) return control_error_reply("unknown key");
    Modifiers m;
    m.alt = param_flag(p, "alt");
    m.ctrl = param_flag(p, "ctrl") || param_flag(p, "cmd");  // the shortcut modifier is Ctrl here
    m.shift = param_flag(p, "shift");
    // Press comes before release, with equal modifiers, so the key does not stay down.
    queue(app, KeyEvent{key->key, 0, key->role, true, false, m});
    queue(app, KeyEvent{key->key, 0, key->role, false, false, m});
    request_repaint(app);
    return control_reply_ok(Json(nullptr));
  }
  std::optional<double> x = param_f64(p, "x"), y = param_f64(p, "y");
  if (!x || !y) return control_error_reply("missing x/y");
  if (method == "ui.move") {
    queue(app, PointerMoveEvent{*x, *y});
  } else if (method == "ui.click") {
    Modifiers m;
    m.ctrl = param_flag(p, "ctrl");
    m.shift = param_flag(p, "shift");
    const int button = button_of(p);
    // The pointer arrives before the button goes down, so the press meets what lies at the new
    // place.
    queue(app, PointerMoveEvent{*x, *y});
    queue(app, PointerButtonEvent{*x, *y, button, true, m});
    queue(app, PointerButtonEvent{*x, *y, button, false, m});
    if (m.ctrl || m.shift) queue(app, PointerMoveEvent{*x, *y});
  } else {  // ui.drag
    const Json* to = param_member(p, "to");
    // Checked before the press is queued: a bad target must not leave a button held without its
    // release.
    if (!to || !to->is_array() || to->size() < 2 || !(*to)[0].is_number() || !(*to)[1].is_number())
      return control_error_reply("missing to: [x, y]");
    const float x0 = float(*x), y0 = float(*y), x1 = (*to)[0].get<float>(), y1 = (*to)[1].get<float>();
    const int button = button_of(p);
    queue(app, PointerMoveEvent{x0, y0});
    queue(app, PointerButtonEvent{x0, y0, button, true, {}});
    for (int i = 1; i <= kDragSteps; ++i) {
      const float t = float(i) / kDragSteps;
      // The last step takes the target itself, so rounding in the interpolation cannot part the
      // final move from the release point.
      queue(app, i == kDragSteps ? PointerMoveEvent{x1, y1} : PointerMoveEvent{x0 + t * (x1 - x0), y0 + t * (y1 - y0)});
    }
    queue(app, PointerButtonEvent{x1, y1, button, false, {}});
  }
  request_repaint(app);
  return control_reply_ok(Json(nullptr));
}

}  // namespace quodra::ui
