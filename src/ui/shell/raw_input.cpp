#include "ui/shell/raw_input.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/session/operations.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/key_chords.h"
#include "ui/shell/keys.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {

namespace {

bool is_key_release(const RawEvent& e) {
  auto* k = std::get_if<KeyEvent>(&e);
  return k && !k->pressed;
}

bool is_user_input(const RawEvent& e) {
  return std::holds_alternative<KeyEvent>(e) || std::holds_alternative<TextEvent>(e) ||
         std::holds_alternative<CompositionEvent>(e) || std::holds_alternative<PointerButtonEvent>(e) ||
         std::holds_alternative<ScrollEvent>(e) || std::holds_alternative<TouchZoomEvent>(e) ||
         std::holds_alternative<LongTouchEvent>(e);
}

bool is_escape_press(const RawEvent& e) {
  auto* k = std::get_if<KeyEvent>(&e);
  return k && k->pressed && k->role == KeyRole::Escape;
}

// One step of the menus' queued events: up to and including the first key release.
void feed_menu_step(AppState& app, std::vector<RawEvent>& events) {
  auto end = std::find_if(app.menu_events.begin(), app.menu_events.end(), is_key_release);
  if (end != app.menu_events.end()) ++end;
  if (app.menu_events.begin() == end) return;
  const RawEvent& first = app.menu_events.front();
  if (auto* move = std::get_if<PointerMoveEvent>(&first)) {
    events.push_back(PointerMoveEvent{move->x, move->y});
    events.push_back(ModifierEvent{});
  } else if (auto* button = std::get_if<PointerButtonEvent>(&first)) {
    events.push_back(PointerMoveEvent{button->x, button->y});
    events.push_back(ModifierEvent{button->modifiers});
  }
  events.insert(events.end(), app.menu_events.begin(), end);
  app.menu_events.erase(app.menu_events.begin(), end);
  app.menu_events_fed = true;
}

}  // namespace

// An interactive command holds nothing back, nor does a control request deferred until
// it ends: the user answers the command's prompts, and the request runs after it.
// While the assistant works on the drawing or several drawings are being closed, the engine
// at work holds nothing back: a routine running then is theirs, and the user may still type.
bool input_must_wait(const AppState& app) {
  bool saving = app.services.background_save_running && app.services.background_save_running(app);
  bool engine_at_work =
      app.session.lisp_running || app.session.background_call.has_value() || app.waiting_control_request.has_value();
  return saving || (engine_at_work && !app.assistant_turn && !app.exit_after_close_flow);
}

bool input_waiting(const AppState& app) { return input_must_wait(app) || !app.held_input.empty(); }

namespace {

// While work runs, a press on the window's own frame still works: its edges resize it
// (with the primary button only), its minimize, maximize and close buttons answer, and
// its caption (off its controls) moves it. Anything else pressed is withheld.
bool press_reaches_window_frame(const AppState& app, const PointerButtonEvent& b) {
  const WindowFrame* f = app.window_frame.get();
  if (!f || f->decorations || !app.window.inner_size) return false;
  const auto [w, h] = app.window.inner_size();
  const double x = b.x, y = b.y;
  if (!window_maximized(*f) && edges_at(float(x), float(y), w, h) != 0) return b.button == kMouseButtonLeft;
  if (y >= 0 && y <= top_row_height(app) && x >= w - kWindowButtonsWidth && x <= w) return true;
  const auto inside = [&](const dock::ScreenRect& r) { return x >= r.min_x && x <= r.max_x && y >= r.min_y && y <= r.max_y; };
  if (!f->drag_area || !inside(*f->drag_area) || std::ranges::any_of(f->drag_area_buttons, inside)) return false;
  // The controls drawn over the caption (the quick access toolbar, a search field) are
  // the program's, not the frame's: the last frame's controls tell where they are.
  const dock::ScreenRect& area = *f->drag_area;
  return std::ranges::none_of(app.control.observed, [&](const ObservedElement& e) {
    const dock::ScreenRect r{e.left, e.top, e.left + e.width, e.top + e.height};
    const bool container = r.min_x <= area.min_x && r.max_x >= area.max_x && r.min_y <= area.min_y && r.max_y >= area.max_y;
    return e.role != "titlebar" && !container && inside(r);
  });
}

// A button whose press was withheld has its release withheld too.
bool withhold_release(AppState& app, const PointerButtonEvent& b) {
  if (b.pressed) return false;
  return std::erase(app.withheld_buttons, b.button) > 0;
}

// The keys down and the withheld buttons as this frame's events leave them. A new press
// of a button starts afresh, and losing the focus forgets both, so that no release stays
// withheld for ever.
void follow_held_sets(AppState& app, const std::vector<RawEvent>& events) {
  for (const RawEvent& e : events) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      std::erase(app.held_keys, k->key);
      if (k->pressed) app.held_keys.push_back(k->key);
    } else if (const auto* b = std::get_if<PointerButtonEvent>(&e); b && b->pressed) {
      std::erase(app.withheld_buttons, b->button);
    } else if (const auto* f = std::get_if<FocusEvent>(&e); f && !f->focused) {
      app.withheld_buttons.clear();
      app.held_keys.clear();
    }
  }
}

