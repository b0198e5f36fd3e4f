/*
 * Keeps a list of overlapping objects and an index into it between frames, so that repeated
 * Shift+Space presses walk through them. The frame function first drops a stale list, then handles
 * a press, then overrides the hover with the current object. A click goes through the pick
 * function, which uses the same index modulo the count and so picks what was highlighted.
 */
#include "ui/canvas/shift_space_cycling.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/canvas_input/canvas_input.h"
#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/canvas/canvas_menus.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"

namespace quodra::ui {

namespace {

// Matches releases and unshifted Spaces too, so no part of the keystroke is left once a press has
// been taken.
bool is_space_key(const RawEvent& e) {
  const auto* k = std::get_if<KeyEvent>(&e);
  return k && k->key == kKeySpace;
}

bool is_shift_space_press(const RawEvent& e) {
  const auto* k = std::get_if<KeyEvent>(&e);
  return k && k->key == kKeySpace && k->pressed && k->modifiers.shift;
}

bool is_typed_space(const RawEvent& e) {
  const auto* t = std::get_if<TextEvent>(&e);
  return t && t->code_point == U' ';
}

}  // namespace

void shift_space_cycling(AppState& app, CanvasState& cs, const CanvasTransform& t, bool over_canvas,
                         std::optional<ScreenPoint> mouse) {
  engine::Session& s = app.session;
  if (!over_canvas || !mouse || !cs.cursor_point) {
    cs.cycling_candidates.reset();
    return;
  }
  if (cs.cycling_candidates) {
    // The floor of 1 keeps a pickbox of 0 usable, with a tolerance of 1.5. Distance runs from the
    // first press, so small moves add up.
    const double tolerance = std::fmax(s.settings.pickbox, 1.0) * 1.5;
    const ScreenPoint at = cs.cycling_candidates->at;
    if (std::hypot(mouse->x - at.x, mouse->y - at.y) > tolerance) cs.cycling_candidates.reset();
  }
  std::vector<RawEvent>& events = command_line_state(app).frame_events;
  if (std::ranges::any_of(events, is_shift_space_press)) {
    // With entries in the menu's cycling list the press ends this cycling, but the Space is still
    // removed below.
    if (!canvas_menus_state(app).cycling.empty()) {
      cs.cycling_candidates.reset();
    } else if (cs.cycling_candidates) {
      ++cs.cycling_candidates->index;
    } else {
      const WorldPoint v = screen_to_world(t, mouse->x, mouse->y);
      std::vector<doc::Handle> found = engine::cycling_candidates(s, v.x, v.y);
      // Over one object or none there is nothing to choose: the Space stays typed.
      if (found.size() < 2) return;
      // Starting at 1 highlights the second object found; with three, further presses show the
      // third, then the first.
      cs.cycling_candidates = CyclingCandidates{std::move(found), *mouse, 1};
    }
    // The Space chose an object; the command line must not also take it as Enter.
    std::erase_if(events, [](const RawEvent& e) { return is_space_key(e) || is_typed_space(e); });
  }
  if (cs.cycling_candidates) {
    const CyclingCandidates& c = *cs.cycling_candidates;
    // Set again on each frame while candidates last, replacing what the hover look-up found.
    cs.hover = {c.handles[c.index % c.handles.size()], mouse};
  }
}

bool pick_with_selection_cycling(AppState& app, CanvasState& cs, geom::Vec2 point, bool shift) {
  if (!cs.cycling_candidates) return false;
  // Emptied before the checks, so a click ends the cycling even when no pick is allowed.
  const CyclingCandidates c = *std::exchange(cs.cycling_candidates, std::nullopt);
  if (!engine::selection_pick_allowed(app.session) || c.handles.empty()) return false;
  pick_cycled_object(app, c.handles[c.index % c.handles.size()], point, shift);
  return true;
}

}  // namespace quodra::ui