void drop_withheld_releases(AppState& app, std::vector<RawEvent>& events) {
  std::erase_if(events, [&](const RawEvent& e) {
    const auto* b = std::get_if<PointerButtonEvent>(&e);
    return b && withhold_release(app, *b);
  });
}

// Sorts the frame's events while input must wait: typing is held, key releases and
// pointer moves pass, pointer presses are withheld but for the middle button's and those
// on the window's own frame, a long touch is dropped, and the wheel passes except while a
// save runs. The quit key asks to close as the window's close button does then: the close
// waits for the work to end (or for Esc to stop it) and is not lost with the typing on
// Esc. True when Esc was pressed.
bool hold_input_while_busy(AppState& app, std::vector<RawEvent>& events) {
  static const KeyChord quit = *parse_key_chord(kQuitKeys);
  const bool saving = app.services.background_save_running && app.services.background_save_running(app);
  const bool working = input_must_wait(app);
  std::vector<RawEvent> kept;
  bool escape = false, quit_text = false;
  for (RawEvent& e : events) {
    // The text a quit key press makes, if any, goes with it.
    if (std::exchange(quit_text, false) && std::holds_alternative<TextEvent>(e)) continue;
    if (const auto* k = std::get_if<KeyEvent>(&e); working && k && chord_pressed(quit, *k, kAppleKeys)) {
      app.close_requested = true;
      quit_text = true;
      continue;
    }
    if (auto* b = std::get_if<PointerButtonEvent>(&e)) {
      // Pointer presses are never delivered later: one withheld now is gone. The middle
      // button still pans and the frame still moves, resizes and closes the window.
      if (withhold_release(app, *b)) continue;
      if (!b->pressed) {
        if (!(saving && b->button == kMouseButtonMiddle)) kept.push_back(std::move(e));
        continue;
      }
      const bool passes = b->button == kMouseButtonMiddle ? !saving : press_reaches_window_frame(app, *b);
      if (passes) kept.push_back(std::move(e));
      else app.withheld_buttons.push_back(b->button);
    } else if (std::holds_alternative<LongTouchEvent>(e)) {
      continue;  // as a press: gone, never delivered later
    } else if (std::holds_alternative<ScrollEvent>(e) || std::holds_alternative<TouchZoomEvent>(e)) {
      // The wheel and a touch zoom act at once, except while a file is written.
      if (!saving) kept.push_back(std::move(e));
    } else if (!is_user_input(e) || is_key_release(e)) {
      kept.push_back(std::move(e));
    } else if (is_escape_press(e)) {
      escape = true;
    } else if (app.held_input.size() < kMaxHeldInput) {
      app.held_input.emplace_back(app.input_batch, std::move(e));
    }
  }
  events = std::move(kept);
  return escape;
}

// Held input comes back in order after the frame's own events, one key press a frame so
// that the toolkit sees each key go down, and none held after a control request that
// still waits (the request runs first). A replayed press whose key is up by now gets a
// release, so that no key stays down.
void replay_held_input(AppState& app, std::vector<RawEvent>& events) {
  std::optional<std::uint64_t> limit;
  for (const auto& [batch, request] : app.deferred_control_requests) limit = std::min(batch, limit.value_or(batch));
  std::optional<KeyEvent> release;
  bool pressed = false;
  while (!app.held_input.empty()) {
    auto& [batch, e] = app.held_input.front();
    const auto* k = std::get_if<KeyEvent>(&e);
    if ((limit && batch > *limit) || (k && k->pressed && pressed)) break;
    if (k && k->pressed) {
      pressed = true;
      if (std::ranges::find(app.held_keys, k->key) == app.held_keys.end()) {
        release = *k;
        release->pressed = release->repeat = false;
      }
    }
    events.push_back(std::move(e));
    app.held_input.pop_front();
    app.held_input_released = true;
  }
  if (release) events.push_back(*release);
}

}  // namespace

void drop_held_input(AppState& app) {
  app.held_input.clear();
  CommandLineState& cl = command_line_state(app);
  cl.line.clear();
  cl.recall.reset();
  // The options shown on the canvas belong to the prompt that goes: a click on one must
  // not answer whatever asks next.
  cl.option_rows.clear();
  // A call reading on a worker thread, or a LISP run going on over frames, is stopped as
  // Esc stops it; otherwise the command.
  if (!engine::cancel_background_call(app.session) && !engine::cancel_yielded_lisp(app.session))
    engine::cancel_command(app.session);
}

void hold_input(AppState& app, std::vector<RawEvent>& events) {
  if (app.input_batch < UINT64_MAX) ++app.input_batch;
  app.held_input_released = false;
  follow_held_sets(app, events);
  if (input_must_wait(app)) {
    if (hold_input_while_busy(app, events)) drop_held_input(app);
    return;
  }
  // Esc while held input is still being replayed drops the rest; the Esc itself goes on
  // to what the replayed keys reached. The releases of presses withheld while work ran
  // stay withheld.
  if (std::ranges::any_of(events, is_escape_press)) app.held_input.clear();
  if (app.held_input.empty()) {
    drop_withheld_releases(app, events);
    return;
  }
  // New typing goes behind what is held.
  (void)hold_input_while_busy(app, events);
  replay_held_input(app, events);
}

void raw_input_hook(AppState& app, std::vector<RawEvent>& events, bool widget_has_focus, InputFrames* frames,
                    double now) {
  if (!app.injected_events.empty()) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (auto* m = std::get_if<ModifierEvent>(&*it)) {
        app.replay_event = m->modifiers;
        break;
      }
    if (app.pending_modifiers) events.push_back(ModifierEvent{*std::exchange(app.pending_modifiers, std::nullopt)});
    events.insert(events.end(), app.injected_events.begin(), app.injected_events.end());
    app.injected_events.clear();
  } else if (app.replay_event) {
    events.insert(events.begin(), ModifierEvent{*std::exchange(app.replay_event, std::nullopt)});
  }
  if (!app.menu_events_fed && !app.menu_events.empty()) feed_menu_step(app, events);
  hold_input(app, events);
  if (frames) events = frames->take(std::move(events), now);
  keep_command_line_events(app, events);
  if (widget_has_focus) return;
  std::vector<RawEvent> out;
  out.reserve(events.size());
  for (RawEvent& e : events) {
    auto* k = std::get_if<KeyEvent>(&e);
    if (k && k->role == KeyRole::Tab) {
      if (k->pressed) out.push_back(TextEvent{U'\t'});
      continue;
    }
    out.push_back(std::move(e));
  }
  events = std::move(out);
}

bool take_dismiss_keys(std::vector<RawEvent>& events, bool enter) {
  return std::erase_if(events, [enter](const RawEvent& e) {
           const auto* k = std::get_if<KeyEvent>(&e);
           if (!k || !k->pressed || k->modifiers.ctrl || k->modifiers.super) return false;
           return k->role == KeyRole::Escape || (enter && (k->key == kKeyEnter || k->key == kKeyKpEnter));
         }) > 0;
}

bool consume_escape(std::vector<RawEvent>& events) {
  return std::erase_if(events, [](const RawEvent& e) {
           const auto* k = std::get_if<KeyEvent>(&e);
           if (!k || !k->pressed || k->key != kKeyEscape) return false;
           const Modifiers& m = k->modifiers;
           return !m.ctrl && !m.shift && !m.alt && !m.super;
         }) > 0;
}

std::vector<RawEvent> InputFrames::take(std::vector<RawEvent> arrived, double now_seconds) {
  std::vector<RawEvent> all = std::move(waiting);
  std::vector<double> since = std::move(waiting_since_);
  waiting.clear();
  waiting_since_.clear();
  since.resize(all.size(), now_seconds);  // in step with `waiting`, which callers may edit
  all.insert(all.end(), std::make_move_iterator(arrived.begin()), std::make_move_iterator(arrived.end()));
  since.resize(all.size(), now_seconds);
  allowance_ = 0;
  shown_pointer_ = std::exchange(release_next_, std::nullopt);
  bool pressed_here = false;  // a press delivered now decides where the frame shows the pointer
  bool typing_waits = false;  // typing after a press delivered now waits for the next frame
  bool key_pressed_here = false;  // a key other than a modifier went down in this frame
  std::array<bool, kKeyCount> changed{};
  std::array<bool, kButtonCount> pressed_now{};
  std::vector<RawEvent> now;
  now.reserve(all.size());
  for (std::size_t n = 0; n < all.size(); ++n) {
    RawEvent& e = all[n];
    const auto* k = std::get_if<KeyEvent>(&e);
    const auto* b = std::get_if<PointerButtonEvent>(&e);
    const bool ordered = k || b || std::holds_alternative<TextEvent>(e) || std::holds_alternative<CompositionEvent>(e);
    bool wait = ordered && (!waiting.empty() || (typing_waits && !b));
    if (!wait && k && k->key >= 0 && k->key < kKeyCount) {
      const auto i = std::size_t(k->key);
      if (k->pressed != down_[i]) {
        // The toolkit takes the modifiers as the frame's last event leaves them: Shift let
        // go right after Right went down would show a plain Right, a move for a selection.
        wait = changed[i] || (is_modifier_key(k->key) && key_pressed_here);
        if (!wait) {
          changed[i] = true, down_[i] = k->pressed;
          key_pressed_here = key_pressed_here || (k->pressed && !is_modifier_key(k->key));
        }
      }
    } else if (!wait && b && b->button >= 0 && b->button < kButtonCount) {
      const auto i = std::size_t(b->button);
      // A second press in this frame, or a press while the last frame still showed the
      // button down after it was let go: the toolkit needs a frame with it up first.
      wait = b->pressed && (pressed_now[i] || (button_shown_[i] && !button_down_[i]));
      if (!wait) {
        const std::array<double, 2> at{b->x, b->y};
        if (b->pressed && !pressed_here) {
          shown_pointer_ = at;
          pressed_here = true;
        } else if (!b->pressed && pressed_now[i]) {
          release_next_ = at;  // this frame still shows the button down
        } else if (!b->pressed && !pressed_here) {
          shown_pointer_ = at;
        }
        if (b->pressed) {
          pressed_now[i] = true;
          typing_waits = true;
          // Measured against the last press's wait: two presses that waited alike are
          // as far apart as their frames.
          const double waited = std::max(0.0, now_seconds - since[n]);
          allowance_ = std::max(allowance_, waited - last_press_waited_[i]);
          last_press_waited_[i] = waited;
        }
        button_down_[i] = b->pressed;
      }
    }
    if (wait) {
      waiting.push_back(std::move(e));
      waiting_since_.push_back(since[n]);
    } else {
      now.push_back(std::move(e));
    }
  }
  for (std::size_t i = 0; i < kButtonCount; ++i) button_shown_[i] = pressed_now[i] || button_down_[i];
  return now;
}

bool InputFrames::shown_down(int button) const {
  return button >= 0 && button < kButtonCount && button_shown_[std::size_t(button)];
}

void queue_injected_events(AppState& app, std::vector<RawEvent> events, std::optional<Modifiers> modifiers,
                           Modifiers current) {
  app.injected_events.insert(app.injected_events.end(), events.begin(), events.end());
  if (modifiers) app.pending_modifiers = modifiers;
  if (!app.replay_event) app.replay_event = current;
  request_repaint(app);
}

}  // namespace quodra::ui
